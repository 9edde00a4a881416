#include "TovelCore/Markdown/LinkNavigation.h"

#include <QSet>

std::optional<TovelParser::LinkNode> LinkNavigation::link(qsizetype offset, const QString &text)
{
    const qsizetype position = std::clamp<qsizetype>(offset, 0, text.size());
    const QList<TovelParser::LinkNode> links = TovelParser::findLinks(text);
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
    const qsizetype index = current ? ids.indexOf(*current) : -1;
    if (index < 0)
        return direction == Direction::forward ? ids.first() : ids.last();
    return direction == Direction::forward ? ids[(index + 1) % count] : ids[(index - 1 + count) % count];
}
