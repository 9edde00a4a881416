/*
 * Finds a place for the label of a cubic curve. Curve::point gives a position and a sideways
 * direction, from which pill spreads candidates along and beside the curve, then adds spots next
 * to the rectangles that block the middle. Sorting by distance from the middle lets the scan
 * return the first clear candidate; the overlap scores kept on the way decide only when none is
 * clear.
 */
#include "Shared/CanvasBoardKit/CanvasEdgeLabelPlacement.h"

#include "Shared/CanvasBoardKit/CanvasEdgeSegment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CanvasEdgeLabelPlacement {

std::pair<QPointF, QPointF> Curve::point(double t) const
{
    const double u = 1 - t;
    const QPointF at = u * u * u * start + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
    // First derivative of the curve. Turned a quarter and divided by its length it gives the unit
    // normal: a curve heading along (1, 0) yields (0, 1).
    const QPointF d = 3 * u * u * (c1 - start) + 6 * u * t * (c2 - c1) + 3 * t * t * (end - c2);
    const double length = std::hypot(d.x(), d.y());
    if (length < 0.001)
        return {at, QPointF(0, 1)};
    return {at, QPointF(-d.y() / length, d.x() / length)};
}

namespace {

QRectF centred(QPointF centre, const QSizeF &size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

struct Candidate {
    QPointF centre;
    double distance;
};

} // namespace

QRectF pill(const QSizeF &size, const Curve &on, const QList<QRectF> &avoiding, const QList<QRectF> &labels,
            double clearance)
{
    using CanvasRectMath::overlap;
    const double w = size.width();
    const double h = size.height();
    const double c = std::max(clearance, 0.0);
    const QPointF middle = on.midpoint();
    const QRectF first = centred(middle, size);
    const QRectF firstGrown = first.adjusted(-c, -c, c, c);
    // Comparing with exactly 0 is sound because sharedArea returns a plain 0 for rectangles that
    // do not overlap, so no rounding residue builds up.
    if (overlap(firstGrown, avoiding) == 0 && overlap(firstGrown, labels) == 0)
        return first;

    static constexpr double offsets[] = {0, 0.5, -0.5, 1, -1, 1.5, -1.5, 2, -2, 2.5, -2.5, 3, -3, 4, -4};
    QList<Candidate> candidates;
    candidates.reserve(49 * 15 + 4 * (avoiding.size() + labels.size()));
    for (int i = 0; i < 49; ++i) {
        const int k = (i + 1) / 2;
        // Steps alternate around the middle: 0.5, 0.48, 0.52, 0.46 and so on to 0.02 and 0.98, so
        // the ends themselves are not tried.
        const double t = i == 0 ? 0.5 : (i % 2 == 1 ? 0.5 - 0.02 * k : 0.5 + 0.02 * k);
        const auto [at, normal] = on.point(t);
        for (const double f : offsets) {
            const QPointF centre = at + f * (h + c) * normal;
            candidates.append({centre, std::hypot(centre.x() - middle.x(), centre.y() - middle.y())});
        }
    }
    // Only rectangles blocking the middle get these four spots. The extra 0.5 keeps the grown pill
    // off the border: bottom 100, clearance 4 and height 20 put the centre at 114.5 and the grown
    // top at 100.5.
    const auto besideEach = [&](const QList<QRectF> &rects) {
        for (const QRectF &x : rects) {
            if (!CanvasRectMath::meets(firstGrown, x))
                continue;
            const QPointF above(middle.x(), x.top() - c - h / 2 - 0.5);
            const QPointF below(middle.x(), x.bottom() + c + h / 2 + 0.5);
            const QPointF left(x.left() - c - w / 2 - 0.5, middle.y());
            const QPointF right(x.right() + c + w / 2 + 0.5, middle.y());
            candidates.append({above, std::abs(above.y() - middle.y())});
            candidates.append({below, std::abs(below.y() - middle.y())});
            candidates.append({left, std::abs(left.x() - middle.x())});
            candidates.append({right, std::abs(right.x() - middle.x())});
        }
    };
    besideEach(avoiding);
    besideEach(labels);
    // Stable, so equally distant candidates keep the order in which they were added.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.distance < b.distance; });

    QPointF best = middle;
    double bestCard = std::numeric_limits<double>::max();
    double bestLabel = std::numeric_limits<double>::max();
    for (const Candidate &candidate : candidates) {
        const QRectF r = centred(candidate.centre, size).adjusted(-c, -c, c, c);
        const double card = overlap(r, avoiding);
        const double label = overlap(r, labels);
        if (card == 0 && label == 0)
            return centred(candidate.centre, size);
        // Card overlaps within 0.5 of each other count as equal, and then labels decide. Near ties
        // keep the earlier candidate, which is the one closer to the middle.
        if (card < bestCard - 0.5 || (std::abs(card - bestCard) <= 0.5 && label < bestLabel - 0.5)) {
            best = candidate.centre;
            bestCard = card;
            bestLabel = label;
        }
    }
    return centred(best, size);
}

} // namespace CanvasEdgeLabelPlacement
