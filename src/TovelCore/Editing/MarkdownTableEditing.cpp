/*
 * The commands on a pipe table begin with locate, which turns the whole text and a selection into
 * the table's lines, its parsed form and the caret's cell, or gives up. A command then changes a
 * copy of the parsed table and picks a landing cell, and rewrite puts the rendered rows back among
 * the text's lines and turns that cell into a selection. The Located value keeps the old line
 * range, so a table that grew or shrank still replaces exactly the lines it was read from.
 * exitTable is the other way out, for Return on a blank row. Nothing is kept between calls.
 */
#include "TovelCore/Editing/MarkdownTableEditing.h"

#include <algorithm>

namespace MarkdownTableEditing {

namespace {

// The caret's table: the note's lines, the table's block and the parsed table, and the caret's cell.
struct Located {
    QStringList lines;
    // The end is exclusive: the table takes the lines from start to end - 1.
    MarkdownTableBlock::LineRange block;
    MarkdownTable table;
    qsizetype row = 0;
    qsizetype column = 0;
};

qsizetype offsetOfLine(qsizetype line, const QStringList &lines)
{
    qsizetype offset = 0;
    for (qsizetype i = 0; i < line && i < lines.size(); ++i)
        offset += lines.at(i).size() + 1;
    return offset;
}

// The line that holds the caret: a caret at the very end of a line belongs to it.
std::optional<qsizetype> lineIndexOf(qsizetype caret, const QStringList &lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    qsizetype start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (start + lines.at(i).size() >= caret)
            return i;
        start += lines.at(i).size() + 1;
    }
    // A caret past the end of the text counts as on the last line.
    return lines.size() - 1;
}

// Whether the caret's own line could be a table's row. Most carets stand outside every table, and
// this runs at each caret move: it must not split a long note into lines to say no.
bool caretLineIsTableRow(const QString &text, qsizetype caret)
{
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    // The search back starts one unit before the caret, so a line feed right at the caret ends
    // this line and does not start it. Caret 0 is taken apart because lastIndexOf reads a position
    // of -1 as the end of the text.
    const qsizetype start = caret == 0 ? 0 : text.lastIndexOf(u'\n', caret - 1) + 1;
    qsizetype end = text.indexOf(u'\n', caret);
    if (end < 0)
        end = text.size();
    return MarkdownTable::isTableRow(text.mid(start, end - start));
}

// Whether the run of row-like lines holding the caret's line starts with a header and a delimiter
// row, as a table's does. A line of prose with a pipe in it (a wiki link's alias) is row-like, so
// this too must answer from the neighbouring lines alone.
bool caretRowsStartWithDelimiter(const QString &text, qsizetype caret)
{
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    qsizetype start = caret == 0 ? 0 : text.lastIndexOf(u'\n', caret - 1) + 1;
    while (start > 0) {
        // The feed at start - 1 ends the line above, so the search for that line's own start
        // begins before it. When start is 1, the line above is empty and starts at 0.
        const qsizetype above = start == 1 ? 0 : text.lastIndexOf(u'\n', start - 2) + 1;
        if (!MarkdownTable::isTableRow(text.mid(above, start - 1 - above)))
            break;
        start = above;
    }
    // start is now the first line of the run, so the line after this feed has to be the delimiter
    // row.
    const qsizetype feed = text.indexOf(u'\n', start);
    if (feed < 0)
        return false;
    qsizetype end = text.indexOf(u'\n', feed + 1);
    if (end < 0)
        end = text.size();
    const QString second = text.mid(feed + 1, end - feed - 1);
    return MarkdownTable::isTableRow(second) && MarkdownTable::isDelimiterRow(second);
}

std::optional<Located> locate(const QString &text, TextRange selection)
{
    // Both checks read only the lines around the caret and must stay ahead of the split, which
    // copies the whole text.
    if (!caretLineIsTableRow(text, selection.location) || !caretRowsStartWithDelimiter(text, selection.location))
        return std::nullopt;
    Located found;
    found.lines = text.split(u'\n');
    const auto line = lineIndexOf(selection.location, found.lines);
    if (!line)
        return std::nullopt;
    const auto block = MarkdownTableBlock::range(*line, found.lines);
    if (!block)
        return std::nullopt;
    const auto table = MarkdownTable::parse(found.lines.mid(block->start, block->end - block->start));
    if (!table)
        return std::nullopt;
    found.block = *block;
    found.table = *table;
    const qsizetype caretInLine = std::max<qsizetype>(selection.location - offsetOfLine(*line, found.lines), 0);
    found.column = cellIndex(found.lines.at(*line), caretInLine, table->columnCount());
    found.row = *line <= block->start + 1 ? 0 : *line - block->start - 1;
    return found;
}

// One row that ends in a carriage return is enough to write the whole table with CR LF, so mixed
// endings come out alike.
bool usesCrlf(const Located &at)
{
    for (qsizetype i = at.block.start; i < at.block.end; ++i) {
        if (at.lines.at(i).endsWith(u'\r'))
            return true;
    }
    return false;
}

// Where a cell's text starts in a rendered line: two units after the (column + 1)-th pipe that no
// backslash escapes.
qsizetype cellStart(const QString &line, qsizetype column)
{
    // In "| a | b |", column 1 stops at the second pipe, at 4, and answers 6, where the "b"
    // stands.
    qsizetype pipes = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\\') {
            ++i;
        } else if (c == u'|' && ++pipes == column + 1) {
            // The two units are the pipe and its padding space; the min keeps the answer inside a
            // line that ends sooner.
            return std::min(i + 2, line.size());
        }
    }
    return std::min<qsizetype>(2, line.size());
}

