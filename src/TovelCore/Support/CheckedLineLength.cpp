/*
 * Tells whether a range holds a line longer than the limit, and whether a single-line edit sits in
 * a line that is too long even without the edited part. Both checks clamp the range to the text
 * and count code units, leaving out the line's terminator.
 */
#include "TovelCore/Support/CheckedLineLength.h"

#include "TovelCore/Support/TextLines.h"

bool CheckedLineLength::holdsLongLine(const QString &text, TextRange range)
{
    const TextRange within = range.clamped(text.size());
    if (within.length <= limit)
        return false;
    qsizetype lineStart = within.location;
    for (qsizetype at = within.location; at < within.end(); ++at) {
        if (TextLines::isLineSeparator(text[at])) {
            if (at - lineStart > limit)
                return true;
            lineStart = at + 1;
        }
    }
    return within.end() - lineStart > limit;
}

bool CheckedLineLength::editedWithinLongLine(const QString &text, TextRange edited)
{
    const TextRange within = edited.clamped(text.size());
    if (within.length > limit)
        return false;
    // The edit may end with the line's own terminator, and holds no other.
    qsizetype end = within.end();
    if (end > within.location && TextLines::isLineSeparator(text[end - 1])) {
        --end;
        // CR LF counts as one terminator: for an edit "ab\r\n" at 0, end goes from 4 to 2.
        if (text[end] == u'\n' && end > within.location && text[end - 1] == u'\r')
            --end;
    }
    const bool endsLine = end < within.end();
    for (qsizetype at = within.location; at < end; ++at)
        if (TextLines::isLineSeparator(text[at]))
            return false;
    // The rest of the line, counted until it alone passes the limit.
    qsizetype rest = 0;
    // Only text outside the edit counts, and the scans stop once rest reaches limit + 1, however
    // long the line is.
    for (qsizetype at = within.location - 1; at >= 0 && rest <= limit && !TextLines::isLineSeparator(text[at]); --at)
        ++rest;
    // Skipped when the edit brings its own terminator, since what follows then belongs to the next
    // line.
    for (qsizetype at = within.end(); !endsLine && at < text.size() && rest <= limit && !TextLines::isLineSeparator(text[at]); ++at)
        ++rest;
    return rest > limit;
}
