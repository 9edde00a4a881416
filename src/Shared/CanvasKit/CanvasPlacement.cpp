/*
 * Searches for an unoccupied frame by testing the wanted position first and then fixed positions
 * at growing distances, taking the first that passes the overlap test.
 */
#include "Shared/CanvasKit/CanvasPlacement.h"

#include "Shared/CanvasKit/CanvasRects.h"

#include <algorithm>

namespace CanvasPlacement {

namespace {

QRectF centredOn(const QPointF &centre, const QSizeF &size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

bool isFree(const QRectF &candidate, const QList<QRectF> &avoiding, double gap)
{
    // Growing just the candidate counts the gap once. Frames exactly `gap` apart pass, since
    // touching edges are no overlap.
    const QRectF grown = candidate.adjusted(-gap, -gap, gap, gap);
    return std::none_of(avoiding.cbegin(), avoiding.cend(),
                        [&](const QRectF &other) { return CanvasRects::overlap(grown, other); });
}

} // namespace

QRectF freeFrame(const QSizeF &size, const QPointF &near, const QList<QRectF> &avoiding, double gap)
{
    const QRectF first = centredOn(near, size);
    if (isFree(first, avoiding, gap))
        return first;
    const double x = near.x();
    const double y = near.y();
    for (int k = 1; k <= 12; ++k) {
        // With width 200 and gap 20 the first step is 220, which leaves exactly the gap beside the
        // centred frame.
        const double dx = k * (size.width() + gap);
        const double dy = k * (size.height() + gap);
        const QPointF centres[] = {{x + dx, y}, {x, y + dy}, {x - dx, y}, {x, y - dy},
                                   {x + dx, y + dy}, {x - dx, y + dy}, {x + dx, y - dy}, {x - dx, y - dy}};
        for (const QPointF &centre : centres) {
            const QRectF candidate = centredOn(centre, size);
            if (isFree(candidate, avoiding, gap))
                return candidate;
        }
    }
    // This frame may overlap others, so callers can't take the result as free.
    return first;
}

} // namespace CanvasPlacement
