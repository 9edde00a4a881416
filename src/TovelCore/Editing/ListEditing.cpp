/*
 * Turns Return, Tab, Shift-Tab and Backspace at a caret into edits of lists and quotes. `edit`
 * picks the rule and may run it on a slice of the text, shifting the result back. `newline` and
 * `backspace` first test the caret's own line and split the text into lines only when that line
 * calls for action; `indent` splits at once. Changes to list items are made on the line list,
 * passed through renumbering and joined again, while leaving a quote gives a direct replacement.
 * Lines are split at line feeds alone, so a carriage return stays as the last unit of its line.
 */
#include "TovelCore/Editing/ListEditing.h"

#include "TovelCore/Editing/ListIndentation.h"
#include "TovelCore/Editing/OrderedListRenumbering.h"
#include "TovelCore/Markdown/MarkdownEditingContext.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <limits>
#include <ostream>

namespace ListEditing {

namespace {

// Spaces, tabs and the other horizontal spaces; never line breaks.
bool isWhitespace(QChar c) { return TextRules::isHorizontalSpace(c); }

bool isAllWhitespace(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isWhitespace);
}

struct Location {
    QStringList lines;
    qsizetype line = 0;
    qsizetype lineStart = 0;
    qsizetype column = 0;
};

std::optional<Location> locate(const QString &text, qsizetype caret)
{
    const QStringList lines = text.split(u'\n');
    qsizetype start = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const qsizetype length = lines.at(index).size();
        if (start <= caret && caret <= start + length)
            return Location{lines, index, start, caret - start};
        start += length + 1;
    }
    return std::nullopt;
}

struct StrippedLine {
    QString line;
    bool hadCarriageReturn = false;
};

StrippedLine strippingCR(const QString &line)
{
    if (line.endsWith(u'\r'))
        return {line.chopped(1), true};
    return {line, false};
}

bool endsWithCR(const QStringList &lines, qsizetype index)
{
    return index >= 0 && index < lines.size() && lines.at(index).endsWith(u'\r');
}

// Renumbers the ordered list around `line` when it was consecutive before the edit.
QStringList renumberedAround(const QStringList &lines, qsizetype line)
{
    // When there is nothing to renumber, the lines pass through unchanged, so callers can use the
    // result without a check.
    return OrderedListRenumbering::renumbered(lines, line, line).value_or(lines);
}

std::optional<EditorEdit> editTo(const QString &text, const QStringList &lines, qsizetype caret)
{
    // Joining with a bare line feed restores the original endings, because each carriage return is
    // still on its line.
    return EditorEdit::between(text, lines.join(u'\n'), TextRange(caret, 0));
}

// Where the caret stands, for the commands that act only without a selection.
std::optional<Location> caretLocation(const QString &text, TextRange selection)
{
    if (!selection.isEmpty())
        return std::nullopt;
    return locate(text, selection.location);
}

// The caret's own line, found without splitting the note: most Returns and Backspaces stand
// outside every list and quote, and saying so must not cost a pass over a long note.
struct CaretLine {
    QString line;
    qsizetype column = 0;
};

std::optional<CaretLine> caretLine(const QString &text, TextRange selection)
{
    const qsizetype caret = selection.location;
    if (!selection.isEmpty() || caret < 0 || caret > text.size())
        return std::nullopt;
    // Caret 0 needs its own case: `lastIndexOf` reads a start of -1 as the last character and
    // would search the whole text. With no line feed found, -1 + 1 gives 0, the start of the text.
    const qsizetype start = caret == 0 ? 0 : text.lastIndexOf(u'\n', caret - 1) + 1;
    qsizetype end = text.indexOf(u'\n', caret);
    if (end < 0)
        end = text.size();
    return CaretLine{text.mid(start, end - start), caret - start};
}

} // namespace

