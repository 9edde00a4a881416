#pragma once

#include "Shared/CanvasBoardKit/CanvasShape.h"
#include "Shared/CanvasKit/CanvasDocument.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class QKeyEvent;

// The small geometry the board draws and hits with the same numbers: handle squares, the corner
// hit test, aspect-locked resizing, a text card's growth on a change of shape, arrow-key
// directions, and how a card is spoken. `scale` is the board's screen-constant factor,
// 1 / max(magnification, 0.05): handles keep their size on screen.
namespace CanvasBoardGeometry {

// Top is the smaller y.
enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

inline constexpr double handleSide = 7;
// How far outside a corner handle a press still takes it.
inline constexpr double handleSlack = 5;
inline constexpr double minimumWidth = 60;
inline constexpr double minimumHeight = 40;

// The screen-constant factor for a magnification; one that is not a number counts as 0.05.
double scale(double magnification);

QList<QPair<Corner, QRectF>> handleRects(const QRectF &frame, double scale);
// Top, bottom, left, right: squares on the side midpoints moved onto the shape's outline.
QList<QPair<CanvasDocument::Side, QRectF>> sideHandleRects(const QRectF &frame, CanvasShape shape, double scale);
// The first corner whose handle, grown by 5 · scale, holds the point.
std::optional<Corner> handleCorner(QPointF point, const QRectF &frame, double scale);

// `proposed` brought back to `start`'s aspect ratio: the axis that moved further wins (a tie goes
// to the width), never below 60 by 40, sizes whole, the corner opposite `corner` kept in place.
QRectF aspectLocked(const QRectF &proposed, const QRectF &start, Corner corner);

// A text card's new frame (board coordinates, centre kept) when a shape with less room for text
// replaces its shape; nothing for other changes and other cards.
std::optional<QRectF> grownFrame(const CanvasDocument::Node &node, CanvasShape from, CanvasShape to);

// A unit step for the arrow keys (y grows downward); nothing for any other key.
std::optional<QPointF> arrowDelta(int key);
std::optional<QPointF> arrowDelta(const QKeyEvent &event);

// What assistive technologies say for a card.
QString accessibilityDescription(const CanvasDocument::Node &node);

} // namespace CanvasBoardGeometry
