/*
 * Checks how rich pieces of a Markdown note, such as equations, tables and images, are found and
 * read from its text. Most tests hand a string to scan or tables. Others build MarkdownNode trees
 * by hand with the helpers in the unnamed namespace, so that ranges and orders can be set exactly,
 * and pass them to scan or table along with the source they refer to. Results are compared as
 * kinds, ranges or cell text, and several checks print the found list through described when they
 * fail. No state is shared between tests.
 */
#include "Shared/MarkdownRichContent/MarkdownRichContent.h"

#include "TovelCore/Markdown/TovelMarkdown.h"

#include <gtest/gtest.h>

using namespace MarkdownRichContent;
using Type = MarkdownNode::Type;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Order and duplicates are kept, so comparing the result with a list of kinds also checks sequence
// and count.
QList<Kind> kindsOf(const QList<Occurrence> &found)
{
    QList<Kind> kinds;
    for (const Occurrence &each : found)
        kinds.append(each.kind);
    return kinds;
}

// Used only in failure messages. A mermaidDiagram at 0 of length 24 comes out as
// "mermaidDiagram@0+24 ".
std::string described(const QList<Occurrence> &found)
{
    std::string out;
    for (const Occurrence &each : found)
        out += rawValue(each.kind).toStdString() + "@" + std::to_string(each.range.location) + "+" +
               std::to_string(each.range.length) + " ";
    return out;
}

MarkdownNode cell(TextRange range)
{
    return MarkdownNode(Type::tableCell, {}, range);
}

// The rows built below leave the range empty and their tables are still accepted; the ranges under
// test are those of the table node and the cells.
MarkdownNode row(bool header, QList<MarkdownNode> cells, TextRange range = {})
{
    return MarkdownNode(MarkdownNode::TableRow{header}, {}, range, std::move(cells));
}

// The alignments are fixed as left and right whatever the rows hold, so a row can be made shorter
// than the header without changing them.
MarkdownNode tableNode(TextRange range, QList<MarkdownNode> rows)
{
    return MarkdownNode(MarkdownNode::Table{2, {MarkdownNode::TableAlignment::left, MarkdownNode::TableAlignment::right}}, {},
                        range, std::move(rows));
}

} // namespace

TEST(MarkdownRichContent, EquationsOutsideCodeAndHtmlOnly)
{
    struct Case {
        const char *text;
        bool equation;
    };
    const Case cases[] = {
        {"Some $x$ here.\n", true},
        {"Some `a $x$ b` here.\n", false},
        {"```\n$x$\n```\n", false},
        {"<div>\n$x$\n</div>\n", false},
        {"A <span title=\"$x$\">b</span>\n", false},
    };
    for (const Case &c : cases) {
        const QList<Occurrence> found = scan(u(c.text));
        // Only the presence of an equation is asked for, because a case may rightly yield other
        // kinds too: the fenced one also holds a code block.
        EXPECT_EQ(kindsOf(found).contains(Kind::equation), c.equation) << c.text << " gave " << described(found);
    }
}

