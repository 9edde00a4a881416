// Where an edit changed the board's base layers: the kept tiles elsewhere stay as they are.
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasBoardPassGeometry.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

bool sameRect(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

QRectF CanvasBoardView::nodeExtent(const PassGeometry &geometry, qsizetype index) const
{
    const QRectF &frame = geometry.frames[index];
    if (frame.isNull())
        return {};
    if (!geometry.isGroup[index])
        // A card's shadow reaches 24 beyond its frame, and 6 more below while lifted.
        return frame.adjusted(-32, -32, 32, 38);
    // The dashed outline, and the label above or inside the frame.
    QRectF extent = frame.adjusted(-8, -28, 8, 28);
    if (const std::optional<QRectF> label = groupLabelRect(geometry.nodes[index], frame))
        extent |= label->adjusted(-12, -12, 12, 12);
    return extent;
}

QRectF CanvasBoardView::edgeExtent(const PassGeometry &geometry, qsizetype index) const
{
    const PassGeometry::EdgeGeometry &e = geometry.edgeGeometry[index];
    if (!e.hasEnds())
        return {};
    const double s = scale();
    // The widest stroke (a selected edge), its halo, arrowheads and antialiasing.
    const double reach = std::max(3 * s, 1.75) + 2 * s + 9;
    QRectF extent;
    if (geometry.look.straightLinksOverCards) {
        if (!e.segment)
            return {};
        extent = QRectF(e.segment->start, e.segment->end).normalized().adjusted(-reach, -reach, reach, reach);
    } else {
        // A curve keeps within its control points, as `edgeMayReachRedraw` reckons them.
        const QRectF both = geometry.frames[e.from].united(geometry.frames[e.to]);
        const double gap = std::abs(geometry.look.edgeEndGap);
        const double control = std::max(0.38 * (std::hypot(both.width(), both.height()) + 2 * gap), 50.0);
        const double grow = gap + control + reach;
        extent = both.adjusted(-grow, -grow, grow, grow);
    }
    // A label on the link's middle reaches half its pill beyond it.
    if (!geometry.look.labelsAboveCards && e.label && !e.label->isEmpty()) {
        const QSizeF pill = pillSize(*e.label);
        const double w = pill.width() / 2 + 8, h = pill.height() / 2 + 8;
        extent.adjust(-w, -h, w, h);
    }
    return extent;
}

std::optional<QList<QRectF>> CanvasBoardView::editDamage(PassGeometry &before, PassGeometry &after) const
{
    // Everything is drawn otherwise.
    if (!(before.look == after.look))
        return std::nullopt;
    // The board grew or shrank at the left or top: what was before is compared, and reaches, where
    // it is now drawn.
    const QPointF shift = after.origin - before.origin;
    const auto beforeFrame = [&](qsizetype i) { return before.frames[i].isNull() ? before.frames[i] : before.frames[i].translated(shift); };
    const auto shifted = [&](const QRectF &extent) { return extent.isNull() ? extent : extent.translated(shift); };

    QList<QRectF> damage;
    const auto add = [&damage](const QRectF &extent) {
        if (!extent.isNull())
            damage.append(extent);
    };

    // Cards, matched by id. A card counts as changed when it is new, gone, written or placed
    // otherwise, or drawn at another place in the order among the cards that did not change.
    QHash<QString, qsizetype> beforeIndex;
    beforeIndex.reserve(before.nodes.size());
    for (qsizetype i = 0; i < before.nodes.size(); ++i)
        if (!beforeIndex.contains(before.nodes[i].id()))
            beforeIndex.insert(before.nodes[i].id(), i);
    QList<qsizetype> matched(after.nodes.size(), -1);
    QList<bool> keptBefore(before.nodes.size(), false);
    QList<bool> changedAfter(after.nodes.size(), false);
    QList<bool> changedBefore(before.nodes.size(), false);
    QList<QRectF> movedFrames;
    qsizetype lastKept = -1;
    for (qsizetype j = 0; j < after.nodes.size(); ++j) {
        const auto found = beforeIndex.constFind(after.nodes[j].id());
        if (found != beforeIndex.constEnd() && !keptBefore[*found]) {
            const qsizetype i = *found;
            keptBefore[i] = true;
            matched[j] = i;
            const bool same = i > lastKept && before.nodes[i] == after.nodes[j]
                && sameRect(beforeFrame(i), after.frames[j]) && before.isGroup[i] == after.isGroup[j];
            if (same) {
                lastKept = i;
                continue;
            }
            changedBefore[i] = true;
            add(shifted(nodeExtent(before, i)));
            movedFrames.append(beforeFrame(i));
        }
        changedAfter[j] = true;
        add(nodeExtent(after, j));
        movedFrames.append(after.frames[j]);
    }
    for (qsizetype i = 0; i < before.nodes.size(); ++i)
        if (!keptBefore[i]) {
            changedBefore[i] = true;
            add(shifted(nodeExtent(before, i)));
            movedFrames.append(beforeFrame(i));
        }
    movedFrames.removeIf([](const QRectF &frame) { return frame.isNull(); });

    // Links, matched by id: changed when new, gone, written otherwise or attached to a changed card.
    QHash<QString, qsizetype> beforeEdges;
    beforeEdges.reserve(before.edges.size());
    for (qsizetype i = 0; i < before.edges.size(); ++i)
        if (!beforeEdges.contains(before.edges[i].id()))
            beforeEdges.insert(before.edges[i].id(), i);
    QList<bool> edgeKept(before.edges.size(), false);
    const auto touchesChanged = [](const PassGeometry::EdgeGeometry &e, const QList<bool> &changed) {
        return (e.from >= 0 && changed[e.from]) || (e.to >= 0 && changed[e.to]);
    };
    for (qsizetype k = 0; k < after.edges.size(); ++k) {
        const PassGeometry::EdgeGeometry &e = after.edgeGeometry[k];
        const auto found = beforeEdges.constFind(after.edges[k].id());
        bool changed = true;
        if (found != beforeEdges.constEnd() && !edgeKept[*found]) {
            const qsizetype i = *found;
            edgeKept[i] = true;
            const PassGeometry::EdgeGeometry &b = before.edgeGeometry[i];
            // The same two cards, unchanged, by the same link.
            changed = !(before.edges[i] == after.edges[k]) || touchesChanged(b, changedBefore)
                || touchesChanged(e, changedAfter) || (e.from >= 0) != (b.from >= 0) || (e.to >= 0) != (b.to >= 0)
                || (e.from >= 0 && matched[e.from] != b.from) || (e.to >= 0 && matched[e.to] != b.to);
            // A straight link over the cards leaves a gap where it runs across one, drawn with
            // pixel-exact clips only while every card it crosses sits on whole pixels: a card put
            // in its way or taken out of it changes how the whole link is drawn.
            if (!changed && after.look.straightLinksOverCards && e.segment) {
                const QRectF box = QRectF(e.segment->start, e.segment->end).normalized().adjusted(-1, -1, 1, 1);
                changed = std::any_of(movedFrames.cbegin(), movedFrames.cend(),
                                      [&box](const QRectF &frame) { return frame.intersects(box); });
            }
            if (changed)
                add(shifted(edgeExtent(before, i)));
        }
        if (changed)
            add(edgeExtent(after, k));
    }
    for (qsizetype i = 0; i < before.edges.size(); ++i)
        if (!edgeKept[i])
            add(shifted(edgeExtent(before, i)));

    // Labels placed above the cards keep clear of each other: one edit can move others anywhere.
    if (after.look.labelsAboveCards) {
        if (!before.labelsAbove)
            placeLabelsAbove(before);
        if (!after.labelsAbove)
            placeLabelsAbove(after);
        QHash<QString, QRectF> placed;
        for (const PassGeometry::PlacedLabel &label : std::as_const(*before.labelsAbove))
            placed.insert(before.edges[label.edge].id() + u'\n' + *before.edgeGeometry[label.edge].label, shifted(label.pill));
        for (const PassGeometry::PlacedLabel &label : std::as_const(*after.labelsAbove)) {
            const auto kept = placed.find(after.edges[label.edge].id() + u'\n' + *after.edgeGeometry[label.edge].label);
            if (kept != placed.end() && sameRect(*kept, label.pill)) {
                placed.erase(kept);
                continue;
            }
            damage.append(label.pill.adjusted(-12, -12, 12, 12));
        }
        for (const QRectF &pill : std::as_const(placed))
            damage.append(pill.adjusted(-12, -12, 12, 12));
    }
    return damage;
}
