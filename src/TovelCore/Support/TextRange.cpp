/*
 * Computes overlaps, covers and clamped forms of ranges from their bounds, carries a range through
 * a later edit, and prints ranges as {location, length}.
 */
#include "TovelCore/Support/TextRange.h"

#include <QDebug>
#include <ostream>

std::optional<TextRange> TextRange::intersection(TextRange other) const
{
    const qsizetype start = std::max(location, other.location);
    const qsizetype stop = std::min(end(), other.end());
    // Ranges that only meet, such as {0, 3} and {3, 2}, give nothing, but two empty ranges at one
    // location give that empty range.
    if (stop < start || (stop == start && !(isEmpty() && other.isEmpty() && start == location && start == other.location)))
        return std::nullopt;
    return TextRange::fromBounds(start, stop);
}

TextRange TextRange::united(TextRange other) const
{
    return fromBounds(std::min(location, other.location), std::max(end(), other.end()));
}

TextRange TextRange::clamped(qsizetype textLength) const
{
    const qsizetype start = std::clamp<qsizetype>(location, 0, textLength);
    // A negative length counts as empty. In a text of 10 units, {-2, 5} becomes {0, 3}.
    const qsizetype stop = std::clamp<qsizetype>(length < 0 ? start : location + length, start, textLength);
    return fromBounds(start, stop);
}

TextRange editedThrough(TextRange edited, TextRange next, qsizetype nextChange)
{
    // Carry the run's range through the further edit, then cover that edit itself.
    const qsizetype nextOldEnd = next.end() - nextChange;
    qsizetype end = edited.end();
    // An end beyond the replaced text shifts with it; one inside snaps to the new text's end. For
    // {2, 6}, then {3, 2} with change 1, end 8 becomes 9, giving {2, 7}.
    if (end > next.location)
        end = end >= nextOldEnd ? end + nextChange : next.end();
    return TextRange::fromBounds(std::min(edited.location, next.location), std::max(end, next.end()));
}

QDebug operator<<(QDebug debug, const TextRange &range)
{
    // Restores the caller's spacing setting, which nospace() changes.
    QDebugStateSaver saver(debug);
    debug.nospace() << "{" << range.location << ", " << range.length << "}";
    return debug;
}

void PrintTo(const TextRange &range, std::ostream *os)
{
    *os << "{" << range.location << ", " << range.length << "}";
}
