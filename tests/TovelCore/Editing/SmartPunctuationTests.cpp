/*
 * Checks the replacement of typed quotes and hyphens by typographic ones, and the places where
 * Markdown needs them left straight. Texts carry "‸" for the caret or "«»" around a selection;
 * MarkedText splits them, the typed character goes through SmartPunctuation::edit, and the applied
 * result is compared with the expected marked text.
 */
#include "TovelCore/Editing/SmartPunctuation.h"

#include "EditingTestText.h"

#include <gtest/gtest.h>

namespace {

QString afterTyping(const char *marked, const char *typed)
{
    const MarkedText before = MarkedText::parse(QString::fromUtf8(marked));
    return MarkedText::applied(before.text, SmartPunctuation::edit(QString::fromUtf8(typed), before.selection, before.text));
}

} // namespace

TEST(SmartPunctuation, SubstitutesQuotesAndDashes)
{
    // What precedes the caret picks the quote: the start, a space, an opening bracket or an
    // opening quote gives an opening one, while a letter, digit or full stop gives a closing one.
    // A second hyphen takes the first with it, so "word-" becomes "word—", but not in a longer
    // run, a line of hyphens or a table row.
    const struct {
        const char *before;
        const char *typed;
        const char *after;
    } cases[] = {
        {"‸", "\"", "“‸"},
        {"a\n‸", "\"", "a\n“‸"},
        {"say ‸", "\"", "say “‸"},
        {"(‸", "\"", "(“‸"},
        {"word‸", "\"", "word”‸"},
        {"end.‸", "\"", "end.”‸"},
        {"don‸", "'", "don’‸"},
        {"the 90‸", "'", "the 90’‸"},
        {"a ‸", "'", "a ‘‸"},
        {"“‸", "'", "“‘‸"},
        {"end.‸", "'", "end.’‸"},
        {"e\u0301‸", "'", "e\u0301’‸"},
        {"word-‸", "-", "word—‸"},
        {"a word -‸", "-", "a word —‸"},
        {"word--‸", "-", "nil"},
        {"-‸", "-", "nil"},
        {"  - -‸", "-", "nil"},
        {"| a -‸ |", "-", "nil"},
        {"word‸", "-", "nil"},
        {"«sel»", "\"", "nil"},
        {"«sel»", "-", "nil"},
        {"‸", "x", "nil"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
        EXPECT_EQ(afterTyping(c.before, c.typed), QString::fromUtf8(c.after));
    }
}

TEST(SmartPunctuation, KeepsMarkdownSyntaxStraight)
{
    // An unclosed code span, link or tag blocks substitution until it closes. Front matter may end
    // in "---" or "...", and one left open runs to the end of the text.
    const struct {
        const char *text;
        bool allowed;
    } cases[] = {
        {"plain ‸", true},
        {"code `x ‸", false},
        {"code `x` ‸", true},
        {"```\ncode ‸\n```\n", false},
        {"```\ncode\n```\nafter ‸", true},
        {"[a](http://x ‸", false},
        {"[a](http://x) ‸", true},
        {"[[Note ‸", false},
        {"[[Note]] ‸", true},
        {"<span ‸", false},
        {"<span> ‸", true},
        {"---\ntitle: ‸\n---\nbody", false},
        {"---\ntitle: x\n---‸\nbody", false},
        {"---\ntitle: x\n---\n‸body", true},
        {"---\ntitle: x\n...\n‸body", true},
        {"---\nnever closed\n\nbody ‸", false},
        {"--- not a fence\n‸", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const MarkedText at = MarkedText::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(SmartPunctuation::allowsSubstitution(at.text, at.selection.location), c.allowed);
    }
    EXPECT_TRUE(SmartPunctuation::isTrigger("'"));
    EXPECT_FALSE(SmartPunctuation::isTrigger("--"));
    EXPECT_TRUE(SmartPunctuation::opens(std::nullopt));
    EXPECT_TRUE(SmartPunctuation::opens(QStringLiteral("\u2014")));
    EXPECT_FALSE(SmartPunctuation::opens(QStringLiteral(".")));
    EXPECT_FALSE(SmartPunctuation::allowsDash("text\n---\n", 6)); // a rule's hyphens
    EXPECT_TRUE(SmartPunctuation::allowsDash("a-b", 1));
    EXPECT_TRUE(SmartPunctuation::allowsSubstitution("a", 99)); // clamped
}
