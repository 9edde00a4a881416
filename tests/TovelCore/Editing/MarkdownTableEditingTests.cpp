/*
 * Checks edits made to a Markdown table inside a larger text: moving between cells, inserting,
 * deleting and reordering rows and columns, aligning, and plain formatting. The helpers turn a
 * marked string into text plus selection, run one edit, and mark the result again, so a single
 * string comparison covers both the new text and where the caret ends up. A successful edit also
 * lays the table out afresh, which is why the expected columns are padded even where the cell
 * contents stay the same. The last test pins the names, order and grouping of the commands
 * themselves.
 */
#include "TovelCore/Editing/MarkdownTableCommand.h"
#include "TovelCore/Editing/MarkdownTableEditing.h"

#include "EditingTestText.h"

#include <gtest/gtest.h>

using MarkdownTableEditing::Move;
using MarkdownTableEditing::Reorder;
using C = MarkdownTableCommand;

namespace {

// An empty result becomes the word "nil", so tables of cases can expect "no edit" in the same
// string column as real output.
QString marked(const std::optional<MarkdownTableEditing::Result> &result)
{
    return result ? MarkedText::mark(result->text, result->selection) : QStringLiteral("nil");
}

// The input goes through fromUtf8 because the caret and selection marks are not ASCII.
QString afterMove(Move move, const char *before)
{
    const MarkedText in = MarkedText::parse(QString::fromUtf8(before));
    return marked(MarkdownTableEditing::apply(move, in.text, in.selection));
}

QString afterCommand(MarkdownTableCommand command, const char *before)
{
    const MarkedText in = MarkedText::parse(QString::fromUtf8(before));
    return marked(MarkdownTableCommands::apply(command, in.text, in.selection));
}

} // namespace

TEST(MarkdownTableEditing, MovesBetweenCells)
{
    // In the expected texts, a cell with content is selected whole on arrival («b»), while an
    // empty cell gets a bare caret (‸). Columns are at least three wide, so "a" is padded to "a
    // ". Moving past the last row appends an empty one, but Return on a row that is already empty
    // removes that row and puts the caret on the line after the table. Text beyond the last column
    // is kept, and a caret in it counts as being in the last column.
    const struct {
        const char *name;
        Move move;
        const char *before;
        const char *after;
    } cases[] = {
        {"tab to the next cell", Move::nextCell, "| a‸ | b |\n| - | - |", "| a   | «b»   |\n| --- | --- |"},
        {"tab in the last cell appends a row", Move::nextCell, "| a | b |\n| - | - |\n| 1 | 2‸ |",
         "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n| ‸    |     |"},
        {"tab at the end of a header without rows", Move::nextCell, "| a | b‸ |\n| - | - |",
         "| a   | b   |\n| --- | --- |\n| ‸    |     |"},
        {"the delimiter line counts as the header", Move::nextCell, "| a | b |\n| -‸ | - |\n| 1 | 2 |",
         "| a   | «b»   |\n| --- | --- |\n| 1   | 2   |"},
        {"shift-tab in the first header cell stays", Move::previousCell, "| a‸ | b |\n| - | - |",
         "| «a»   | b   |\n| --- | --- |"},
        {"shift-tab from the first body cell", Move::previousCell, "| a | b |\n| - | - |\n| ‸1 | 2 |",
         "| a   | «b»   |\n| --- | --- |\n| 1   | 2   |"},
        {"return goes down a row", Move::nextRow, "| a‸ | b |\n| - | - |\n| 1 | 2 |",
         "| a   | b   |\n| --- | --- |\n| «1»   | 2   |"},
        {"return on the last row appends one", Move::nextRow, "| a | b |\n| - | - |\n| 1 | 2‸ |",
         "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n|     | ‸    |"},
        {"return on an empty row leaves the table", Move::nextRow, "| a | b |\n| - | - |\n| ‸ |  |\n\nnext",
         "| a   | b   |\n| --- | --- |\n‸\n\nnext"},
        {"CRLF lines keep their CR", Move::nextCell, "| a | b |\r\n| - | - |\r\n| 1‸ | 2 |\r\nafter",
         "| a   | b   |\r\n| --- | --- |\r\n| 1   | «2»   |\r\nafter"},
        {"leaving a CRLF table at the end of the text", Move::nextRow, "| a |\r\n| - |\r\n| ‸ |",
         "| a   |\r\n| --- |\r\n‸"},
        {"leaving a CRLF table with lines after it", Move::nextRow, "| a |\r\n| - |\r\n| ‸ |\r\nx",
         "| a   |\r\n| --- |\r\n‸\r\nx"},
        {"an indented table loses its indent; the leading pipe counts", Move::nextRow,
         "  | a | b |\n  | - | - |\n  | 1‸ | 2 |", "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n|     | ‸    |"},
        {"text typed after a row's closing pipe stays in its row", Move::nextCell, "| a | b |\n| - | - |\n| 1 | 2 |0‸",
         "| a   | b   |\n| --- | --- |\n| 1   | 2   | 0 |\n| ‸    |     |"},
        {"so does a surplus cell on return", Move::nextRow, "| a | b |\n| - | - |\n| 1 | 2 | x y‸ |\n| 3 | 4 |",
         "| a   | b   |\n| --- | --- |\n| 1   | 2   | x y |\n| 3   | «4»   |"},
        {"not a table", Move::nextCell, "plain‸ | text", "nil"},
        {"pipe lines without a delimiter row", Move::nextCell, "| a |\n| b‸ |", "nil"},
        {"a pipe line above the header spoils the block", Move::nextCell, "x | y\n| a | b‸ |\n| - | - |", "nil"},
    };
    // The trace adds the case's name to a failure, since the loop runs all cases through the same
    // expectation.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(afterMove(c.move, c.before), QString::fromUtf8(c.after));
    }
}

