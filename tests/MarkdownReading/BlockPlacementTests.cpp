/*
 * Follows Markdown text through block placement, from the source to typed blocks with ids, source
 * locations and task lines. blocks gives the bare blocks, while placedBlocks wraps them with their
 * position and answers repeats from a small cache whose work placementCount makes visible. The
 * cache outlives a single test, so the cache tests empty it first and compare counts with a
 * starting value. The other tests look into the payload of each block kind, often through a helper
 * that expects exactly one block.
 */
#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/MarkdownReading/ReadingAttribute.h"

#include "TovelText/TextAttributes.h"

#include <QHash>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

using namespace MarkdownRenderer;

namespace {
// Parses text that should give a single block of kind T and returns its payload. The reference
// points into storage kept for each T, so it holds until the next call with the same T and must
// not be read after that.
template<class T>
const T &only(const QString &text)
{
    static std::vector<Block> kept;
    kept = blocks(text);
    // Not an ASSERT, since those need a function that returns void. With a wrong count the helper
    // records the failure and goes on with the first block, if there is one.
    EXPECT_EQ(kept.size(), 1u) << text.toStdString();
    const T *payload = kept.empty() ? nullptr : kept.front().as<T>();
    if (!payload) {
        ADD_FAILURE() << "unexpected block kind for " << text.toStdString();
        // A reference must be returned even on failure, so callers read default values here
        // instead of following a null pointer.
        static const T empty{};
        return empty;
    }
    return *payload;
}
} // namespace

TEST(PlacementCacheTests, HitsReorderAndEvict)
{
    emptyPlacedCache();
    const QString a = QStringLiteral("# A\n\ntext"), b = QStringLiteral("B"), c = QStringLiteral("C");
    // The counts below are relative to this, so placements made by earlier tests do not matter.
    const quint64 start = placementCount();
    const auto first = placedBlocks(a);
    const auto second = placedBlocks(a);
    EXPECT_EQ(first, second);
    EXPECT_EQ(placementCount(), start + 1);

    placedBlocks(a, true); // the flag is part of the key
    EXPECT_EQ(placementCount(), start + 2);
    // The flagged placement did not push out the plain one: both entries are held at once and this
    // call is a hit.
    placedBlocks(a);
    EXPECT_EQ(placementCount(), start + 2);

    // B brings the count to start + 3 and C to start + 4. A then has to be placed anew, which
    // makes start + 5.
    placedBlocks(b);
    placedBlocks(c);
    placedBlocks(a); // only B and C were kept
    EXPECT_EQ(placementCount(), start + 5);
}

TEST(PlacementCacheTests, ConcurrentPlacementsAgreeAndStayCached)
{
    // Starting empty lets both threads miss and place the same text at the same time. How many
    // placements that takes is not checked, as it depends on timing.
    emptyPlacedCache();
    const QString text = QStringLiteral("shared *text*");
    QList<PlacedBlock> one, two;
    std::thread t1([&] { one = placedBlocks(text); });
    std::thread t2([&] { two = placedBlocks(text); });
    t1.join();
    t2.join();
    EXPECT_EQ(one, two);
    // Of the next two calls just "other" may cost a placement; the shared text must still be found
    // in the cache.
    const quint64 before = placementCount();
    placedBlocks(QStringLiteral("other"));
    placedBlocks(text);
    EXPECT_EQ(placementCount(), before + 1);
}

TEST(BlockPlacementTests, ListsNumberNestAndCarryTaskLines)
{
    // Nested items are not children of their parent item: all four stand in one flat list, and the
    // indent tells their depth. Numbering starts at the source's 3 and carries on to 5 after the
    // nested item.
    const auto placed = placedBlocks(QStringLiteral("3. one\n4. two\n   - inner\n5. three\n"));
    ASSERT_EQ(placed.size(), 4);
    const auto *first = placed[0].block.as<Blocks::OrderedItem>();
    const auto *second = placed[1].block.as<Blocks::OrderedItem>();
    const auto *inner = placed[2].block.as<Blocks::ListItem>();
    const auto *third = placed[3].block.as<Blocks::OrderedItem>();
    ASSERT_TRUE(first && second && inner && third);
    EXPECT_EQ(first->number, 3);
    EXPECT_EQ(second->number, 4);
    EXPECT_EQ(inner->indent, 1);
    EXPECT_EQ(inner->text.string(), u"inner");
    EXPECT_EQ(third->number, 5);
    EXPECT_EQ(third->indent, 0);
    // The id is the block's position in the list.
    for (int i = 0; i < placed.size(); ++i)
        EXPECT_EQ(placed[i].id, i);
    EXPECT_EQ(placed[0].location, 0);
    // The location is an offset into the source: "3. one" and its line break take up 7 characters.
    EXPECT_EQ(placed[1].location, 7);

    const auto tasks = blocks(QStringLiteral("- [ ] a\n- [ ] b\n- [x] Done\n"));
    ASSERT_EQ(tasks.size(), 3u);
    ASSERT_TRUE(tasks[2].as<Blocks::Task>());
    EXPECT_TRUE(tasks[2].as<Blocks::Task>()->done);
    // Task lines count from zero, so the third line is 2.
    EXPECT_EQ(tasks[2].as<Blocks::Task>()->line, 2);
    EXPECT_EQ(tasks[2].as<Blocks::Task>()->text.string(), u"Done");
}

