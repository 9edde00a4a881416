// Keeping the base layers of a pass between passes, so that a hover change draws only around the
// two cards it lifts and sets down.
#include "Shared/CanvasBoardKit/CanvasBoardBasePicture.h"

#include "Shared/CanvasBoardKit/CanvasBoardPassGeometry.h"
#include "Shared/Themes/SystemColors.h"

#include <QPainter>
#include <cmath>
#include <cstring>

namespace {

// The device pixels a card's drawing covers lifted or not: its frame with the lifted shadow's
// reach (24 round it, 6 more below), and room for antialiasing.
QRect liftedArea(const QRectF &frame, const QTransform &transform)
{
    const QRectF reach = transform.mapRect(frame.adjusted(-25, -25, 25, 31));
    return QRect(QPoint(int(std::floor(reach.left())) - 2, int(std::floor(reach.top())) - 2),
                 QPoint(int(std::ceil(reach.right())) + 2, int(std::ceil(reach.bottom())) + 2));
}

} // namespace

bool CanvasBoardView::reachesRedraw(const QRectF &extent) const
{
    if (!m_redraw)
        return true;
    for (const QRectF &area : m_redraw->areas)
        if (extent.intersects(area))
            return true;
    return false;
}

void CanvasBoardView::fillBaseKey(BasePicture &picture, const std::shared_ptr<PassGeometry> &geometry, bool dark) const
{
    BasePicture::Key &key = picture.key;
    key.geometry = geometry.get();
    key.colours = {m_palette.canvas.rgba(),
                   m_palette.card.rgba(),
                   m_palette.accent.rgba(),
                   SystemColors::label().resolved(dark).rgba(),
                   SystemColors::secondaryLabel().resolved(dark).rgba(),
                   SystemColors::tertiaryLabel().resolved(dark).rgba(),
                   SystemColors::separator().resolved(dark).rgba()};
    key.dark = dark;
    key.magnification = magnification();
    key.grid = showsDotGrid();
    key.selectedEdge = m_selectedEdge;
    key.editing = m_editing;
    key.lookups = m_lookupGeneration;
}

bool CanvasBoardView::keepsBasePicture(const QTransform &transform) const
{
    // A host painter or opacity hook may draw differently without the board knowing.
    return !nodePainter && !underCardsPainter && !overCardsPainter && !edgeOpacity
           && transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
}

const QImage &CanvasBoardView::basePicture(QSize pixels, const QTransform &transform, const QRectF &dirty,
                                           const QColor &background, bool dark)
{
    m_palette = CanvasPalette::resolve(dark);
    ++m_pass;
    m_passPictures.clear();
    const std::shared_ptr<PassGeometry> geometry = passGeometry();
    BasePicture facts;
    fillBaseKey(facts, geometry, dark);
    BasePicture::Key key = facts.key;
    key.pixels = pixels;
    key.transform = {transform.m11(), transform.m22(), transform.dx(), transform.dy()};
    key.dirty = {dirty.x(), dirty.y(), dirty.width(), dirty.height()};
    key.background = background.rgba();

    BasePicture *kept = m_basePicture.get();
    if (kept && kept->reusable && kept->key == key) {
        if (kept->hovered == m_hoveredNode) {
            m_drawnText = kept->drawnText;
            m_drawnSymbols = kept->drawnSymbols;
            return kept->image;
        }
        // Read only: the node list is shared with the document, and a copy would be a new board.
        const PassGeometry &g = *geometry;
        const QRect page(QPoint(0, 0), pixels);
        QList<QRect> damage;
        for (const std::optional<QString> &id : {kept->hovered, m_hoveredNode})
            if (id)
                for (qsizetype i = 0; i < g.nodes.size(); ++i)
                    if (!g.isGroup[i] && g.nodes[i].id() == *id)
                        if (const QRect area = liftedArea(g.frames[i], transform) & page; !area.isEmpty())
                            damage.append(area);
        // Two cards far apart are two small areas; overlapping ones are drawn again as one, since
        // no pixel may be drawn twice.
        while (damage.size() > 1 && damage[0].intersects(damage[1]))
            damage = {damage[0] | damage[1]};
        qint64 damagedPixels = 0;
        for (const QRect &area : std::as_const(damage))
            damagedPixels += qint64(area.width()) * area.height();

        // Past half the picture a whole pass costs about the same.
        if (damagedPixels * 2 <= qint64(pixels.width()) * pixels.height()) {
            if (!damage.isEmpty()) {
                // Drawn on a page of its own without a clip, so that every shape and picture is
                // rasterised exactly as the whole pass did it, and only the damage copied back.
                // Pixels outside the damage on that page are left over from earlier and never read.
                if (kept->scratch.size() != pixels)
                    kept->scratch = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                Redraw redraw;
                redraw.bits = kept->scratch.bits();
                redraw.bytesPerLine = kept->scratch.bytesPerLine();
                redraw.format = kept->scratch.format();
                // Everything whose pixels may fall in the damage is drawn again.
                const double slack = 2 / std::min(transform.m11(), transform.m22());
                const QTransform toView = transform.inverted();
                for (const QRect &area : std::as_const(damage)) {
                    redraw.pixels.append(area);
                    redraw.areas.append(toView.mapRect(QRectF(area)).adjusted(-slack, -slack, slack, slack));
                    redraw.bounds |= redraw.areas.constLast();
                }
                {
                    QPainter painter(&kept->scratch);
                    painter.setCompositionMode(QPainter::CompositionMode_Source);
                    for (const QRect &area : std::as_const(damage))
                        painter.fillRect(area, background);
                    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setTransform(transform);
                    m_redraw = std::move(redraw);
                    drawBase(painter, dirty, dark);
                    m_redraw.reset();
                }
                for (const QRect &area : std::as_const(damage)) {
                    const qsizetype rowBytes = qsizetype(area.width()) * 4;
                    for (int y = area.top(); y <= area.bottom(); ++y)
                        std::memcpy(kept->image.scanLine(y) + qsizetype(area.left()) * 4,
                                    kept->scratch.constScanLine(y) + qsizetype(area.left()) * 4, size_t(rowBytes));
                }
            }
            kept->hovered = m_hoveredNode;
            m_drawnText = kept->drawnText;
            m_drawnSymbols = kept->drawnSymbols;
            return kept->image;
        }
    }

    m_drawnText.clear();
    m_drawnSymbols.clear();
    m_passAskedVolatile = false;
    auto picture = std::make_unique<BasePicture>();
    picture->image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture->image.fill(background);
    {
        QPainter painter(&picture->image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(transform);
        drawBase(painter, dirty, dark);
    }
    if (m_textBlocks.size() > 4 * m_document.nodes().size() + 256)
        m_textBlocks.removeIf([this](const QHash<QString, TextEntry>::iterator it) { return it->pass != m_pass; });
    // Pictures the pass loaded are in the picture already.
    key.lookups = m_lookupGeneration;
    picture->key = key;
    picture->geometry = geometry;
    picture->reusable = !m_passAskedVolatile;
    picture->hovered = m_hoveredNode;
    picture->drawnText = m_drawnText;
    picture->drawnSymbols = m_drawnSymbols;
    m_basePicture = std::move(picture);
    return m_basePicture->image;
}
