/*
 * Tests which parts of a note count as code, as a list or as a fence, and which parts are kept out
 * of prose checks. The offsets are mostly found by searching the note for a word, so the text can
 * be edited without recounting, while the fixed ranges have to be recounted by hand. The functions
 * treat borders differently: the end of a code block belongs to it, the end of a list does not,
 * and a fence is judged from the lines before the offset.
 */
#include "MarkdownTestSupport.h"

#include "TovelCore/Markdown/MarkdownEditingContext.h"
#include "TovelCore/Markdown/ProseExclusions.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <gtest/gtest.h>

using namespace MarkdownTestSupport;

TEST(MarkdownEditingContext, CodeBlockIncludesItsEndButNotInlineCode)
{
    const QString note = QStringLiteral("text `inline`\n\n```js\ncode\n```\n\n> - ```\n>   quoted\n\n```tovel\nlist\n```\n");
    const qsizetype fenceStart = note.indexOf(QStringLiteral("```js"));
    // The 3 steps over the closing backticks, so this is the offset just after the block, 29 here.
    // It still counts as inside.
    const qsizetype fenceEnd = note.indexOf(QStringLiteral("```\n\n>")) + 3;
    EXPECT_FALSE(MarkdownEditingContext::isCodeBlock(note, note.indexOf(QStringLiteral("inline"))));
    EXPECT_TRUE(MarkdownEditingContext::isCodeBlock(note, fenceStart));
    EXPECT_TRUE(MarkdownEditingContext::isCodeBlock(note, note.indexOf(QStringLiteral("code\n"))));
    EXPECT_TRUE(MarkdownEditingContext::isCodeBlock(note, fenceEnd));
    EXPECT_TRUE(MarkdownEditingContext::isCodeBlock(note, note.indexOf(QStringLiteral("quoted")))); // nested in a quote and a list
    EXPECT_FALSE(MarkdownEditingContext::isCodeBlock(note, note.indexOf(QStringLiteral("list\n")))); // a query block
}

TEST(MarkdownEditingContext, EnclosingListIsTheInnermost)
{
    const QString note = QStringLiteral("- a\n- b\n  - c\n  - d\n- e\n\ntext");
    const TextRange outer(0, 23); // its lines, without the line break after them
    // The inner list starts at its first marker, after the two spaces of indentation, and covers
    // "- c\n  - d", which is 3 + 1 + 5 units.
    const TextRange inner(10, 9);
    // Ties the hand-counted length to the list node the parser really produces, before the lookups
    // rely on it.
    ASSERT_EQ(sourceOf(first(TovelMarkdown::parse(note), MarkdownNode::Type::list), note).size(), outer.length);
    EXPECT_EQ(MarkdownEditingContext::enclosingListRange(note, 0), outer);
    // Both lists contain this offset, 12, and the smaller one is returned.
    EXPECT_EQ(MarkdownEditingContext::enclosingListRange(note, note.indexOf(QLatin1Char('c'))), inner);
    EXPECT_EQ(MarkdownEditingContext::enclosingListRange(note, note.indexOf(QLatin1Char('e'))), outer);
    EXPECT_EQ(MarkdownEditingContext::enclosingListRange(note, outer.end()), std::nullopt); // the end is outside
    EXPECT_EQ(MarkdownEditingContext::enclosingListRange(note, note.indexOf(QStringLiteral("text"))), std::nullopt);
}

TEST(MarkdownEditingContext, InsideFenceByLines)
{
    struct Case {
        const char16_t *before; // the lines before the tested line, each ending in a line feed
        bool inside;
    } cases[] = {
        {u"", false},
        {u"```\n", true},
        {u"```swift\n", true},
        {u"```\ncode\n```\n", false},
        {u"````\n```\n", true},          // three do not close four
        {u"```\n```js\n", true},         // an info string does not close
        {u"```\n~~~\n", true},           // tildes do not close backticks
        {u"~~~~\n~~~~~\n", false},
        {u"      ```\n", true},          // indentation is ignored
        {u"``\n", false},
        {u"text\n```\n\tx\n  ```  \n", false},
    };
    for (const Case &c : cases) {
        // The offset two units before the end falls within "line", so the answer depends on the
        // lines in front of it alone.
        const QString note = u(c.before) + QStringLiteral("line");
        EXPECT_EQ(MarkdownEditingContext::isInsideFence(note, note.size() - 2), c.inside) << u(c.before).toStdString();
    }
    // Only complete lines before the offset's own line are counted. The opening line is therefore
    // outside its fence and the closing line inside, unlike isCodeBlock, which includes the
    // opening line.
    const QString note = QStringLiteral("```\ncode\n```\nafter");
    EXPECT_FALSE(MarkdownEditingContext::isInsideFence(note, 1));              // on the opening line
    EXPECT_TRUE(MarkdownEditingContext::isInsideFence(note, note.indexOf(QStringLiteral("```\nafter")) + 1)); // on the closing line
    EXPECT_FALSE(MarkdownEditingContext::isInsideFence(note, 1000));           // clamped to the end
}

