#include "Shared/MermaidReading/MermaidBitmap.h"
#include "Shared/MermaidReading/MermaidGlyphInk.h"
#include "Shared/MermaidReading/MermaidGlyphs.h"
#include "Shared/MermaidReading/MermaidLineInk.h"
#include "Shared/MermaidReading/MermaidMark.h"
#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStamps.h"
#include "Shared/MermaidReading/MermaidText.h"
#include "TovelCore/Support/PictureCap.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QRawFont>
#include <QImageWriter>
#include <QPainter>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Box = MermaidScene::Box;
using Line = MermaidScene::Line;
using Label = MermaidScene::Label;
using Wedge = MermaidScene::Wedge;

constexpr int dotsPerMetre96 = 3780;

QColor withAlpha(const QColor &colour, qreal alpha)
{
    return MermaidLineInk::withAlpha(colour, alpha);
}

// Butt caps and miter joins (limit 10); Qt counts dash lengths in pen widths, so the 4-on 3-off
// pattern in points is divided by the width.
QPen strokePen(const QColor &colour, qreal width, bool dashed = false)
{
    QPen pen(QBrush(colour), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (dashed && width > 0)
        pen.setDashPattern({4 / width, 3 / width});
    return pen;
}

void fillPath(QPainter &painter, QPainterPath path, const QColor &colour)
{
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, colour);
}

void strokePath(QPainter &painter, const QPainterPath &path, const QPen &pen)
{
    painter.strokePath(path, pen);
}

QPainterPath polygonPath(const QList<QPointF> &points, bool closed)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    if (closed)
        path.closeSubpath();
    return path;
}

// The fonts of one drawing, each resolved and measured once rather than for every label, and the
// painter's current font, so that a run of labels in one face sets it once.
class Faces {
public:
    struct Face {
        Font font;
        QFontMetricsF metrics;
        QRawFont raw;
    };

    explicit Faces(QPainter &painter) : m_ink(MermaidGlyphInk::on(painter)) {}

    const Face &face(qreal size, bool bold)
    {
        for (const Entry &entry : m_entries)
            if (entry.size == size && entry.bold == bold)
                return *entry.face;
        const Font font = MermaidText::systemFont(size, bold);
        // The font as this thread's painter sets it on a 96-dpi image, for drawing shaped glyphs.
        const QImage device = MermaidText::referenceDevice();
        m_entries.push_back({size, bold,
                             std::make_unique<Face>(Face{font, MermaidText::metrics(font),
                                                         QRawFont::fromFont(QFont(font.qfont(), &device))})});
        return *m_entries.back().face;
    }

    // Glyphs blended into the picture directly, where the painter allows it.
    MermaidGlyphInk *ink() { return m_ink ? &*m_ink : nullptr; }

    void use(QPainter &painter, const Face &face)
    {
        if (m_current == &face)
            return;
        painter.setFont(face.font.qfont());
        m_current = &face;
    }

private:
    struct Entry {
        qreal size;
        bool bold;
        std::unique_ptr<Face> face;
    };
    std::vector<Entry> m_entries;
    const Face *m_current = nullptr;
    std::optional<MermaidGlyphInk> m_ink;
};

// Draws measured lines, line i with its top at top + i × pitch and its left edge where `left`
// puts a line of that measured width. Text goes down at the baseline.
template <typename LeftEdge>
void drawTextLines(QPainter &painter, Faces &faces, const Faces::Face &face, const QColor &colour,
                   const MermaidText::Measured &text, qreal top, LeftEdge left)
{
    const qreal pitch = MermaidText::pitch(face.metrics);
    const qreal ascent = face.metrics.ascent();
    faces.use(painter, face);
    painter.setPen(QPen(colour));
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QPointF baseline(left(text.widths[i]), top + qreal(i) * pitch + ascent);
        // Glyphs shaped once and kept, rather than the text shaped again for every picture.
        const auto glyphs = face.raw.isValid() ? MermaidGlyphs::shaped(text.lines[i], face.font.qfont()) : nullptr;
        if (!glyphs) {
            painter.drawText(baseline, text.lines[i]);
            continue;
        }
        if (glyphs->indexes.isEmpty())
            continue;
        if (MermaidGlyphInk *ink = faces.ink();
            ink && ink->draw(face.raw, glyphs->indexes, glyphs->positions, baseline, colour))
            continue;
        QGlyphRun run;
        run.setRawFont(face.raw);
        run.setGlyphIndexes(glyphs->indexes);
        run.setPositions(glyphs->positions);
        painter.drawGlyphRun(baseline, run);
    }
}

