/*
 * Turns a text, a selection and a block style into the new text, the new selection and the edit
 * that leads there; the text passed in is not changed. apply() takes one of three ways: inserted
 * blocks go in at the selection, body text and headings first rewrite the underlined headings the
 * selection touches, and otherwise the lines are changed one by one. After such a rewrite apply()
 * runs again on the converted text. The queries read the style from the parsed document first and
 * from the line's prefix after that.
 */
#include "TovelCore/Editing/BlockFormatCommand.h"

#include "TovelCore/Editing/MinimalEdit.h"
#include "TovelCore/Markdown/MarkdownEditingContext.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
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
    // The starts of the current line in the old text and in the new one; both lists must have the
    // same number of lines.
    qsizetype a = blockStart;
    qsizetype b = blockStart;
    for (qsizetype i = 0; i < oldLines.size(); ++i) {
        const QString &oldLine = oldLines.at(i);
        const QString &newLine = newLines.at(i);
        // A position at the very end of a line still belongs to it. The 1 added is the line feed
        // between lines.
        if (a + oldLine.size() < position) {
            a += oldLine.size() + 1;
            b += newLine.size() + 1;
            continue;
        }
        const qsizetype newPrefix = prefixLength(newLine);
        // When "## Title" becomes "- Title", a caret at 5, after "Ti", goes to 5 + 2 - 3 = 4,
        // again after "Ti". One at 1 would give 0, and the clamp moves it to 2.
        const qsizetype shifted = position - a + newPrefix - prefixLength(oldLine);
        return b + std::clamp<qsizetype>(shifted, newPrefix, newLine.size());
    }
    return b;
}

