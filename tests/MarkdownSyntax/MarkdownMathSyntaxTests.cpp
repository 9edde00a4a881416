#include "Shared/MarkdownSyntax/MarkdownDiagramSyntax.h"
#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"

#include "TovelCore/Support/LetterMarkOrNumber.h"
#include "TovelCore/Support/Regex.h"

#include <QRandomGenerator>
#include <QtConcurrent>
#include <gtest/gtest.h>
#include <map>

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

// The spans as the four regular expressions find them with the engine, checked by the same rules:
// what the delimiter search must agree with.
QList<Span> spansByPatterns(const QString &text)
{
    static const Regex patterns[] = {
        Regex(QStringLiteral("\\$\\$(.+?)\\$\\$"), Regex::DotMatchesLineSeparators),
        Regex(QStringLiteral("\\\\\\[(.+?)\\\\\\]"), Regex::DotMatchesLineSeparators),
        Regex(QStringLiteral("\\$([^\\$\\n]+?)\\$")),
        Regex(QStringLiteral("\\\\\\((.+?)\\\\\\)")),
    };
    QList<Span> accepted;
    std::map<qsizetype, qsizetype> taken;
    // The end of the last accepted span the candidate overlaps.
    auto overlapEnd = [&](TextRange range) -> std::optional<qsizetype> {
        std::optional<qsizetype> last;
        for (const auto &[location, end] : taken) {
            if (location < range.end() && end > range.location)
                last = end;
        }
        return last;
    };
    auto glued = [&](TextRange range) {
        if (range.location > 0) {
            const QChar before = text.at(range.location - 1);
            if (!before.isSurrogate() && isLetterMarkOrNumber(before.unicode()))
                return true;
        }
        if (range.end() < text.size()) {
            const QChar after = text.at(range.end());
            if (!after.isSurrogate() && after.category() == QChar::Number_DecimalDigit)
                return true;
        }
        return false;
    };
    for (int row = 0; row < 4; ++row) {
        const bool display = row < 2;
        qsizetype from = 0;
        while (from < text.size()) {
            std::optional<qsizetype> resume;
            patterns[row].forEachMatch(text, TextRange(from, text.size() - from), Regex::WithTransparentBounds,
                                       [&](const Regex::Match &match) {
                const TextRange range = match.range();
                if (const std::optional<qsizetype> end = overlapEnd(range)) {
                    resume = std::max(*end, range.location + 1);
                    return false;
                }
                if (!display && glued(range))
                    return true;
                const QString latex = match.captured(text, 1).trimmed();
                if (latex.isEmpty())
                    return true;
                accepted.append({range, latex, display});
                taken.emplace(range.location, range.end());
                return true;
            });
            if (!resume)
                break;
            from = *resume;
        }
    }
    std::stable_sort(accepted.begin(), accepted.end(), [](const Span &a, const Span &b) { return a.range.location < b.range.location; });
    return accepted;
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

// The delimiter search finds what the regular expressions find: hand-picked corners (line ends
// of every kind, surrogates, runs of delimiters) and many random texts over the delimiters' alphabet.
TEST(MarkdownMathSyntax, DelimiterSearchAgreesWithThePatterns)
{
    const QStringList corners = {
        u("$$$"), u("$$$$"), u("$$$$$"), u("$$$$$$"), u("$ $ $"), u("$a$$b$"), u("$$a$ b$$"), u("$\r\n$ $a\r$"),
        u("\\(\\)\\)"), u("\\(a\rb\\)"), u("\\(a\vb\\)"), u("\\(a\fb\\)"), u("\\(a\xC2\x85" "b\\)"),
        u("\\(a\xE2\x80\xA8" "b\\)"), u("\\(\\(a\\)\\)"), u("\\[\\]\\]"), u("\\[\r\n\\]"),
        u("$$\r\n$$"), u("$$\xF0\x9D\x90\x80$$"), u("\\(\xF0\x9D\x90\x80\\)"), u("$$a$$$b$"), u("\\[a$$b\\]$$c$$"),
        u("$a\\(b$c\\)"), u("x\\(a\\)"), u("\\(a\\)5"),
    };
    for (const QString &text : corners)
        EXPECT_EQ(spans(text), spansByPatterns(text)) << text.toStdString();

    const QStringList pieces = {u("$"), u("$$"), u("\\"), u("["), u("]"), u("("), u(")"), u("a"), u(" "), u("\n"),
                                u("\r"), u("5"), u("\xC3\xA9"), u("\xE2\x80\xA8"), u("\v"), u("\xF0\x9D\x90\x80"), u("\t")};
    QRandomGenerator random(20261215);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(random.bounded(1, 40));
        for (int i = 0; i < length; ++i)
            text += pieces[int(random.bounded(qsizetype(pieces.size())))];
        const QList<Span> fast = spans(text);
        const QList<Span> plain = spansByPatterns(text);
        ASSERT_EQ(fast, plain) << text.toStdString() << " gave " << described(fast) << " instead of " << described(plain);
    }
}

// A span read from its own range alone is the span the search found there, over random texts of
// the delimiters' alphabet; a range no span could have reads as nothing.
TEST(MarkdownMathSyntax, ASpanIsReadBackFromItsRangeAlone)
{
    const QStringList pieces = {u("$"), u("$$"), u("\\"), u("["), u("]"), u("("), u(")"), u("a"), u(" "), u("\n"), u("5"), u("\xF0\x9D\x90\x80")};
    QRandomGenerator random(20261217);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(random.bounded(1, 40));
        for (int i = 0; i < length; ++i)
            text += pieces[int(random.bounded(qsizetype(pieces.size())))];
        for (const Span &span : spans(text)) {
            const std::optional<Span> read = MarkdownMathSyntax::spanAt(text, span.range);
            ASSERT_TRUE(read && *read == span) << text.toStdString() << " at " << span.range.location;
        }
    }
    const struct {
        const char *text;
        TextRange range;
    } nothing[] = {{"abc", {0, 3}}, {"$$ $$", {0, 5}}, {"$a", {0, 2}}, {"$a$", {1, 2}}, {"$a$", {0, 4}}, {"\\(a\\]", {0, 5}}};
    for (const auto &c : nothing)
        EXPECT_FALSE(MarkdownMathSyntax::spanAt(u(c.text), c.range)) << c.text;
}
