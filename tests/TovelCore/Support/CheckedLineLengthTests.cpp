/*
 * Checks whether an edit fell inside a line that was already over the length limit. Each case
 * gives the text as it stands after the edit and the edited range in it, so the line's earlier
 * length has to be worked out without that range.
 */
#include "TovelCore/Support/CheckedLineLength.h"

#include <gtest/gtest.h>

namespace {

QString letters(qsizetype count) { return QString(count, u'a'); }

} // namespace

// An edit inside a line already past the limit is known as such from the limit's worth of text
// around it; any other edit is not.
TEST(CheckedLineLength, AnEditIsWithinALongLineOnlyWhenTheLineWasPastTheLimitBeforeIt)
{
    constexpr qsizetype limit = CheckedLineLength::limit;
    const QString longLine = letters(2 * limit);
    const QString shortLine = letters(limit / 2);
    struct Case {
        const char *name;
        QString text;
        TextRange edited;
        // With one typed letter, a line now limit + 1 long was exactly at the limit before, which
        // is not past it; at limit + 2 it was one past. An edit may include the line's closing
        // CRLF, but not reach into the next line.
        bool within;
    } const cases[] = {
        {"a key in the middle of a long line", longLine + u'\n', {limit, 1}, true},
        {"a key at the end of a long line", u'\n' + longLine, {2 * limit, 1}, true},
        {"a key in a short line", shortLine + u'\n' + shortLine, {10, 1}, false},
        {"a key that takes a line past the limit", letters(limit + 1), {limit, 1}, false},
        {"a key into a line already one past it", letters(limit + 2), {limit, 1}, true},
        {"an edit that ends the long line with its CRLF", longLine + QStringLiteral("\r\n") + shortLine, {limit + limit / 2, limit / 2 + 2}, true},
        {"an edit that holds a line's end", longLine + u'\n' + longLine, {2 * limit - 5, 10}, false},
        {"a short line after a long one", longLine + u'\n' + shortLine, {2 * limit + 5, 1}, false},
        {"a long paragraph of short lines", (shortLine + QChar(0x2028)).repeated(6), {limit, 1}, false},
        {"an edit itself longer than the limit", longLine, {0, limit + 1}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckedLineLength::editedWithinLongLine(c.text, c.edited), c.within) << c.name;
}