Result applyToLines(BlockFormat format, const QString &text, TextRange selection, Mode mode)
{
    const TextRange lineRange = TextLines::lineRange(text, selection);
    QString block = lineRange.of(text);
    // A final line feed is set aside, as splitting with it would yield an extra empty line that
    // would get a prefix of its own.
    const bool endsWithFeed = block.endsWith(u'\n');
    if (endsWithFeed)
        block.chop(1);
    const QStringList oldLines = block.split(u'\n');

    // Of "- a" and "b" not every line is a bullet, so the toggle makes both bullets; once both
    // are, it strips them. of() never answers body text, so for that style the lines go through
    // setting().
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

// The selected text is replaced, and the gap is judged from what precedes the selection. After
// "Hello" a code block gets a gap of 2, so the caret lands at 5 + 2 + 4 = 11, between the fences.
Result insertBlock(const QString &insertion, qsizetype caretOffset, const QString &text, TextRange selection)
{
    const QString gap = blockGap(selection.location, text);
    const QString replacement = gap + insertion;
    const qsizetype caret = selection.location + gap.size() + std::min<qsizetype>(insertion.size(), caretOffset);
    return {replaced(text, selection, replacement), TextRange(caret, 0), selection, replacement};
}

// The whole lines of a range, split at "\n" without the empty piece after a final line feed.
QStringList wholeLines(const QString &text, TextRange range, TextRange *lineRange)
{
    *lineRange = TextLines::lineRange(text, range);
    QString block = lineRange->of(text);
    if (block.endsWith(u'\n'))
        block.chop(1);
    return block.split(u'\n');
}

// The state handed from one heading's conversion to the next: the text so far, and the selection
// moved along with it.
struct Converted {
    QString text;
    TextRange selection;
};

// Turns one setext heading into one-line form: an ATX heading of `target`'s level, or body text.
std::optional<Converted> convertSetextNode(const MarkdownNode &node, BlockFormat target, const QString &text,
                                           TextRange selection)
{
    TextRange block;
    QStringList lines = wholeLines(text, node.range, &block);
    if (lines.size() < 2)
        return std::nullopt;
    const QString blockText = block.of(text);
    const QString separator = blockText.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    lines.removeLast(); // the underline
    // Splitting at the line feed leaves a carriage return on the lines of a CRLF text; it goes,
    // since joining puts the whole separator back.
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    const bool isHeading = target != BlockFormat::paragraph;
    QString content = lines.join(separator);
    // An ATX heading holds one line, so the lines of a longer heading are joined with spaces; as
    // body text they stay separate.
    if (isHeading)
        content.replace(separator, QStringLiteral(" "));
    const qsizetype spaces = BlockFormat::leadingSpaces(content);
    const QString prefix = target.linePrefix().value_or(QString());
    const bool endsWithFeed = blockText.endsWith(u'\n');
    const QString newBlock = content.left(spaces) + prefix + content.mid(spaces) + (endsWithFeed ? separator : QString());

    const QString joined = lines.join(separator);
    // Moves a position from the old block to the new. "Title" underlined with "===" has 10
    // characters with its line feeds and becomes "# Title" with 8, so a caret at 3 goes to 2 + 3 =
    // 5 and one at 10, the start of the next line, to 8.
    const auto map = [&](qsizetype position) -> qsizetype {
        if (position < block.location)
            return position;
        if (position > block.end() || (position == block.end() && endsWithFeed))
            return position + newBlock.size() - block.length;
        // A position in the underline takes the whole heading text as its head and so lands at its
        // end.
        QString head = joined.left(position - block.location);
        // A CRLF pair shrinks to one space in the heading, so the head must shrink likewise before
        // it is measured.
        if (isHeading)
            head.replace(separator, QStringLiteral(" "));
        return block.location + prefix.size() + std::max<qsizetype>(spaces, head.size());
    };
    const qsizetype start = map(selection.location);
    const qsizetype end = map(selection.end());
    return Converted{replaced(text, block, newBlock), TextRange(start, std::max<qsizetype>(0, end - start))};
}

// Setext headings touched by the selection, converted last to first before the line command runs.
std::optional<Result> convertSetext(BlockFormat format, const QString &text, TextRange selection, Mode mode)
{
    const MarkdownNode document = TovelMarkdown::parse(text);
    QList<MarkdownNode> candidates;
    for (const MarkdownNode &child : document.children) {
        const auto *heading = child.kind.as<MarkdownNode::Heading>();
        if (!heading)
            continue;
        // A caret has no length to overlap a heading with, so for it touching is enough.
        const bool touched = selection.isEmpty() ? child.range.touches(selection.location)
                                                 : child.range.intersects(selection);
        TextRange lineRange;
        // More than one line marks the underlined form; "# Title" is already in the form the line
        // command reads.
        if (touched && wholeLines(text, child.range, &lineRange).size() > 1)
            candidates.append(child);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    Converted converted{text, selection};
    // A conversion moves the text after it, while the ranges of the headings before it still fit
    // the changed text.
    for (auto it = candidates.crbegin(); it != candidates.crend(); ++it) {
        const int level = it->kind.as<MarkdownNode::Heading>()->level;
        // A heading keeps its own level here, and the line command applies the wanted format
        // afterwards. An underlined level 2 toggled with heading 2 thus becomes "## Title" and
        // then "Title".
        const BlockFormat target = format == BlockFormat::paragraph
                                       ? BlockFormat(BlockFormat::paragraph)
                                       : BlockFormat::heading(level).value_or(BlockFormat::heading1);
        if (auto next = convertSetextNode(*it, target, converted.text, converted.selection))
            converted = *next;
    }
    // Each conversion removes an underline, so running the whole command again ends.
    Result result = apply(format, converted.text, converted.selection, mode);
    // The inner result describes an edit of the converted text; callers hold the original, so
    // range and replacement are derived again from that one.
    const MinimalEdit::Change change = MinimalEdit::change(text, result.text);
    result.editedRange = change.range;
    result.replacement = change.replacement;
    return result;
}

} // namespace

Result apply(BlockFormat format, const QString &text, TextRange selection, Mode mode)
{
    selection = selection.clamped(text.size());
    if (const auto insertion = format.insertion())
        return insertBlock(insertion->text, insertion->caretOffset, text, selection);
    // Lists, tasks and quotes go straight to the lines, without a parse.
    if (format == BlockFormat::paragraph || format.headingLevel()) {
        if (std::optional<Result> converted = convertSetext(format, text, selection, mode))
            return *converted;
    }
    return applyToLines(format, text, selection, mode);
}

Result insertTable(int columns, int rows, const QString &text, TextRange selection)
{
    selection = selection.clamped(text.size());
    const TableTemplate table = tableTemplate(columns, rows);
    const QString gap = blockGap(selection.location, text);
    const QString replacement = gap + table.text;
    // The template's selection counts from its own start, so the offset and the gap are added; the
    // first column name ends up selected.
    return {replaced(text, selection, replacement),
            TextRange(selection.location + gap.size() + table.selected.location, table.selected.length), selection,
            replacement};
}

// The header counts as one of the rows: 3 rows give a header and 2 body rows, and fewer still give
// 1 body row. Fewer than 2 columns give a single one.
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
    // Skips the opening bar and blank and covers the 8 characters of "Column 1".
    return {text, TextRange(2, 8)};
}

