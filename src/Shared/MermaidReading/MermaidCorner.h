#pragma once

#include <QPointF>
#include <optional>

// The rounded corner of a smooth polyline at p, between a before it and c after it: a 10-point
// arc tangent to both segments. The picture and the SVG path data both take it from here so the two
// forms of one scene agree.
struct MermaidCorner {
    static constexpr qreal radius = 10;

    // Where the arc leaves the incoming segment and meets the outgoing one.
    QPointF start;
    QPointF end;
    // The unit directions of the two segments.
    QPointF in;
    QPointF out;
    // The turning angle, in (0.001, π − 0.001).
    qreal angle = 0;
    // True when the corner turns clockwise on screen (y downward): the SVG sweep flag.
    bool sweep = false;

    // The corner, or none when p needs a plain line: a segment of zero length, or a turn that is
    // nearly straight or folds back.
    static std::optional<MermaidCorner> at(QPointF a, QPointF p, QPointF c);
};