TEST(MarkdownTableEditing, CaretColumn)
{
    // The caret is an offset into the line, and the result is a zero-based column. In "| a | b |"
    // the second pipe is at offset 4, so a caret at 4 is still in column 0 and one at 5 is in
    // column 1. Offset 99 is past the end and gives the last column. An escaped pipe does not
    // separate: in "| a \| b | c |" offset 9 is directly before the first real separator, hence
    // column 0.
    const struct {
        const char *line;
        qsizetype caret;
        qsizetype columns;
        qsizetype column;
    } cases[] = {
        {"| a | b |", 0, 2, 0},
        {"| a | b |", 2, 2, 0},
        {"| a | b |", 4, 2, 0}, // directly before a pipe: the cell on its left
        {"| a | b |", 5, 2, 1},
        {"| a | b |", 99, 2, 1},
        {" | a | b |", 3, 2, 0},
        {"| a \\| b | c |", 9, 2, 0},
        {"| a \\\\| b |", 7, 3, 1}, // an escaped backslash escapes nothing
        {"a | b", 3, 2, 1},
        {"  | a | b |", 5, 2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.caret));
        EXPECT_EQ(MarkdownTableEditing::cellIndex(QString::fromUtf8(c.line), c.caret, c.columns), c.column);
    }
}

