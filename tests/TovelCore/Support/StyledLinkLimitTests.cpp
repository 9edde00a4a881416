/*
 * Checks that a text counts as past the link limit only when it holds more link openers than
 * StyledLinkLimit::limit. The texts are built by repeating a short piece, so the cases follow the
 * constant if it changes.
 */
#include "TovelCore/Support/StyledLinkLimit.h"

#include <gtest/gtest.h>

namespace {

QString repeated(const QString &piece, qsizetype times)
{
    QString text;
    for (qsizetype i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(StyledLinkLimit, CountsWikiAndMarkdownLinksByTheirOpenersUpToTheLimit)
{
    constexpr qsizetype limit = StyledLinkLimit::limit;
    struct Case {
        const char *name;
        QString text;
        bool past;
    };
    // Exactly the limit is not past it. The mixed piece holds two links, so limit / 2 + 1 repeats
    // exceed the limit whether it is even or odd. In the last row a space parts "]" from "(", so
    // no link opens.
    const QList<Case> cases = {
        {"wiki links at the limit", repeated(QStringLiteral("[[A]] "), limit), false},
        {"one wiki link past it", repeated(QStringLiteral("[[A]] "), limit + 1), true},
        {"Markdown links past it", repeated(QStringLiteral("[a](b) "), limit + 1), true},
        {"both kinds together past it", repeated(QStringLiteral("[[A]] [a](b) "), limit / 2 + 1), true},
        // A run of brackets opens one link, not one per pair.
        {"triple brackets at the limit", repeated(QStringLiteral("[[[A]]] "), limit), false},
        {"plain brackets and parentheses", repeated(QStringLiteral("[a] (b) "), limit * 2), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StyledLinkLimit::isPast(c.text), c.past) << c.name;
}
