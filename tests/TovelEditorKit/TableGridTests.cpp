/*
 * Checks how a Markdown table turns into a grid: column widths, pads on the pipes, dividers, the
 * hidden delimiter row, and the cases where the table stays as source. Most tests run a note
 * through the highlight host and then read attributes, fonts and hidden ranges back from the
 * result. Others call the row splitter, the visible-text reduction or the pipe-typing rule
 * directly. Expected widths are computed from the fonts found in the result, because header and
 * body cells are measured in different ones.
 */
#include "HighlightFixture.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelText/SystemFonts.h"

#include "TovelEditorKit/TableGrid.h"
#include "TovelEditorKit/TableRowGeometry.h"
#include "TovelEditorKit/TableTyping.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The limit goes in through adjust, which the host calls last, so it replaces whatever the options
// held before. Passing nullopt asks for a note without a grid, not for an unlimited one.
Highlighted gridded(const QString &text, std::optional<qreal> limit = 2000)
{
    TestHighlightHost host;
    host.adjust = [limit](MarkdownHighlighter::Options &options) { options.tableWidthLimit = limit; };
    return Highlighted(text, host);
}

// The geometry can be read from any character tested here, whether the row's first one or one
// inside a cell, so callers need not find the row's start.
std::shared_ptr<const TableRowGeometry> geometry(const Highlighted &note, qsizetype index)
{
    return note.value(EditorAttribute::tovelTableRow, index).object<TableRowGeometry>();
}

// A character without a pad reads as 0, so expecting 0 also covers a pad that was never set.
qreal pad(const Highlighted &note, qsizetype index) { return note.value(EditorAttribute::tovelTableCellPad, index).number().value_or(0); }

bool anyGrid(const Highlighted &note)
{
    for (qsizetype i = 0; i < note.text().size(); ++i) {
        if (note.has(EditorAttribute::tovelTableRow, i) || note.has(EditorAttribute::tovelTableCellPad, i))
            return true;
    }
    return false;
}

// The width rule the tests expect: text rounded up to a whole point plus 2, but at least 24. A
// text of 30.2 gives 31 + 2 = 33; one of 10 gives 12 and is raised to 24.
qreal column(qreal measured) { return std::max<qreal>(24, std::ceil(measured) + 2); }

} // namespace

TEST(TableGrid, OneColumnTable)
{
    const Highlighted note = gridded(QStringLiteral("| Head |\n| --- |\n| a cell |\n"));
    const Font body = note.font(note.at("a cell"));
    // Each cell is measured in its own font: the header is bold, so a shorter header word can
    // still be the wider one.
    const qreal widest = std::max(note.font(note.at("Head")).width(QStringLiteral("Head")), body.width(QStringLiteral("a cell")));
    const auto header = geometry(note, 0);
    ASSERT_TRUE(header);
    // Dividers stand between columns only, so a single column has none.
    EXPECT_TRUE(header->dividers().isEmpty());
    // The 16 is an edge of 8 on each side of the column.
    EXPECT_DOUBLE_EQ(header->width(), column(widest) + 16);
    EXPECT_EQ(note.font(note.at("Head")).weight(), QFont::Bold);
    EXPECT_TRUE(header->isFirst() && header->isHeader() && !header->isLast());
    const auto body1 = geometry(note, note.at("a cell"));
    EXPECT_TRUE(body1 && body1->isLast() && !body1->isFirst() && !body1->isHeader());
    // The pipes, their spaces and the dashes are hidden but the line breaks are not, which leaves
    // an empty line where the delimiter row was.
    EXPECT_EQ(note.visible(), QStringLiteral("Head\n\na cell\n"));
    EXPECT_DOUBLE_EQ(note.paragraph(0).paragraphSpacingBefore, 4);
    EXPECT_DOUBLE_EQ(note.paragraph(0).paragraphSpacing, 4);

    // The delimiter row: hidden, one point high, carrying the header rule.
    const qsizetype delimiter = note.at("| ---");
    // The row's last character before its line break; the anchor and the header rule are expected
    // on this one.
    const qsizetype last = note.at("\n", delimiter) - 1;
    EXPECT_TRUE(note.hidden(delimiter) && note.hidden(last));
    EXPECT_TRUE(note.has(EditorAttribute::tovelEmptyBlockAnchor, last));
    EXPECT_EQ(note.value(EditorAttribute::tovelTableHeaderRule, last).color(), SystemColors::secondaryLabel());
    EXPECT_DOUBLE_EQ(note.paragraph(delimiter).maximumLineHeight, 1);
    EXPECT_DOUBLE_EQ(note.paragraph(delimiter).minimumLineHeight, 1);
    EXPECT_DOUBLE_EQ(note.font(delimiter).pointSize(), 1);
    const auto rule = geometry(note, delimiter);
    // The delimiter counts as a row of its own between header and body, so none of the three flags
    // is set on it.
    EXPECT_TRUE(rule && !rule->isFirst() && !rule->isLast() && !rule->isHeader());
}