// Works on the line without its carriage return. It peels off the indentation, then a quote
// prefix, and calls itself on the quoted rest, so `> 3. a` continues as `> 4. `. A marker with
// nothing but white space after it gives `end`.
std::optional<Continuation> continuation(const QString &forLine)
{
    qsizetype spaces = 0;
    while (spaces < forLine.size() && forLine.at(spaces) == u' ')
        ++spaces;
    const QString indentation = forLine.left(spaces);
    const QString rest = forLine.mid(spaces);

    static const Regex quotePrefix(QStringLiteral("^(?:> ?)*> "));
    if (const auto match = quotePrefix.firstMatch(rest)) {
        const QString prefix = match->captured(rest);
        const QString quoted = rest.mid(prefix.size());
        if (isAllWhitespace(quoted))
            return Continuation::end();
        const std::optional<Continuation> inner = continuation(quoted);
        // An empty item inside a quote ends only the item: `> - ` continues as `> `, so the quote
        // goes on.
        if (inner && !inner->isEnd())
            return Continuation::marker(indentation + prefix + inner->text());
        return Continuation::marker(indentation + prefix);
    }

    // The first match wins, so the task boxes must stand before `- `, which also begins them.
    // Otherwise an empty `- [ ] ` would pass for an item with the text `[ ]` and would not end the
    // list.
    static const QStringList bullets = {"- [ ] ", "- [x] ", "- [X] ", "* ", "+ ", "- "};
    for (const QString &bullet : bullets) {
        if (!rest.startsWith(bullet))
            continue;
        if (isAllWhitespace(QStringView(rest).mid(bullet.size())))
            return Continuation::end();
        // A ticked task is followed by an open one.
        const bool checkedTask = bullet == u"- [x] " || bullet == u"- [X] ";
        return Continuation::marker(indentation + (checkedTask ? QStringLiteral("- [ ] ") : bullet));
    }

    static const Regex ordered(QStringLiteral("^(\\d+)([.)])[ \\t]+"));
    const auto match = ordered.firstMatch(rest);
    if (!match)
        return std::nullopt;
    if (isAllWhitespace(QStringView(rest).mid(match->range().end())))
        return Continuation::end();
    const TextRange digits = *match->range(1);
    // A number beyond 64 bits counts as 1; at the largest value the next one stays the largest
    // rather than wrapping around.
    const qint64 number = OrderedListRenumbering::decimalValue(QStringView(rest).mid(digits.location, digits.length)).value_or(1);
    const qint64 next = number == std::numeric_limits<qint64>::max() ? number : number + 1;
    // Keeps the delimiter and writes a single space whatever the width before: `9)   x` leads to
    // `10) `.
    return Continuation::marker(indentation + QString::number(next) + match->captured(rest, 2) + u' ');
}

