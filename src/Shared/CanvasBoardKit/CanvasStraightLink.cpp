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


// What of the painter's device (and clip) can still be painted, in the painter's coordinates.
QRectF paintable(const QPainter &painter)
{
    QRectF area;
    if (const QPaintDevice *device = painter.device())
        area = painter.combinedTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    if (painter.hasClipping())
        area = area.isNull() ? painter.clipBoundingRect() : area.intersected(painter.clipBoundingRect());
    return area;
}

} // namespace

void stroke(QPainter &painter, const QPainterPath &path, const QColor &color, double width,
            const std::optional<QColor> &halo, double haloWidth, const QList<QRectF> &allCrossed)
{
    const double margin = width + haloWidth + 4;
    const QRectF outer = path.boundingRect().adjusted(-margin, -margin, margin, margin);
    // A crossed card out of sight changes no pixel that can be painted, yet each clip costs a
    // pass over the link's whole extent: clip only for the cards in sight, and not at all when
    // none is.
    QList<QRectF> crossed;
    const QRectF area = paintable(painter);
    if (area.isNull()) {
        crossed = allCrossed;
    } else {
        const QRectF reach = area.adjusted(-margin, -margin, margin, margin);
        for (const QRectF &rect : allCrossed)
            if (rect.intersects(reach))
                crossed.append(rect);
    }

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
