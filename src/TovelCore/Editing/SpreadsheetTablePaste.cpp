/*
 * Turns tab-separated text copied from a spreadsheet into a Markdown table and places it in the
 * note as its own block. The text is size-checked, its line endings are unified, and one pass
 * splits it into cells with quoted fields, giving up as soon as the cell limit is passed. Only
 * then are the cells escaped and the first row taken as the header. An absent table means that no
 * edit is returned either.
 */
#include "TovelCore/Editing/SpreadsheetTablePaste.h"

namespace SpreadsheetTablePaste {

namespace {

// Counts the bytes without encoding the text; a lone surrogate counts 3, the size of the
// replacement character that an encoder would write for it.
qsizetype utf8Length(const QString &text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

// Keeps cell text from being read as Markdown or HTML. A line feed becomes a br tag because a
// table row has to stay on one line.
QString escape(const QString &cell)
{
    QString out;
    out.reserve(cell.size());
    for (QChar c : cell) {
        switch (c.unicode()) {
        case u'\\':
        case u'|':
        case u'`':
        case u'*':
        case u'_':
        case u'[':
        case u']':
        case u'!':
            out += QLatin1Char('\\');
            out += c;
            break;
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'\n':
            out += QLatin1String("<br>");
            break;
        case u'\t':
            out += QLatin1String("&#9;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::optional<MarkdownTable> table(const QString &pasted)
{
    if (pasted.isEmpty() || utf8Length(pasted) > maximumUtf8Bytes)
        return std::nullopt;
    QString source = pasted;
    // Goes before the lone CR replacement, which would otherwise turn each CR LF into two line
    // feeds and so add a row.
    source.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    source.replace(u'\r', u'\n');

    QList<QStringList> rows;
    QStringList row;
    QString cell;
    qsizetype finishedCells = 0;
    bool quoted = false;
    bool afterClosingQuote = false;
    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
        afterClosingQuote = false;
        return ++finishedCells <= maximumCells;
    };
    // The cell being built counts as one more than the finished ones.
    const auto addCharacter = [&](QChar c) {
        cell.append(c);
        return finishedCells + 1 <= maximumCells;
    };

    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (quoted) {
            if (c == u'"') {
                // Inside quotes a doubled quote stands for one, so "a""b" gives a"b.
                if (i + 1 < source.size() && source.at(i + 1) == u'"') {
                    if (!addCharacter(c))
                        return std::nullopt;
                    ++i;
                } else {
                    quoted = false;
                    afterClosingQuote = true;
                }
            } else if (!addCharacter(c)) {
                return std::nullopt;
            }
            continue;
        }
        if (c == u'\t') {
            if (!endCell())
                return std::nullopt;
        } else if (c == u'\n') {
            if (!endCell())
                return std::nullopt;
            rows.append(row);
            row.clear();
        } else if (afterClosingQuote) {
            return std::nullopt;
        } else if (c == u'"' && cell.isEmpty()) {
            // Only a quote at the start of a cell opens a quoted field; in 5" it is an ordinary
            // character.
            quoted = true;
        } else if (!addCharacter(c)) {
            return std::nullopt;
        }
    }
    if (quoted)
        return std::nullopt;
    // A final line feed with nothing after it adds no empty row.
    if (!row.isEmpty() || !cell.isEmpty() || afterClosingQuote) {
        if (!endCell())
            return std::nullopt;
        rows.append(row);
    }

    // One column makes no table: two lines "a" and "b" give nothing, while "a", a tab and "b" give
    // a header alone.
    if (rows.isEmpty() || rows.first().size() < 2)
        return std::nullopt;
    const qsizetype columns = rows.first().size();
    for (QStringList &r : rows) {
        if (r.size() != columns)
            return std::nullopt;
        for (QString &value : r)
            value = escape(value);
    }
    QStringList header = rows.takeFirst();
    return MarkdownTable(std::move(header), QList<MarkdownTable::Alignment>(columns, MarkdownTable::Alignment::none),
                         std::move(rows));
}

std::optional<EditorEdit> edit(const QString &pasted, const QString &text, TextRange selection)
{
    if (selection.location < 0 || selection.length < 0 || selection.end() > text.size())
        return std::nullopt;
    const auto parsed = table(pasted);
    if (!parsed)
        return std::nullopt;
    const QString nl = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QStringView before = QStringView(text).left(selection.location);
    const QStringView after = QStringView(text).mid(selection.end());

    QString lead;
    // Completes what is there to one blank line: after "x" two line endings are added, after "x"
    // and one ending one more, and at the start of the text none.
    if (!before.isEmpty() && !before.endsWith(nl + nl))
        lead = before.endsWith(nl) ? nl : nl + nl;
    const QString body = parsed->rendered().join(nl);
    QString trail;
    if (!after.isEmpty() && !after.startsWith(nl + nl))
        trail = after.startsWith(nl) ? nl : nl + nl;
    // The caret lands right after the last table row, before the trailing line endings.
    const qsizetype caret = selection.location + lead.size() + body.size();
    return EditorEdit{selection, lead + body + trail, {caret, 0}};
}

} // namespace SpreadsheetTablePaste
