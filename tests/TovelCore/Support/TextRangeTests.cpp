/*
 * Checks the arithmetic of TextRange, given as start and length, and the TextLines functions that
 * cut a text into lines and paragraphs. Two notions of a line appear: split() and ranges() break
 * at LF only, while paragraphRange() and lineRange() also know CR, CRLF and the Unicode
 * separators.
 */
#include "TovelCore/Support/TextLines.h"
#include "TovelCore/Support/TextRange.h"

#include <gtest/gtest.h>

TEST(TextRange, IntersectionAndUnion)
{
    EXPECT_EQ(TextRange(0, 5).intersection(TextRange(3, 5)), TextRange(3, 2));
    EXPECT_FALSE(TextRange(0, 3).intersection(TextRange(3, 2))); // touching ranges share nothing
    // The union spans the gap: 2 to 4 and 6 to 7 become 2 to 7.
    EXPECT_EQ(TextRange(2, 2).united(TextRange(6, 1)), TextRange(2, 5));
    // The end is exclusive for contains() but counts for touches(): 2 to 5 holds 4, not 5, yet
    // touches 5.
    EXPECT_TRUE(TextRange(2, 3).contains(4));
    EXPECT_FALSE(TextRange(2, 3).contains(5));
    EXPECT_TRUE(TextRange(2, 3).touches(5));
}

TEST(TextRange, ClampNeverLeavesTheText)
{
    // The end stays put while the start is cut: -3 to 2 becomes 0 to 2, so the length drops from 5
    // to 2.
    EXPECT_EQ(TextRange(-3, 5).clamped(10), TextRange(0, 2));
    EXPECT_EQ(TextRange(8, 50).clamped(10), TextRange(8, 2));
    // A start past the text collapses to an empty range at its end.
    EXPECT_EQ(TextRange(20, 1).clamped(10), TextRange(10, 0));
    EXPECT_EQ(TextRange(4, -2).clamped(10), TextRange(4, 0));
}

TEST(TextLines, SplitAndRangesAtLineFeedsOnly)
{
    // The CR stays with its line, and a final LF leaves an empty last line.
    EXPECT_EQ(TextLines::split(QStringLiteral("a\r\nb\n")), (QStringList{QStringLiteral("a\r"), QStringLiteral("b"), QString()}));
    const QList<TextRange> expected{TextRange(0, 1), TextRange(2, 0), TextRange(3, 2)};
    EXPECT_EQ(TextLines::ranges(QStringLiteral("a\n\nbc")), expected);
    EXPECT_EQ(TextLines::ranges(QString()), QList<TextRange>{TextRange(0, 0)});
    EXPECT_EQ(TextLines::lineIndex(QStringLiteral("a\nb\nc"), 2), 1);
    // The range includes the LF at 5 unless the third argument is false.
    EXPECT_EQ(TextLines::lineAt(QStringLiteral("ab\ncd\n"), 4), TextRange(3, 3));
    EXPECT_EQ(TextLines::lineAt(QStringLiteral("ab\ncd\n"), 4, false), TextRange(3, 2));
}

TEST(TextLines, ParagraphRanges)
{
    struct Case {
        const char16_t *text;
        // Both expected ranges include their terminator, and a query that ends just after one does
        // not pull in the next line.
        TextRange query, paragraph, line;
    } cases[] = {
        {u"ab\r\ncd", {1, 0}, {0, 4}, {0, 4}},           // CRLF is one terminator
        {u"ab\r\ncd", {3, 0}, {0, 4}, {0, 4}},           // between CR and LF
        {u"ab\r\ncd", {4, 0}, {4, 2}, {4, 2}},
        {u"ab\rcd", {4, 0}, {3, 2}, {3, 2}},             // a lone CR
        {u"ab\u2028cd\u2029e", {4, 0}, {0, 6}, {3, 3}},  // U+2028 breaks lines, not paragraphs
        {u"ab\ncd\nef", {1, 4}, {0, 6}, {0, 6}},         // a range spanning two paragraphs
        {u"ab\ncd", {0, 3}, {0, 3}, {0, 3}},             // ending just after a terminator
        {u"ab\n", {3, 0}, {3, 0}, {3, 0}},               // the empty last paragraph
        {u"ab", {9, 0}, {0, 2}, {0, 2}},                 // out of range is clamped
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(TextLines::paragraphRange(text, c.query), c.paragraph) << text.toStdString();
        EXPECT_EQ(TextLines::lineRange(text, c.query), c.line) << text.toStdString();
    }
}
