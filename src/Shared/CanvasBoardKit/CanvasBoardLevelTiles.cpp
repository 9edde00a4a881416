// Drawing the board from kept tiles at overview magnifications: a zoom step or a scroll of a board
// of thousands of cards then costs what is new on screen, not every card in view.
#include "Shared/CanvasBoardKit/CanvasBoardLevelTiles.h"

#include "Shared/CanvasBoardKit/CanvasBoardPassGeometry.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSet>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The view-coordinate square of tile (i, j) of a grid starting at `anchor`, `side` pixels at
// `pixelsPerUnit`, grown by `grow` pixels each way.
QRectF tileArea(QPoint index, int side, double pixelsPerUnit, int grow, QPointF anchor)
{
    const double left = (double(index.x()) * side - grow) / pixelsPerUnit;
    const double top = (double(index.y()) * side - grow) / pixelsPerUnit;
    const double length = double(side + 2 * grow) / pixelsPerUnit;
    return QRectF(left + anchor.x(), top + anchor.y(), length, length);
}

} // namespace

bool CanvasBoardView::paintFromLevelTiles(QPainter &painter, const QRectF &dirty, qreal ratio, const QColor &background,
                                          bool dark)
{
    m_palette = CanvasPalette::resolve(dark);
    const double m = magnification();
    // Near, the tiles are drawn at the magnification itself, so that text stays as sharp as the
    // whole pass draws it.
    const double level = isOverviewZoom() ? LevelTiles::scaleFor(m) : m;
    const double perUnit = level * ratio;
    if (!(perUnit > 0) || !std::isfinite(perUnit))
        return false;
    const auto tilesOut = [&](QPointF anchor) {
        return std::pair{(dirty.topLeft() - anchor) * perUnit / LevelTiles::side, (dirty.bottomRight() - anchor) * perUnit / LevelTiles::side};
    };
    const auto tooFar = [](const std::pair<QPointF, QPointF> &corners) {
        const auto &[first, last] = corners;
        return !(std::abs(first.x()) < 1e9 && std::abs(first.y()) < 1e9 && std::abs(last.x()) < 1e9 && std::abs(last.y()) < 1e9);
    };
    // A frame that far out cannot be tiled; the whole pass draws it as before.
    if (tooFar(tilesOut({})))
        return false;

    const std::shared_ptr<PassGeometry> geometry = passGeometry();
    BasePicture facts;
    fillBaseKey(facts, geometry, dark);
    facts.key.magnification = level;
    facts.key.background = background.rgba();
    // After an edit, the tiles it left untouched are kept; only those it reached are drawn again.
    if (m_levelTiles && m_levelTiles->ratio == ratio && m_levelTiles->geometry && m_levelTiles->geometry != geometry) {
        BasePicture::Key edited = m_levelTiles->key;
        edited.geometry = facts.key.geometry;
        // An edit that grew the board at the left or top moved every card, and the dot grid with
        // them, in the view's coordinates, not on screen: the tile grid, which keeps to the
        // board's own origin, moves with them, so the tiles kept are the tiles a whole redraw
        // draws, whatever part of a pixel the board grew by.
        if (edited == facts.key)
            if (const std::optional<QList<QRectF>> damage = editDamage(*m_levelTiles->geometry, *geometry)) {
                m_levelTiles->anchor = geometry->origin;
                // A pixel's worth more, for the antialiasing at a tile's edge.
                const double slack = 2 / perUnit;
                m_levelTiles->tiles.removeIf([&](const QHash<QPoint, LevelTiles::Tile>::iterator it) {
                    const QRectF area = tileArea(it.key(), LevelTiles::side, perUnit, LevelTiles::border, m_levelTiles->anchor)
                                            .adjusted(-slack, -slack, slack, slack);
                    return std::any_of(damage->cbegin(), damage->cend(),
                                       [&area](const QRectF &reach) { return reach.intersects(area); });
                });
                m_levelTiles->key = facts.key;
                m_levelTiles->geometry = geometry;
                // The other scale's tiles show the board before the edit.
                m_levelTiles->before.reset();
            }
    }
    if (!m_levelTiles || !(m_levelTiles->key == facts.key) || m_levelTiles->ratio != ratio) {
        // The tiles of the scale just left show the same board: they stand in while the new
        // ones are drawn, and serve again if the zoom comes straight back.
        std::shared_ptr<LevelTiles> leaving;
        std::shared_ptr<LevelTiles> older;
        if (m_levelTiles) {
            BasePicture::Key same = m_levelTiles->key;
            same.magnification = level;
            if (same == facts.key && m_levelTiles->ratio == ratio) {
                older = std::exchange(m_levelTiles->before, nullptr);
                leaving = std::shared_ptr<LevelTiles>(m_levelTiles.release());
            }
        }
        if (older && older->key == facts.key && older->ratio == ratio) {
            m_levelTiles = std::make_unique<LevelTiles>(std::move(*older));
            m_levelTiles->before = std::move(leaving);
        } else {
            m_levelTiles = std::make_unique<LevelTiles>();
            m_levelTiles->key = facts.key;
            m_levelTiles->geometry = geometry;
            m_levelTiles->anchor = geometry->origin;
            m_levelTiles->ratio = ratio;
            m_levelTiles->hovered = m_hoveredNode;
            // A scale left before it was drawn whole (each frame of a zoom's animation is a scale
            // of its own near) would stand in with gaps: the scale that stood in for it, drawn
            // whole, stands in again.
            m_levelTiles->before = leaving && (leaving->complete || !older) ? std::move(leaving) : std::move(older);
        }
    }
    LevelTiles &kept = *m_levelTiles;
    const auto [first, last] = tilesOut(kept.anchor);
    if (tooFar({first, last}))
        return false;

    // A card lifted or set down changes the pixels its lifted shadow reaches, no others.
    if (kept.hovered != m_hoveredNode) {
        for (const std::optional<QString> &id : {kept.hovered, m_hoveredNode}) {
            if (!id)
                continue;
            for (qsizetype i = 0; i < geometry->nodes.size(); ++i) {
                if (geometry->isGroup[i] || geometry->nodes[i].id() != *id)
                    continue;
                const QRectF reach = geometry->frames[i].adjusted(-28, -28, 28, 34);
                kept.tiles.removeIf([&](const QHash<QPoint, LevelTiles::Tile>::iterator it) {
                    return tileArea(it.key(), LevelTiles::side, perUnit, LevelTiles::border, kept.anchor).intersects(reach);
                });
            }
        }
        kept.hovered = m_hoveredNode;
    }

    ++m_pass;
    m_passPictures.clear();
    m_drawnText.clear();
    m_drawnSymbols.clear();
    const quint64 now = ++kept.clock;
    const int pixels = LevelTiles::side + 2 * LevelTiles::border;
    const QRectF inner(LevelTiles::border, LevelTiles::border, LevelTiles::side, LevelTiles::side);
    QElapsedTimer drawing;
    drawing.start();
    bool drewOne = false;
    QList<QRectF> missing;
    // The tiles to lay down, once the gaps are known.
    QList<std::pair<QRectF, QImage>> blits;
    painter.save();
    // Each device pixel belongs to exactly one tile: no seam where two meet.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Tiles drawn at the magnification itself are not resampled: at worst the picture sits a
    // fraction of a pixel off.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, level != m);
    // Whether the scale before holds every tile that covers `area`, so that it can stand in there;
    // nothing needs standing in for where nothing shows.
    const auto standsIn = [&kept](const QRectF &area) {
        if (area.isEmpty())
            return true;
        const LevelTiles &before = *kept.before;
        const double unit = before.key.magnification * before.ratio;
        const QPointF from = (area.topLeft() - before.anchor) * unit / LevelTiles::side;
        const QPointF to = (area.bottomRight() - before.anchor) * unit / LevelTiles::side;
        const int x0 = int(std::floor(from.x())), y0 = int(std::floor(from.y()));
        const int x1 = std::max(x0, int(std::ceil(to.x())) - 1), y1 = std::max(y0, int(std::ceil(to.y())) - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (!before.tiles.contains(QPoint(x, y)))
                    return false;
        return true;
    };
    const int i0 = int(std::floor(first.x())), i1 = int(std::floor(last.x()));
    const int j0 = int(std::floor(first.y())), j1 = int(std::floor(last.y()));
    // After an edit every tile in view is drawn now: in one pass over the block of them that is
    // missing, which reads each card and link once rather than once for every tile it crosses.
    QImage block;
    QPoint blockOrigin;
    bool blockVolatile = false;
    if (!kept.before) {
        QRect missingIndices;
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                if (!kept.tiles.contains(QPoint(i, j)))
                    missingIndices |= QRect(i, j, 1, 1);
        if (missingIndices.width() * missingIndices.height() > 1) {
            blockOrigin = missingIndices.topLeft();
            block = QImage(missingIndices.width() * LevelTiles::side + 2 * LevelTiles::border,
                           missingIndices.height() * LevelTiles::side + 2 * LevelTiles::border,
                           QImage::Format_ARGB32_Premultiplied);
            block.fill(background);
            m_passAskedVolatile = false;
            {
                QPainter blockPainter(&block);
                blockPainter.setRenderHint(QPainter::Antialiasing);
                blockPainter.setTransform(
                    QTransform::fromTranslate(-kept.anchor.x(), -kept.anchor.y()) * QTransform::fromScale(perUnit, perUnit)
                    * QTransform::fromTranslate(-(double(blockOrigin.x()) * LevelTiles::side - LevelTiles::border),
                                                -(double(blockOrigin.y()) * LevelTiles::side - LevelTiles::border)));
                const QRectF topLeft = tileArea(blockOrigin, LevelTiles::side, perUnit, LevelTiles::border, kept.anchor);
                const QRectF bottomRight = tileArea(missingIndices.bottomRight(), LevelTiles::side, perUnit, LevelTiles::border, kept.anchor);
                drawBase(blockPainter, topLeft.united(bottomRight), dark);
            }
            blockVolatile = m_passAskedVolatile;
        }
    }
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const QPoint index(i, j);
            const QRectF area = tileArea(index, LevelTiles::side, perUnit, 0, kept.anchor);
            auto tile = kept.tiles.find(index);
            if (tile == kept.tiles.end() && !block.isNull()) {
                QImage image = block.copy((i - blockOrigin.x()) * LevelTiles::side, (j - blockOrigin.y()) * LevelTiles::side,
                                          pixels, pixels);
                ++m_tilesDrawn;
                if (blockVolatile) {
                    blits.append({area, std::move(image)});
                    continue;
                }
                tile = kept.tiles.insert(index, {std::move(image), now});
            }
            if (tile == kept.tiles.end()) {
                // Only a scale change has tiles to stand in: any other change draws them all now,
                // so that nothing on screen is ever left blank.
                if (kept.before) {
                    const bool fits = double(drawing.nsecsElapsed()) / 1e6 + m_tileMs <= LevelTiles::budgetMs;
                    // Only the part of the tile in the frame shows: a tile at the frame's edge reaches
                    // up to a tile's side past it, where the scale before, drawn for its own frame,
                    // holds nothing.
                    const bool now = kept.passes == 0 ? fits && !standsIn(area & dirty) : !drewOne || fits;
                    if (!now) {
                        missing.append(area);
                        continue;
                    }
                }
                drewOne = true;
                ++m_tilesDrawn;
                QElapsedTimer one;
                one.start();
                QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
                image.fill(background);
                m_passAskedVolatile = false;
                {
                    QPainter tilePainter(&image);
                    tilePainter.setRenderHint(QPainter::Antialiasing);
                    tilePainter.setTransform(QTransform::fromTranslate(-kept.anchor.x(), -kept.anchor.y())
                                             * QTransform::fromScale(perUnit, perUnit)
                                             * QTransform::fromTranslate(-(double(i) * LevelTiles::side - LevelTiles::border),
                                                                         -(double(j) * LevelTiles::side - LevelTiles::border)));
                    drawBase(tilePainter, tileArea(index, LevelTiles::side, perUnit, LevelTiles::border, kept.anchor), dark);
                }
                // The latest tile's time, or a little less than the longest of late: a crowded
                // tile after empty ones is still counted on.
                m_tileMs = std::max(double(one.nsecsElapsed()) / 1e6, 0.75 * m_tileMs);
                // A tile that asked something whose answer may still come (a picture being read)
                // is drawn this once and not kept.
                if (m_passAskedVolatile) {
                    blits.append({area, std::move(image)});
                    continue;
                }
                tile = kept.tiles.insert(index, {std::move(image), now});
            }
            tile->used = now;
            blits.append({area, tile->image});
        }
    }
    // The scale before stands in under the gaps, and this scale's tiles are laid over it: opaque,
    // they hide whatever of a stand-in reaches past its gap, so that nothing is clipped. On a
    // translucent canvas the stand-ins keep to the gaps.
    const bool opaque = background.alpha() == 255;
    if (!missing.isEmpty()) {
        painter.save();
        if (!opaque) {
            QPainterPath gaps;
            for (const QRectF &area : std::as_const(missing))
                gaps.addRect(area);
            painter.setClipPath(gaps, Qt::IntersectClip);
        }
        for (const QRectF &gap : std::as_const(missing))
            if (!opaque || !kept.before || !standsIn(gap & dirty))
                painter.fillRect(gap, background);
        if (const std::shared_ptr<LevelTiles> before = kept.before) {
            // Only the tiles of the scale before that fall in a gap: looked up by their index.
            const double beforeUnit = before->key.magnification * before->ratio;
            QSet<QPoint> drawn;
            for (const QRectF &gap : std::as_const(missing)) {
                const QPointF from = (gap.topLeft() - before->anchor) * beforeUnit / LevelTiles::side;
                const QPointF to = (gap.bottomRight() - before->anchor) * beforeUnit / LevelTiles::side;
                for (int y = int(std::floor(from.y())); y <= int(std::floor(to.y())); ++y)
                    for (int x = int(std::floor(from.x())); x <= int(std::floor(to.x())); ++x) {
                        const QPoint index(x, y);
                        const auto standIn = before->tiles.constFind(index);
                        if (standIn == before->tiles.constEnd() || drawn.contains(index))
                            continue;
                        drawn.insert(index);
                        painter.drawImage(tileArea(index, LevelTiles::side, beforeUnit, 0, before->anchor), standIn->image, inner);
                    }
            }
        }
        painter.restore();
        // The rest on the next turn, after whatever the user does meanwhile.
        QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
    }
    for (const auto &[area, image] : std::as_const(blits))
        painter.drawImage(area, image, inner);
    painter.restore();
    ++kept.passes;
    kept.complete = missing.isEmpty();
    m_tilesOwed = !missing.isEmpty();

    // The least recently shown tiles go first; those of this pass always stay.
    while (kept.tiles.size() > LevelTiles::kept) {
        auto oldest = std::min_element(kept.tiles.begin(), kept.tiles.end(),
                                       [](const LevelTiles::Tile &a, const LevelTiles::Tile &b) { return a.used < b.used; });
        if (oldest->used == now)
            break;
        kept.tiles.erase(oldest);
    }
    if (m_textBlocks.size() > 4 * m_document.nodes().size() + 256)
        m_textBlocks.removeIf([this](const QHash<QString, TextEntry>::iterator it) { return it->pass != m_pass; });
    return true;
}