TEST(TableGrid, DeclinedTablesStayText)
{
    struct Case {
        const char *name;
        const char *text;
        std::optional<qreal> limit;
        bool gridded;
    };
    // One arg call fills both %1 places, giving two equally long header cells.
    const QString wide = QStringLiteral("| %1 | %1 |\n|---|---|\n| a | b |\n").arg(QStringLiteral("a rather long header cell"));
    const Case cases[] = {
        {"a body row with too many cells", "| a | b | c | d |\n|---|---|---|---|\n| 1 | 2 | 3 | 4 | 5 |\n", 2000, false},
        {"wider than the limit", nullptr, 200, false},
        {"a limit of 120 is ignored", nullptr, 120, true},
        {"a limit below 120 is ignored", nullptr, 60, true},
        {"no limit: source", nullptr, std::nullopt, false},
    };
    for (const Case &c : cases) {
        // A null text stands for the wide table, so those cases differ in the limit alone: 200 is
        // honoured and too narrow, while 120 and 60 do not count as limits.
        const Highlighted note = gridded(c.text ? QString::fromUtf8(c.text) : wide, c.limit);
        EXPECT_EQ(anyGrid(note), c.gridded) << c.name;
        // Grid and hidden marks go together: a declined table must not lose its pipes while it has
        // no grid to replace them.
        EXPECT_EQ(note.anyHidden(), c.gridded) << c.name;
        if (!c.gridded)
            EXPECT_EQ(note.font(note.at("a")).family(), SystemFonts::family(FontDesign::monospaced)) << c.name;
    }
}