Result rewrite(const MarkdownTable &table, const Located &at, qsizetype row, qsizetype column)
{
    const bool crlf = usesCrlf(at);
    QStringList rendered = table.rendered();
    if (crlf) {
        // The last row is left out here because it may be the end of the text, with no line ending
        // after it.
        for (qsizetype i = 0; i + 1 < rendered.size(); ++i)
            rendered[i] += u'\r';
        // The last row keeps whatever it had, so a table at the very end of the text does not gain
        // a stray carriage return.
        if (at.lines.at(at.block.end - 1).endsWith(u'\r'))
            rendered.last() += u'\r';
    }
    QStringList lines = at.lines;
    lines.remove(at.block.start, at.block.end - at.block.start);
    for (qsizetype i = 0; i < rendered.size(); ++i)
        lines.insert(at.block.start + i, rendered.at(i));

    const qsizetype landingLine =
        std::min(at.block.start + (row == 0 ? 0 : row + 1), at.block.start + rendered.size() - 1);
    // value answers an empty string for a cell that is not there, and the selection is then a bare
    // caret.
    const QString cellText = row == 0 ? table.header.value(column) : table.rows.value(row - 1).value(column);
    // The offset is summed over the new lines, since padding may have changed the length of the
    // rows above the landing line.
    const qsizetype start = offsetOfLine(landingLine, lines) + cellStart(lines.at(landingLine), column);
    return {lines.join(u'\n'), {start, cellText.size()}};
}

// Writes the table back followed by one empty line, with the caret on that line.
Result exitTable(const MarkdownTable &table, const Located &at)
{
    const bool crlf = usesCrlf(at);
    QStringList rendered = table.rendered();
    if (crlf) {
        // Here the last row gets a carriage return too, because the empty line now follows it.
        for (QString &line : rendered)
            line += u'\r';
    }
    // The empty line needs its own carriage return only when more lines follow; as the last line
    // of the text it has no ending.
    rendered.append(crlf && at.block.end < at.lines.size() ? QStringLiteral("\r") : QString());
    QStringList lines = at.lines;
    lines.remove(at.block.start, at.block.end - at.block.start);
    for (qsizetype i = 0; i < rendered.size(); ++i)
        lines.insert(at.block.start + i, rendered.at(i));
    // rendered already includes the empty line, so that line is the last one inserted.
    const qsizetype emptyLine = at.block.start + rendered.size() - 1;
    return {lines.join(u'\n'), {offsetOfLine(emptyLine, lines), 0}};
}

// A row without cells counts as blank too.
bool isBlankRow(const QStringList &row)
{
    for (const QString &cell : row) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Row 1 is the first body row and cannot pass the header, so moving up needs row 2 or more. With
// three body rows, row 2 can move down and row 3 cannot. reorder relies on these bounds and checks
// no index itself.
bool isPossible(Reorder reorder, const Located &at)
{
    switch (reorder) {
    case Reorder::moveRowUp:
        return at.row >= 2;
    case Reorder::moveRowDown:
        return at.row >= 1 && at.row < at.table.rows.size();
    case Reorder::moveColumnLeft:
        return at.column >= 1;
    case Reorder::moveColumnRight:
        return at.column + 1 < at.table.columnCount();
    }
    return false;
}

} // namespace

QString rawValue(Reorder reorder)
{
    switch (reorder) {
    case Reorder::moveRowUp:
        return QStringLiteral("moveRowUp");
    case Reorder::moveRowDown:
        return QStringLiteral("moveRowDown");
    case Reorder::moveColumnLeft:
        return QStringLiteral("moveColumnLeft");
    case Reorder::moveColumnRight:
        return QStringLiteral("moveColumnRight");
    }
    return QString();
}

// Compares against rawValue for each entry of allReorders, so both directions share one spelling.
// The match is exact, case included.
std::optional<Reorder> reorderFromRawValue(const QString &raw)
{
    for (Reorder reorder : allReorders()) {
        if (rawValue(reorder) == raw)
            return reorder;
    }
    return std::nullopt;
}

// A reorder missing from this list would not be found by reorderFromRawValue nor offered by
// availableReorders.
QList<Reorder> allReorders()
{
    return {Reorder::moveRowUp, Reorder::moveRowDown, Reorder::moveColumnLeft, Reorder::moveColumnRight};
}