void drawWedge(QPainter &painter, const Wedge &wedge, const MermaidStyle &style)
{
    if (!std::isfinite(wedge.start) || !std::isfinite(wedge.end))
        return;
    qreal sweep = wedge.end - wedge.start;
    if (sweep < 0)
        sweep += 2 * M_PI * std::ceil(-sweep / (2 * M_PI));
    sweep = std::min(sweep, 2 * M_PI);
    const QRectF square(wedge.centre.x() - wedge.radius, wedge.centre.y() - wedge.radius, 2 * wedge.radius,
                        2 * wedge.radius);
    QPainterPath path;
    path.moveTo(wedge.centre);
    // Qt's angles run counter-clockwise on screen; the scene's increase clockwise (y downward).
    path.arcTo(square, -qRadiansToDegrees(wedge.start), -qRadiansToDegrees(sweep));
    path.closeSubpath();
    fillPath(painter, path, MermaidStyle::seriesColour(wedge.fillIndex));
    strokePath(painter, path, strokePen(style.page, 1.5));
}

// The box's fill, outline and rules: everything but its label.
void drawBoxBody(QPainter &painter, const Box &box, const MermaidStyle &style)
{
    if (box.isDot) {
        QPainterPath dot;
        dot.addEllipse(box.frame);
        fillPath(painter, dot, style.ink);
        return;
    }
    const QPainterPath outline = MermaidScene::path(box.shape, box.frame);
    if (box.band) {
        fillPath(painter, outline, box.tint ? withAlpha(MermaidStyle::seriesColour(*box.tint), 0.08)
                                            : withAlpha(style.ink, 0.035));
    } else if (!box.fillIndex) {
        if (box.isGroup) {
            fillPath(painter, outline, withAlpha(style.ink, 0.025));
            strokePath(painter, outline, strokePen(withAlpha(style.ink, 0.30), 1, true));
        } else {
            fillPath(painter, outline, style.page);
            fillPath(painter, outline, box.tint ? withAlpha(MermaidStyle::seriesColour(*box.tint), 0.22)
                                                : withAlpha(style.ink, 0.05));
            const QColor stroke = box.tint ? MermaidStyle::seriesColour(*box.tint) : withAlpha(style.ink, 0.55);
            const qreal width = box.strong ? 2.2 : 1.2;
            strokePath(painter, outline, strokePen(stroke, width));
            const QRectF f = box.frame;
            if (box.shape == MermaidScene::Shape::subroutine) {
                QPainterPath rules;
                rules.moveTo(f.left() + 7, f.top());
                rules.lineTo(f.left() + 7, f.bottom());
                rules.moveTo(f.right() - 7, f.top());
                rules.lineTo(f.right() - 7, f.bottom());
                strokePath(painter, rules, strokePen(stroke, width));
            }
            if (!box.dividers.isEmpty()) {
                QPainterPath rules;
                for (qreal y : box.dividers) {
                    rules.moveTo(f.left(), y);
                    rules.lineTo(f.right(), y);
                }
                strokePath(painter, rules, strokePen(stroke, 1));
            }
        }
    } else {
        fillPath(painter, outline, MermaidStyle::seriesColour(*box.fillIndex));
    }
}

