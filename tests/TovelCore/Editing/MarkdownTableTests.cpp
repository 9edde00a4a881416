/*
 * Checks the table model on its own, without a caret or surrounding text. Lines are split into
 * cells, the delimiter row supplies the alignments, and parse() combines them into a header,
 * alignments and rows that can be edited and rendered back to lines. Widths are measured as
 * displayed, not by string length, because rendering pads the columns with them. The last test
 * covers finding which lines around a given one form a table.
 */
#include "TovelCore/Editing/MarkdownTable.h"

#include <gtest/gtest.h>

using Alignment = MarkdownTable::Alignment;

TEST(MarkdownTable, SplitsCells)
{
    // Splitting at pipes leaves an empty piece outside each outer pipe, and at most one is dropped
    // per end. So "||" gives three empty pieces and keeps one, while "|" gives two and keeps none.
    // An escaped pipe stays in its cell with the backslash, and a trailing CR is not part of the
    // last cell.
    const struct {
        const char *line;
        QStringList cells;
    } cases[] = {
        {"| a | b |", {"a", "b"}},
        {"a | b", {"a", "b"}},
        {"a|b", {"a", "b"}},
        {"| a || b |", {"a", "", "b"}},
        {"|", {}},
        {"", {}},
        {"| x \\| y |", {"x \\| y"}},
        {"| a | b \\", {"a", "b \\"}},
        {"  | a | b |\r", {"a", "b"}},
        {"||", {""}}, // one cell dropped at each end, no more
        {"| | x |", {"", "x"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MarkdownTable::splitCells(QString::fromUtf8(c.line)), c.cells);
    }
}

TEST(MarkdownTable, RecognisesDelimiterRows)
{
    for (const char *line : {"| --- | :-: |", "|-|", "--|--", "| :--- |", "| -:- |", "| --- |\r"})
        EXPECT_TRUE(MarkdownTable::isDelimiterRow(QString::fromUtf8(line))) << line;
    // One unsuitable cell rejects the whole row, as the "x" in the last line shows; so does an
    // empty cell or a space between dashes.
    for (const char *line : {"| :- |", "| -: |", "| : |", "| ::: |", "| - - |", "| |", "", "| --- | x |"})
        EXPECT_FALSE(MarkdownTable::isDelimiterRow(QString::fromUtf8(line))) << line;
    // A line counts as a row as soon as it contains a pipe, even an escaped one.
    EXPECT_TRUE(MarkdownTable::isTableRow("a \\| b\r"));
    EXPECT_FALSE(MarkdownTable::isTableRow("plain\r"));
}

TEST(MarkdownTable, Parses)
{
    EXPECT_EQ(MarkdownTable::parse({"a | b", "--- | ---"}), MarkdownTable({"a", "b"}, {Alignment::none, Alignment::none}, {}));
    EXPECT_EQ(MarkdownTable::parse({"| a |", "| - |"}), MarkdownTable({"a"}, {Alignment::none}, {}));
    // The second line must be a delimiter row; a header alone, or one without any cells, is no
    // table either.
    EXPECT_EQ(MarkdownTable::parse({"| a |", "| b |"}), std::nullopt);
    EXPECT_EQ(MarkdownTable::parse({"| a |"}), std::nullopt);
    EXPECT_EQ(MarkdownTable::parse({"|", "| - |"}), std::nullopt);
    // Alignments follow the header's count; short rows are filled to it, and long ones keep the
    // text past the last column (but not empty cells at their end).
    EXPECT_EQ(MarkdownTable::parse({"| a | b |\r", "| :-- | --: | :-: |\r", "| 1 |\r", "| 1 | 2 | 3 | 4 |", "| 1 | 2 |0",
                                    "| 1 | 2 | | |"}),
              MarkdownTable({"a", "b"}, {Alignment::left, Alignment::right},
                            {{"1", ""}, {"1", "2", "3", "4"}, {"1", "2", "0"}, {"1", "2"}}));
    // A delimiter row shorter than the header is filled up with no alignment.
    EXPECT_EQ(MarkdownTable::parse({"| a | b | c |", "| :-: |"}),
              MarkdownTable({"a", "b", "c"}, {Alignment::centre, Alignment::none, Alignment::none}, {}));
}

TEST(MarkdownTable, MeasuresDisplayWidth)
{
    // The width counts what the reader sees: a CJK or Hangul character takes two columns, and a
    // combining accent adds none to its letter.
    EXPECT_EQ(MarkdownTable::displayWidth("abc"), 3);
    EXPECT_EQ(MarkdownTable::displayWidth(QStringLiteral("\u4e2d\u6587")), 4);
    EXPECT_EQ(MarkdownTable::displayWidth(QStringLiteral("e\u0301")), 1);
    EXPECT_EQ(MarkdownTable::displayWidth(QStringLiteral("\U0001F1EB\U0001F1F7")), 1); // a flag
    EXPECT_EQ(MarkdownTable::displayWidth(QStringLiteral("\U0001F600")), 2);
    EXPECT_EQ(MarkdownTable::displayWidth(QStringLiteral("\U0001F469\u200D\U0001F4BB")), 2); // joined, one wide part
    EXPECT_EQ(MarkdownTable::displayWidth(QStringLiteral("\uAC00b")), 3);
}

TEST(MarkdownTable, Renders)
{
    // "Apple" makes the first column five wide and its delimiter five dashes. The right alignment
    // shows only in "--:"; the "3" is still padded on its right.
    const MarkdownTable table({"Name", "Qty"}, {Alignment::none, Alignment::right}, {{"Apple", "3"}});
    EXPECT_EQ(table.rendered(), QStringList({"| Name  | Qty |", "| ----- | --: |", "| Apple | 3   |"}));
    // The minimum width of three leaves room for ":-:", the longest of the short delimiters.
    EXPECT_EQ(MarkdownTable({"a"}, {Alignment::centre}, {}).rendered(), QStringList({"| a   |", "| :-: |"}));
    EXPECT_EQ(MarkdownTable({"a", "b"}, {Alignment::left, Alignment::none}, {}).rendered(),
              QStringList({"| a   | b   |", "| :-- | --- |"}));
    // Wide characters take two columns of padding.
    EXPECT_EQ(MarkdownTable({QStringLiteral("\u4e2d\u6587"), "x"}, {Alignment::none, Alignment::none}, {{"ab", "y"}}).rendered(),
              QStringList({QStringLiteral("| \u4e2d\u6587 | x   |"), "| ---- | --- |", "| ab   | y   |"}));
    // A row that is longer than the header keeps its surplus cells, written after the columns.
    EXPECT_EQ(MarkdownTable({"a"}, {Alignment::none}, {{"1", "2"}}).rendered(), QStringList({"| a   |", "| --- |", "| 1   | 2 |"}));
}

TEST(MarkdownTable, EditsStructure)
{
    const MarkdownTable start({"h1", "h2"}, {Alignment::left, Alignment::none}, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // Each group of edits starts from a fresh copy, so earlier changes do not shift the indices
    // used later.
    MarkdownTable t = start;
    // Insert positions are clamped: -5 inserts at the front and 99 at the end.
    t.insertRow(-5);
    EXPECT_EQ(t.rows.first(), QStringList({"", ""}));
    t = start;
    t.insertRow(99);
    EXPECT_EQ(t.rows.last(), QStringList({"", ""}));
    t = start;
    // Deleting is not clamped. Index 3 is one past the last of three rows and is ignored, as is
    // -1.
    t.deleteRow(3);
    t.deleteRow(-1);
    EXPECT_EQ(t, start);
    t.deleteRow(1);
    EXPECT_EQ(t.rows, QList<QStringList>({{"a", "1"}, {"c", "3"}}));

    t = start;
    // The target is the row's index after the move: "a" goes from 0 to 2 and ends up last. Target
    // 3 is out of range and changes nothing.
    t.moveRow(0, 2);
    EXPECT_EQ(t.rows, QList<QStringList>({{"b", "2"}, {"c", "3"}, {"a", "1"}}));
    t.moveRow(0, 3);
    EXPECT_EQ(t.rows, QList<QStringList>({{"b", "2"}, {"c", "3"}, {"a", "1"}}));

    t = start;
    // Header, alignments and rows must change together to stay the same length, so the new column
    // gets an empty cell in each row and no alignment.
    t.insertColumn(1);
    EXPECT_EQ(t, MarkdownTable({"h1", "", "h2"}, {Alignment::left, Alignment::none, Alignment::none},
                               {{"a", "", "1"}, {"b", "", "2"}, {"c", "", "3"}}));
    t.deleteColumn(0);
    EXPECT_EQ(t.header, QStringList({"", "h2"}));
    EXPECT_EQ(t.alignments, QList<Alignment>({Alignment::none, Alignment::none}));
    t.insertColumn(50);
    EXPECT_EQ(t.header, QStringList({"", "h2", ""}));

    t = start;
    t.moveColumn(0, 1);
    EXPECT_EQ(t, MarkdownTable({"h2", "h1"}, {Alignment::none, Alignment::left}, {{"1", "a"}, {"2", "b"}, {"3", "c"}}));
    // With two columns, index 2 is out of range for both calls, so header and alignments stay as
    // they were.
    t.moveColumn(0, 2);
    t.setAlignment(Alignment::right, 2);
    EXPECT_EQ(t.header, QStringList({"h2", "h1"}));
    EXPECT_EQ(t.alignments, QList<Alignment>({Alignment::none, Alignment::left}));
    t.setAlignment(Alignment::right, 0);
    EXPECT_EQ(t.alignments.first(), Alignment::right);

    MarkdownTable single({"only"}, {Alignment::none}, {{"x"}});
    // A table keeps at least one column, so deleting the only one does nothing.
    single.deleteColumn(0);
    EXPECT_EQ(single, MarkdownTable({"only"}, {Alignment::none}, {{"x"}}));
}

TEST(MarkdownTableBlock, FindsTheTableAroundALine)
{
    using MarkdownTableBlock::LineRange;
    const QStringList lines = {"text", "| a | b |", "| - | - |", "| 1 | 2 |", ""};
    // The header, delimiter and body lines all give the same half-open range: 1 is the header, 4
    // the line after the last row.
    for (qsizetype line : {1, 2, 3})
        EXPECT_EQ(MarkdownTableBlock::range(line, lines), (LineRange{1, 4})) << line;
    for (qsizetype line : {-1, 0, 4, 5})
        EXPECT_EQ(MarkdownTableBlock::range(line, lines), std::nullopt) << line;
    // With CRLF text split at LF, each line keeps its CR, and the blank line after the table is a
    // lone CR that must still end it.
    QStringList crlf = lines;
    for (QString &line : crlf)
        line += u'\r';
    EXPECT_EQ(MarkdownTableBlock::range(2, crlf), (LineRange{1, 4}));

    // A pipe line right above the header spoils the whole run.
    const QStringList spoiled = {"x | y", "| a | b |", "| - | - |", "| 1 | 2 |"};
    for (qsizetype line = 0; line < spoiled.size(); ++line)
        EXPECT_EQ(MarkdownTableBlock::range(line, spoiled), std::nullopt) << line;

    // Tables in code blocks are code; an indented table is looked up at its first pipe.
    EXPECT_EQ(MarkdownTableBlock::range(1, {"```", "| a |", "| - |", "```"}), std::nullopt);
    // Two spaces of indent still make a table; four make an indented code block in Markdown.
    EXPECT_EQ(MarkdownTableBlock::range(0, {"  | a |", "  | - |"}), (LineRange{0, 2}));
    EXPECT_EQ(MarkdownTableBlock::range(0, {"    | a |", "    | - |"}), std::nullopt);
}
