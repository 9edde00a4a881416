#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a floating toolbar goes near the selection it serves.
namespace CanvasToolbarPlacement {

inline constexpr double margin = 8;
inline constexpr double gap = 10;

// The toolbar's top-leading corner: centred over the selection, 10 points above it, else 10 below
// it, else at the top; kept 8 points inside the area where it fits, the leading and top margins
// winning where it does not. All in one space, y growing downwards.
QPointF origin(const QRectF &selection, QSizeF toolbar, QSizeF bounds);

} // namespace CanvasToolbarPlacement
