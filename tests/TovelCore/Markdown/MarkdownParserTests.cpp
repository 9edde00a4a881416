#include "MarkdownTestSupport.h"

#include "TovelCore/Markdown/MarkdownParser.h"

#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <gtest/gtest.h>

using namespace MarkdownTestSupport;
using Type = MarkdownNode::Type;

namespace {

MarkdownNode gfm(const QString &text)
{
    return MarkdownParser::parse(text, MarkdownParser::gfmExtensions(), true);
}

} // namespace

TEST(MarkdownParser, EmptyTextIsAnEmptyDocument)
{
    const MarkdownNode tree = gfm(QString());
    EXPECT_EQ(tree, MarkdownNode(Type::document, QString(), TextRange(0, 0)));
    EXPECT_EQ(MarkdownParser::gfmExtensions(),
              (QStringList{QStringLiteral("table"), QStringLiteral("strikethrough"), QStringLiteral("tasklist"), QStringLiteral("autolink")}));
}

TEST(MarkdownParser, RangesAreUtf16OffsetsForAnyText)
{
    struct Case {
        const char16_t *markdown;
        Type type;
        TextRange range;
    } cases[] = {
        {u"abc *def*", Type::emphasis, {4, 5}},
        {u"ab\ncd *efg*", Type::emphasis, {6, 5}},
        {u"é *x*", Type::emphasis, {2, 3}},                 // byte 3, unit 2
        {u"😀 *x*", Type::emphasis, {3, 3}},                // four bytes, two units
        {u"ab\r\ncd *e*", Type::emphasis, {7, 3}},          // CRLF is one break
        {u"ab\ry *z*", Type::emphasis, {5, 3}},             // a lone CR ends a line too
        {u"ab\r\n\r\n# Tête 😀\r\n", Type::heading, {6, 9}},
        {u"> quoted **strong** 😀", Type::strong, {9, 10}},
        {u"- a\n  cont **b**", Type::strong, {11, 5}},
        {u"| é | b |\n|---|---|\n| 😀 | *x* |", Type::emphasis, {27, 3}},
    };
    for (const Case &c : cases) {
        const QString text = u(c.markdown);
        const MarkdownNode node = first(gfm(text), c.type);
        EXPECT_TRUE(node.is(c.type)) << text.toStdString();
        EXPECT_EQ(node.range, c.range) << text.toStdString() << " -> " << sourceOf(node, text).toStdString();
    }
}

// Byte offsets are mapped to units through a table kept every few dozen bytes; characters of two,
// three and four bytes, lone surrogates and NULs (three bytes each) land on every place relative to
// those steps as the ASCII before them grows, after ASCII-only lines and after wide ones.
TEST(MarkdownParser, RangesStayExactWhereverWideCharactersFall)
{
    // The second kind is ASCII but for a NUL, which ASCII runs read several units at a time must stop at.
    // Text with neither a NUL nor a lone surrogate is encoded another way, so the third kind has none.
    const QString wideKinds[] = {u(u"é日😀") + QChar(0xD800) + QChar(0) + u(u"ß"), u(u"ab") + QChar(0) + u(u"cdefg"),
                                 u(u"é日😀ß😀")};
    for (const QString &wide : wideKinds) {
        for (const QString &lead : {QString(), u(u"plain ascii line\n"), u(u"日本語の行 😀\n")}) {
            for (int shift = 0; shift < 70; ++shift) {
                const QString text = lead + QString(shift, QLatin1Char('a')) + u(u" ") + wide + u(u" *em ")
                    + wide + u(u"* `c") + wide + u(u"` ") + wide + u(u"\n\n**") + wide + u(u"**\n");
                const MarkdownNode tree = gfm(text);
                QString normalised = text;
                normalised.replace(QChar(0xD800), QChar(0xFFFD)).replace(QChar(0), QChar(0xFFFD));
                int texts = 0;
                tree.forEachNode([&](const MarkdownNode &node) {
                    if (node.is(Type::text) && ++texts)
                        EXPECT_EQ(sourceOf(node, normalised), node.literal) << "shift " << shift;
                });
                EXPECT_GE(texts, 5) << "shift " << shift;
                EXPECT_EQ(sourceOf(first(tree, Type::emphasis), text), u(u"*em ") + wide + u(u"*"));
                EXPECT_EQ(sourceOf(first(tree, Type::code), text), u(u"`c") + wide + u(u"`"));
                EXPECT_EQ(sourceOf(first(tree, Type::strong), text), u(u"**") + wide + u(u"**"));
            }
        }
    }
}