TEST(TableGrid, GapsAndPads)
{
    // A short body row's last pad covers the columns it leaves empty.
    {
        const Highlighted note = gridded(QStringLiteral("| aa | bbbb | cc |\n|---|---|---|\n| x |\n"));
        const Font header = note.font(0);
        const Font body = note.font(note.at("x"));
        // The first column is the only one with a body cell, so it alone takes the larger of two
        // measurements.
        const qreal w0 = column(std::max(header.width(QStringLiteral("aa")), body.width(QStringLiteral("x"))));
        const qreal w1 = column(header.width(QStringLiteral("bbbb")));
        const qreal w2 = column(header.width(QStringLiteral("cc")));
        const qsizetype row = note.at("| x |");
        EXPECT_DOUBLE_EQ(pad(note, row), 8);
        const qsizetype trailing = note.at("|", row + 1);
        // Made-up widths show the sum: with w0 = 24, x = 8, w1 = 40 and w2 = 24 the pad is 16 + 8
        // + 58 + 42 = 124. Leading pad 8, text 8 and this pad then give 140, the full row width
        // checked below.
        EXPECT_NEAR(pad(note, trailing), w0 - body.width(QStringLiteral("x")) + 8 + (w1 + 18) + (w2 + 18), 1e-9);
        // 16 for the two outer edges and 36 for two gaps of 18. A short row is as wide as a full
        // one, otherwise the grid would have a ragged right side.
        EXPECT_DOUBLE_EQ(geometry(note, row)->width(), w0 + w1 + w2 + 16 + 36);
        const QList<qreal> dividers = geometry(note, row)->dividers();
        ASSERT_EQ(dividers.size(), 2);
        // A divider stands in the middle of its 18 gap, hence 9. With w0 = 24 and w1 = 40 the two
        // are at 41 and 99.
        EXPECT_DOUBLE_EQ(dividers[0], 8 + w0 + 9);
        EXPECT_DOUBLE_EQ(dividers[1], 8 + w0 + 18 + w1 + 9);
        // Between cells: the slack of the cell before plus the gap, on the separating pipe.
        const qsizetype between = note.at("|", 1);
        EXPECT_NEAR(pad(note, between), w0 - header.width(QStringLiteral("aa")) + 18, 1e-9);
    }
    // Without outer pipes: the head indent stands in for the leading pad; an empty trailing gap
    // has no pad.
    {
        const Highlighted note = gridded(QStringLiteral("a | b\n--|--\nc | d\n"));
        const qsizetype row = note.at("c | d");
        EXPECT_DOUBLE_EQ(note.paragraph(row).headIndent, 8);
        EXPECT_DOUBLE_EQ(note.paragraph(row).firstLineHeadIndent, 8);
        // The row starts with cell text here, so there is no pipe to hide or to carry a leading
        // pad.
        EXPECT_FALSE(note.hidden(row));
        EXPECT_DOUBLE_EQ(pad(note, note.at("d")), 0);
        // row + 2 is the pipe between c and d. Its pad is the gap of 18 plus the slack of the
        // first column, which cannot be negative, so 18 is the lower bound.
        EXPECT_GT(pad(note, row + 2), 18 - 1e-9);
    }
}

