#include "Shared/CanvasKit/CanvasRects.h"

#include <cmath>

namespace CanvasRects {

namespace {

// Unlike std::min and std::max, a NaN on either side gives NaN: a rectangle with no place makes
// the union have none, rather than being left out of it.
double least(double a, double b) { return std::isnan(b) || b < a ? b : a; }
double greatest(double a, double b) { return std::isnan(b) || b > a ? b : a; }

} // namespace

QRectF unionOf(const QList<QRectF> &rects)
{
    if (rects.isEmpty())
        return QRectF();
    const QRectF first = rects.constFirst().normalized();
    double left = first.left(), top = first.top(), right = first.right(), bottom = first.bottom();
    for (const QRectF &rect : rects) {
        const QRectF frame = rect.normalized();
        left = least(left, frame.left());
        top = least(top, frame.top());
        right = greatest(right, frame.right());
        bottom = greatest(bottom, frame.bottom());
    }
    return QRectF(left, top, right - left, bottom - top);
}

bool overlap(const QRectF &a, const QRectF &b)
{
    const QRectF p = a.normalized();
    const QRectF q = b.normalized();
    return p.left() < q.right() && q.left() < p.right() && p.top() < q.bottom() && q.top() < p.bottom();
}

bool drawable(const QRectF &frame)
{
    const auto within = [](double value) { return std::abs(value) <= drawableLimit; };
    return within(frame.left()) && within(frame.right()) && within(frame.top()) && within(frame.bottom())
        && within(frame.width()) && within(frame.height());
}

} // namespace CanvasRects