TEST(MarkdownTableEditing, ReordersRowsAndColumns)
{
    // Offset 6 is the "b" in the header. The middle column can go both ways, but the header row
    // itself cannot be moved.
    const QString three = QStringLiteral("| a | b | c |\n| - | - | - |\n| 1 | 2 | 3 |");
    EXPECT_EQ(MarkdownTableEditing::availableReorders(three, {6, 0}),
              (QSet<Reorder>{Reorder::moveColumnLeft, Reorder::moveColumnRight}));
    // Three characters before the end is the "3" in the last column, so only left remains. Its row
    // is the only body row and has nothing to swap with.
    EXPECT_EQ(MarkdownTableEditing::availableReorders(three, {three.size() - 3, 0}),
              (QSet<Reorder>{Reorder::moveColumnLeft}));
    // Offset 14 is the "1" of a single-cell body. An empty set means a table where nothing can
    // move, unlike the empty optional below, which means no table at all.
    EXPECT_EQ(MarkdownTableEditing::availableReorders("| a |\n| - |\n| 1 |", {14, 0}), QSet<Reorder>());
    EXPECT_EQ(MarkdownTableEditing::availableReorders("text", {0, 0}), std::nullopt);

    // The caret is in the middle body row, so both directions are possible, and the selection
    // travels with the row to its new place.
    const char *rows = "| h |\n| - |\n| A |\n| B‸ |\n| C |";
    EXPECT_EQ(afterCommand(C::moveRowUp, rows), QString::fromUtf8("| h   |\n| --- |\n| «B»   |\n| A   |\n| C   |"));
    EXPECT_EQ(afterCommand(C::moveRowDown, rows), QString::fromUtf8("| h   |\n| --- |\n| A   |\n| C   |\n| «B»   |"));
    // Rows move only within the body: the first one cannot go above the header, the last one has
    // no row below it, and the header does not move.
    EXPECT_EQ(afterCommand(C::moveRowUp, "| h |\n| - |\n| A‸ |\n| B |"), QStringLiteral("nil"));
    EXPECT_EQ(afterCommand(C::moveRowDown, "| h |\n| - |\n| A |\n| B‸ |"), QStringLiteral("nil"));
    EXPECT_EQ(afterCommand(C::moveRowDown, "| h‸ |\n| - |\n| A |"), QStringLiteral("nil"));
    // The alignment goes with its column: "--:" ends up on the left together with "b" and "2".
    EXPECT_EQ(afterCommand(C::moveColumnLeft, "| a | b‸ |\n| :-- | --: |\n| 1 | 2 |"),
              QString::fromUtf8("| «b»   | a   |\n| --: | :-- |\n| 2   | 1   |"));
    EXPECT_EQ(afterCommand(C::moveColumnRight, "| a | b‸ |\n| - | - |"), QStringLiteral("nil"));
}