TEST(MarkdownParser, NodeKindsAndPayloads)
{
    const MarkdownNode tree = gfm(QStringLiteral(
        "- [x] done\n- [ ] open\n- plain\n\n3. three\n\n```js x\ncode\n```\n\n    indented\n\n## Two\n\n"
        "[l](http://u \"t\") ![alt](i.png) ~~s~~ `c` <b>\n\n<div>\nhtml\n</div>\n\n***\n"));
    const QList<MarkdownNode> items = first(tree, Type::list).children;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].kind, MarkdownNode::Kind(MarkdownNode::TaskItem{true}));
    EXPECT_EQ(items[1].kind, MarkdownNode::Kind(MarkdownNode::TaskItem{false}));
    EXPECT_EQ(items[2].kind, MarkdownNode::Kind(Type::item));
    EXPECT_EQ(first(tree, Type::list).kind, MarkdownNode::Kind(MarkdownNode::List{false, 0, true}));
    EXPECT_EQ(all(tree, Type::list).value(1).kind, MarkdownNode::Kind(MarkdownNode::List{true, 3, true}));

    const QList<MarkdownNode> code = all(tree, Type::codeBlock);
    ASSERT_EQ(code.size(), 2);
    EXPECT_EQ(code[0].kind, MarkdownNode::Kind(MarkdownNode::CodeBlock{QStringLiteral("js x")}));
    EXPECT_EQ(code[0].literal, QStringLiteral("code\n"));
    EXPECT_EQ(code[1].kind, MarkdownNode::Kind(MarkdownNode::CodeBlock{QString()}));
    EXPECT_EQ(code[1].literal, QStringLiteral("indented\n"));

    EXPECT_EQ(first(tree, Type::heading).kind, MarkdownNode::Kind(MarkdownNode::Heading{2}));
    EXPECT_EQ(first(tree, Type::link).kind, MarkdownNode::Kind(MarkdownNode::Link{QStringLiteral("http://u"), QStringLiteral("t")}));
    EXPECT_EQ(first(tree, Type::image).kind, MarkdownNode::Kind(MarkdownNode::Image{QStringLiteral("i.png"), QString()}));
    EXPECT_TRUE(first(tree, Type::strikethrough).is(Type::strikethrough));
    EXPECT_EQ(first(tree, Type::code).literal, QStringLiteral("c"));
    EXPECT_EQ(first(tree, Type::htmlInline).literal, QStringLiteral("<b>"));
    EXPECT_EQ(first(tree, Type::htmlBlock).literal, QStringLiteral("<div>\nhtml\n</div>\n"));
    EXPECT_TRUE(first(tree, Type::thematicBreak).is(Type::thematicBreak));
}

