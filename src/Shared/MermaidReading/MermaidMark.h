#pragma once

#include "Shared/MermaidReading/MermaidScene.h"

#include <QList>
#include <QPointF>

// One drawable piece of a line's end mark. The picture painter and the SVG writer draw the same
// pieces, so both forms of a scene carry the same marks.
struct MermaidMark {
    enum class Kind {
        // An open polyline in the line's colour.
        stroke,
        // A closed polygon filled in the line's colour.
        fill,
        // A closed polygon filled with the page colour, then outlined in the line's colour.
        hollow,
        // A circle filled with the page colour, then outlined in the line's colour.
        ring,
    };

    Kind kind = Kind::stroke;
    // The polyline or polygon; empty for a ring.
    QList<QPointF> points;
    // The ring's centre and radius.
    QPointF centre;
    qreal radius = 0;

    static MermaidMark stroke(QList<QPointF> points) { return {Kind::stroke, std::move(points), {}, 0}; }
    static MermaidMark fill(QList<QPointF> points) { return {Kind::fill, std::move(points), {}, 0}; }
    static MermaidMark hollow(QList<QPointF> points) { return {Kind::hollow, std::move(points), {}, 0}; }
    static MermaidMark ring(QPointF centre, qreal radius) { return {Kind::ring, {}, centre, radius}; }

    friend bool operator==(const MermaidMark &, const MermaidMark &) = default;

    // The pieces of `mark` sitting at `tip` and pointing away from `from`; none when the two
    // points coincide.
    static QList<MermaidMark> pieces(const MermaidScene::Line::EndMark &mark, QPointF tip, QPointF from);
    // Every piece of a line of two points or more: its end mark first, then its start mark (its
    // own, or the end mark when it has none).
    static QList<MermaidMark> pieces(const MermaidScene::Line &line);
};
