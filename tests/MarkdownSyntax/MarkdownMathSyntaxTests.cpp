#include "Shared/MarkdownSyntax/MarkdownDiagramSyntax.h"
#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"

#include <QtConcurrent>
#include <gtest/gtest.h>

using MarkdownMathSyntax::Span;
using MarkdownMathSyntax::spans;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

std::string described(const QList<Span> &found)
{
    std::string out;
    for (const Span &span : found) {
        out += "[" + std::to_string(span.range.location) + "," + std::to_string(span.range.length) + " '" +
               span.latex.toStdString() + "' " + (span.isDisplay ? "display" : "inline") + "]";
    }
    return out;
}

} // namespace

TEST(MarkdownMathSyntax, FindsSpansByTheRules)
{
    struct Case {
        const char *text;
        QList<Span> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"$$\nx = 1\n$$", {{{0, 11}, u("x = 1"), true}}},
        {"\\[a\\]", {{{0, 5}, u("a"), true}}},
        {"\\(a\\)", {{{0, 5}, u("a"), false}}},
        // Blank content: neither the display span nor the single space between its inner dollars.
        {"$$ $$", {}},
        // A digit right after refuses an inline span; a word right before does too.
        {"$a$5", {}},
        {"$a$ 5", {{{0, 3}, u("a"), false}}},
        {"x$a$", {}},
        {"x $a$", {{{2, 3}, u("a"), false}}},
        {"é$a$", {}},
        {"٣$a$", {}},
        {"$a$٣", {}},
        // Inline math never crosses a line; display math keeps the line break in its content.
        {"$a\nb$", {}},
        {"\\(a\nb\\)", {}},
        {"$$a\nb$$", {{{0, 7}, u("a\nb"), true}}},
        {"$$a$$ and $b$", {{{0, 5}, u("a"), true}, {{10, 3}, u("b"), false}}},
        // Row 2 finds a span before row 1's; the result is still in location order.
        {"\\[p\\] then $$q$$", {{{0, 5}, u("p"), true}, {{11, 5}, u("q"), true}}},
        // Row 1 goes first, so a display span inside \[ \] blocks the bracket span around it.
        {"\\[p $$q$$ \\]", {{{4, 5}, u("q"), true}}},
        // Escapes are not special: the span starts at the first dollar sign.
        {"\\$a\\$", {{{1, 4}, u("a\\"), false}}},
        // The refused candidate $5 and $ is not searched again inside.
        {"between $5 and $10", {}},
        // Lazy: a display span ends at the first closing delimiter.
        {"$$a$$b$$", {{{0, 5}, u("a"), true}}},
        // A surrogate on either side never refuses (U+1D400 is a letter).
        {"\xF0\x9D\x90\x80$a$", {{{2, 3}, u("a"), false}}},
        {"$a$\xF0\x9D\x9F\x8E", {{{0, 3}, u("a"), false}}},
        {"  $  \tb\n $", {}},
    };
    for (const Case &c : cases) {
        const QList<Span> found = spans(u(c.text));
        EXPECT_EQ(found, c.expected) << c.text << " gave " << described(found);
    }
}

TEST(MarkdownMathSyntax, ManySpansStayInOrderAndAgreeAcrossThreads)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("Line %1 $x_%1$ and \\[y\\] then $$z$$ costs $5 and $10\n").arg(i);
    const QList<Span> once = spans(text);
    ASSERT_EQ(once.size(), 900);
    for (qsizetype i = 1; i < once.size(); ++i)
        EXPECT_LT(once[i - 1].range.end(), once[i].range.location + 1);
    const QList<QList<Span>> results = QtConcurrent::blockingMapped(QList<QString>(8, text), [](const QString &t) { return spans(t); });
    for (const QList<Span> &result : results)
        EXPECT_EQ(result, once);
}

TEST(MarkdownDiagramSyntax, IsMermaidReadsTheFirstWord)
{
    for (const char *yes : {"mermaid", " Mermaid ", "MERMAID graph TD", "\xE2\x80\x83mermaid\xC2\xA0"})
        EXPECT_TRUE(MarkdownDiagramSyntax::isMermaid(u(yes))) << yes;
    for (const char *no : {"mermaid-js", "mermaid\tgraph", "", "   ", "js mermaid", "\nmermaid"})
        EXPECT_FALSE(MarkdownDiagramSyntax::isMermaid(u(no))) << no;
}
