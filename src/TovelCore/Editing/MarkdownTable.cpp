/*
 * Reads a pipe table from lines into header, alignments and rows, edits those lists in step, and
 * writes them back as padded lines. Parsing sends each line through splitCells, and the second
 * line decides whether there is a table at all. Rendering measures cells with displayWidth and
 * pads them to the widest one in their column. The editing methods change the lists only, so an
 * edit reaches text when rendered() is next called.
 */
#include "TovelCore/Editing/MarkdownTable.h"

#include "TovelCore/Support/TextRules.h"

#include <QTextBoundaryFinder>
#include <ostream>

namespace {

// Code points outside these ranges count as narrow, even a combining mark such as U+0301, so
// displayWidth adds up grapheme clusters and not code points.
bool isWide(char32_t cp)
{
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x4DBF)
        || (cp >= 0x4E00 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF)
        || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6)
        || (cp >= 0x1F300 && cp <= 0x1F64F) || (cp >= 0x1F900 && cp <= 0x1FAFF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// The colons are part of the width: centre at width 5 gives ":---:". The lower bounds keep at
// least one hyphen in the cell, without which isDelimiterRow would refuse the line when it is read
// back.
QString delimiterCell(MarkdownTable::Alignment alignment, int width)
{
    switch (alignment) {
    case MarkdownTable::Alignment::none:
        return QString(width, u'-');
    case MarkdownTable::Alignment::left:
        return QLatin1Char(':') + QString(std::max(width, 2) - 1, u'-');
    case MarkdownTable::Alignment::centre:
        return QLatin1Char(':') + QString(std::max(width, 3) - 2, u'-') + QLatin1Char(':');
    case MarkdownTable::Alignment::right:
        return QString(std::max(width, 2) - 1, u'-') + QLatin1Char(':');
    }
    return QString(width, u'-');
}

MarkdownTable::Alignment alignmentOf(const QString &cell)
{
    const bool leading = cell.startsWith(u':');
    const bool trailing = cell.endsWith(u':');
    if (leading && trailing)
        return MarkdownTable::Alignment::centre;
    if (leading)
        return MarkdownTable::Alignment::left;
    if (trailing)
        return MarkdownTable::Alignment::right;
    return MarkdownTable::Alignment::none;
}

// A row's cells filled up to the column count. Cells past the last column stay: they hold text
// the user typed there (after a row's closing pipe, say), which a rewrite must not drop. Empty
// ones at the end hold nothing and go.
QStringList fitted(QStringList cells, qsizetype count)
{
    // Only empty cells at the very end go: with two columns, "a", "b", "", "x", "" becomes "a",
    // "b", "", "x", so "x" keeps its position.
    while (cells.size() > count && cells.last().isEmpty())
        cells.removeLast();
    while (cells.size() < count)
        cells.append(QString());
    return cells;
}

} // namespace

QString MarkdownTable::withoutCarriageReturn(const QString &line)
{
    return line.endsWith(u'\r') ? line.left(line.size() - 1) : line;
}

// Cuts at each pipe that has no backslash right before it; the backslash stays in the cell, so
// writing the cell back keeps the pipe escaped. "| a || b\|c |" gives "a", "" and "b\|c". A blank
// line gives no cells.
QStringList MarkdownTable::splitCells(const QString &line)
{
    const QString trimmed = TextRules::trimmedHorizontally(withoutCarriageReturn(line));
    QStringList cells;
    QString current;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c == u'|' && (i == 0 || trimmed.at(i - 1) != u'\\')) {
            cells.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    cells.append(current);
    // The outer pipes leave a blank piece at each end. One at most is dropped per side, so "| | a
    // |" still has its empty first cell.
    if (TextRules::trimmedHorizontally(cells.first()).isEmpty())
        cells.removeFirst();
    if (!cells.isEmpty() && TextRules::trimmedHorizontally(cells.last()).isEmpty())
        cells.removeLast();
    for (QString &cell : cells)
        cell = TextRules::trimmedHorizontally(cell);
    return cells;
}

bool MarkdownTable::isDelimiterRow(const QString &line)
{
    const QStringList cells = splitCells(line);
    if (cells.isEmpty())
        return false;
    for (const QString &cell : cells) {
        if (cell.isEmpty())
            return false;
        bool hasHyphen = false;
        for (QChar c : cell) {
            // Colons count only in cells of three or more characters: "-" and ":--" pass, ":-"
            // does not. The minimum width of three in rendered() keeps written delimiter cells
            // within this rule.
            if (c == u'-')
                hasHyphen = true;
            else if (c != u':' || cell.size() <= 2)
                return false;
        }
        // A cell of colons alone, such as ":::", ends here.
        if (!hasHyphen)
            return false;
    }
    return true;
}

bool MarkdownTable::isTableRow(const QString &line)
{
    return TextRules::trimmedHorizontally(withoutCarriageReturn(line)).contains(u'|');
}

int MarkdownTable::displayWidth(const QString &text)
{
    bool simple = true;
    for (QChar c : text) {
        // Below U+0300 each UTF-16 unit is one column, so the length is the answer. A carriage
        // return leaves this short cut because "\r\n" is two units but a single grapheme cluster.
        if (c.unicode() >= 0x300 || c == u'\r') {
            simple = false;
            break;
        }
    }
    if (simple)
        return int(text.size());
    int width = 0;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = characters.toNextBoundary();
        // toNextBoundary() returns -1 when it finds no further boundary; taking the rest of the
        // text as one cluster keeps the loop from running forever.
        if (end <= start)
            end = text.size();
        bool wide = false;
        // One wide code point makes the whole cluster two columns, however many it is built from.
        // An emoji with a skin tone modifier therefore counts two, not four.
        for (qsizetype i = start; i < end && !wide; ++i) {
            char32_t cp = text.at(i).unicode();
            if (text.at(i).isHighSurrogate() && i + 1 < end && text.at(i + 1).isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                ++i;
            }
            wide = isWide(cp);
        }
        width += wide ? 2 : 1;
        start = end;
    }
    return width;
}

