#pragma once

#include <QList>
#include <QRectF>

// Rectangle arithmetic for board frames where Qt's own rules differ from the board's: a card of
// zero width or height still lies somewhere on the board, so it takes part in unions and overlaps.
namespace CanvasRects {

// The smallest rectangle holding every rectangle (each normalised first); a null rectangle for an
// empty list. A NaN anywhere makes the union NaN.
QRectF unionOf(const QList<QRectF> &rects);

// True when the two (normalised) rectangles share interior points; rectangles that only touch
// along an edge do not overlap.
bool overlap(const QRectF &a, const QRectF &b);

// How far from the board's origin a card's edges may lie, and how large it may be, and still be
// drawn: two cards this far apart, at the deepest zoom, still span fewer pixels than the scroll
// bars and the painter count in whole numbers.
inline constexpr double drawableLimit = 1e8;

// Whether a card with this frame can be drawn. A board file may hold any number; a card past the
// limit stays in the file as written but is left out of the board's bounds and its drawing.
bool drawable(const QRectF &frame);

} // namespace CanvasRects