void drawBoxLabel(QPainter &painter, Faces &faces, const Box &box, const MermaidStyle &style)
{
    if (box.isDot || box.label.isEmpty())
        return;
    const QRectF f = box.frame;
    if (box.band || box.isGroup) {
        const Faces::Face &face = faces.face(style.fontSize, true);
        drawTextLines(painter, faces, face, style.secondary, MermaidText::measure(box.label, face.font), f.top() + 5,
                      [&](qreal) { return f.left() + 8; });
        return;
    }
    const Faces::Face &face = faces.face(style.fontSize, box.labelBold);
    const MermaidText::Measured label = MermaidText::measure(box.label, face.font);
    const qreal midX = f.center().x();
    drawTextLines(painter, faces, face, style.ink, label, f.center().y() - label.size.height() / 2,
                  [&](qreal width) { return midX - width / 2; });
}

// The line's stroke and end marks: everything but its label.
void drawLineBody(QPainter &painter, const Line &line, const MermaidStyle &style)
{
    const MermaidLineInk ink = MermaidLineInk::of(line, style.ink);
    const QColor colour = ink.colour;
    const QPainterPath path = line.smooth ? MermaidScene::smoothPath(line.points) : polygonPath(line.points, false);
    strokePath(painter, path, strokePen(colour, ink.width, line.dashed));

    // End marks are always solid and 1.2 wide, whatever the line.
    const QPen markPen = strokePen(colour, 1.2);
    for (const MermaidMark &piece : MermaidMark::pieces(line)) {
        switch (piece.kind) {
        case MermaidMark::Kind::stroke:
            strokePath(painter, polygonPath(piece.points, false), markPen);
            break;
        case MermaidMark::Kind::fill:
            fillPath(painter, polygonPath(piece.points, true), colour);
            break;
        case MermaidMark::Kind::hollow: {
            const QPainterPath polygon = polygonPath(piece.points, true);
            fillPath(painter, polygon, style.page);
            strokePath(painter, polygon, markPen);
            break;
        }
        case MermaidMark::Kind::ring: {
            QPainterPath ring;
            ring.addEllipse(piece.centre, piece.radius, piece.radius);
            fillPath(painter, ring, style.page);
            strokePath(painter, ring, markPen);
            break;
        }
        }
    }
}

void drawLineLabel(QPainter &painter, Faces &faces, const Line &line, const MermaidStyle &style)
{
    if (!line.label || line.label->isEmpty())
        return;
    const QPointF m = MermaidScene::midpoint(line.points);
    const Faces::Face &face = faces.face(style.fontSize, false);
    const MermaidText::Measured label = MermaidText::measure(*line.label, face.font);
    const QSizeF size = label.size;
    painter.fillRect(QRectF(m.x() - size.width() / 2 - 4, m.y() - size.height() / 2 - 1, size.width() + 8,
                            size.height() + 2),
                     style.page);
    drawTextLines(painter, faces, face, style.secondary, label, m.y() - size.height() / 2,
                  [&](qreal w) { return m.x() - w / 2; });
}

void drawLabel(QPainter &painter, Faces &faces, const Label &label, const MermaidStyle &style)
{
    const Faces::Face &face = label.small ? faces.face(std::max(style.fontSize - 2, qreal(9)), false)
                                          : faces.face(style.fontSize, label.bold);
    const QColor colour = label.inverse ? style.page : label.secondary ? style.secondary : style.ink;
    const qreal x = label.origin.x();
    drawTextLines(painter, faces, face, colour, MermaidText::measure(label.text, face.font), label.origin.y(),
                  [&](qreal width) {
        switch (label.alignment) {
        case MermaidScene::Alignment::center:
            return x - width / 2;
        case MermaidScene::Alignment::right:
            return x - width;
        default:
            return x;
        }
    });
}

// The rows of the scene one band of a picture shows. An item that cannot reach them is skipped;
// one that may is drawn whole and clipped by the band, so its pixels are those of a single pass.
struct Rows {
    qreal top = -std::numeric_limits<qreal>::infinity();
    qreal bottom = std::numeric_limits<qreal>::infinity();

    bool reached(qreal from, qreal to, qreal textLines, qreal pitch) const
    {
        // Past an item's geometry reach its outline, its end marks (21 points back from a tip), and
        // text placed against it: a label plate, glyphs above the ascent or below the descent.
        const qreal reach = 32 + (textLines + 1) * pitch;
        // Written so that geometry that is not a number is drawn, as a single pass would.
        return !(to + reach < top) && !(from - reach > bottom);
    }
};

