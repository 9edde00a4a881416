/*
 * Compares the parser's link scan and code stripping with slow, plain versions of the same rules.
 * Each test builds 20000 short texts from a list of pieces, runs both versions on the same text
 * and stops at the first difference, printing that text. The generators have fixed seeds, so a
 * failure comes back on the next run with the same standard library. A change to a link or code
 * rule has to be made in the parser and in the reference here.
 */
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Support/Regex.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using TovelParser::LinkNode;

// The link and code rules written as regular expressions: the hand-written scanners must agree
// with them on every text, so they are compared here on many small texts built from exactly the
// characters the rules turn on.
namespace {

// Gathers the links kind by kind and sorts them by position at the end. No pattern accepts a
// target with both # and |, so [[a#b|c]] gives no link, while [[a#b#c]] gives target "a" with
// anchor "b#c".
QList<LinkNode> referenceLinks(const QString &text)
{
    static const Regex embedPattern(QStringLiteral("!\\[\\[([^\\[\\]|#\\r\\n]+)\\]\\]"));
    // The lookbehind runs after the two brackets have matched and refuses them when an exclamation
    // mark stands before them, so an embed is not reported a second time as a link.
    static const Regex headingPattern(QStringLiteral("\\[\\[(?<!!\\[\\[)([^\\[\\]|#\\r\\n]+)#([^\\[\\]|\\r\\n]+)\\]\\]"));
    static const Regex aliasPattern(QStringLiteral("\\[\\[(?<!!\\[\\[)([^\\[\\]|#\\r\\n]+)\\|([^\\[\\]\\r\\n]+)\\]\\]"));
    static const Regex plainPattern(QStringLiteral("\\[\\[(?<!!\\[\\[)([^\\[\\]|#\\r\\n]+)\\]\\]"));
    const auto trim = [](const QString &s) { return FrontmatterCodec::trimmed(s); };
    QList<LinkNode> links;
    for (const Regex::Match &m : embedPattern.matches(text))
        links.append(LinkNode::embed(trim(m.captured(text, 1)), m.range()));
    for (const Regex::Match &m : headingPattern.matches(text))
        links.append(LinkNode::anchoredLink(trim(m.captured(text, 1)), trim(m.captured(text, 2)), m.range()));
    for (const Regex::Match &m : aliasPattern.matches(text))
        links.append(LinkNode::aliasedLink(trim(m.captured(text, 1)), trim(m.captured(text, 2)), m.range()));
    // The copy is taken before the loop because the loop appends to links; plain links are tested
    // against the other kinds alone.
    const QList<LinkNode> special = links;
    for (const Regex::Match &m : plainPattern.matches(text)) {
        const bool covered = std::any_of(special.begin(), special.end(), [&](const LinkNode &l) { return l.overlaps(m.range()); });
        if (!covered)
            links.append(LinkNode::wikilink(trim(m.captured(text, 1)), m.range()));
    }
    std::stable_sort(links.begin(), links.end(), [](const LinkNode &a, const LinkNode &b) { return a.range.location < b.range.location; });
    return links;
}

// Works line by line, so a code span cannot cross a line feed. Fence lines are dropped, and either
// marker ends a fence begun by the other: in "```\na\n~~~\nb" only "b" is left. An unclosed fence
// drops everything after it.
QString referenceStrippingCode(const QString &text)
{
    static const Regex codeSpan(QStringLiteral("`[^`]*`"));
    QStringList kept;
    bool inFence = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString stripped = FrontmatterCodec::trimmed(line);
        if (stripped.startsWith(QLatin1String("```")) || stripped.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            continue;
        }
        // A span becomes one space, so the words around it stay apart: "x`y`z" gives "x z".
        if (!inFence)
            kept.append(codeSpan.replace(line, QStringLiteral(" ")));
    }
    return kept.join(QLatin1Char('\n'));
}

// The length counts pieces, not characters, and 0 gives an empty text. The list must not be empty,
// since the distribution includes both its bounds.
QString randomText(std::mt19937 &random, const QStringList &pieces, int length)
{
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    QString text;
    for (int i = 0; i < length; ++i)
        text += pieces[pick(random)];
    return text;
}

} // namespace

TEST(TovelParserReference, LinkScanAgreesWithTheLinkPatterns)
{
    // Single and double brackets together produce runs of odd length. The emoji takes two UTF-16
    // units, which exposes ranges counted in code points. The backtick is an ordinary character to
    // this scan.
    const QStringList pieces{QStringLiteral("["), QStringLiteral("[["), QStringLiteral("]"), QStringLiteral("]]"),
                             QStringLiteral("!"), QStringLiteral("#"), QStringLiteral("|"), QStringLiteral("a"),
                             QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\u00a0"),
                             QStringLiteral("\U0001F600"), QStringLiteral("`")};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 20000; ++round) {
        const QString text = randomText(random, pieces, length(random));
        ASSERT_EQ(TovelParser::findLinks(text), referenceLinks(text)) << text.toStdString();
    }
}

TEST(TovelParserReference, CodeStrippingAgreesWithTheCodePatterns)
{
    const QStringList pieces{QStringLiteral("`"), QStringLiteral("```"), QStringLiteral("~~~"), QStringLiteral("~"),
                             QStringLiteral("\n"), QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\u3000"),
                             QStringLiteral("#tag"), QStringLiteral("x"), QStringLiteral("\r")};
    std::mt19937 random(11);
    std::uniform_int_distribution<int> length(0, 20);
    for (int round = 0; round < 20000; ++round) {
        const QString text = randomText(random, pieces, length(random));
        ASSERT_EQ(TovelParser::strippingCode(text), referenceStrippingCode(text)) << text.toStdString();
    }
}