TEST(MarkdownTableEditing, Commands)
{
    // The caret is in the last column of the only body row, so deleting the row or the column also
    // shows where the selection goes when its cell disappears.
    const char *body = "| a | b |\n| - | - |\n| 1 | 2‸ |";
    // The same table with the caret in the header, where row commands act differently from the
    // body.
    const char *header = "| a | b‸ |\n| - | - |\n| 1 | 2 |";
    // Nothing can be inserted above the header, so rowAbove there adds the first body row and
    // leaves the selection in the header, while rowBelow adds the same row and puts the caret in
    // it. Deleting the header, or the only column, changes nothing but the layout. Deleting the
    // last body row selects the header cell of the same column, and deleting the last column
    // selects the cell to its left.
    const struct {
        MarkdownTableCommand command;
        const char *before;
        const char *after;
    } cases[] = {
        {C::rowAbove, body, "| a   | b   |\n| --- | --- |\n|     | ‸    |\n| 1   | 2   |"},
        {C::rowAbove, header, "| a   | «b»   |\n| --- | --- |\n|     |     |\n| 1   | 2   |"},
        {C::rowBelow, header, "| a   | b   |\n| --- | --- |\n|     | ‸    |\n| 1   | 2   |"},
        {C::deleteRow, header, "| a   | «b»   |\n| --- | --- |\n| 1   | 2   |"},
        {C::deleteRow, body, "| a   | «b»   |\n| --- | --- |"},
        {C::columnLeft, body, "| a   |     | b   |\n| --- | --- | --- |\n| 1   | ‸    | 2   |"},
        {C::columnRight, body, "| a   | b   |     |\n| --- | --- | --- |\n| 1   | 2   | ‸    |"},
        {C::deleteColumn, body, "| a   |\n| --- |\n| «1»   |"},
        {C::deleteColumn, "| a |\n| - |\n| 1‸ |", "| a   |\n| --- |\n| «1»   |"},
        {C::alignCentre, body, "| a   | b   |\n| --- | :-: |\n| 1   | «2»   |"},
        {C::alignRight, body, "| a   | b   |\n| --- | --: |\n| 1   | «2»   |"},
        {C::alignNone, "| a | b‸ |\n| - | :-- |", "| a   | «b»   |\n| --- | --- |"},
        {C::alignLeft, "no table‸", "nil"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(MarkdownTableCommands::rawValue(c.command).toStdString() + " on " + c.before);
        EXPECT_EQ(afterCommand(c.command, c.before), QString::fromUtf8(c.after));
    }
    // Formatting alone also selects the content of the caret's cell, as the moves do.
    const MarkedText formatted = MarkedText::parse(QString::fromUtf8("|a|b‸|\n|-|-|"));
    EXPECT_EQ(marked(MarkdownTableEditing::format(formatted.text, formatted.selection)),
              QString::fromUtf8("| a   | «b»   |\n| --- | --- |"));
}

TEST(MarkdownTableCommand, VocabularyAndGroups)
{
    const QList<MarkdownTableCommand> all = MarkdownTableCommands::allCases();
    // The size is asserted, not just expected, because first() and last() need a list that is not
    // empty.
    ASSERT_EQ(all.size(), 14);
    EXPECT_EQ(all.first(), C::rowAbove);
    EXPECT_EQ(all.last(), C::alignNone);
    EXPECT_EQ(MarkdownTableCommands::groups().size(), 3);
    // The enumerators must run from 0 in the order of allCases(), so inserting or reordering one
    // without changing the list fails here.
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(int(all[i]), i);
    const struct {
        MarkdownTableCommand command;
        const char *raw;
        const char *title;
    } table[] = {
        {C::rowAbove, "rowAbove", "Insert Row Above"},
        {C::rowBelow, "rowBelow", "Insert Row Below"},
        {C::deleteRow, "deleteRow", "Delete Row"},
        {C::moveRowUp, "moveRowUp", "Move Row Up"},
        {C::moveRowDown, "moveRowDown", "Move Row Down"},
        {C::columnLeft, "columnLeft", "Insert Column Left"},
        {C::columnRight, "columnRight", "Insert Column Right"},
        {C::deleteColumn, "deleteColumn", "Delete Column"},
        {C::moveColumnLeft, "moveColumnLeft", "Move Column Left"},
        {C::moveColumnRight, "moveColumnRight", "Move Column Right"},
        {C::alignLeft, "alignLeft", "Align Column Left"},
        {C::alignCentre, "alignCentre", "Align Column Centre"},
        {C::alignRight, "alignRight", "Align Column Right"},
        {C::alignNone, "alignNone", "Remove Column Alignment"},
    };
    // Raw values must survive the round trip through fromRawValue().
    for (const auto &row : table) {
        EXPECT_EQ(MarkdownTableCommands::rawValue(row.command), QString::fromUtf8(row.raw));
        EXPECT_EQ(MarkdownTableCommands::fromRawValue(QString::fromUtf8(row.raw)), row.command);
        EXPECT_EQ(MarkdownTableCommands::title(row.command), QString::fromUtf8(row.title));
    }
    // Only a command that moves a row or column has a matching Reorder; deleteRow stands for the
    // others, and an unknown raw value gives nothing too.
    EXPECT_EQ(MarkdownTableCommands::reorder(C::moveColumnLeft), Reorder::moveColumnLeft);
    EXPECT_EQ(MarkdownTableCommands::reorder(C::deleteRow), std::nullopt);
    EXPECT_EQ(MarkdownTableCommands::fromRawValue("bogus"), std::nullopt);
}