// The tree reads literals, addresses and fence infos straight from cmark-gfm's nodes: each must be
// what the library's own getters give, down to a missing one staying null.
TEST(MarkdownParser, LiteralsAndAddressesAreWhatTheLibraryGives)
{
    const QByteArray markdown = QByteArrayLiteral(
        "# Head `c`\n\nText `` a ` b `` <b>x</b> [l](/u \"t\") [e]() ![i](p.png 'q') [^1] ~~s~~ www.example.com "
        "caf\xC3\xA9 \xF0\x9F\x98\x80 &amp; \\*\n\n```js info\ncode\n```\n\n```\n```\n\n<div>\nblock\n</div>\n\n"
        "[^1]: Note `n`.\n\n| a | b |\n|---|:-:|\n| `c` | [l](<x y>) |\n\n- [x] task *e*\n");
    const MarkdownNode ours = gfm(QString::fromUtf8(markdown));

    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_FOOTNOTES);
    for (const QString &name : MarkdownParser::gfmExtensions())
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name.toUtf8().constData()));
    cmark_parser_feed(parser, markdown.constData(), std::size_t(markdown.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);

    const auto text = [](const char *utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); };
    const auto expectSame = [](const QString &mine, const QString &library, const char *what) {
        EXPECT_EQ(mine, library) << what;
        EXPECT_EQ(mine.isNull(), library.isNull()) << what << " " << library.toStdString();
    };
    int compared = 0;
    const std::function<void(const MarkdownNode &, cmark_node *)> walk = [&](const MarkdownNode &node, cmark_node *theirs) {
        ++compared;
        expectSame(node.literal, text(cmark_node_get_literal(theirs)), "literal");
        if (const auto *link = node.kind.as<MarkdownNode::Link>()) {
            expectSame(link->url, text(cmark_node_get_url(theirs)), "url");
            expectSame(link->title, text(cmark_node_get_title(theirs)), "title");
        } else if (const auto *image = node.kind.as<MarkdownNode::Image>()) {
            expectSame(image->url, text(cmark_node_get_url(theirs)), "image url");
            expectSame(image->title, text(cmark_node_get_title(theirs)), "image title");
        } else if (const auto *code = node.kind.as<MarkdownNode::CodeBlock>()) {
            expectSame(code->info, text(cmark_node_get_fence_info(theirs)), "info");
        }
        cmark_node *child = cmark_node_first_child(theirs);
        for (const MarkdownNode &mine : node.children) {
            ASSERT_NE(child, nullptr);
            walk(mine, child);
            child = cmark_node_next(child);
        }
        EXPECT_EQ(child, nullptr);
    };
    walk(ours, document);
    cmark_node_free(document);
    EXPECT_GT(compared, 40);
}

TEST(MarkdownParser, TableColumnsAlignmentsAndRows)
{
    const QString text = QStringLiteral("| a | b | c | d |\n|:--|:-:|--:|--|\n| 1 | 2 | 3 | 4 |\n");
    const MarkdownNode table = first(gfm(text), Type::table);
    using A = MarkdownNode::TableAlignment;
    EXPECT_EQ(table.kind, MarkdownNode::Kind(MarkdownNode::Table{4, {A::left, A::center, A::right, A::none}}));
    ASSERT_EQ(table.children.size(), 2);
    EXPECT_EQ(table.children[0].kind, MarkdownNode::Kind(MarkdownNode::TableRow{true}));
    EXPECT_EQ(table.children[1].kind, MarkdownNode::Kind(MarkdownNode::TableRow{false}));
    ASSERT_EQ(table.children[1].children.size(), 4);
    EXPECT_TRUE(table.children[1].children[0].is(Type::tableCell));
    EXPECT_EQ(sourceOf(table.children[1].children[3].children.first(), text), QStringLiteral("4"));
}

// A row's cells are collected in a list the parse appends to without walking it: a table of
// thousands of columns keeps every cell, in order, in both kinds of row.
TEST(MarkdownParser, AVeryWideTableKeepsEveryCellInOrder)
{
    constexpr int columns = 3000;
    QString header, delimiter, row;
    for (int c = 0; c < columns; ++c) {
        header += QStringLiteral("| h%1 ").arg(c);
        delimiter += QStringLiteral("|---");
        row += QStringLiteral("| v%1 ").arg(c);
    }
    const QString text = header + QStringLiteral("|\n") + delimiter + QStringLiteral("|\n") + row + QStringLiteral("|\n");
    const MarkdownNode table = first(gfm(text), Type::table);
    ASSERT_EQ(table.children.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const MarkdownNode &cells = table.children[r];
        ASSERT_EQ(cells.children.size(), columns);
        for (int c : {0, 1, columns / 2, columns - 1}) {
            EXPECT_EQ(sourceOf(cells.children[c].children.first(), text),
                      (r == 0 ? QStringLiteral("h%1") : QStringLiteral("v%1")).arg(c));
        }
    }
}