TEST(ProseExclusions, FrontmatterRange)
{
    // Three dots close the block as well as three dashes. The range takes in the line break after
    // the closing line: 4 + 5 + 4 = 13.
    EXPECT_EQ(ProseExclusions::frontmatterRange(QStringLiteral("---\na: b\n...\nbody")), TextRange(0, 13));
    // Trailing blanks after the dashes are accepted, and each CRLF counts as two units: 6 + 6 + 5
    // = 17.
    EXPECT_EQ(ProseExclusions::frontmatterRange(QStringLiteral("--- \r\na: b\r\n---\r\nbody")), TextRange(0, 17));
    EXPECT_EQ(ProseExclusions::frontmatterRange(QStringLiteral("---\na: b\n---")), TextRange(0, 12));
    EXPECT_EQ(ProseExclusions::frontmatterRange(QStringLiteral("---\n---")), TextRange(0, 7));
    EXPECT_EQ(ProseExclusions::frontmatterRange(QStringLiteral("--- x\na: b\n---\n")), std::nullopt);
    EXPECT_EQ(ProseExclusions::frontmatterRange(QStringLiteral("---\na: b\nno close\n")), std::nullopt);
    // The closing line is well formed but starts at 70005, too far from the start to be accepted.
    const QString late = QStringLiteral("---\n") + QString(70000, QLatin1Char('a')) + QStringLiteral("\n---\n");
    EXPECT_EQ(ProseExclusions::frontmatterRange(late), std::nullopt);
}

TEST(ProseExclusions, NonProseRangesInDocumentOrder)
{
    const QString note = QStringLiteral(
        "---\nk: v\n---\n# Head `code`\n\nSee [label](http://x.org) and <http://y.org> or [[Note]] #tag ![i](p.png)\n\n"
        "Bare https://z.org/p and www.w.org.\n\n| a |\n|---|\n| b |\n\n> [!note]\n> quoted `q`\n\n<div>\n</div>\n");
    // The third argument adds ranges of the caller's own; this one is the second dash of the note
    // and comes back as the last entry.
    const ProseExclusions::Result result = ProseExclusions::ranges(note, {}, {TextRange(1, 1)});
    QStringList excluded;
    for (const TextRange &range : result.excluded)
        excluded.append(range.of(note));
    // The list is three runs one after the other: constructs of the note in document order, then
    // the bare addresses in document order, then the caller's ranges. Entries may overlap or
    // repeat, as the address in "Bare" does, so users of the list cannot expect disjoint ranges.
    // For an ordinary link the label stays prose and the exclusion starts at its closing bracket.
    EXPECT_EQ(excluded.join("¦").toStdString(), QStringList({"---\nk: v\n---\n", "`code`", "](http://x.org)", "<http://y.org>", "[[Note]]", "#tag",
                                     "![i](p.png)", "https://z.org/p", "`q`", "<div>\n</div>",
                                     "http://x.org", "http://y.org", "https://z.org/p", "www.w.org.", "-"}).join("¦").toStdString());
    QStringList sentences;
    for (const TextRange &range : result.sentenceLengthExcluded)
        sentences.append(range.of(note));
    // The frontmatter reads as a thematic break and a setext heading in the tree.
    EXPECT_EQ(sentences, (QStringList{"k: v\n---", "# Head `code`", "| a |", "| b |"}));

    const ProseExclusions::Result quotes = ProseExclusions::ranges(note, {true});
    // With the first option set, the callout is excluded as one whole range.
    EXPECT_TRUE(quotes.excluded.contains(first(TovelMarkdown::parse(note), MarkdownNode::Type::callout).range));
    EXPECT_FALSE(quotes.excluded.contains(TextRange(note.indexOf(QStringLiteral("q`")), 1)));
}

TEST(ProseExclusions, LinksWrittenAsTheirAddressAreExcludedWhole)
{
    // A label that repeats the address, with or without its mailto prefix, holds no prose, and
    // neither does an empty one. The exclusion then starts at the opening bracket instead of after
    // the label.
    const QString note = QStringLiteral("[http://a.b](http://a.b) [me@x.org](mailto:me@x.org) [](http://e.f)");
    const ProseExclusions::Result result = ProseExclusions::ranges(note, {});
    QStringList excluded;
    for (const TextRange &range : result.excluded)
        excluded.append(range.of(note));
    // Only the first three entries are compared, because the addresses within the links may follow
    // as entries of their own.
    EXPECT_EQ(excluded.mid(0, 3), (QStringList{"[http://a.b](http://a.b)", "[me@x.org](mailto:me@x.org)", "[](http://e.f)"}));
}
