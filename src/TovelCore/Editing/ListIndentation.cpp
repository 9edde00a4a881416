/*
 * Finds list markers and works out how one item changes level, on a list of lines that it copies
 * rather than alters. `marker` splits an item into indentation and marker text, and the other
 * functions build on those two widths. `indented` nests an item under the one `parent` finds,
 * `outdented` moves it to the level of the nearest shallower line, and `backspace` only names the
 * action for the caller to carry out. An empty optional means the line stays as it is.
 */
#include "TovelCore/Editing/ListIndentation.h"

#include "TovelCore/Editing/OrderedListRenumbering.h"
#include "TovelCore/Markdown/MarkdownEditingContext.h"
#include "TovelCore/Support/Regex.h"

#include <limits>

namespace ListIndentation {

namespace {

// Counts characters, not columns, so a tab is 1 wide and the result can be used as an index into
// the line.
qsizetype leadWidth(const QString &line)
{
    qsizetype width = 0;
    while (width < line.size() && (line.at(width) == u' ' || line.at(width) == u'\t'))
        ++width;
    return width;
}

bool isBlankLine(const QString &line) { return line.trimmed().isEmpty(); }

// The marker an item takes at the level it moves to.
QString adopted(const QString &own, const std::optional<Marker> &from)
{
    if (!from || own.isEmpty() || from->text.isEmpty())
        return own;
    const bool ownOrdered = own.at(0).isNumber();
    const bool otherOrdered = from->text.at(0).isDigit();
    // Only a change between numbered and bulleted replaces the marker: `- ` moving out below `2. `
    // becomes `3. `, `1. ` below `* ` becomes `* `, but `- ` below `* ` stays.
    if (ownOrdered == otherOrdered)
        return own;
    if (otherOrdered) {
        qsizetype digits = 0;
        while (digits < from->text.size() && from->text.at(digits).isDigit())
            ++digits;
        const std::optional<qint64> number = OrderedListRenumbering::decimalValue(QStringView(from->text).left(digits));
        if (!number || *number == std::numeric_limits<qint64>::max())
            return own; // the next number would not fit
        return QString::number(*number + 1) + from->text.at(digits) + u' ';
    }
    return QString(from->text.at(0)) + u' ';
}

QStringList replacingLine(QStringList lines, qsizetype index, const QString &line)
{
    lines[index] = line;
    return lines;
}

} // namespace

// The marker text includes the white space after it: `  2.  a` gives an indentation of 2 and the
// text `2.  `, which is 4 long, so the item's content starts at column 6. Without white space
// after it, as in `-a`, there is no marker.
std::optional<Marker> marker(const QString &of)
{
    static const Regex ordered(QStringLiteral("^\\d+[.)][ \\t]+"));
    static const Regex bullet(QStringLiteral("^[-*+][ \\t]+"));
    const qsizetype width = leadWidth(of);
    const QString rest = of.mid(width);
    std::optional<Regex::Match> match = ordered.firstMatch(rest);
    if (!match)
        match = bullet.firstMatch(rest);
    if (!match)
        return std::nullopt;
    return Marker{of.left(width), match->captured(rest)};
}

std::optional<QString> markerRemoved(const QString &from)
{
    const std::optional<Marker> found = marker(from);
    if (!found)
        return std::nullopt;
    return from.mid(found->indent.size() + found->text.size());
}

// Searches upwards for the nearest item that is no deeper than this one, so a sibling at the same
// level counts too. Blank and deeper lines are passed over, and `earliestLine` keeps the search
// inside the list.
std::optional<Marker> parent(qsizetype of, const QStringList &lines, qsizetype earliestLine)
{
    if (of < 0 || of >= lines.size())
        return std::nullopt;
    const std::optional<Marker> own = marker(lines.at(of));
    if (!own)
        return std::nullopt;
    for (qsizetype index = of - 1; index >= std::max<qsizetype>(earliestLine, 0); --index) {
        const QString &line = lines.at(index);
        if (isBlankLine(line))
            continue;
        const qsizetype lead = leadWidth(line);
        if (lead <= own->indent.size()) {
            if (const std::optional<Marker> found = marker(line))
                return found;
        }
        if (lead < own->indent.size())
            return std::nullopt; // a shallower line that is no item ends the search
    }
    return std::nullopt;
}

std::optional<QStringList> indented(const QStringList &lines, qsizetype line)
{
    if (line < 0 || line >= lines.size())
        return std::nullopt;
    const std::optional<Marker> own = marker(lines.at(line));
    if (!own)
        return std::nullopt;
    // Offset of the item's marker in the joined text; the 1 stands for each line feed that `join`
    // puts back.
    qsizetype offset = own->indent.size();
    for (qsizetype index = 0; index < line; ++index)
        offset += lines.at(index).size() + 1;
    const QString text = lines.join(u'\n');
    const std::optional<TextRange> list = MarkdownEditingContext::enclosingListRange(text, offset);
    if (!list)
        return std::nullopt;
    // The number of line feeds before the list is the index of its first line.
    const qsizetype earliest = QStringView(text).left(list->location).count(u'\n');
    const std::optional<Marker> above = parent(line, lines, earliest);
    if (!above)
        return std::nullopt; // the first item of its list has nothing to nest under
    // The new indentation reaches the content of the item above: 2 spaces below `- a`, 4 below
    // `10. a`.
    const QString indent = above->indent + QString(above->text.size(), u' ');
    // An item already that deep stays put, so it cannot go more than one level below the item
    // above.
    if (own->indent.size() >= indent.size())
        return std::nullopt;
    return replacingLine(lines, line, indent + lines.at(line).mid(own->indent.size()));
}

std::optional<QStringList> outdented(const QStringList &lines, qsizetype line)
{
    if (line < 0 || line >= lines.size())
        return std::nullopt;
    const std::optional<Marker> own = marker(lines.at(line));
    if (!own || own->indent.isEmpty())
        return std::nullopt;
    QString indent;
    std::optional<Marker> parentMarker;
    for (qsizetype index = line - 1; index >= 0; --index) {
        const QString &above = lines.at(index);
        if (isBlankLine(above))
            continue;
        const qsizetype lead = leadWidth(above);
        // The first shallower line settles the level. If it is an item, its indentation and
        // perhaps its kind of marker are taken over; if it is plain text, or no such line exists,
        // the item goes to column 0 with its own marker.
        if (lead < own->indent.size()) {
            parentMarker = marker(above);
            if (parentMarker)
                indent = above.left(lead);
            break;
        }
    }
    const QString content = lines.at(line).mid(own->indent.size() + own->text.size());
    return replacingLine(lines, line, indent + adopted(own->text, parentMarker) + content);
}

std::optional<BackspaceOutcome> backspace(const QStringList &lines, qsizetype line, qsizetype column)
{
    if (line < 0 || line >= lines.size())
        return std::nullopt;
    const std::optional<Marker> own = marker(lines.at(line));
    // The caret must stand exactly where the content starts: column 4 in `  - b` outdents, column
    // 2 in `- b` removes the marker.
    if (!own || column != own->indent.size() + own->text.size())
        return std::nullopt;
    return own->indent.isEmpty() ? BackspaceOutcome::removeMarker : BackspaceOutcome::outdent;
}

} // namespace ListIndentation