TEST(MarkdownRichContent, BodyOffsetMovesEquationsButNotNodes)
{
    const QString frontmatter = u("---\ntitle: a long enough title here\n---\n");
    ASSERT_EQ(frontmatter.size(), 40);
    const QString body = u("Some $x$\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
    const QString note = frontmatter + body;
    const MarkdownNode tree = TovelMarkdown::parse(note);
    // The tree comes from the whole note, so its node ranges already count the frontmatter, while
    // equations are looked for in the body and need the 40 added. "$x$" is at 5 in the body and so
    // at 45 in the note; adding 40 to the table as well would move it from 50 to 90.
    const QList<Occurrence> found = scan(tree, body, 40);
    const auto equation = std::find_if(found.begin(), found.end(), [](const Occurrence &o) { return o.kind == Kind::equation; });
    const auto table = std::find_if(found.begin(), found.end(), [](const Occurrence &o) { return o.kind == Kind::table; });
    ASSERT_NE(equation, found.end()) << described(found);
    ASSERT_NE(table, found.end()) << described(found);
    EXPECT_EQ(equation->range, TextRange(45, 3));
    EXPECT_EQ(table->range.location, note.indexOf(u"| a"));
}

TEST(MarkdownRichContent, NodeKinds)
{
    struct Case {
        const char *text;
        QList<Kind> kinds;
    };
    // For fences, the first word after the backticks decides, whatever its case or the space
    // before it: "Mermaid extra" is a diagram, but "mermaid-js" is another word and stays a code
    // block. A plain wiki link gives nothing, and a footnote counts at its reference, not at its
    // definition.
    const Case cases[] = {
        {"![[photo.png]]\n", {Kind::image}},
        {"See [[Other note]].\n", {}},
        {"![alt](pic.png)\n", {Kind::image}},
        {"```mermaid\ngraph TD\n```\n", {Kind::mermaidDiagram}},
        {"``` Mermaid extra\ngraph TD\n```\n", {Kind::mermaidDiagram}},
        {"```mermaid-js\ngraph TD\n```\n", {Kind::codeBlock}},
        {"    indented code\n", {Kind::codeBlock}},
        {"> [!note] Title\n> body\n", {Kind::callout}},
        {"Text[^1]\n\n[^1]: Note.\n", {Kind::footnoteReference}},
        {"- [ ] todo\n", {Kind::taskItem}},
    };
    for (const Case &c : cases) {
        const QList<Occurrence> found = scan(u(c.text));
        // The whole list must match, so an extra occurrence fails as surely as a missing one.
        EXPECT_EQ(kindsOf(found), c.kinds) << c.text << " gave " << described(found);
    }
}

TEST(MarkdownRichContent, SortsByLocationThenRawValueKeepingFoundOrder)
{
    // A hand-made tree: a task item and the image it begins at one location, then two code
    // blocks at one location (found order kept) before a later equation.
    const QString text = u("xxxxxxxxxxxxxxxxxxxx $y$");
    MarkdownNode image(MarkdownNode::Image{u("a.png"), {}}, {}, {0, 10});
    MarkdownNode task(MarkdownNode::TaskItem{false}, {}, {0, 12}, {image});
    MarkdownNode first(MarkdownNode::CodeBlock{u("js")}, {}, {14, 2});
    MarkdownNode second(MarkdownNode::CodeBlock{u("py")}, {}, {14, 3});
    const MarkdownNode tree(Type::document, {}, {0, text.size()}, {task, first, second});
    const QList<Occurrence> found = scan(tree, text, 0);
    // The image is a child of the task, yet comes first: both start at 0 and "image" sorts before
    // "taskItem". Twenty letters and a space put the equation at 21.
    const QList<Occurrence> expected = {
        {Kind::image, {0, 10}}, {Kind::taskItem, {0, 12}}, {Kind::codeBlock, {14, 2}}, {Kind::codeBlock, {14, 3}},
        {Kind::equation, {21, 3}}};
    EXPECT_EQ(found, expected) << described(found);
}

TEST(MarkdownRichContent, KindRawValues)
{
    for (const Kind kind : allCases())
        EXPECT_EQ(fromRawValue(rawValue(kind)), kind);
    EXPECT_EQ(rawValue(Kind::mermaidDiagram), u("mermaidDiagram"));
    EXPECT_EQ(allCases().size(), 9);
    // Raw values are matched with their case, so a capital letter is enough to be refused.
    EXPECT_FALSE(fromRawValue(u("Table")));
    EXPECT_FALSE(fromRawValue(u("")));
}

TEST(MarkdownRichContent, ReadsATableFromTheParse)
{
    // The header cell holds an escaped pipe and extra padding, and the first body row has one cell
    // where the header has two.
    const QString text = u("|  a \\| b  | c |\n|:---|---:|\n| 1 |\n| 2 | 3 |\n");
    const QList<Table> found = tables(text);
    ASSERT_EQ(found.size(), 1);
    const Table &table = found.first();
    EXPECT_EQ(table.range.location, 0);
    EXPECT_EQ(table.alignments, (QList<Table::Alignment>{Table::Alignment::left, Table::Alignment::right}));
    // The header and two body rows make three; the delimiter line gives alignments and is not a
    // row.
    ASSERT_EQ(table.rows.size(), 3);
    EXPECT_TRUE(table.rows[0].isHeader);
    ASSERT_EQ(table.rows[0].cells.size(), 2);
    const Table::Cell &header = table.rows[0].cells[0];
    // Padding is trimmed, but the backslash stays, since this is the cell's Markdown and not its
    // rendered text.
    EXPECT_EQ(header.markdown, u("a \\| b"));
    // The range is the parser's own, whatever its trimming.
    const MarkdownNode parsed = TovelMarkdown::parse(text);
    const QList<MarkdownNode> nodes = parsed.flattened();
    const auto firstCell = std::find_if(nodes.begin(), nodes.end(), [](const MarkdownNode &n) { return n.is(Type::tableCell); });
    ASSERT_NE(firstCell, nodes.end());
    EXPECT_EQ(header.range, firstCell->range);
    EXPECT_FALSE(table.rows[1].isHeader);
    EXPECT_EQ(table.rows[1].cells[0].markdown, u("1"));
    EXPECT_EQ(table.rows[2].cells.size(), 2);
    EXPECT_TRUE(tables(u("No table here.\n")).isEmpty());
}

TEST(MarkdownRichContent, RefusesTablesThatDoNotFitOrHaveNoHeaderCell)
{
    // Each full line takes ten characters with its break, so the rows start at 0 and 20 and the
    // source is 29 long. The cell at {21, 3} is " 1 ", which reads as "1" once trimmed.
    const QString source = u("| a | b |\n|---|---|\n| 1 | 2 |");
    const MarkdownNode header = row(true, {cell({1, 3}), cell({5, 3})});
    const MarkdownNode body = row(false, {cell({21, 3}), cell({25, 3})});

    const std::optional<Table> whole = table(tableNode({0, source.size()}, {header, body}), source);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rows[1].cells.size(), 2);
    EXPECT_EQ(whole->rows[1].cells[1].markdown, u("2"));

    // A short body row keeps only the cells it has.
    const std::optional<Table> shortRow = table(tableNode({0, source.size()}, {header, row(false, {cell({21, 3})})}), source);
    ASSERT_TRUE(shortRow);
    EXPECT_EQ(shortRow->rows[1].cells, (QList<Table::Cell>{{u("1"), {21, 3}}}));

    // A table range ending at 30 runs past the 29 characters of source, so the whole table is
    // refused, unlike a single cell that does so.
    EXPECT_FALSE(table(tableNode({0, source.size() + 1}, {header, body}), source));
    EXPECT_FALSE(table(row(true, {cell({1, 3})}), source)) << "not a table node";
    EXPECT_FALSE(table(tableNode({0, 10}, {row(true, {}), body}), source));
    EXPECT_FALSE(table(tableNode({0, 10}, {body}), source)) << "no header row";

    // A cell that runs past the source is dropped; the rest of its row stays.
    const std::optional<Table> clipped =
        table(tableNode({0, source.size()}, {header, row(false, {cell({21, 3}), cell({25, 40})})}), source);
    // The second cell would end at 25 + 40 = 65, past 29.
    ASSERT_TRUE(clipped);
    ASSERT_EQ(clipped->rows[1].cells.size(), 1);
    EXPECT_EQ(clipped->rows[1].cells[0].markdown, u("1"));

    // Children that are not rows, and row children that are not cells, are ignored.
    const MarkdownNode stray(Type::text, u("x"), {0, 1});
    const std::optional<Table> withStrays = table(tableNode({0, source.size()}, {stray, row(true, {stray, cell({1, 3})})}), source);
    ASSERT_TRUE(withStrays);
    ASSERT_EQ(withStrays->rows.size(), 1);
    EXPECT_EQ(withStrays->rows[0].cells.size(), 1);
}