TEST(BlockPlacementTests, TasksKnowTheirLinesAtEveryDepth)
{
    // Lines are counted on from one task to the next; tasks after quotes, inside details and nested
    // lists, and a long stretch between two, must still get the line they stand on.
    const QString note = QStringLiteral("- [ ] t0\n"
                                        "\n"
                                        "> quoted\n"
                                        "\n"
                                        "1. [ ] t1\n"
                                        "\n"
                                        "<details>\n"
                                        "<summary>S</summary>\n"
                                        "\n"
                                        "- [ ] t2\n"
                                        "\n"
                                        "</details>\n"
                                        "\n"
                                        "- a\n"
                                        "  - [ ] t3\n"
                                        "- [x] t4\n")
                         + QStringLiteral("\nfiller\n").repeated(50) + QStringLiteral("\n- [ ] t5\n");
    // The expected lines are worked out from the note itself, so text can be added to it without
    // renumbering by hand.
    const QStringList lines = note.split(u'\n');
    QHash<QString, int> found;
    // Calls itself for the blocks held by quotes, details and indented content, which is why it is
    // a std::function with a name. A new container kind that can hold tasks needs a branch here,
    // or its tasks go uncounted.
    std::function<void(const std::vector<Block> &)> collect = [&](const std::vector<Block> &list) {
        for (const Block &block : list) {
            if (const auto *task = block.as<Blocks::Task>())
                found.insert(task->text.string(), task->line);
            else if (const auto *quote = block.as<Blocks::Quote>())
                collect(quote->blocks);
            else if (const auto *details = block.as<Details>())
                collect(details->children);
            else if (const auto *indented = block.as<Blocks::Indented>())
                collect(indented->blocks);
        }
    };
    collect(blocks(note));
    // Tasks are keyed by their text, so each needs its own name; a repeated one would overwrite
    // the first and lower the count.
    ASSERT_EQ(found.size(), 6);
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const auto standsOn = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.endsWith(QStringLiteral("] ") + it.key()); });
        EXPECT_EQ(it.value(), int(standsOn - lines.cbegin()));
    }
}

TEST(BlockPlacementTests, EmbedsStandingAlone)
{
    // The extension is matched whatever its case, and the path keeps its spelling. Pages are
    // written from 1 but stored from 0, so page=3 gives 2 and page=0 gives no page.
    const auto &pdf = only<Blocks::Pdf>(QStringLiteral("![[Report.PDF#page=3]]"));
    EXPECT_EQ(pdf.path, u"Report.PDF");
    EXPECT_EQ(pdf.page, 2);
    EXPECT_EQ(only<Blocks::Pdf>(QStringLiteral("![[Report.pdf#page=0]]")).page, std::nullopt);

    // A lone number sets the width and leaves the height open. Without alt text the path stands in
    // for it.
    const auto &sized = only<Blocks::Image>(QStringLiteral("![[photo.png|300]]"));
    EXPECT_EQ(sized.path, u"photo.png");
    EXPECT_EQ(sized.alt, u"photo.png");
    EXPECT_EQ(sized.width, 300);
    EXPECT_EQ(sized.height, std::nullopt);

    // A fragment makes this a transclusion, even though the target has an image's extension.
    const auto &part = only<Blocks::Transclusion>(QStringLiteral("![[photo.png#top]]"));
    EXPECT_EQ(part.target, u"photo.png");
    EXPECT_EQ(part.anchor, u"top");
    EXPECT_EQ(only<Blocks::Transclusion>(QStringLiteral("![[Other note]]")).target, u"Other note");
    // An embed with text beside it stays part of its paragraph; the helper's own checks are the
    // whole test here.
    only<Blocks::Paragraph>(QStringLiteral("See ![[photo.png]]"));

    // The size sits in the alt text of a standard image and is taken off it.
    const auto &cat = only<Blocks::Image>(QStringLiteral("![Cat|120x80](cat.png)"));
    EXPECT_EQ(cat.path, u"cat.png");
    EXPECT_EQ(cat.alt, u"Cat");
    EXPECT_EQ(cat.width, 120);
    EXPECT_EQ(cat.height, 80);
}