std::optional<EditorEdit> newline(const QString &text, TextRange selection)
{
    const std::optional<CaretLine> own = caretLine(text, selection);
    if (!own)
        return std::nullopt;
    const qsizetype caret = selection.location;
    const StrippedLine stripped = strippingCR(own->line);
    const qsizetype length = stripped.line.size();
    qsizetype trailing = 0;
    while (trailing < length && (stripped.line.at(length - 1 - trailing) == u' '
                                 || stripped.line.at(length - 1 - trailing) == u'\t'))
        ++trailing;
    // The caret may stand anywhere in the trailing white space: in `- ab  ` the length is 6 and
    // trailing is 2, so columns 4 to 6 count as the end. A column beyond the length lies after the
    // carriage return.
    if (own->column < length - trailing || own->column > length)
        return std::nullopt; // Return in the middle of an item's text is a plain newline
    const std::optional<Continuation> next = continuation(stripped.line);
    if (!next)
        return std::nullopt;
    if (MarkdownEditingContext::isCodeBlock(text, caret))
        return std::nullopt;
    const std::optional<Location> location = caretLocation(text, selection);
    if (!location)
        return std::nullopt;
    const QStringList &lines = location->lines;

    const bool isFirst = location->line == 0;
    const bool isLast = location->line == lines.size() - 1;
    if (!next->isEnd()) {
        // The last line has no line break of its own to copy, so the line above it decides between
        // the two endings.
        bool crlf = stripped.hadCarriageReturn;
        if (isLast && !isFirst)
            crlf = crlf || endsWithCR(lines, location->line - 1);
        const QString inserted = (crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")) + next->text();
        // The text goes in at the caret, before any carriage return of the line. That carriage
        // return then ends the new line, and the inserted ending closes the old one.
        const QString newText = QString(text).insert(caret, inserted);
        // Renumbering starts from the inserted line: Return after `1. a` above `2. b` first gives
        // two items numbered 2, and the items below have to move up.
        const QStringList newLines = renumberedAround(newText.split(u'\n'), location->line + 1);
        return editTo(text, newLines, caret + inserted.size());
    }

    if (stripped.line.trimmed().startsWith(u'>')) {
        // An empty quote line leaves the quote: it becomes empty and the caret moves below it.
        const bool crlf = stripped.hadCarriageReturn || (!isFirst && endsWithCR(lines, location->line - 1));
        const QString ending = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
        // The range stops before the line's carriage return, which stays to end the second line.
        // For `> ` at offset 4 with plain line feeds, range (4, 2) becomes one line feed and the
        // caret goes to 5.
        return EditorEdit{TextRange(location->lineStart, length), ending,
                          TextRange(location->lineStart + ending.size(), 0)};
    }

    // An empty list item moves one level out, or ends the list.
    QStringList newLines = ListIndentation::outdented(lines, location->line)
                               .value_or(QStringList());
    // A split text has at least one line, so an empty list can only mean that `outdented` had
    // nothing to do; the item is then cleared, keeping its carriage return so the line ending
    // survives.
    if (newLines.isEmpty()) {
        newLines = lines;
        newLines[location->line] = stripped.hadCarriageReturn ? QStringLiteral("\r") : QString();
    }
    newLines = renumberedAround(newLines, location->line);
    // Measured after renumbering, since the marker may have changed width; the caret goes to the
    // line's end, before a carriage return.
    const qsizetype lineLength = strippingCR(newLines.at(location->line)).line.size();
    return editTo(text, newLines, location->lineStart + lineLength);
}

std::optional<EditorEdit> indent(const QString &text, TextRange selection, bool deeper)
{
    const std::optional<Location> location = caretLocation(text, selection);
    if (!location)
        return std::nullopt;
    const qsizetype caret = selection.location;
    const QStringList &lines = location->lines;
    const std::optional<QStringList> changed = deeper ? ListIndentation::indented(lines, location->line)
                                                      : ListIndentation::outdented(lines, location->line);
    // An unchanged line gives nothing, which leaves the key its plain work.
    if (!changed || changed->at(location->line) == lines.at(location->line))
        return std::nullopt;
    if (MarkdownEditingContext::isCodeBlock(text, caret))
        return std::nullopt;
    const qsizetype delta = changed->at(location->line).size() - lines.at(location->line).size();
    // The caret keeps its place in the item's text as the marker moves. Outdenting `  - b` with
    // the caret in column 1 gives -2, which would land on the line above, so the line start is the
    // lower limit.
    const qsizetype newCaret = std::max(location->lineStart, caret + delta);
    return editTo(text, renumberedAround(*changed, location->line), newCaret);
}

std::optional<EditorEdit> backspace(const QString &text, TextRange selection)
{
    const std::optional<CaretLine> own = caretLine(text, selection);
    if (!own)
        return std::nullopt;
    static const Regex quotePrefix(QStringLiteral("^[ ]{0,3}(?:>[ ]?)+"));
    const auto quote = quotePrefix.firstMatch(own->line);
    // The caret must stand right after the whole prefix: column 4 in `> > a`, where all quote
    // levels go at once. Column 2 does not match and Backspace deletes as usual.
    const bool leavesQuote = quote && quote->range().length == own->column;
    // The one-line list is enough, because `ListIndentation::backspace` looks at no line but the
    // one it is given.
    if (!leavesQuote && !ListIndentation::backspace(QStringList{own->line}, 0, own->column))
        return std::nullopt;

    const std::optional<Location> location = caretLocation(text, selection);
    if (!location)
        return std::nullopt;
    const qsizetype caret = selection.location;
    const QStringList &lines = location->lines;
    const QString &line = lines.at(location->line);

    if (leavesQuote && !MarkdownEditingContext::isCodeBlock(text, caret)) {
        // The line leaves the quote; below a non-blank line a blank line keeps it from being read
        // as a lazy continuation.
        QString replacement;
        // For `> a` above `> b` with the caret before `b`, range (4, 2) is replaced by a line
        // feed, giving a blank line between them and the caret at 5. On the first line the prefix
        // is just removed.
        if (location->line > 0 && !lines.at(location->line - 1).trimmed().isEmpty())
            replacement = endsWithCR(lines, location->line - 1) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        return EditorEdit{TextRange(location->lineStart, location->column), replacement,
                          TextRange(location->lineStart + replacement.size(), 0)};
    }

    const auto outcome = ListIndentation::backspace(lines, location->line, location->column);
    if (!outcome)
        return std::nullopt;
    // `indent` makes its own code block check, so this path can return before the one below.
    if (*outcome == ListIndentation::BackspaceOutcome::outdent)
        return indent(text, TextRange(caret, 0), false);
    if (MarkdownEditingContext::isCodeBlock(text, caret))
        return std::nullopt;
    QStringList newLines = lines;
    // The dereference relies on the outcome above, which exists only when the line has a marker.
    // The indentation is empty in this case, so the caret belongs at the line start.
    newLines[location->line] = *ListIndentation::markerRemoved(line);
    return editTo(text, renumberedAround(newLines, location->line), location->lineStart);
}

std::optional<EditorEdit> edit(Key key, const QString &text, TextRange selection, std::optional<TextRange> blocks)
{
    const auto rule = [key](const QString &read, TextRange at) {
        switch (key) {
        case Key::newline: return newline(read, at);
        case Key::indent: return indent(read, at, true);
        case Key::outdent: return indent(read, at, false);
        case Key::backspace: return backspace(read, at);
        }
        // Reached only by a value outside the enumeration.
        return std::optional<EditorEdit>();
    };
    const TextRange around = blocks ? blocks->clamped(text.size()) : TextRange{0, text.size()};
    const bool inside = around.location <= selection.location && selection.end() <= around.end();
    // Falls back to the whole text when the selection is not fully inside the blocks, since the
    // slice could not hold it.
    if (!blocks || !inside || around.length == text.size())
        return rule(text, selection);
    const qsizetype shift = around.location;
    std::optional<EditorEdit> found = rule(text.mid(around.location, around.length), {selection.location - shift, selection.length});
    if (found) {
        // Both ranges count from the start of the slice. With blocks at 100 and the caret at 110,
        // the rule sees caret 10, and an edit at 8 must come back as 108.
        found->range.location += shift;
        found->selection.location += shift;
    }
    return found;
}

} // namespace ListEditing

void PrintTo(const ListEditing::Continuation &continuation, std::ostream *os)
{
    if (continuation.isEnd())
        *os << "end";
    else
        *os << "marker(\"" << continuation.text().toStdString() << "\")";
}