qreal textLines(const QString &text)
{
    return qreal(text.count(QLatin1Char('\n')) + 1);
}

template <typename Value>
void put(QByteArray &recipe, Value value)
{
    recipe.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <typename Value>
void put(QByteArray &recipe, const std::optional<Value> &value)
{
    put(recipe, value.has_value());
    put(recipe, value.value_or(Value()));
}

void put(QByteArray &recipe, const Line::EndMark &mark)
{
    put(recipe, int(mark.kind));
    put(recipe, mark.many);
    put(recipe, mark.zero);
}

// The series colour of an index, or none.
std::optional<quint64> seriesColour(const std::optional<int> &index)
{
    if (!index)
        return std::nullopt;
    return quint64(MermaidStyle::seriesColour(*index).rgba64());
}

// Everything that decides a box's body, with its geometry relative to the frame's top left.
QByteArray boxRecipe(const Box &box)
{
    QByteArray recipe;
    recipe.reserve(96);
    put(recipe, 'B');
    put(recipe, int(box.shape));
    put(recipe, box.frame.width());
    put(recipe, box.frame.height());
    put(recipe, box.isDot);
    put(recipe, box.band);
    put(recipe, box.isGroup);
    put(recipe, box.strong);
    // Series colours by the colour, not the index: indices that name one colour draw alike.
    put(recipe, seriesColour(box.fillIndex));
    put(recipe, seriesColour(box.tint));
    put(recipe, box.dividers.size());
    for (const qreal y : box.dividers)
        put(recipe, y - box.frame.top());
    return recipe;
}

// Everything that decides a line's stroke and marks, with its points relative to the first.
QByteArray lineRecipe(const Line &line)
{
    QByteArray recipe;
    recipe.reserve(64 + 16 * line.points.size());
    put(recipe, 'L');
    put(recipe, line.points.size());
    for (const QPointF &point : line.points) {
        put(recipe, point.x() - line.points.first().x());
        put(recipe, point.y() - line.points.first().y());
    }
    put(recipe, line.dashed);
    put(recipe, line.thick);
    put(recipe, line.faint);
    put(recipe, line.smooth);
    put(recipe, line.arrowAtEnd);
    put(recipe, line.arrowAtStart);
    put(recipe, line.endMark);
    put(recipe, line.startMark.has_value());
    put(recipe, line.startMark.value_or(Line::EndMark()));
    put(recipe, seriesColour(line.colourIndex));
    return recipe;
}

// How far a stroke reaches past the geometry it follows: half the widest stroke (2.4) times the
// miter limit, and a point for antialiasing.
constexpr qreal strokeReach = 2.4 / 2 * 10 + 1;

QRectF lineBounds(const Line &line)
{
    QPolygonF points(line.points);
    for (const MermaidMark &piece : MermaidMark::pieces(line)) {
        points += QPolygonF(piece.points);
        if (piece.kind == MermaidMark::Kind::ring) {
            points << piece.centre - QPointF(piece.radius, piece.radius)
                   << piece.centre + QPointF(piece.radius, piece.radius);
        }
    }
    return points.boundingRect().adjusted(-strokeReach, -strokeReach, strokeReach, strokeReach);
}

void paintScene(const MermaidScene &scene, QPainter &painter, const MermaidStyle &style, const Rows &rows)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    Faces faces(painter);
    // The largest pitch any label of the scene is set in.
    const qreal pitch = MermaidText::pitch(faces.face(std::max(style.fontSize, qreal(9)), true).metrics);
    const auto boxShows = [&](const Box &box) {
        return rows.reached(box.frame.top(), box.frame.bottom(), textLines(box.label), pitch);
    };
    const auto lineShows = [&](const Line &line) {
        if (line.points.size() < 2)
            return false;
        qreal top = line.points.first().y();
        qreal bottom = top;
        for (const QPointF &point : line.points) {
            top = std::min(top, point.y());
            bottom = std::max(bottom, point.y());
        }
        return rows.reached(top, bottom, line.label ? textLines(*line.label) : 0, pitch);
    };

    // Box and line bodies that recur are stamped; the keys of those shown, counted first.
    std::optional<MermaidStamps> stamps = MermaidStamps::on(painter);
    QList<QByteArray> boxKeys(stamps ? scene.boxes.size() : 0);
    QList<QByteArray> lineKeys(stamps ? scene.lines.size() : 0);
    if (stamps) {
        for (qsizetype i = 0; i < scene.boxes.size(); ++i)
            if (boxShows(scene.boxes[i])) {
                boxKeys[i] = stamps->key(boxRecipe(scene.boxes[i]), scene.boxes[i].frame.topLeft());
                stamps->count(boxKeys[i]);
            }
        for (qsizetype i = 0; i < scene.lines.size(); ++i)
            if (lineShows(scene.lines[i])) {
                lineKeys[i] = stamps->key(lineRecipe(scene.lines[i]), scene.lines[i].points.first());
                stamps->count(lineKeys[i]);
            }
    }
    const auto paintBox = [&](qsizetype i) {
        const Box &box = scene.boxes[i];
        const auto body = [&](QPainter &target) { drawBoxBody(target, box, style); };
        if (!stamps || !stamps->repeated(boxKeys[i])
            || !stamps->stamp(boxKeys[i], box.frame.topLeft(),
                              box.frame.adjusted(-strokeReach, -strokeReach, strokeReach, strokeReach), body))
            body(painter);
        drawBoxLabel(painter, faces, box, style);
    };
    const auto paintLine = [&](qsizetype i) {
        const Line &line = scene.lines[i];
        const auto body = [&](QPainter &target) { drawLineBody(target, line, style); };
        if (!stamps || !stamps->repeated(lineKeys[i])
            || !stamps->stamp(lineKeys[i], line.points.first(), lineBounds(line), body))
            body(painter);
        drawLineLabel(painter, faces, line, style);
    };

    for (const Wedge &wedge : scene.wedges)
        if (rows.reached(wedge.centre.y() - wedge.radius, wedge.centre.y() + wedge.radius, 0, pitch))
            drawWedge(painter, wedge, style);
    for (qsizetype i = 0; i < scene.boxes.size(); ++i)
        if ((scene.boxes[i].isGroup || scene.boxes[i].band) && boxShows(scene.boxes[i]))
            paintBox(i);
    for (qsizetype i = 0; i < scene.lines.size(); ++i)
        if (!scene.lines[i].onTop && lineShows(scene.lines[i]))
            paintLine(i);
    for (qsizetype i = 0; i < scene.boxes.size(); ++i)
        if (!scene.boxes[i].isGroup && !scene.boxes[i].band && boxShows(scene.boxes[i]))
            paintBox(i);
    for (qsizetype i = 0; i < scene.lines.size(); ++i)
        if (scene.lines[i].onTop && lineShows(scene.lines[i]))
            paintLine(i);
    for (const Label &label : scene.labels)
        if (rows.reached(label.origin.y(), label.origin.y(), textLines(label.text), pitch))
            drawLabel(painter, faces, label, style);
    painter.restore();
}

