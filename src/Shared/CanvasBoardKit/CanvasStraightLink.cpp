#include "Shared/CanvasBoardKit/CanvasStraightLink.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <cmath>

namespace CanvasStraightLink {

namespace {
void strokePath(QPainter &painter, const QPainterPath &path, const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
}
struct PixelClips {
    QRegion outside;
    QRegion over;
};

// The two clips of a crossing link as regions of whole device pixels, when they let through
// exactly the pixels the antialiased paths do: the painter maps without rotation or shear by a
// power of two (so that the rectangles map to the very coordinates the path rasteriser computes),
// and every crossed card's edges fall on pixel boundaries, where an antialiased path covers a
// pixel wholly or not at all. The outer rectangle need not: its pixels lie well away from the
// stroke, which is all the clip is used for, as long as the margin is at least two pixels wider
// than the stroke's reach. Nothing when any of that fails.
std::optional<PixelClips> pixelClips(const QPainter &painter, const QRectF &outer, double margin, double strokeWidth,
                                     const QList<QRectF> &crossed)
{
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t != painter.worldTransform())
        return std::nullopt;
    const double m = t.m11();
    int exponent = 0;
    if (!(m > 0) || t.m22() != m || std::frexp(m, &exponent) != 0.5)
        return std::nullopt;
    if (!(margin * m >= std::max(strokeWidth / 2 * m, 1.0) + 2))
        return std::nullopt;
    const auto whole = [](double v) { return std::abs(v) < 1e9 && v == std::floor(v); };
    const auto x = [&t](double v) { return t.m11() * v + t.dx(); };
    const auto y = [&t](double v) { return t.m22() * v + t.dy(); };
    PixelClips clips;
    QRegion crossings;
    for (const QRectF &rect : crossed) {
        const double left = x(rect.left()), right = x(rect.right()), top = y(rect.top()), bottom = y(rect.bottom());
        if (!whole(left) || !whole(right) || !whole(top) || !whole(bottom))
            return std::nullopt;
        const QRect pixels(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1));
        if (pixels.isEmpty())
            continue;
        // Where crossed cards overlap the even-odd path lets the full link through again, and the
        // winding path draws the faint one there too: so do these.
        clips.outside = clips.outside.xored(pixels);
        clips.over = clips.over.united(pixels);
    }
    const double left = std::floor(x(outer.left())), right = std::ceil(x(outer.right()));
    const double top = std::floor(y(outer.top())), bottom = std::ceil(y(outer.bottom()));
    if (!(std::abs(left) < 1e9 && std::abs(right) < 1e9 && std::abs(top) < 1e9 && std::abs(bottom) < 1e9))
        return std::nullopt;
    clips.outside = QRegion(QRect(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1))).xored(clips.outside);
    return clips;
}

// The pixels of the device the painter draws on, when it is an image of one pixel per unit.
std::optional<QRect> imagePixels(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image || device->devicePixelRatio() != 1)
        return std::nullopt;
    return QRect(0, 0, device->width(), device->height());
}

} // namespace

void strokeThroughPaths(QPainter &painter, const QPainterPath &path, const QColor &color, double width,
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

void stroke(QPainter &painter, const QPainterPath &path, const QColor &color, double width,
            const std::optional<QColor> &halo, double haloWidth, const QList<QRectF> &crossed)
{
    const double margin = width + haloWidth + 4;
    const QRectF outer = path.boundingRect().adjusted(-margin, -margin, margin, margin);
    const std::optional<PixelClips> clips =
        crossed.isEmpty() ? std::nullopt : pixelClips(painter, outer, margin, width + haloWidth, crossed);
    if (!clips) {
        strokeThroughPaths(painter, path, color, width, halo, haloWidth, crossed);
        return;
    }
    const auto clipTo = [&painter](const QRegion &region) {
        // The region is in device pixels: set it with the painter mapping nothing.
        const QTransform world = painter.worldTransform();
        painter.setWorldTransform(QTransform());
        painter.setClipRegion(region, Qt::IntersectClip);
        painter.setWorldTransform(world);
    };
    // A part clipped away from the whole image draws nothing: a long link crosses many cards, few
    // of them where a small image is drawn again.
    const std::optional<QRect> pixels = imagePixels(painter);
    if (!pixels || clips->outside.intersects(*pixels)) {
        painter.save();
        clipTo(clips->outside);
        if (halo && haloWidth > 0)
            strokePath(painter, path, *halo, width + haloWidth);
        strokePath(painter, path, color, width);
        painter.restore();
    }
    if (pixels && !clips->over.intersects(*pixels))
        return;
    painter.save();
    clipTo(clips->over);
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