TEST(TableGrid, CellsAreSplitAndMeasuredAsShown)
{
    // Neither the escaped pipe nor the one inside the code span may end a cell; a plain split at
    // pipes would find five cells instead of three.
    const QString text = QStringLiteral("| h |  |  |\n|---|---|---|\n| x\\|y | `a|b` | **word** |\n");
    const qsizetype body = text.indexOf(QStringLiteral("| x"));
    // The range leaves out the line break, and the cell ranges that come back are positions in the
    // whole text.
    const TableGrid::Row row = TableGrid::row({body, text.indexOf(u'\n', body) - body}, text);
    ASSERT_EQ(row.cells.size(), 3);
    EXPECT_EQ(text.mid(row.cells[0].location, row.cells[0].length), QStringLiteral("x\\|y"));
    EXPECT_EQ(text.mid(row.cells[1].location, row.cells[1].length), QStringLiteral("`a|b`"));
    EXPECT_TRUE(row.hasLeadingPipe && row.hasTrailingPipe);

    const Highlighted note = gridded(text);
    const qsizetype backslash = note.at("\\|");
    ASSERT_TRUE(geometry(note, body));
    EXPECT_TRUE(note.hidden(backslash));
    // The pipe after the backslash is cell content, so unlike the separating pipes it stays
    // visible.
    EXPECT_FALSE(note.hidden(backslash + 1));
    // The column is as wide as the shown text: the pipe counts, the backslash and the stars not.
    const Font font = note.font(body + 2);
    const QList<qreal> dividers = geometry(note, body)->dividers();
    EXPECT_DOUBLE_EQ(dividers[0], 8 + column(font.width(QStringLiteral("x|y"))) + 9);
    // The third column starts 9 past the second divider and ends 8 before the row's edge. With a
    // divider at 99 and a width of 140 that is 140 - 108 - 8 = 24.
    const qreal third = geometry(note, body)->width() - (dividers[1] + 9) - 8;
    EXPECT_DOUBLE_EQ(third, column(note.font(note.at("word")).width(QStringLiteral("word"))));

    // A header with only its delimiter row: first, last and header at once.
    TextStorage headerOnly(QStringLiteral("| a |\n| --- |\n"));
    ASSERT_TRUE(TableGrid::apply({0, headerOnly.length()}, 1, headerOnly, headerOnly.string(), Font::systemFont(15), Qt::gray, Qt::lightGray,
                                 std::nullopt));
    const auto only = headerOnly.attribute(EditorAttribute::tovelTableRow, 0).object<TableRowGeometry>();
    ASSERT_TRUE(only);
    EXPECT_TRUE(only->isFirst() && only->isLast() && only->isHeader());

    // The same through the highlighter, whose table ends inside the delimiter row; what
    // follows the table stays untouched.
    const Highlighted parsed = gridded(QStringLiteral("| a | b |\n| --- | --- |\n\nAfter\n"));
    const auto parsedHeader = geometry(parsed, 0);
    ASSERT_TRUE(parsedHeader);
    EXPECT_TRUE(parsedHeader->isFirst() && parsedHeader->isLast() && parsedHeader->isHeader());
    EXPECT_EQ(parsedHeader->dividers().size(), 1);
    const qsizetype rule = parsed.at("| ---");
    // The end is the line break that closes the delimiter row, so the loop covers that row to its
    // last character.
    for (qsizetype i = rule; i < parsed.at("\n\nAfter"); ++i) {
        EXPECT_TRUE(parsed.hidden(i)) << i;
        EXPECT_TRUE(parsed.has(EditorAttribute::tovelTableRow, i)) << i;
    }
    EXPECT_TRUE(parsed.has(EditorAttribute::tovelTableHeaderRule, parsed.at("\n\nAfter") - 1));
    // The three line breaks after ab belong to the header, the hidden delimiter row and the blank
    // line.
    EXPECT_EQ(parsed.visible(), QStringLiteral("ab\n\n\nAfter\n"));
    EXPECT_FALSE(parsed.has(EditorAttribute::tovelTableRow, parsed.at("After")));

    // Splitting rows: blank cells and a lone leading pipe.
    const QString lone = QStringLiteral("| a");
    const TableGrid::Row loneRow = TableGrid::row({0, lone.size()}, lone);
    EXPECT_TRUE(loneRow.hasLeadingPipe);
    EXPECT_FALSE(loneRow.hasTrailingPipe);
    const QString blank = QStringLiteral("|  | b |");
    // A blank cell becomes an empty range behind its spaces, at the pipe that closes it, not at
    // the cell's start.
    EXPECT_EQ(TableGrid::row({0, blank.size()}, blank).cells.first(), TextRange(3, 0));
}

TEST(TableGrid, VisibleText)
{
    // A wiki link shows the part after its bar, or its target if it has no bar. An image counts
    // with its alternative text.
    EXPECT_EQ(TableGrid::visibleText(QStringLiteral("[text](u) ![alt](i.png) [[Target|shown]] [[Note]] **b** _i_ ==h== <u>u</u> \\| `c`")),
              QStringLiteral("text alt shown Note b i h u | c"));
}

TEST(TableGrid, TypingAPipe)
{
    const Highlighted note = gridded(QStringLiteral("| a | b |\n|---|---|\n| c\\ | d |\n"));
    const QString pipe = QStringLiteral("|");
    // A bare pipe would split the cell, so the escaped form is put in instead. A nullopt below
    // means that the typed text goes in unchanged.
    EXPECT_EQ(TableTyping::replacement(pipe, note.at("a") + 1, *note.storage), QStringLiteral("\\|"));
    // The backslash before the caret already escapes the pipe.
    EXPECT_EQ(TableTyping::replacement(pipe, note.at("\\") + 1, *note.storage), std::nullopt) << "after a backslash";
    EXPECT_EQ(TableTyping::replacement(pipe, note.text().size(), *note.storage), std::nullopt) << "on the new line after the table";
    EXPECT_EQ(TableTyping::replacement(QStringLiteral("x"), note.at("a"), *note.storage), std::nullopt);
    const Highlighted prose = gridded(QStringLiteral("Not a table\n"));
    EXPECT_EQ(TableTyping::replacement(pipe, 3, *prose.storage), std::nullopt);
}