// Bitmaps this large are painted in two horizontal bands at once: painting a big diagram takes
// long, and a small one is not worth a thread.
constexpr qint64 bandedPixels = 2'000'000;

// The first row of each band and, last, the bitmap's height. Only at a whole scale: a band's shift
// is then whole points and whole pixels, and its pixels are exactly those of one pass; at a
// fractional scale Qt rounds a shifted band's edges differently, so such a picture is one band.
QList<int> bandSeams(QSize pixels, qreal scale)
{
    const int height = pixels.height();
    if (qint64(pixels.width()) * height < bandedPixels || QThread::idealThreadCount() < 2 || scale != std::floor(scale))
        return {0, height};
    const int seam = int(std::floor(height / 2 / scale) * scale);
    return seam > 0 ? QList<int>{0, seam, height} : QList<int>{0, height};
}

// Runs `paintBand(i)` for every band, each band on a thread of Qt's global pool where one is free.
// Qt's raster engine hands every fill of more than about a hundred spans to that pool and waits for
// it, unless the painting thread is one of the pool's own: for a diagram's thousands of small shapes
// the handing over cost several times the filling. A band started on the pool is running, so
// waiting for it cannot deadlock; one the pool has no thread for is painted here.
void paintBands(qsizetype bands, const std::function<void(qsizetype)> &paintBand)
{
    QThreadPool *const pool = QThreadPool::globalInstance();
    const bool onPool = pool->contains(QThread::currentThread());
    QSemaphore finished;
    int started = 0;
    QList<qsizetype> here;
    // The calling thread paints a band itself when it belongs to the pool already.
    for (qsizetype band = onPool ? 1 : 0; band < bands; ++band) {
        if (pool->tryStart([&paintBand, &finished, band] {
                paintBand(band);
                finished.release();
            }))
            ++started;
        else
            here.append(band);
    }
    if (onPool && bands > 0)
        paintBand(0);
    for (const qsizetype band : std::as_const(here))
        paintBand(band);
    finished.acquire(started);
}

} // namespace

