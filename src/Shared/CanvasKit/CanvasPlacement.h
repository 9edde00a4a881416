#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// A free place for a new card near a point.
namespace CanvasPlacement {

// The rectangle of `size` centred on `near` when it keeps `gap` clear of every rectangle to
// avoid; otherwise the first clear one on rings of steps of the size plus the gap around the point
// (right, below, left, above, then the diagonals; at most 12 rings); and the centred one again
// when every candidate is taken.
QRectF freeFrame(const QSizeF &size, const QPointF &near, const QList<QRectF> &avoiding, double gap);

} // namespace CanvasPlacement
