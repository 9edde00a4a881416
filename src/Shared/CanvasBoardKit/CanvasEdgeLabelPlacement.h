#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <utility>

// Where the label pill of a curved edge goes: on the middle of the curve when that is clear of the
// cards and labels given, else at the clear place nearest the middle, along the curve, to either
// side of it or just beside an overlapped card.
namespace CanvasEdgeLabelPlacement {

// A cubic Bézier curve.
struct Curve {
    QPointF start;
    QPointF c1;
    QPointF c2;
    QPointF end;

    // The point at t and the unit normal there ((0, 1) where the curve does not move).
    std::pair<QPointF, QPointF> point(double t) const;
    QPointF midpoint() const { return point(0.5).first; }

    friend bool operator==(const Curve &, const Curve &) = default;
};

// A pill of `size`; a clearance below 0 counts as 0. When no place is clear, the one overlapping
// the fewest cards, then the fewest labels, nearest the middle.
QRectF pill(const QSizeF &size, const Curve &on, const QList<QRectF> &avoiding, const QList<QRectF> &labels,
            double clearance);

} // namespace CanvasEdgeLabelPlacement
