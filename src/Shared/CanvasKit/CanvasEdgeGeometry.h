#pragma once

#include "Shared/CanvasKit/CanvasDocument.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

// Where edges meet cards and how they curve between them, from rectangles alone. Board units, y
// growing downwards: a rectangle's top edge is its least y.
namespace CanvasEdgeGeometry {

using Side = CanvasDocument::Side;

// The cubic curve of an edge, with the sides of the two cards it uses.
struct Curve {
    QPointF start;
    QPointF end;
    QPointF control1;
    QPointF control2;
    Side fromSide = Side::top;
    Side toSide = Side::top;

    // The point at parameter t (0 at `start`, 1 at `end`).
    QPointF point(double at) const;
    QPointF midpoint() const { return point(0.5); }

    friend bool operator==(const Curve &, const Curve &) = default;
};

// The middle of the given side of the rectangle.
QPointF anchor(const QRectF &on, Side side);
// The point moved `by` away from a card across the given side.
QPointF offset(const QPointF &point, Side side, double by);
// The side of `from` that faces `toward`, by their centres; vertical wins a tie, and two
// rectangles with the same centre face with their tops.
Side nearestSide(const QRectF &from, const QRectF &toward);
// The edge curve between two cards; a missing side is the one facing the other card.
Curve curve(const QRectF &from, std::optional<Side> fromSide, const QRectF &to, std::optional<Side> toSide);
// The tip and the two base corners of an arrowhead whose tip lies on the side and points into
// the card.
QList<QPointF> arrowhead(const QPointF &at, Side side, double size);
// The least distance from the point to the curve, sampled at samples + 1 evenly spaced
// parameters (at least the two ends).
double distance(const QPointF &from, const Curve &to, int samples);
// The side whose anchor lies nearest the point, within `radius`; the earlier side in the order
// top, right, bottom, left on equal distances.
std::optional<Side> side(const QRectF &of, const QPointF &near, double radius);

} // namespace CanvasEdgeGeometry