// The line feeds needed before a block at the offset so that a blank line parts it from the text
// above: two in the middle or at the end of a line, one at the start of a line that follows text,
// none at the start of the text or after a blank line.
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

std::optional<BlockFormat> currentFormat(const QString &text, TextRange selection)
{
    selection = selection.clamped(text.size());
    // One parse answers both questions; the menus ask after every pause in the typing, and a long
    // note's parse is the whole of that cost.
    const MarkdownNode document = TovelMarkdown::parse(text);
    // Code is asked first, or a line such as "# x" inside a fence would be read as a heading by
    // its prefix.
    if (MarkdownEditingContext::containsCode(document.children, selection.location))
        return BlockFormat::codeBlock;
    for (const MarkdownNode &block : document.children) {
        if (!block.range.touches(selection.location))
            continue;
        if (block.is(MarkdownNode::Type::table))
            return BlockFormat::table;
        // The parsed level also covers underlined headings, which have no prefix for the fallback
        // below to find.
        if (const auto *heading = block.kind.as<MarkdownNode::Heading>())
            return BlockFormat::heading(heading->level);
    }
    // Without their line feeds the selected lines read as one, so the first one with text decides.
    QString lines = TextLines::lineRange(text, selection).of(text);
    lines.remove(u'\n');
    return BlockFormat::of(lines);
}

bool isActive(BlockFormat format, const QString &text, TextRange selection)
{
    const std::optional<BlockFormat> current = currentFormat(text, selection);
    // currentFormat() does not answer body text; finding no style stands for it.
    if (format == BlockFormat::paragraph)
        return !current.has_value();
    return current == format;
}

// Takes off the outermost mark alone: "> - a" becomes "- a".
QString stripped(const QString &line)
{
    const qsizetype spaces = BlockFormat::leadingSpaces(line);
    const QString rest = line.mid(spaces);
    const std::optional<BlockFormat> format = BlockFormat::of(rest);
    if (!format)
        return line;
    return line.left(spaces) + BlockFormat::removingMark(*format, rest);
}

// Unlike BlockFormat::apply() this does not toggle: a line that already has the style gets the
// prefix again, so "12. a" set to a numbered list becomes "1. a".
QString setting(BlockFormat format, const QString &line)
{
    const std::optional<QString> prefix = format.linePrefix();
    if (!prefix)
        return line;
    QString s = stripped(line);
    // Read from the untouched line, as the stripped one no longer shows its mark.
    const std::optional<BlockFormat> before = BlockFormat::of(line);
    if (format == BlockFormat::paragraph && before && before->headingLevel()) {
        // Removes the closing hashes of a heading that becomes body text: "## Title ##" leaves
        // "Title". They need a blank before them, so "# C#" keeps its "C#", and the lookahead
        // leaves a carriage return in place.
        static const Regex closingHashes(QStringLiteral("[ \\t]+#+[ \\t]*(?=\\r?$)"));
        s = closingHashes.replace(s, QString());
    }
    const qsizetype spaces = BlockFormat::leadingSpaces(s);
    return s.left(spaces) + *prefix + s.mid(spaces);
}

// Measures the spaces and marks before a line's own text, the point from which mapPosition()
// places carets.
qsizetype prefixLength(const QString &line)
{
    const qsizetype spaces = BlockFormat::leadingSpaces(line);
    const QString rest = line.mid(spaces);
    const std::optional<BlockFormat> format = BlockFormat::of(rest);
    if (!format)
        return spaces;
    // Marks inside a quote count too: "> - a" gives 2 + 2 = 4. The rest is shorter at each call,
    // so the recursion ends.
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

// Lets GoogleTest print a result in readable form, its ranges as location and length.
void PrintTo(const BlockFormatCommand::Result &result, std::ostream *os)
{
    *os << "Result{\"" << result.text.toStdString() << "\" sel (" << result.selection.location << ", "
        << result.selection.length << ") edited (" << result.editedRange.location << ", "
        << result.editedRange.length << ") \"" << result.replacement.toStdString() << "\"}";
}
