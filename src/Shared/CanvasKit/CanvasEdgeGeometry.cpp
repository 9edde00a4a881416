/*
 * Works out edge curves and hit tests from rectangles and points passed in, keeping no state
 * between calls. Building a curve runs in a fixed chain: sides are settled first, each side gives
 * an anchor, and the control points are pushed out from those anchors. The finished curve is then
 * evaluated by parameter, which is also how distances to it are measured.
 */
#include "Shared/CanvasKit/CanvasEdgeGeometry.h"

#include <QLineF>
#include <algorithm>

namespace CanvasEdgeGeometry {

QPointF Curve::point(double at) const
{
    const double u = 1 - at;
    return u * u * u * start + 3 * u * u * at * control1 + 3 * u * at * at * control2 + at * at * at * end;
}

QPointF anchor(const QRectF &on, Side side)
{
    // A rectangle with negative width or height would otherwise have its top below its bottom, and
    // a side would give the opposite edge.
    const QRectF rect = on.normalized();
    const QPointF centre = rect.center();
    switch (side) {
    case Side::top: return QPointF(centre.x(), rect.top());
    case Side::right: return QPointF(rect.right(), centre.y());
    case Side::bottom: return QPointF(centre.x(), rect.bottom());
    case Side::left: return QPointF(rect.left(), centre.y());
    }
    return centre;
}

QPointF offset(const QPointF &point, Side side, double by)
{
    switch (side) {
    case Side::top: return point - QPointF(0, by);
    case Side::right: return point + QPointF(by, 0);
    case Side::bottom: return point + QPointF(0, by);
    case Side::left: return point - QPointF(by, 0);
    }
    return point;
}

Side nearestSide(const QRectF &from, const QRectF &toward)
{
    const QPointF delta = toward.center() - from.center();
    // With centres 40 apart in x and -25 in y this gives right; the call with the arguments
    // swapped sees -40 and 25 and gives left, so the two sides face each other.
    if (std::abs(delta.x()) > std::abs(delta.y()))
        return delta.x() > 0 ? Side::right : Side::left;
    return delta.y() > 0 ? Side::bottom : Side::top;
}

Curve curve(const QRectF &from, std::optional<Side> fromSide, const QRectF &to, std::optional<Side> toSide)
{
    Curve result;
    result.fromSide = fromSide.value_or(nearestSide(from, to));
    result.toSide = toSide.value_or(nearestSide(to, from));
    result.start = anchor(from, result.fromSide);
    result.end = anchor(to, result.toSide);
    // The handles grow with the straight distance between the anchors but stay at least 50 long,
    // so close cards still get a visible bend: a length of 100 gives 50 rather than 38, a length
    // of 200 gives 76.
    const double control = std::max(50.0, 0.38 * QLineF(result.start, result.end).length());
    result.control1 = offset(result.start, result.fromSide, control);
    result.control2 = offset(result.end, result.toSide, control);
    return result;
}

// The base lies `size` outside the card and half of `size` to either side of the tip: a tip at
// (10, 20) on the top with size 8 has its corners at (6, 12) and (14, 12).
QList<QPointF> arrowhead(const QPointF &at, Side side, double size)
{
    const double h = size / 2;
    const double x = at.x();
    const double y = at.y();
    switch (side) {
    case Side::top: return {at, QPointF(x - h, y - size), QPointF(x + h, y - size)};
    case Side::right: return {at, QPointF(x + size, y - h), QPointF(x + size, y + h)};
    case Side::bottom: return {at, QPointF(x - h, y + size), QPointF(x + h, y + size)};
    case Side::left: return {at, QPointF(x - size, y - h), QPointF(x - size, y + h)};
    }
    return {at, at, at};
}

double distance(const QPointF &from, const Curve &to, int samples)
{
    // Fewer than one sample would divide by zero; one measures the two ends.
    const int count = std::max(samples, 1);
    double least = QLineF(from, to.start).length();
    // The start is already measured, so counting begins at 1; the last step gives exactly 1 and
    // includes the end. Only points are compared, not the segments between them, so too few
    // samples overstate the distance.
    for (int i = 1; i <= count; ++i)
        least = std::min(least, QLineF(from, to.point(double(i) / count)).length());
    return least;
}

std::optional<Side> side(const QRectF &of, const QPointF &near, double radius)
{
    std::optional<Side> best;
    double bestDistance = 0;
    for (Side candidate : CanvasDocument::allSides()) {
        const double d = QLineF(near, anchor(of, candidate)).length();
        // The radius is inclusive, while the strict comparison between candidates lets the earlier
        // side keep a tie.
        if (d <= radius && (!best || d < bestDistance)) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace CanvasEdgeGeometry
