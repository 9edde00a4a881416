#include "Shared/CanvasBoardKit/CanvasStraightLink.h"

#include <QPainter>

namespace CanvasStraightLink {

namespace {
void strokePath(QPainter &painter, const QPainterPath &path, const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
}
} // namespace

void stroke(QPainter &painter, const QPainterPath &path, const QColor &color, double width,
            const std::optional<QColor> &halo, double haloWidth, const QList<QRectF> &crossed)
{
    const double margin = width + haloWidth + 4;
    const QRectF outer = path.boundingRect().adjusted(-margin, -margin, margin, margin);

    painter.save();
    if (!crossed.isEmpty()) {
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(outer);
        for (const QRectF &rect : crossed)
            outside.addRect(rect);
        painter.setClipPath(outside, Qt::IntersectClip);
    }
    if (halo && haloWidth > 0)
        strokePath(painter, path, *halo, width + haloWidth);
    strokePath(painter, path, color, width);
    painter.restore();

    if (crossed.isEmpty())
        return;
    painter.save();
    QPainterPath over;
    over.setFillRule(Qt::WindingFill);
    for (const QRectF &rect : crossed)
        over.addRect(rect);
    painter.setClipPath(over, Qt::IntersectClip);
    QColor faint = color;
    faint.setAlphaF(float(color.alphaF() * overCardStrength));
    strokePath(painter, path, faint, width);
    painter.restore();
}

void arrow(QPainter &painter, const CanvasEdgeSegment &segment, const QColor &color, double size)
{
    const std::array<QPointF, 3> head = segment.arrowhead(size);
    QPainterPath path;
    path.moveTo(head[0]);
    path.lineTo(head[1]);
    path.lineTo(head[2]);
    path.closeSubpath();
    painter.fillPath(path, color);
}

} // namespace CanvasStraightLink