TEST(MarkdownParser, AutolinksInTextCoverTheAddressTheyCameFrom)
{
    const QString text = QStringLiteral("é see www.example.com and www.example.com, or https://x.org/a.");
    const QList<MarkdownNode> links = all(gfm(text), Type::link);
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0].range, TextRange(6, 15));
    EXPECT_EQ(links[1].range, TextRange(26, 15));
    EXPECT_EQ(sourceOf(links[2], text), QStringLiteral("https://x.org/a"));
    for (const MarkdownNode &link : links) {
        ASSERT_EQ(link.children.size(), 1);
        EXPECT_EQ(link.children.first().range, link.range);
    }
    EXPECT_EQ(links[0].kind, MarkdownNode::Kind(MarkdownNode::Link{QStringLiteral("http://www.example.com"), QString()}));
}

TEST(MarkdownParser, WrittenLinksKeepTheirOwnRanges)
{
    const QString text = QStringLiteral("a [www.x.com](http://y.org) and <http://x.y>");
    const QList<MarkdownNode> links = all(gfm(text), Type::link);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(sourceOf(links[0], text), QStringLiteral("[www.x.com](http://y.org)"));
    EXPECT_EQ(sourceOf(links[1], text), QStringLiteral("<http://x.y>"));

    // The repair leaves a tree whose links already sit right unchanged.
    const MarkdownNode tree = gfm(text);
    EXPECT_EQ(MarkdownParser::repairAutolinkRanges(tree, text), tree);
}

TEST(MarkdownParser, EmphasisSharingADelimiterRunKeepsItsOwnMarks)
{
    // Each case: the text, then the source of every emphasis or strong node in document order.
    const QList<std::pair<QString, QStringList>> cases = {
        {"***x***", {"***x***", "**x**"}},
        {"**a *b***", {"**a *b***", "*b*"}},
        {"***a* b**", {"***a* b**", "*a*"}},
        {"*a **b***", {"*a **b***", "**b**"}},
        {"_**x**_", {"_**x**_", "**x**"}},
        {"*****x*****", {"*****x*****", "****x****", "**x**"}},
        {"é ***x*** y", {"***x***", "**x**"}},
    };
    for (const auto &[text, expected] : cases) {
        QStringList sources;
        const std::function<void(const MarkdownNode &)> walk = [&](const MarkdownNode &node) {
            if (node.is(Type::emphasis) || node.is(Type::strong))
                sources.append(sourceOf(node, text));
            for (const MarkdownNode &child : node.children)
                walk(child);
        };
        walk(gfm(text));
        EXPECT_EQ(sources, expected) << text.toStdString();
    }
}

TEST(MarkdownParser, ExtensionsAreAttachedByName)
{
    const QString text = QStringLiteral("~~s~~ www.x.com\n\n- [ ] t");
    const MarkdownNode plain = MarkdownParser::parse(text, {QStringLiteral("no-such-extension")}, false);
    EXPECT_TRUE(first(plain, Type::paragraph).is(Type::paragraph));
    EXPECT_TRUE(all(plain, Type::strikethrough).isEmpty());
    EXPECT_TRUE(all(plain, Type::link).isEmpty());
    EXPECT_TRUE(all(plain, Type::taskItem).isEmpty());
    // Once a parse with the extensions has run, their characters stay marked for every parse; one
    // without the extensions still makes a single text of the run they fall in.
    gfm(text);
    const MarkdownNode afterExtensions = MarkdownParser::parse(text, {QStringLiteral("no-such-extension")}, false);
    EXPECT_EQ(afterExtensions, plain);
    const MarkdownNode run = first(afterExtensions, Type::text);
    EXPECT_EQ(run.literal, QStringLiteral("~~s~~ www.x.com"));
    EXPECT_EQ(sourceOf(run, text), QStringLiteral("~~s~~ www.x.com"));
    EXPECT_EQ(all(MarkdownParser::parse(text, {QStringLiteral("strikethrough")}, false), Type::strikethrough).size(), 1);

    const QString note = QStringLiteral("a[^1]\n\n[^1]: n\n");
    EXPECT_TRUE(all(MarkdownParser::parse(note, {}, false), Type::footnoteReference).isEmpty());
    EXPECT_EQ(all(MarkdownParser::parse(note, {}, true), Type::footnoteReference).size(), 1);
}