qsizetype cellIndex(const QString &line, qsizetype caretOffset, qsizetype columnCount)
{
    const qsizetype stop = std::clamp<qsizetype>(caretOffset, 0, line.size());
    qsizetype pipes = 0;
    for (qsizetype i = 0; i < stop; ++i) {
        const QChar c = line.at(i);
        // Skips the unit after a backslash, so an escaped pipe does not start a new cell.
        if (c == u'\\')
            ++i;
        else if (c == u'|')
            ++pipes;
    }
    // An opening pipe stands before the first cell and separates nothing. In "| a | b |", a caret
    // at 6 has passed two pipes, which leaves column 1.
    if (line.startsWith(u'|') || line.startsWith(QLatin1String(" |")))
        --pipes;
    // A caret before the opening pipe counts -1 and becomes column 0; one after the closing pipe
    // falls back to the last column.
    return std::clamp<qsizetype>(pipes, 0, std::max<qsizetype>(columnCount - 1, 0));
}

std::optional<Result> apply(Move move, const QString &text, TextRange selection)
{
    const auto at = locate(text, selection);
    if (!at)
        return std::nullopt;
    MarkdownTable table = at->table;
    const qsizetype columns = table.columnCount();
    qsizetype row = at->row;
    qsizetype column = at->column;
    switch (move) {
    case Move::nextCell:
        if (column + 1 < columns) {
            ++column;
        } else {
            // The last cell leads to the first cell of the next row, and past the last body row a
            // new row is added for it.
            ++row;
            column = 0;
            if (row > table.rows.size())
                table.insertRow(table.rows.size());
        }
        break;
    // From the first header cell there is nowhere to go: the caret stays, but the table is still
    // rendered again.
    case Move::previousCell:
        if (column >= 1) {
            --column;
        } else if (row >= 1) {
            --row;
            column = columns - 1;
        }
        break;
    case Move::nextRow:
        // Return on a blank body row removes that row and leaves the table, so a second Return
        // after the last row ends it. Other rows keep the column and go down.
        if (row >= 1 && isBlankRow(table.rows.at(row - 1))) {
            table.deleteRow(row - 1);
            return exitTable(table, *at);
        }
        ++row;
        if (row > table.rows.size())
            table.insertRow(table.rows.size());
        break;
    }
    return rewrite(table, *at, row, column);
}

std::optional<Result> format(const QString &text, TextRange selection)
{
    const auto at = locate(text, selection);
    if (!at)
        return std::nullopt;
    return rewrite(at->table, *at, at->row, at->column);
}

std::optional<Result> edit(const QString &text, TextRange selection, const Change &change)
{
    return edit(text, selection, [](qsizetype row, qsizetype column) { return Cell{row, column}; }, change);
}

std::optional<Result> edit(const QString &text, TextRange selection, const Landing &landing, const Change &change)
{
    const auto at = locate(text, selection);
    if (!at)
        return std::nullopt;
    MarkdownTable table = at->table;
    // The change runs before the landing is asked for, yet both receive the cell as it was before
    // the change.
    change(table, at->row, at->column);
    const Cell target = landing(at->row, at->column);
    // Row numbers run to rows.size(), as row 0 is the header. If the last of three body rows is
    // deleted, a landing on row 3 becomes row 2.
    const qsizetype row = std::clamp<qsizetype>(target.row, 0, table.rows.size());
    const qsizetype column = std::clamp<qsizetype>(target.column, 0, std::max<qsizetype>(table.columnCount() - 1, 0));
    return rewrite(table, *at, row, column);
}

std::optional<Result> reorder(Reorder reorder, const QString &text, TextRange selection)
{
    const auto at = locate(text, selection);
    if (!at || !isPossible(reorder, *at))
        return std::nullopt;
    MarkdownTable table = at->table;
    qsizetype row = at->row;
    qsizetype column = at->column;
    switch (reorder) {
    case Reorder::moveRowUp:
        // moveRow counts body rows from 0, so the caret's row 3 is body row 2 and moves to 1.
        table.moveRow(row - 1, row - 2);
        --row;
        break;
    case Reorder::moveRowDown:
        table.moveRow(row - 1, row);
        ++row;
        break;
    case Reorder::moveColumnLeft:
        table.moveColumn(column, column - 1);
        --column;
        break;
    case Reorder::moveColumnRight:
        table.moveColumn(column, column + 1);
        ++column;
        break;
    }
    return rewrite(table, *at, row, column);
}

std::optional<QSet<Reorder>> availableReorders(const QString &text, TextRange selection)
{
    const auto at = locate(text, selection);
    if (!at)
        return std::nullopt;
    // The set may be empty inside a table, as in the header row of a table with one column; that
    // differs from the absent answer outside one.
    QSet<Reorder> possible;
    for (Reorder reorder : allReorders()) {
        if (isPossible(reorder, *at))
            possible.insert(reorder);
    }
    return possible;
}

} // namespace MarkdownTableEditing
