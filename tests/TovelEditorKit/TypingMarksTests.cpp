/*
 * Checks the inline marks that are armed at a caret and wrapped around the next typed text, along
 * with two text helpers: the word around a caret and the empty pair around it. The marks and their
 * location belong together: once the last mark is gone, the location is back at notFound.
 */
#include "TovelEditorKit/TypingMarks.h"

#include <gtest/gtest.h>

TEST(TypingMarksTest, ToggleArmsAtOneCaretOnly)
{
    TypingMarks marks;
    EXPECT_TRUE(marks.isEmpty());
    EXPECT_EQ(marks.location, TypingMarks::notFound);

    marks.toggle(InlineMark::bold, 4);
    marks.toggle(InlineMark::italic, 4);
    EXPECT_EQ(marks.marks, (QList<InlineMark>{InlineMark::bold, InlineMark::italic}));
    EXPECT_EQ(marks.location, 4);

    // A second toggle at the same caret takes out that mark alone and keeps the rest armed.
    marks.toggle(InlineMark::bold, 4);
    EXPECT_EQ(marks.marks, QList<InlineMark>{InlineMark::italic});

    // Another caret drops what was armed before arming there.
    marks.toggle(InlineMark::code, 9);
    EXPECT_EQ(marks.marks, QList<InlineMark>{InlineMark::code});
    EXPECT_EQ(marks.location, 9);

    marks.toggle(InlineMark::code, 9);
    EXPECT_TRUE(marks.isEmpty());
    EXPECT_EQ(marks.location, TypingMarks::notFound);

    marks.toggle(InlineMark::bold, 2);
    marks.clear();
    EXPECT_EQ(marks, TypingMarks());
}

TEST(TypingMarksTest, AppliesOnlyToTextTypedAtTheArmedCaret)
{
    TypingMarks marks;
    // With nothing armed, no position matches, not even 0.
    EXPECT_FALSE(marks.applies({0, 0}, "a"));
    marks.toggle(InlineMark::bold, 3);
    struct Case {
        TextRange range;
        QString typed;
        bool applies;
    };
    // Text takes the marks only as a plain insertion at the armed caret: a replaced range of
    // length 1 fails, and so does text that is empty or begins with white space, the no-break
    // space included.
    const QList<Case> cases = {
        {{3, 0}, "a", true},     {{3, 0}, "é", true},          {{3, 0}, "\U0001F600", true},
        {{3, 0}, " a", false},   {{3, 0}, "\n", false},        {{3, 0}, "\u00A0", false},
        {{3, 0}, "", false},     {{3, 1}, "a", false},         {{4, 0}, "a", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " at " + std::to_string(c.range.location));
        EXPECT_EQ(marks.applies(c.range, c.typed), c.applies);
    }
}

TEST(TypingMarksTest, WrapsInArmingOrderWithTheCaretBeforeTheClosings)
{
    TypingMarks marks;
    marks.toggle(InlineMark::bold, 0);
    marks.toggle(InlineMark::underline, 0);
    const TypingMarks::Wrapped wrapped = marks.wrapping("hi");
    EXPECT_EQ(wrapped.text, "**<u>hi</u>**");
    // The caret lands after the typed text: 2 for the stars, 3 for the tag and 2 for hi make 7.
    EXPECT_EQ(wrapped.caretOffset, 7);
}

TEST(TypingMarksTest, WordRangeAroundACaretInsideAWord)
{
    struct Case {
        QString text;
        qsizetype offset;
        std::optional<TextRange> expected;
    };
    // A word is found only with word characters on both sides of the caret, so its edges and
    // offsets past the end give nothing. Straight and curly apostrophes join a word, a hyphen does
    // not: in the first case d is at 4 and the five characters of don't give {4, 5}.
    const QList<Case> cases = {
        {"say don't go", 6, TextRange{4, 5}},
        {"it\u2019s", 1, TextRange{0, 4}},
        {"word", 0, std::nullopt},
        {"word", 4, std::nullopt},
        {"word", 9, std::nullopt},
        {"a b", 1, std::nullopt},
        {"ab-cd", 2, std::nullopt},
        {"x2y", 1, TextRange{0, 3}},
        // Surrogate units never count, so an emoji splits words.
        {"ab\U0001F600cd", 1, TextRange{0, 2}},
        {"ab\U0001F600cd", 3, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TypingMarks::wordRange(c.offset, c.text), c.expected);
    }
}

TEST(TypingMarksTest, EmptyPairNamesTheMark)
{
    // Single stars also stand on both sides of this caret, so the longer mark has to win over
    // italic.
    EXPECT_EQ(TypingMarks::emptyPair("****", 2), InlineMark::bold);
    EXPECT_EQ(TypingMarks::emptyPair("**", 1), InlineMark::italic);
    EXPECT_EQ(TypingMarks::emptyPair("``", 1), InlineMark::code);
    EXPECT_EQ(TypingMarks::emptyPair("<u></u>", 3), InlineMark::underline);
    // One star before the caret and three after it do not balance.
    EXPECT_EQ(TypingMarks::emptyPair("****", 1), std::nullopt);
    EXPECT_EQ(TypingMarks::emptyPair("**a**", 2), std::nullopt);
}
