/*
 * Decides by distance alone where a connection starts and ends. grab() picks the dot under the
 * pointer at the start, drop() picks a card and then its nearest dot, and sideToPin() settles
 * whether the landed side is stored or left to float. No state is kept between calls.
 */
#include "Shared/CanvasKit/CanvasConnectionTarget.h"

#include "Shared/CanvasKit/CanvasEdgeGeometry.h"

#include <QLineF>
#include <cmath>

namespace CanvasConnectionTarget {

std::optional<Grab> grab(const QPointF &at, const QList<Card> &cards, const QSet<QString> &preferred, double reach,
                         double precise)
{
    std::optional<Grab> best;
    std::optional<Grab> bestPreferred;
    for (const Card &card : cards) {
        const bool isPreferred = preferred.contains(card.id);
        for (const Anchor &anchor : card.anchors) {
            const double d = QLineF(at, anchor.point).length();
            if (!(d <= reach))
                continue;
            // The strict comparison leaves an equally near earlier dot in place.
            if (!best || d < best->distance)
                best = Grab{card.id, anchor.side, d};
            if (isPreferred && (!bestPreferred || d < bestPreferred->distance))
                bestPreferred = Grab{card.id, anchor.side, d};
        }
    }
    // With precise 6, a dot at 5 wins outright. At 8 it gives way to a preferred card's dot at 12,
    // provided that is within reach.
    if (!best || best->distance <= precise)
        return best;
    return bestPreferred ? bestPreferred : best;
}

std::optional<Landing> drop(const QPointF &at, const QList<Card> &cards, const QString &source, double forgiveness)
{
    const Card *target = nullptr;
    for (const Card &card : cards) {
        if (card.covers) {
            target = &card;
            break;
        }
    }
    if (!target) {
        double least = 0;
        for (const Card &card : cards) {
            const double d = gap(at, card.rect);
            if (d <= forgiveness && (!target || d < least)) {
                target = &card;
                least = d;
            }
        }
    }
    // The source is ruled out only after the choice, so a drop on the source card ends in nothing
    // instead of landing on a neighbour.
    if (!target || target->id == source || target->anchors.isEmpty())
        return std::nullopt;
    const Anchor *nearest = nullptr;
    double least = 0;
    for (const Anchor &anchor : target->anchors) {
        const double d = QLineF(at, anchor.point).length();
        if (!nearest || d < least) {
            nearest = &anchor;
            least = d;
        }
    }
    return Landing{target->id, nearest->side, nearest->point};
}

double gap(const QPointF &from, const QRectF &to)
{
    const QRectF rect = to.normalized();
    // Each axis counts only the part outside the rectangle: from (13, 14) to a rectangle ending at
    // (10, 10) the parts are 3 and 4, so the gap is 5.
    const double dx = from.x() < rect.left() ? rect.left() - from.x() : from.x() > rect.right() ? from.x() - rect.right() : 0;
    const double dy = from.y() < rect.top() ? rect.top() - from.y() : from.y() > rect.bottom() ? from.y() - rect.bottom() : 0;
    return std::hypot(dx, dy);
}

Side floatingSide(const QRectF &of, const QRectF &toward) { return CanvasEdgeGeometry::nearestSide(of, toward); }

std::optional<Side> sideToPin(Side landed, bool aimed, Side floating)
{
    // Landing on the floating side is still pinned when the user aimed at that dot.
    if (landed == floating && !aimed)
        return std::nullopt;
    return landed;
}

} // namespace CanvasConnectionTarget
