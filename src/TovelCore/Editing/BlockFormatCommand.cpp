#include "TovelCore/Editing/BlockFormatCommand.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextLines.h"

#include <ostream>

namespace BlockFormatCommand {

namespace {

QString replaced(const QString &text, TextRange range, const QString &replacement)
{
    return QString(text).replace(range.location, range.length, replacement);
}

// Maps a position of the old block into the new one, line by line: a caret in a line's text keeps
// its place in the text, one inside the old prefix lands just after the new prefix.
qsizetype mapPosition(qsizetype position, qsizetype blockStart, const QStringList &oldLines, const QStringList &newLines)
{
    qsizetype a = blockStart;
    qsizetype b = blockStart;
    for (qsizetype i = 0; i < oldLines.size(); ++i) {
        const QString &oldLine = oldLines.at(i);
        const QString &newLine = newLines.at(i);
        if (a + oldLine.size() < position) {
            a += oldLine.size() + 1;
            b += newLine.size() + 1;
            continue;
        }
        const qsizetype newPrefix = prefixLength(newLine);
        const qsizetype shifted = position - a + newPrefix - prefixLength(oldLine);
        return b + std::clamp<qsizetype>(shifted, newPrefix, newLine.size());
    }
    return b;
}

Result applyToLines(BlockFormat format, const QString &text, TextRange selection, Mode mode)
{
    const TextRange lineRange = TextLines::lineRange(text, selection);
    QString block = lineRange.of(text);
    const bool endsWithFeed = block.endsWith(u'\n');
    if (endsWithFeed)
        block.chop(1);
    const QStringList oldLines = block.split(u'\n');

    const bool allHaveFormat = std::all_of(oldLines.begin(), oldLines.end(), [&](const QString &line) {
        return BlockFormat::of(line) == format;
    });
    QStringList newLines;
    newLines.reserve(oldLines.size());
    for (const QString &line : oldLines)
        newLines.append(mode == Mode::toggle && allHaveFormat ? stripped(line) : setting(format, line));

    QString replacement = newLines.join(u'\n');
    if (endsWithFeed)
        replacement += u'\n';
    const QString newText = replaced(text, lineRange, replacement);
    const qsizetype start = mapPosition(selection.location, lineRange.location, oldLines, newLines);
    const qsizetype end = mapPosition(selection.end(), lineRange.location, oldLines, newLines);
    return {newText, TextRange(start, std::max<qsizetype>(0, end - start)), lineRange, replacement};
}

Result insertBlock(const QString &insertion, qsizetype caretOffset, const QString &text, TextRange selection)
{
    const QString gap = blockGap(selection.location, text);
    const QString replacement = gap + insertion;
    const qsizetype caret = selection.location + gap.size() + std::min<qsizetype>(insertion.size(), caretOffset);
    return {replaced(text, selection, replacement), TextRange(caret, 0), selection, replacement};
}

} // namespace

Result apply(BlockFormat format, const QString &text, TextRange selection, Mode mode)
{
    selection = selection.clamped(text.size());
    if (const auto insertion = format.insertion())
        return insertBlock(insertion->text, insertion->caretOffset, text, selection);
    return applyToLines(format, text, selection, mode);
}

Result insertTable(int columns, int rows, const QString &text, TextRange selection)
{
    selection = selection.clamped(text.size());
    const TableTemplate table = tableTemplate(columns, rows);
    const QString gap = blockGap(selection.location, text);
    const QString replacement = gap + table.text;
    return {replaced(text, selection, replacement),
            TextRange(selection.location + gap.size() + table.selected.location, table.selected.length), selection,
            replacement};
}

TableTemplate tableTemplate(int columns, int rows)
{
    const int count = columns >= 2 ? columns : 1;
    const int bodyRows = rows >= 3 ? rows - 1 : 1;
    QStringList names;
    for (int column = 1; column <= count; ++column)
        names.append(QStringLiteral("Column %1").arg(column));
    QString text = QStringLiteral("| ") + names.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    text += QStringLiteral("|") + QStringLiteral(" --- |").repeated(count) + u'\n';
    const QString bodyRow = QStringLiteral("|") + QStringLiteral("  |").repeated(count) + u'\n';
    text += bodyRow.repeated(bodyRows);
    return {text, TextRange(2, 8)};
}

QString blockGap(qsizetype offset, const QString &text)
{
    if (offset <= 0 || offset > text.size())
        return QString();
    if (text.at(offset - 1) != u'\n')
        return QStringLiteral("\n\n");
    if (offset >= 2 && text.at(offset - 2) != u'\n')
        return QStringLiteral("\n");
    return QString();
}

QString stripped(const QString &line)
{
    const qsizetype spaces = BlockFormat::leadingSpaces(line);
    const QString rest = line.mid(spaces);
    const std::optional<BlockFormat> format = BlockFormat::of(rest);
    if (!format)
        return line;
    return line.left(spaces) + BlockFormat::removingMark(*format, rest);
}

QString setting(BlockFormat format, const QString &line)
{
    const std::optional<QString> prefix = format.linePrefix();
    if (!prefix)
        return line;
    QString s = stripped(line);
    const std::optional<BlockFormat> before = BlockFormat::of(line);
    if (format == BlockFormat::paragraph && before && before->headingLevel()) {
        static const Regex closingHashes(QStringLiteral("[ \\t]+#+[ \\t]*(?=\\r?$)"));
        s = closingHashes.replace(s, QString());
    }
    const qsizetype spaces = BlockFormat::leadingSpaces(s);
    return s.left(spaces) + *prefix + s.mid(spaces);
}

qsizetype prefixLength(const QString &line)
{
    const qsizetype spaces = BlockFormat::leadingSpaces(line);
    const QString rest = line.mid(spaces);
    const std::optional<BlockFormat> format = BlockFormat::of(rest);
    if (!format)
        return spaces;
    if (*format == BlockFormat::quote)
        return spaces + 2 + prefixLength(rest.mid(2));
    const QString prefix = format->linePrefix().value_or(QString());
    if (rest.startsWith(prefix))
        return spaces + prefix.size();
    if (*format == BlockFormat::numberedList)
        return spaces + BlockFormat::numberedMarkerLength(rest);
    return spaces;
}

} // namespace BlockFormatCommand

void PrintTo(const BlockFormatCommand::Result &result, std::ostream *os)
{
    *os << "Result{\"" << result.text.toStdString() << "\" sel (" << result.selection.location << ", "
        << result.selection.length << ") edited (" << result.editedRange.location << ", "
        << result.editedRange.length << ") \"" << result.replacement.toStdString() << "\"}";
}