TEST(BlockPlacementTests, CodeCalloutsTablesAndBreaks)
{
    const auto &code = only<Blocks::CodeBlock>(QStringLiteral("```mermaid\ngraph TD\nA-->B\n```\n"));
    EXPECT_EQ(code.language, u"mermaid");
    // The line break before the closing fence is not part of the code.
    EXPECT_EQ(code.code, u"graph TD\nA-->B");

    // The name "faq" is an alias that resolves to the question kind.
    const auto &faq = only<Callout>(QStringLiteral("> [!faq]- Why?\n> Because."));
    EXPECT_EQ(faq.kind, CalloutKind::question);
    EXPECT_EQ(faq.title, u"Why?");
    EXPECT_EQ(faq.openByDefault, false);
    EXPECT_EQ(faq.body.string(), u"Because.");
    EXPECT_EQ(only<Callout>(QStringLiteral("> [!zebra] Odd")).kind, CalloutKind::note);

    // The colons in the delimiter row choose the alignment, and the header is kept apart from the
    // rows.
    const auto &table = only<Blocks::Table>(QStringLiteral("| a | b |\n|:-|-:|\n| 1 | 2 |\n"));
    EXPECT_EQ(table.table.header, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(table.table.alignments,
              (QList<MarkdownTable::Alignment>{MarkdownTable::Alignment::left, MarkdownTable::Alignment::right}));
    ASSERT_EQ(table.table.rows.size(), 1);
    EXPECT_EQ(table.table.rows[0], (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    only<Blocks::Divider>(QStringLiteral("***"));
    // The bare ">" ends the paragraph, so the quote holds two blocks, the second a list item.
    const auto &quote = only<Blocks::Quote>(QStringLiteral("> plain\n>\n> - item"));
    ASSERT_EQ(quote.blocks.size(), 2u);
    EXPECT_TRUE(quote.blocks[1].as<Blocks::ListItem>());
    EXPECT_EQ(only<Blocks::Heading>(QStringLiteral("## Two")).level, 2);

    const auto placed = placedBlocks(QStringLiteral("para\n\n# Head\n"));
    ASSERT_EQ(placed.size(), 2);
    // "para" and its two line breaks take up 6 characters.
    EXPECT_EQ(placed[1].location, 6);
    EXPECT_TRUE(placedBlocks(QString()).isEmpty());
}

TEST(BlockPlacementTests, InlineIntentsAndLinks)
{
    // The intent is a set of flags: 1 for emphasis, 2 for strong and 4 for code. Bold italic text
    // therefore reads 1 + 2 = 3.
    const auto &text = only<Blocks::Paragraph>(QStringLiteral("**a** *b* ***c*** `d`")).text;
    // Text without the attribute reads as 0. Each letter looked up occurs once in the shown text,
    // so the first match is the right one.
    const auto intentAt = [&](QChar ch) {
        return text.attribute(ReadingAttribute::inlineIntent, text.string().indexOf(ch)).number().value_or(0);
    };
    EXPECT_EQ(intentAt(u'a'), 2);
    EXPECT_EQ(intentAt(u'b'), 1);
    EXPECT_EQ(intentAt(u'c'), 3);
    EXPECT_EQ(intentAt(u'd'), 4);

    // Gives the link under the shown text, or an empty string if it has none. The bracketed
    // messages keep a failed parse from passing as "no link", which one case below expects.
    const auto linkAt = [](const QString &markdown, bool relative, const QString &shown) {
        const auto all = blocks(markdown, relative);
        const auto *paragraph = all.empty() ? nullptr : all.front().as<Blocks::Paragraph>();
        if (!paragraph)
            return QString(QStringLiteral("<no paragraph>"));
        const qsizetype at = paragraph->text.string().indexOf(shown);
        if (at < 0)
            return QString(QStringLiteral("<not shown>"));
        const auto url = paragraph->text.attribute(TextAttribute::link, at).url();
        return url ? url->toString(QUrl::FullyEncoded) : QString();
    };
    EXPECT_EQ(linkAt(QStringLiteral("[x](https://e.org/a)"), false, QStringLiteral("x")), u"https://e.org/a");
    EXPECT_EQ(linkAt(QStringLiteral("[top](#intro)"), false, QStringLiteral("top")), u"#intro");
    // A relative path becomes a link when the flag asks for it; the same text gives none without
    // it.
    EXPECT_EQ(linkAt(QStringLiteral("[file](notes/a.md)"), false, QStringLiteral("file")), QString());
    EXPECT_EQ(linkAt(QStringLiteral("[file](notes/a.md)"), true, QStringLiteral("file")), u"notes/a.md");
    // The URL carries the note's name without "#Part", with the space encoded as %20.
    EXPECT_EQ(linkAt(QStringLiteral("[[My Note#Part|shown]]"), false, QStringLiteral("shown")),
              u"tovel://note/My%20Note");
    // The tag's slash stays a path separator in the URL.
    EXPECT_EQ(linkAt(QStringLiteral("go #project/alpha"), false, QStringLiteral("#project")),
              u"tovel://tag/project/alpha");
}

TEST(BlockPlacementTests, AnyTextPlacesWithoutCrashing)
{
    // Empty or unfinished constructs. Nothing about the result is checked, just that each call
    // returns.
    for (const char *text : {"<div>\n", "| a |\n", "> ", "- ", "1.", "![[]]", "![[|]]", "[[#]]", "```\n", "\t\t", "<a id='x'>"})
        placedBlocks(QString::fromUtf8(text));
}
