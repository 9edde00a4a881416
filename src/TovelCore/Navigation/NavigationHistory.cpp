/*
 * Moves note ids between a back and a forward list, each used as a stack with its newest entry
 * last, and converts pane values to and from text. A recorded move pushes onto the back list and
 * empties the forward one; a step pops one list and pushes the current note onto the other.
 * Removing or renaming ids can bring equal entries together, so both edits end by merging
 * neighbours.
 */
#include "TovelCore/Navigation/NavigationHistory.h"
#include "TovelCore/Navigation/TovelPane.h"

namespace TovelPanes {

QString rawValue(TovelPane pane)
{
    return pane == TovelPane::primary ? QStringLiteral("primary") : QStringLiteral("secondary");
}

std::optional<TovelPane> fromRawValue(const QString &raw)
{
    if (raw == u"primary")
        return TovelPane::primary;
    if (raw == u"secondary")
        return TovelPane::secondary;
    return std::nullopt;
}

} // namespace TovelPanes

namespace {

// Adjacent equal entries become one; equal entries that are not adjacent stay.
void collapseRuns(QStringList &list)
{
    QStringList collapsed;
    collapsed.reserve(list.size());
    for (const QString &id : std::as_const(list)) {
        if (collapsed.isEmpty() || collapsed.last() != id)
            collapsed.append(id);
    }
    list = std::move(collapsed);
}

} // namespace

void NavigationHistory::record(const std::optional<QString> &leaving, const std::optional<QString> &arrivingAt)
{
    if (!leaving || (arrivingAt && *arrivingAt == *leaving))
        return;
    back.append(*leaving);
    forward.clear();
    if (back.size() > limit)
        back.removeFirst();
}

std::optional<QString> NavigationHistory::stepBack(const std::optional<QString> &current)
{
    if (back.isEmpty())
        return std::nullopt;
    QString target = back.takeLast();
    if (current)
        forward.append(*current);
    return target;
}

std::optional<QString> NavigationHistory::stepForward(const std::optional<QString> &current)
{
    if (forward.isEmpty())
        return std::nullopt;
    QString target = forward.takeLast();
    // No cap is needed here: a step pops one entry before adding at most one, so the two lists
    // together never grow.
    if (current)
        back.append(*current);
    return target;
}

void NavigationHistory::forget(const QString &id)
{
    back.removeAll(id);
    forward.removeAll(id);
    // With a, b, a, forgetting b leaves a, a; unmerged, two steps back in a row would give the
    // same note.
    collapseRuns(back);
    collapseRuns(forward);
}

void NavigationHistory::rename(const QString &oldId, const QString &newId)
{
    for (QStringList *list : {&back, &forward}) {
        for (QString &entry : *list) {
            if (entry == oldId)
                entry = newId;
        }
        collapseRuns(*list);
    }
}

void NavigationHistory::clear()
{
    back.clear();
    forward.clear();
}
