#include "Shared/MermaidReading/MermaidLineInk.h"
#include "Shared/MermaidReading/MermaidMark.h"
#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidText.h"
#include "Shared/MermaidReading/PictureCap.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QStringList>
#include <cmath>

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

// Draws the lines of `text`, line i with its top at top + i × pitch and its left edge where `left`
// puts a line of that measured width. Text goes down at the baseline.
template <typename LeftEdge>
void drawTextLines(QPainter &painter, const Font &font, const QColor &colour, const QString &text, qreal top,
                   LeftEdge left)
{
    const QFontMetricsF fm = MermaidText::metrics(font);
    const qreal pitch = MermaidText::pitch(fm);
    painter.setFont(font.qfont());
    painter.setPen(QPen(colour));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal width = fm.horizontalAdvance(lines[i]);
        painter.drawText(QPointF(left(width), top + qreal(i) * pitch + fm.ascent()), lines[i]);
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

void drawBox(QPainter &painter, const Box &box, const MermaidStyle &style)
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

    if (box.label.isEmpty())
        return;
    const QRectF f = box.frame;
    if (box.band || box.isGroup) {
        const Font font = MermaidText::systemFont(style.fontSize, true);
        drawTextLines(painter, font, style.secondary, box.label, f.top() + 5, [&](qreal) { return f.left() + 8; });
        return;
    }
    const Font font = MermaidText::systemFont(style.fontSize, box.labelBold);
    const qreal height = MermaidText::size(box.label, font).height();
    const qreal midX = f.center().x();
    drawTextLines(painter, font, style.ink, box.label, f.center().y() - height / 2,
                  [&](qreal width) { return midX - width / 2; });
}

void drawLine(QPainter &painter, const Line &line, const MermaidStyle &style)
{
    if (line.points.size() < 2)
        return;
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

    if (!line.label || line.label->isEmpty())
        return;
    const QPointF m = MermaidScene::midpoint(line.points);
    const Font font = MermaidText::systemFont(style.fontSize);
    const QSizeF size = MermaidText::size(*line.label, font);
    painter.fillRect(QRectF(m.x() - size.width() / 2 - 4, m.y() - size.height() / 2 - 1, size.width() + 8,
                            size.height() + 2),
                     style.page);
    drawTextLines(painter, font, style.secondary, *line.label, m.y() - size.height() / 2,
                  [&](qreal w) { return m.x() - w / 2; });
}

void drawLabel(QPainter &painter, const Label &label, const MermaidStyle &style)
{
    Font font;
    if (label.small)
        font = MermaidText::systemFont(std::max(style.fontSize - 2, qreal(9)));
    else
        font = MermaidText::systemFont(style.fontSize, label.bold);
    const QColor colour = label.inverse ? style.page : label.secondary ? style.secondary : style.ink;
    const qreal x = label.origin.x();
    drawTextLines(painter, font, colour, label.text, label.origin.y(), [&](qreal width) {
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

} // namespace

void MermaidScene::draw(QPainter &painter, const MermaidStyle &style) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Wedge &wedge : wedges)
        drawWedge(painter, wedge, style);
    for (const Box &box : boxes)
        if (box.isGroup || box.band)
            drawBox(painter, box, style);
    for (const Line &line : lines)
        if (!line.onTop)
            drawLine(painter, line, style);
    for (const Box &box : boxes)
        if (!box.isGroup && !box.band)
            drawBox(painter, box, style);
    for (const Line &line : lines)
        if (line.onTop)
            drawLine(painter, line, style);
    for (const Label &label : labels)
        drawLabel(painter, label, style);
    painter.restore();
}

MermaidPicture MermaidScene::image(const MermaidStyle &style, qreal scale) const
{
    MermaidPicture picture{size, QImage()};
    const qreal capped = PictureCap::cappedScale(size, scale);
    if (capped <= 0)
        return picture;
    QImage bitmap(PictureCap::pixels(size, capped), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return picture;
    // 96 dpi whatever the screen, so fonts are the sizes the layouts measured.
    bitmap.setDotsPerMeterX(dotsPerMetre96);
    bitmap.setDotsPerMeterY(dotsPerMetre96);
    bitmap.setDevicePixelRatio(capped);
    // New image memory is not cleared.
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        if (!painter.isActive())
            return picture;
        draw(painter, style);
    }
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
