/*
 * Keeps a list of separate, ascending text ranges that still await work and carries it through
 * edits. The methods that add, remove or follow an edit each build a new list in one pass over the
 * old one and then swap it in. That single pass, like the lookups, relies on the ranges staying
 * sorted and apart.
 */
#include "TovelCore/Markdown/StylingBacklog.h"

void StylingBacklog::add(TextRange range)
{
    if (range.isEmpty())
        return;
    QList<TextRange> merged;
    merged.reserve(m_ranges.size() + 1);
    bool placed = false;
    for (const TextRange &current : std::as_const(m_ranges)) {
        // Strictly less, so ranges that only touch are joined: with 0 to 5 stored, adding 5 to 8
        // gives 0 to 8.
        if (current.end() < range.location) {
            merged.append(current);
        } else if (current.location > range.end()) {
            if (!placed) {
                merged.append(range);
                placed = true;
            }
            merged.append(current);
        } else {
            // Not appended yet, because the grown range may also reach the next stored one.
            range = range.united(current);
        }
    }
    if (!placed)
        merged.append(range);
    m_ranges = std::move(merged);
}

void StylingBacklog::remove(TextRange range)
{
    if (range.isEmpty())
        return;
    QList<TextRange> kept;
    kept.reserve(m_ranges.size() + 1);
    for (const TextRange &current : std::as_const(m_ranges)) {
        if (current.end() <= range.location || current.location >= range.end()) {
            kept.append(current);
            continue;
        }
        // Both ends can survive: removing 4 to 6 from 0 to 10 leaves 0 to 4 and 6 to 10.
        if (current.location < range.location)
            kept.append(TextRange::fromBounds(current.location, range.location));
        if (current.end() > range.end())
            kept.append(TextRange::fromBounds(range.end(), current.end()));
    }
    m_ranges = std::move(kept);
}

void StylingBacklog::edited(qsizetype at, qsizetype removed, qsizetype inserted)
{
    const qsizetype delta = inserted - removed;
    QList<TextRange> moved;
    moved.reserve(m_ranges.size());
    for (const TextRange &current : std::as_const(m_ranges)) {
        // For 10 to 20, replacing 10 characters at 15 with 2 gives delta -8 and the range 10 to
        // 17, the end of the new text.
        TextRange now = current;
        if (current.end() <= at)
            now = current;
        else if (current.location >= at + removed)
            now = current.shifted(delta);
        else
            now = TextRange::fromBounds(std::min(current.location, at), std::max(current.end(), at + removed) + delta);
        // A range wholly inside deleted text collapses to nothing.
        if (now.isEmpty())
            continue;
        // Deleting the gap between two ranges makes them meet, so they are joined to stay apart
        // from their neighbours.
        if (!moved.isEmpty() && moved.last().end() >= now.location)
            moved.last() = moved.last().united(now);
        else
            moved.append(now);
    }
    m_ranges = std::move(moved);
}

std::optional<TextRange> StylingBacklog::next(qsizetype position) const
{
    if (m_ranges.isEmpty())
        return std::nullopt;
    for (const TextRange &current : m_ranges) {
        if (current.end() > position)
            return current;
    }
    return m_ranges.first();
}

QList<TextRange> StylingBacklog::complement(qsizetype length) const
{
    QList<TextRange> outside;
    qsizetype from = 0;
    for (const TextRange &current : m_ranges) {
        if (current.location > from)
            outside.append(TextRange::fromBounds(from, std::min(current.location, length)));
        from = std::max(from, current.end());
    }
    if (from < length)
        outside.append(TextRange::fromBounds(from, length));
    return outside;
}
