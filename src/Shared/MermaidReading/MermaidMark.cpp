/*
 * Works out line-end shapes in a local frame made of a unit vector along the line and its normal.
 * The whole-line overload passes the single-mark one an end point and its neighbour, so the mark
 * on a bent line follows the segment it sits on.
 */
#include "Shared/MermaidReading/MermaidMark.h"

#include <cmath>

QList<MermaidMark> MermaidMark::pieces(const MermaidScene::Line::EndMark &mark, QPointF tip, QPointF from)
{
    using Kind = MermaidScene::Line::EndMark::Kind;
    const QPointF delta = tip - from;
    const qreal d = std::hypot(delta.x(), delta.y());
    // The negated test turns away a NaN length as well as zero, before the division by d.
    if (!(d > 0))
        return {};
    const QPointF u = delta / d;
    const QPointF n(-u.y(), u.x());
    // With from at (0, 0) and tip at (100, 0), back(7.2) is (92.8, 0), so the arrow's rear corners
    // are (92.8, 3.5) and (92.8, -3.5).
    const auto back = [&](qreal k) { return tip - k * u; };

    switch (mark.kind) {
    case Kind::arrow:
        return {fill({tip, back(7.2) + 3.5 * n, back(7.2) - 3.5 * n})};
    case Kind::open:
        return {stroke({back(7.2) + 3.5 * n, tip, back(7.2) - 3.5 * n})};
    case Kind::triangle:
        return {hollow({tip, back(12) + 7 * n, back(12) - 7 * n})};
    case Kind::diamond:
        return {hollow({tip, back(7) + 5 * n, back(14), back(7) - 5 * n})};
    case Kind::diamondFilled:
        return {fill({tip, back(7) + 5 * n, back(14), back(7) - 5 * n})};
    case Kind::circle:
        return {ring(back(4), 4)};
    case Kind::cross:
        return {stroke({back(9) - 4 * n, back(1) + 4 * n}), stroke({back(9) + 4 * n, back(1) - 4 * n})};
    case Kind::crowsFoot: {
        // The foot's toes spread 7 either side at the tip and meet 12 back; the line is the middle toe.
        const MermaidMark first = mark.many ? stroke({tip + 7 * n, back(12), tip - 7 * n})
                                            : stroke({back(6) + 6 * n, back(6) - 6 * n});
        // Keeps the second piece behind the first: with many, the ring is centred 21 back and
        // spans 17 to 25, clear of the foot that ends at 12.
        const qreal outer = mark.many ? 17 : 12;
        if (mark.zero)
            return {first, ring(back(outer + 4), 4)};
        return {first, stroke({back(outer) + 6 * n, back(outer) - 6 * n})};
    }
    }
    return {};
}

QList<MermaidMark> MermaidMark::pieces(const MermaidScene::Line &line)
{
    QList<MermaidMark> result;
    if (line.points.size() < 2)
        return result;
    const qsizetype last = line.points.size() - 1;
    if (line.arrowAtEnd)
        result += pieces(line.endMark, line.points[last], line.points[last - 1]);
    if (line.arrowAtStart)
        result += pieces(line.startMark.value_or(line.endMark), line.points[0], line.points[1]);
    return result;
}