// Needs a header and a delimiter line. The header alone sets the column count: surplus delimiter
// cells are ignored, and columns without one get no alignment. Every line from the third on
// becomes a body row, so the caller must pass just the table's lines.
std::optional<MarkdownTable> MarkdownTable::parse(const QStringList &lines)
{
    if (lines.size() < 2 || !isDelimiterRow(lines.at(1)))
        return std::nullopt;
    MarkdownTable table;
    table.header = splitCells(lines.at(0));
    if (table.header.isEmpty())
        return std::nullopt;
    for (const QString &cell : splitCells(lines.at(1))) {
        if (table.alignments.size() == table.columnCount())
            break;
        table.alignments.append(alignmentOf(cell));
    }
    while (table.alignments.size() < table.columnCount())
        table.alignments.append(Alignment::none);
    for (qsizetype i = 2; i < lines.size(); ++i)
        table.rows.append(fitted(splitCells(lines.at(i)), table.columnCount()));
    return table;
}

QStringList MarkdownTable::rendered() const
{
    QList<int> widths;
    widths.reserve(header.size());
    // Three is the least width that holds a centred delimiter, ":-:".
    for (const QString &cell : header)
        widths.append(std::max(3, displayWidth(cell)));
    for (const QStringList &row : rows) {
        // Surplus cells have no entry in widths, hence the bound by the shorter length.
        for (qsizetype i = 0; i < std::min(row.size(), widths.size()); ++i)
            widths[i] = std::max(widths[i], displayWidth(row[i]));
    }
    const auto contentLine = [&](const QStringList &cells) {
        QString line = QStringLiteral("| ");
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                line += QLatin1String(" | ");
            line += cells[i];
            // Surplus cells are written as they are; only the table's columns line up.
            if (i < widths.size())
                line += QString(std::max(0, widths[i] - displayWidth(cells[i])), u' ');
        }
        return line + QStringLiteral(" |");
    };
    QStringList lines;
    lines.reserve(rows.size() + 2);
    lines.append(contentLine(header));
    QStringList delimiters;
    for (qsizetype i = 0; i < std::min(alignments.size(), widths.size()); ++i)
        delimiters.append(delimiterCell(alignments[i], widths[i]));
    lines.append(QStringLiteral("| ") + delimiters.join(QLatin1String(" | ")) + QStringLiteral(" |"));
    for (const QStringList &row : rows)
        lines.append(contentLine(row));
    return lines;
}

// An index equal to the row count appends. The new row gets one empty cell per column, as parse()
// would give it.
void MarkdownTable::insertRow(qsizetype index)
{
    rows.insert(std::clamp<qsizetype>(index, 0, rows.size()), QStringList(fitted({}, columnCount())));
}

void MarkdownTable::deleteRow(qsizetype index)
{
    if (index >= 0 && index < rows.size())
        rows.removeAt(index);
}

// Inserting after the last column still goes before any surplus cells: with two columns, "a", "b",
// "x" becomes "a", "b", "", "x". The min() calls cover tables built by hand whose lists are
// shorter than the header.
void MarkdownTable::insertColumn(qsizetype index)
{
    const qsizetype at = std::clamp<qsizetype>(index, 0, columnCount());
    header.insert(at, QString());
    alignments.insert(std::min(at, alignments.size()), Alignment::none);
    for (QStringList &row : rows)
        row.insert(std::min(at, row.size()), QString());
}

// The last remaining column cannot be deleted, since parse() takes a line without header cells for
// no table.
void MarkdownTable::deleteColumn(qsizetype index)
{
    if (columnCount() <= 1 || index < 0 || index >= columnCount())
        return;
    header.removeAt(index);
    if (index < alignments.size())
        alignments.removeAt(index);
    for (QStringList &row : rows) {
        if (index < row.size())
            row.removeAt(index);
    }
}

void MarkdownTable::setAlignment(Alignment alignment, qsizetype column)
{
    if (column >= 0 && column < alignments.size())
        alignments[column] = alignment;
}

// The row is taken out before it is put back, so `to` is its index in the finished list: moving 0
// to 2 turns a, b, c into b, c, a.
void MarkdownTable::moveRow(qsizetype from, qsizetype to)
{
    if (from < 0 || from >= rows.size() || to < 0 || to >= rows.size())
        return;
    rows.insert(to, rows.takeAt(from));
}

void MarkdownTable::moveColumn(qsizetype from, qsizetype to)
{
    const qsizetype count = columnCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    // Header, alignments and rows must all make the same move, or cells would end up under another
    // column's heading. Both indices lie below the column count, so surplus cells stay where they
    // are.
    const auto move = [&](auto &list) {
        if (from < list.size() && to < list.size())
            list.insert(to, list.takeAt(from));
    };
    move(header);
    move(alignments);
    for (QStringList &row : rows)
        move(row);
}

// GoogleTest finds this overload by its name and signature and uses it to show a table in failure
// messages; the leading line feed makes the table's first line start at the margin.
void PrintTo(const MarkdownTable &table, std::ostream *os)
{
    *os << "\n" << table.rendered().join(QLatin1Char('\n')).toStdString();
}