// Behaviour of cmark-gfm that callers meet and that the tree takes over as it stands, pinned so
// that a library update that changes it is noticed.
TEST(MarkdownParser, LibraryQuirksStayInsideTheText)
{
    {
        // Footnote definitions move to the end of the document, whatever their place in the text.
        const QString text = QStringLiteral("foo[^1] and [^zz]\n\n[^1]: note\n\nafter\n");
        const MarkdownNode tree = gfm(text);
        ASSERT_EQ(tree.children.size(), 3);
        EXPECT_TRUE(tree.children[1].is(Type::paragraph));
        EXPECT_TRUE(tree.children[2].is(Type::footnoteDefinition));
        EXPECT_EQ(tree.children[2].literal, QString()); // the label is not kept as a literal
        EXPECT_EQ(sourceOf(tree.children[2].children.first(), text), QStringLiteral("note"));
        const MarkdownNode reference = first(tree, Type::footnoteReference);
        EXPECT_EQ(reference.literal, QStringLiteral("1"));
        EXPECT_EQ(sourceOf(reference, text), QStringLiteral("[^1]"));
        // An undefined reference stays text, with a start the library does not move past the
        // defined reference before it; the range stays inside the paragraph.
        const MarkdownNode after = first(tree, Type::paragraph).children.last();
        EXPECT_EQ(after.literal, QStringLiteral(" and [^zz]"));
        EXPECT_TRUE(first(tree, Type::paragraph).range.contains(after.range));
    }
    {
        // NUL reads as U+FFFD and takes one unit, so what follows keeps its place.
        const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("b *c*");
        const MarkdownNode tree = gfm(text);
        EXPECT_EQ(first(tree, Type::text).literal, QStringLiteral("a\uFFFDb "));
        EXPECT_EQ(first(tree, Type::emphasis).range, TextRange(4, 3));
    }
    {
        // A lone surrogate also reads as U+FFFD in one unit.
        const QString text = QString(QChar(0xD800)) + QStringLiteral(" *c*");
        EXPECT_EQ(first(gfm(text), Type::emphasis).range, TextRange(2, 3));
    }
    {
        // The library gives line breaks no position; each covers its own source, from the end of
        // the text before it to the start of the next line's text.
        const QString text = QStringLiteral("a  \nb\\\nc\nd\n> e\n> f");
        const MarkdownNode tree = gfm(text);
        const QList<MarkdownNode> breaks = first(tree, Type::paragraph).children;
        ASSERT_EQ(breaks.size(), 7);
        EXPECT_EQ(sourceOf(breaks[1], text), QStringLiteral("  \n"));
        EXPECT_EQ(sourceOf(breaks[3], text), QStringLiteral("\\\n"));
        // After a backslash break the library counts one line too few and places "d" on the line
        // of "c"; the tree keeps each on its own line.
        EXPECT_EQ(breaks[5].range, TextRange(8, 1));
        EXPECT_EQ(breaks[6].range, TextRange(9, 1));
        const MarkdownNode quoted = first(first(tree, Type::blockQuote), Type::softBreak);
        EXPECT_EQ(sourceOf(quoted, text), QStringLiteral("\n> "));
        // The library's code spans leave out their backticks; the tree's hold them.
        EXPECT_EQ(sourceOf(first(gfm(QStringLiteral("x `code` y")), Type::code), QStringLiteral("x `code` y")),
                  QStringLiteral("`code`"));
    }
}

