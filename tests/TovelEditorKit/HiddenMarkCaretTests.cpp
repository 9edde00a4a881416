/*
 * Checks where the caret may rest, how it steps and what a deletion takes when Markdown marks are
 * in the text but hidden. marked() turns a brace notation into an attributed string with hidden
 * runs, and the tables pair such a string with an offset and the expected offset or range. Offsets
 * count UTF-16 units of the text without the braces. In the range functions std::nullopt means the
 * case is not theirs, which differs from an empty range.
 */
#include "TovelEditorKit/HiddenMarkCaret.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/AttributedString.h"

#include <gtest/gtest.h>

namespace {

// "{" and "}" enclose hidden runs: "{## }Title" is "## Title" with "## " hidden.
AttributedString marked(const QString &notation)
{
    QString text;
    QList<TextRange> hidden;
    // Start of the hidden run being read, as an offset into the stripped text. There is one slot,
    // so runs cannot nest, and a closing brace needs an opening one before it.
    qsizetype open = -1;
    for (QChar c : notation) {
        if (c == u'{')
            open = text.size();
        else if (c == u'}')
            hidden.append({open, text.size() - open});
        else
            text.append(c);
    }
    // The ranges are applied once the text is complete. "{**}a{**}" becomes "**a**" with {0, 2}
    // and {3, 2} hidden.
    AttributedString storage(text);
    for (const TextRange &range : hidden)
        storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, range);
    return storage;
}

struct OffsetCase {
    const char *name;
    QString notation;
    qsizetype from;
    qsizetype expected;
};

} // namespace

TEST(HiddenMarkCaretTest, BlockPrefixesAreWholeHiddenRunsOfBlockMarks)
{
    struct Case {
        const char *name;
        QString notation;
        qsizetype offset;
        std::optional<TextRange> expected;
    };
    // The offset may be anywhere in the line, before or after the prefix: 4 in "a\n12) b" finds
    // {2, 4}. A callout's hidden title belongs to the prefix, which makes "> [!note] Head" 14
    // long.
    const QList<Case> cases{
        {"heading", "{## }Title", 5, TextRange{0, 3}},
        {"task in a quote", "{> - [ ] }Do", 1, TextRange{0, 8}},
        {"callout head", "{> [!note] Head}", 3, TextRange{0, 14}},
        {"ordered with a closing parenthesis", "a\n{12) }b", 4, TextRange{2, 4}},
        {"the run must be hidden from the line start", "## {Title}", 4, std::nullopt},
        {"emphasis marks are no prefix", "{**}bold{**}", 0, std::nullopt},
        {"a visible line", "Title", 2, std::nullopt},
        {"the run stops at the line end", "{# }\n{- }x", 1, TextRange{0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HiddenMarkCaret::blockPrefix(c.offset, marked(c.notation)), c.expected);
    }
}

TEST(HiddenMarkCaretTest, ACaretSettlesAfterPrefixesAndBeforeLineBreakBackslashes)
{
    // Settling moves forward over a prefix but back over a line-break backslash: 0 becomes 3 in
    // "## Title", and 4 becomes 3 after "one\". Offsets beside other characters stay as they are.
    const QList<OffsetCase> cases{
        {"at the start of a heading", "{## }Title", 0, 3},
        {"inside the hashes", "{## }Title", 2, 3},
        {"after the prefix it stays", "{## }Title", 3, 3},
        {"after a hidden backslash that ends a line", "one{\\}\ntwo", 4, 3},
        {"after a hidden backslash at the very end", "one{\\}", 4, 3},
        {"a visible backslash stays", "one\\\ntwo", 4, 4},
        {"a hidden backslash inside a line stays", "a{\\}b", 2, 2},
    };
    for (const OffsetCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HiddenMarkCaret::settled(c.from, marked(c.notation)), c.expected);
    }
    // From before the backslash at 3 the caret passes it and the whole line ending: CR and LF take
    // 4 and 5, so it lands on 6. Without a line ending, or with a visible backslash, there is
    // nothing to pass.
    EXPECT_EQ(HiddenMarkCaret::pastLineBreak(3, marked("one{\\}\r\ntwo")), 6);
    EXPECT_EQ(HiddenMarkCaret::pastLineBreak(3, marked("one{\\}\ntwo")), 5);
    EXPECT_EQ(HiddenMarkCaret::pastLineBreak(3, marked("one{\\}")), std::nullopt);
    EXPECT_EQ(HiddenMarkCaret::pastLineBreak(3, marked("one\\\ntwo")), std::nullopt);
}

