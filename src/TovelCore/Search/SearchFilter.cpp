/*
 * Narrows full-text results by tag and by path fragment after the database has returned them.
 * fetchLimit() sets how many rows to ask for, then apply() puts each result through passes() and
 * keeps the survivors in their order. links() stands apart and only formats titles.
 */
#include "TovelCore/Search/SearchFilter.h"

namespace SearchFilter {

bool hasFilters(const SearchQueryParser::Parsed &parsed)
{
    return !parsed.tags.isEmpty() || !parsed.paths.isEmpty();
}

int fetchLimit(const SearchQueryParser::Parsed &parsed, int window)
{
    return hasFilters(parsed) ? filteredFetchLimit : window;
}

bool passes(const QString &id, const QStringList &tags, const SearchQueryParser::Parsed &parsed)
{
    if (!parsed.tags.isEmpty()) {
        QStringList lowered;
        lowered.reserve(tags.size());
        // Only the note's side is lowered here, so the filters in `parsed` must already be lower
        // case to match.
        for (const QString &tag : tags)
            lowered.append(tag.toLower());
        for (const QString &filter : parsed.tags) {
            const QString parent = filter + QLatin1Char('/');
            const bool held = std::any_of(lowered.begin(), lowered.end(), [&](const QString &tag) {
                return tag == filter || tag.startsWith(parent);
            });
            if (!held)
                return false;
        }
    }
    if (!parsed.paths.isEmpty()) {
        const QString loweredId = id.toLower();
        for (const QString &fragment : parsed.paths) {
            if (!loweredId.contains(fragment))
                return false;
        }
    }
    return true;
}

QList<SearchIndex::Result> apply(const QList<SearchIndex::Result> &results, const SearchQueryParser::Parsed &parsed,
                                 const QHash<QString, QStringList> &tagsByNoteId)
{
    if (!hasFilters(parsed))
        return results;
    QList<SearchIndex::Result> kept;
    for (const SearchIndex::Result &result : results) {
        // A note missing from the map counts as having no tags, so it fails any tag filter.
        if (passes(result.id, tagsByNoteId.value(result.id), parsed))
            kept.append(result);
    }
    return kept;
}

QString links(const QStringList &titles)
{
    QStringList lines;
    lines.reserve(titles.size());
    for (const QString &title : titles)
        lines.append(QStringLiteral("[[") + title + QStringLiteral("]]"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace SearchFilter