TEST(MarkdownParser, BlocksEndBeforeTheirNextSibling)
{
    // The library ends a setext heading where the block after it ends.
    const QString text = QStringLiteral("Title\n===\n# Next\n\nT2\n--\n> q\n");
    const MarkdownNode tree = gfm(text);
    ASSERT_EQ(tree.children.size(), 4);
    EXPECT_EQ(sourceOf(tree.children[0], text), QStringLiteral("Title\n==="));
    EXPECT_EQ(sourceOf(tree.children[1], text), QStringLiteral("# Next"));
    EXPECT_EQ(sourceOf(tree.children[2], text), QStringLiteral("T2\n--"));
    EXPECT_EQ(sourceOf(tree.children[3], text), QStringLiteral("> q"));
}

TEST(MarkdownParser, DeepNestingIsCappedWithoutLosingText)
{
    const QString quotes = QString(5000, QLatin1Char('>')) + QStringLiteral(" deep *text*");
    const MarkdownNode tree = gfm(quotes);
    int depth = 0;
    std::function<void(const MarkdownNode &, int)> measure = [&](const MarkdownNode &node, int level) {
        depth = std::max(depth, level);
        for (const MarkdownNode &child : node.children)
            measure(child, level + 1);
    };
    measure(tree, 0);
    EXPECT_LE(depth, MarkdownParser::maximumDepth + 1);
    EXPECT_EQ(tree.plainText(), QStringLiteral("deep text"));
    EXPECT_EQ(sourceOf(all(tree, Type::text).last(), quotes), QStringLiteral("text"));

    QString lists;
    for (int i = 0; i < 400; ++i)
        lists += QString(i * 2, QLatin1Char(' ')) + QStringLiteral("- a\n");
    EXPECT_EQ(all(gfm(lists), Type::text).size(), 400);
}

// Every parse has memory of its own: parses on several threads at once, of notes small and large
// (a large one outgrows the first slabs and has buffers of their own), give the trees each gives alone.
TEST(MarkdownParser, ParsesOnManyThreadsAtOnceGiveTheTreesOfParsesAlone)
{
    QString longTable = QStringLiteral("| a | b | c |\n|:--|:-:|--:|\n");
    for (int row = 0; row < 3000; ++row)
        longTable += QStringLiteral("| *r%1* | `c` | [x](y \"t\") |\n").arg(row);
    QString longParagraph;
    for (int i = 0; i < 4000; ++i)
        longParagraph += QStringLiteral("Words **%1** and ~~gone~~ caf\u00e9 www.example.com ").arg(i);
    const QStringList texts{
        QStringLiteral("# Title\n\nSome *text* with a footnote[^1].\n\n[^1]: The note.\n"),
        QStringLiteral("- [ ] open\n- [x] done\n\n> quoted\n> > deeper\n"),
        QStringLiteral("```js\ncode\n```\n\n<div>html</div>\n\n---\n![img](a.png \"T\")\n"),
        longTable,
        longParagraph,
    };
    QList<MarkdownNode> expected;
    for (const QString &text : texts)
        expected.append(gfm(text));

    QList<QFuture<int>> futures;
    for (int worker = 0; worker < 6; ++worker) {
        futures.append(QtConcurrent::run([&, worker] {
            int differing = 0;
            for (int round = 0; round < 12; ++round) {
                const int index = (worker + round) % int(texts.size());
                differing += gfm(texts[index]) == expected[index] ? 0 : 1;
            }
            return differing;
        }));
    }
    for (QFuture<int> &future : futures)
        EXPECT_EQ(future.result(), 0);
}
