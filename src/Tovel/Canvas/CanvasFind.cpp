/*
 * Matches a query against a board's cards and turns a stored index into a current match, a next
 * match and a count text. The functions are pure: the caller keeps the index, which may be out of
 * date when the matches change, so focusedMatch() and countText() clamp it in the same way.
 */
#include "Tovel/Canvas/CanvasFind.h"

#include "TovelCore/Vault/FileName.h"

namespace CanvasFind {

namespace {

QString folded(const QString &text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

// The query must already be folded; only the value is folded here. An absent value never matches.
bool holds(const std::optional<QString> &value, const QString &foldedQuery)
{
    return value && folded(*value).contains(foldedQuery);
}

} // namespace

QStringList matches(const std::optional<CanvasDocument> &document, const QString &query)
{
    QStringList found;
    if (!document || query.isEmpty())
        return found;
    const QString q = folded(query);
    for (const CanvasDocument::Node &node : document->nodes()) {
        const std::optional<QString> file = node.file();
        const bool hit = holds(node.text(), q)
            || holds(file ? std::optional<QString>(FileName::baseName(*file)) : std::nullopt, q)
            || holds(node.url(), q) || holds(node.label(), q);
        if (hit)
            found.append(node.id());
    }
    return found;
}

std::optional<QString> focusedMatch(const QStringList &matches, int index)
{
    if (matches.isEmpty())
        return std::nullopt;
    // With three matches, an index of 5 gives the last one, at 2, and a negative index gives the
    // first.
    return matches.at(std::min<qsizetype>(std::max(index, 0), matches.size() - 1));
}

int nextIndex(int index, qsizetype count)
{
    if (count <= 0)
        return index;
    // Widened before adding, so the largest int cannot overflow. With three matches, 2 becomes 3 %
    // 3 = 0.
    return int((qsizetype(index) + 1) % count);
}

QString countText(const QStringList &matches, int index)
{
    if (matches.isEmpty())
        return QStringLiteral("none");
    // The number shown belongs to the card focusedMatch() returns: index 0 of three matches reads
    // "1 of 3".
    const qsizetype current = std::min<qsizetype>(std::max(index, 0), matches.size() - 1) + 1;
    return QString::number(current) + QStringLiteral(" of ") + QString::number(matches.size());
}

} // namespace CanvasFind
