#pragma once

#include <QPointF>
#include <QRectF>

// Where a completion popup goes inside the editor pane: next to the caret, inside the pane.
namespace PopupPlacement {

// The width assumed for the popup when keeping it inside the pane.
constexpr qreal popupWidth = 260;
// The least distance to the pane's edges, and to the caret when the popup goes above it.
constexpr qreal margin = 8;
// The distance between the caret line and a popup below it.
constexpr qreal gap = 6;

// `caret` and `pane` are screen rectangles with y growing upwards (a rectangle's y is its bottom
// edge). Gives the popup's top-left corner relative to the pane's top-left corner, y growing
// downwards; (0, 0) for a pane not measured yet.
QPointF offset(const QRectF &caret, const QRectF &pane, qreal popupHeight);

} // namespace PopupPlacement
