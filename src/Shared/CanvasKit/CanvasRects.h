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

} // namespace CanvasRects