TEST(HiddenMarkCaretTest, StepsSkipHiddenMarksAndWholeGraphemes)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // A step crosses hidden marks plus one visible grapheme, then settles. In "**a**b" from 3 it
    // skips the marks at 3 and 4 and the b at 5, giving 6. From 1 in "a\n- b" it crosses the line
    // break to 2, and the hidden prefix pushes it on to 4.
    const QList<OffsetCase> right{
        {"over closing marks to after the next letter", "{**}a{**}b", 3, 6},
        {"over hidden marks and a whole emoji", "{**}" + emoji + "{**}", 0, 4},
        {"into the next line past its prefix", "a\n{- }b", 1, 4},
        {"at the end", "a{**}", 3, 3},
    };
    for (const OffsetCase &c : right) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HiddenMarkCaret::right(c.from, marked(c.notation)), c.expected);
    }
    // Going left from 3 in "## Title" would land inside the prefix, so the caret comes back to 3.
    // In "a**b**" from 6 it skips the marks at 4 and 5 and stops before the b at 3.
    const QList<OffsetCase> left{
        {"left from after a heading prefix rests after it", "{## }Title", 3, 3},
        {"over marks to before the visible letter", "a{**}b{**}", 6, 3},
        {"hidden marks reaching the start end at 0", "{**}a", 2, 0},
        {"over an emoji behind marks", "x" + emoji + "{**}", 5, 1},
    };
    for (const OffsetCase &c : left) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HiddenMarkCaret::left(c.from, marked(c.notation)), c.expected);
    }
}

TEST(HiddenMarkCaretTest, DeletionRangesTreatMarksAsUnits)
{
    struct Case {
        const char *name;
        QString notation;
        qsizetype at;
        std::optional<TextRange> expected;
    };
    // An empty range means the key is used up with nothing deleted; std::nullopt leaves it to the
    // standard Backspace. In "**word**" from 8 the closing marks stay and the d at 5 goes.
    const QList<Case> backspace{
        {"a whole heading prefix", "{## }Title", 3, TextRange{0, 3}},
        {"the last letter before closing marks", "{**}word{**}", 8, TextRange{5, 1}},
        {"a whole emoji before closing marks", "{**}a\xF0\x9F\x98\x80{**}", 7, TextRange{3, 2}},
        {"opening marks at the very start: taken, nothing deleted", "{**}word{**}", 2, TextRange{2, 0}},
        {"a visible character is the standard Backspace", "word", 2, std::nullopt},
        {"at the start", "{## }a", 0, std::nullopt},
    };
    for (const Case &c : backspace) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HiddenMarkCaret::backspaceRange(c.at, marked(c.notation)), c.expected);
    }
    // Joining lines takes the next line's hidden prefix along: in "**a**\n- b" the line break at 5
    // and "- " at 6 and 7 make {5, 3}. Without the prefix in the range, its marks would be left in
    // mid-line.
    const QList<Case> forward{
        {"a line ending and the next line's prefix", "{**}a{**}\n{- }b", 3, TextRange{5, 3}},
        {"the next letter after hidden marks", "{**}a{**}b", 3, TextRange{5, 1}},
        {"a plain line ending", "{**}a{**}\nb", 3, TextRange{5, 1}},
        {"hidden marks at the very end: taken, nothing deleted", "{**}a{**}", 3, TextRange{3, 0}},
        {"a visible character is the standard delete", "ab", 0, std::nullopt},
    };
    for (const Case &c : forward) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HiddenMarkCaret::forwardDeleteRange(c.at, marked(c.notation)), c.expected);
    }
}

TEST(HiddenMarkCaretTest, EmptyPairsAndOvertyping)
{
    using Pair = HiddenMarkCaret::EmptyPair;
    // The caret stands between the opening and closing mark, and the range covers both. "****" at
    // 2 counts as one bold pair, not as italic marks; in "x<u></u>" the tags are 3 and 4 long,
    // hence {1, 7}.
    EXPECT_EQ(HiddenMarkCaret::emptyPair(2, "****"), (Pair{{0, 4}, InlineMark::bold}));
    EXPECT_EQ(HiddenMarkCaret::emptyPair(3, "a~~~~"), (Pair{{1, 4}, InlineMark::strikethrough}));
    EXPECT_EQ(HiddenMarkCaret::emptyPair(4, "x<u></u>"), (Pair{{1, 7}, InlineMark::underline}));
    EXPECT_EQ(HiddenMarkCaret::emptyPair(1, "**"), (Pair{{0, 2}, InlineMark::italic}));
    EXPECT_EQ(HiddenMarkCaret::emptyPair(2, "**a**"), std::nullopt);

    // Typing passes over a mark only when that same character is next and hidden. Two characters
    // typed at once do not count, even when they match the marks.
    EXPECT_TRUE(HiddenMarkCaret::overtypes("*", 1, marked("a{*}")));
    EXPECT_FALSE(HiddenMarkCaret::overtypes("*", 1, marked("a*")));
    EXPECT_FALSE(HiddenMarkCaret::overtypes("_", 1, marked("a{*}")));
    EXPECT_FALSE(HiddenMarkCaret::overtypes("**", 1, marked("a{**}")));
}
