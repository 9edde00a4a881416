/*
 * Feeds random notes to the parsers and checks that every node's range stays inside the text. One
 * test joins pieces of syntax, another uses nearly arbitrary UTF-16 units, and a third keeps a
 * note that once failed. All of them judge a tree with brokenInvariant, whose empty result means
 * that it holds. The seeds are fixed, so the round number in a failure message leads back to the
 * same note.
 */
#include "MarkdownTestSupport.h"

#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using Type = MarkdownNode::Type;

namespace {

// Pieces of CommonMark, GFM and the application's syntax, the awkward corners included, from
// which random notes are put together.
const QStringList &fragments()
{
    // The last entries include a null character and both halves of a surrogate pair, so notes can
    // hold ill-formed UTF-16 and ranges must survive it.
    static const QStringList pieces{
        "# ", "## Heading", "Title\n===", "\n", "\n\n", "\r\n", "\r", "\t", "    ", "  \n", "\\\n", "> ", ">> ",
        "> [!note]- ", "> [!tip] T", "- ", "* ", "+ ", "1. ", "3) ", "- [ ] ", "- [x] ", "```", "```tovel\n", "~~~",
        "    code", "---", "***", "| a | b |\n|:-|-:|\n| 1 | 2 |", "|", "*", "**", "_", "__", "~~", "`", "``", "[", "]",
        "(", ")", "![", "](", "<", ">", "<http://x.y>", "<b>", "</b>", "<div>", "<!-- c -->", "&amp;", "&#35;", "&copy",
        "\\", "\\[", "\\*", "\\=", "\\#", "[[", "]]", "![[", "[[Note|Shown]]", "[[a#b]]", "|", "#", "#tag", " #x/y-z",
        "==", "==mark==", "=={.c}==", "[^1]", "[^1]: note", "[^x]", "www.example.com", "https://a.b/c?d=e",
        "mail@example.com", ":", ": def", "Term", "é", "😀", "日本", "\u200b", "\u2028", "text", " ", "word ",
        QString(QChar(0)), QString(QChar(0xD800)), QString(QChar(0xDC00)), "x", "a*b*c", "_a_b_", "`a``b`",
    };
    return pieces;
}

QString randomNote(QRandomGenerator &random, int pieces)
{
    QString note;
    for (int i = 0; i < pieces; ++i) {
        // About one piece in six is a single printable ASCII character, 0x20 to 0x7E since the
        // upper bound is exclusive. This reaches combinations that the list does not spell out.
        if (random.bounded(6) == 0)
            note += QChar(char16_t(random.bounded(0x20, 0x7F)));
        else
            note += fragments()[random.bounded(int(fragments().size()))];
    }
    return note;
}

// Names the node types that must have an empty literal; brokenInvariant applies the rule. A new
// type held to it has to be added here, as the default case leaves it unchecked.
bool madeByTheSyntaxPass(Type type)
{
    switch (type) {
    case Type::wikilink:
    case Type::tag:
    case Type::callout:
    case Type::highlight:
    case Type::definitionList:
    case Type::definitionTerm:
    case Type::definitionDescription: return true;
    default: return false;
    }
}

// Returns a description of the first broken invariant, or an empty string.
QString brokenInvariant(const MarkdownNode &tree, const QString &text)
{
    if (!tree.is(Type::document) || tree.range.location != 0)
        return QStringLiteral("root");
    QString problem;
    tree.forEachNode([&](const MarkdownNode &node) {
        // The walk has no way to stop early, so later nodes are skipped here and the first problem
        // is the one reported.
        if (!problem.isEmpty())
            return;
        // An end equal to the text's size is allowed, since ranges are half-open.
        if (node.range.location < 0 || node.range.length < 0 || node.range.end() > text.size())
            problem = QStringLiteral("range outside the text: ") + markdownTypeName(node.type());
        else if (madeByTheSyntaxPass(node.type()) && !node.literal.isEmpty())
            problem = QStringLiteral("literal on ") + markdownTypeName(node.type());
    });
    return problem;
}

} // namespace

TEST(MarkdownFuzz, RandomNotesKeepRangesInsideTheText)
{
    QRandomGenerator random(20261214);
    for (int round = 0; round < 400; ++round) {
        const QString note = randomNote(random, 1 + random.bounded(60));
        // The plain parse is checked before the full one, so the failing assertion tells which of
        // the two first broke a range.
        const MarkdownNode plain = MarkdownParser::parse(note, MarkdownParser::gfmExtensions(), true);
        ASSERT_EQ(brokenInvariant(plain, note), QString()) << "round " << round << ": " << note.toStdString();
        const MarkdownNode tree = TovelMarkdown::parse(note);
        ASSERT_EQ(brokenInvariant(tree, note), QString()) << "round " << round << ": " << note.toStdString();
        // Parsing the same text again must give an equal tree, ranges and literals included.
        ASSERT_EQ(TovelMarkdown::parse(QString(note)), tree);
    }
}

TEST(MarkdownFuzz, FoundNotesStayFixed)
{
    // A bracket link that the library places wrongly, moved by the autolink repair: its text child
    // had landed before the start of the text.
    const QString note = QString::fromUtf16(u"\u2028w<div>E_\ntextmail@example.com \\#> [!tip] T[[\u65e5\u672c``=={.c}==mail@example.com* **3> [!note]-   \n](#tagH3) ==mark== (- [x] [[Note|Shown]]K| a | b |\n|:-|-:|\n| 1 | 2 |x<http://x.y>c\u200b![<b>&copya*b*c> #x/y-z<![|");
    EXPECT_EQ(brokenInvariant(MarkdownParser::parse(note, MarkdownParser::gfmExtensions(), true), note), QString());
}

TEST(MarkdownFuzz, RandomBytesAndUnitsDoNotCrash)
{
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        // The string starts uninitialized, with 1 to 299 units, so the loop below must write every
        // unit before the text is read.
        QString note(random.bounded(1, 300), Qt::Uninitialized);
        for (QChar &unit : note)
            unit = QChar(char16_t(random.bounded(4) == 0 ? random.bounded(0x10000) : random.bounded(0x80)));
        const MarkdownNode tree = TovelMarkdown::parse(note);
        ASSERT_EQ(brokenInvariant(tree, note), QString()) << "round " << round;
    }
}
