/*
 * Finds the link a caret is on and picks the neighbouring note to hop to. link() parses only the
 * caret's line, moves the found ranges back to offsets in the whole text and tests them against
 * the caret. destinations() builds a list of note ids without repeats, the kind of list step()
 * needs to walk in a circle. Nothing is kept between calls.
 */
#include "TovelCore/Markdown/LinkNavigation.h"

#include <QSet>

std::optional<TovelParser::LinkNode> LinkNavigation::link(qsizetype offset, const QString &text)
{
    const qsizetype position = std::clamp<qsizetype>(offset, 0, text.size());
    // A link never crosses a line break, and the links of a line are found from that line alone:
    // reading only the caret's line keeps this cheap in a note of a million links, which the
    // menus ask after every change.
    const qsizetype lineStart = position == 0 ? 0 : text.lastIndexOf(u'\n', position - 1) + 1;
    const qsizetype lineBreak = text.indexOf(u'\n', position);
    const qsizetype lineEnd = lineBreak < 0 ? text.size() : lineBreak;
    QList<TovelParser::LinkNode> links = TovelParser::findLinks(text.mid(lineStart, lineEnd - lineStart));
    // findLinks() counts from the start of the line it was given: a link at 3 in a line that
    // begins at 40 must become 43 before it is compared with the caret.
    for (TovelParser::LinkNode &link : links)
        link.range.location += lineStart;
    // Two passes, so that a link with the caret strictly inside wins over one that only begins or
    // ends there.
    for (const TovelParser::LinkNode &link : links) {
        const TextRange range = utf16Range(link, text);
        if (range.location < position && position < range.end())
            return link;
    }
    for (const TovelParser::LinkNode &link : links) {
        const TextRange range = utf16Range(link, text);
        if (range.location == position || range.end() == position)
            return link;
    }
    return std::nullopt;
}

TextRange LinkNavigation::utf16Range(const TovelParser::LinkNode &link, const QString &)
{
    return link.range;
}

QStringList LinkNavigation::destinations(const QString &noteId, const QStringList &outgoing, const QStringList &backlinks)
{
    QStringList result;
    QSet<QString> seen{noteId};
    for (const QStringList *ids : {&outgoing, &backlinks}) {
        for (const QString &id : *ids) {
            if (!seen.contains(id)) {
                seen.insert(id);
                result.append(id);
            }
        }
    }
    return result;
}

std::optional<QString> LinkNavigation::step(Direction direction, const std::optional<QString> &current,
                                            const QStringList &ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    const qsizetype count = ids.size();
    // indexOf() gives the first occurrence, so a list with repeated ids would send the walk back
    // to the earlier one.
    const qsizetype index = current ? ids.indexOf(*current) : -1;
    if (index < 0)
        return direction == Direction::forward ? ids.first() : ids.last();
    // Adding count keeps the left side of % from going negative: with 3 ids, going back from index
    // 0 gives (0 - 1 + 3) % 3 = 2, the last.
    return direction == Direction::forward ? ids[(index + 1) % count] : ids[(index - 1 + count) % count];
}
