/*
 * Checks which line of a note is quoted for a mention of a title. A line with a wiki link wins
 * over one with the title as a whole word, which wins over one with the title inside a longer
 * word, and links within code fences don't count. The line is expected trimmed and in curly
 * quotes, or std::nullopt without a mention. boardLine also passes over a line that holds nothing
 * but the link.
 */
#include "TovelCore/Markdown/BacklinkQuote.h"

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QStringLiteral("\u201C") + QString::fromUtf8(text) + QStringLiteral("\u201D");
}

} // namespace

TEST(BacklinkQuote, PrefersLinksThenWordMentionsThenPlainMentions)
{
    struct Case {
        const char *name;
        const char *text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"link beats earlier word", "Plan ahead.\nSee [[plan]] for details.", q("See [[plan]] for details.")},
        {"word beats earlier plain", "planning\n  the plan.\t", q("the plan.")},
        {"plain only", "x\nplanning", q("planning")},
        {"heading link", "a plan\n[[Plan#Goals]]", q("[[Plan#Goals]]")},
        {"aliased link", "a plan\n[[Plan|x]]", q("[[Plan|x]]")},
        {"block link", "a plan\n[[Plan#^b]]", q("[[Plan#^b]]")},
        {"longer title is no link", "[[Planning]]\nthe plan", q("the plan")},
        {"open link at line end is no link", "the plan\nsee [[Plan", q("the plan")},
        {"later occurrence qualifies", "planned, then plan", q("planned, then plan")},
        {"number joins the word", "plan2 and plans", q("plan2 and plans")},
        {"no mention", "nothing here", std::nullopt},
        {"fenced link ignored", "```\n[[Plan]]\n```\nplanning", q("planning")},
        {"tildes don't close backticks", "```\n~~~\n[[Plan]]\n```\nplanning", q("planning")},
        {"tilde fence", "~~~ js\n[[Plan]]\n~~~\n[[Plan]] after", q("[[Plan]] after")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BacklinkQuote::line("Plan", QString::fromUtf8(c.text)), c.expected) << c.name;
    // Case is ignored for a title with a non-ASCII letter too.
    EXPECT_EQ(BacklinkQuote::line("Café", "Au café ce matin"), q("Au café ce matin"));
}

TEST(BacklinkQuote, BoardLeavesOutTheNotesOwnCard)
{
    EXPECT_EQ(BacklinkQuote::boardLine("Plan", "[[Plan]]\nBudget for [[Plan]]"), q("Budget for [[Plan]]"));
    // Neither the spaces around the link nor its lower case make the first line quotable, and the
    // second has no mention.
    EXPECT_EQ(BacklinkQuote::boardLine("Plan", " [[plan]] \nother card"), std::nullopt);
}
