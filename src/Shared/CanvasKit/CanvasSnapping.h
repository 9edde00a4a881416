#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

// Snapping a moved rectangle to the edges and centres of other cards, with the guide lines that
// show what it snapped to.
namespace CanvasSnapping {

// A guide line: vertical at x = `position` from y = `from` to y = `to`, or horizontal at
// y = `position` from x = `from` to x = `to`.
struct Guide {
    bool isVertical = false;
    double position = 0;
    double from = 0;
    double to = 0;
    friend bool operator==(const Guide &, const Guide &) = default;
};

// How far to move the rectangle, and the guides that show why.
struct Result {
    QPointF offset;
    QList<Guide> guides;

    // No move and no guides.
    static Result none() { return Result(); }
    friend bool operator==(const Result &, const Result &) = default;
};

// Moves each axis independently by the least offset (at most `threshold`) that lines up one of
// the rectangle's least, middle or greatest values with one of another rectangle's. A rectangle
// already lined up, or with nothing in reach, gets `Result::none()`.
Result snap(const QRectF &moving, const QList<QRectF> &to, double threshold);

} // namespace CanvasSnapping