void MermaidScene::draw(QPainter &painter, const MermaidStyle &style) const
{
    paintScene(*this, painter, style, Rows());
}

void MermaidScene::drawRows(QPainter &painter, const MermaidStyle &style, qreal top, qreal bottom) const
{
    paintScene(*this, painter, style, Rows{top, bottom});
}

MermaidPicture MermaidScene::image(const MermaidStyle &style, qreal scale) const
{
    MermaidPicture picture{size, QImage()};
    const qreal capped = PictureCap::fittedScale(size, scale);
    if (capped <= 0)
        return picture;
    bool dirty = false;
    QImage bitmap = MermaidBitmap::taken(PictureCap::pixelSize(size, capped), dirty);
    if (bitmap.isNull())
        return picture;
    // 96 dpi whatever the screen, so fonts are the sizes the layouts measured.
    bitmap.setDotsPerMeterX(dotsPerMetre96);
    bitmap.setDotsPerMeterY(dotsPerMetre96);
    bitmap.setDevicePixelRatio(capped);
    const QList<int> seams = bandSeams(bitmap.size(), capped);
    const qsizetype bands = seams.size() - 1;
    uchar *const pixels = bitmap.bits();
    std::atomic<bool> painted = true;
    const auto paintBand = [&](qsizetype band) {
        const int top = seams[band];
        const int height = seams[band + 1] - top;
        uchar *const first = pixels + qsizetype(top) * bitmap.bytesPerLine();
        if (dirty)
            std::memset(first, 0, size_t(qsizetype(height) * bitmap.bytesPerLine()));
        // A view of the band's rows of the one bitmap: threads never share a row.
        QImage rows(first, bitmap.width(), height, bitmap.bytesPerLine(), bitmap.format());
        rows.setDotsPerMeterX(dotsPerMetre96);
        rows.setDotsPerMeterY(dotsPerMetre96);
        rows.setDevicePixelRatio(capped);
        QPainter painter(&rows);
        if (!painter.isActive()) {
            painted = false;
            return;
        }
        Rows shown;
        if (bands > 1) {
            painter.translate(0, -top / capped);
            shown = Rows{top / capped, (top + height) / capped};
        }
        paintScene(*this, painter, style, shown);
    };
    // A small picture is not worth a thread.
    if (qint64(bitmap.width()) * bitmap.height() < bandedPixels)
        paintBand(0);
    else
        paintBands(bands, paintBand);
    if (!painted)
        return picture;
    picture.bitmap = std::move(bitmap);
    return picture;
}

std::optional<QByteArray> MermaidScene::png(const MermaidStyle &style, qreal scale) const
{
    const MermaidPicture picture = image(style, scale);
    if (!picture.hasBitmap())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture.bitmap))
        return std::nullopt;
    return bytes;
}
