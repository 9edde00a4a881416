/*
 * Works out the switcher's title rows and the texts of its full-text rows. titleHits ranks titles
 * through the index and then drops the hits that fail the query's tag or path filters.
 * textRowTexts asks matchLabel for each result's label and parses its snippet into runs. Nothing
 * is kept between calls, so each answer depends on the arguments alone.
 */
#include "Tovel/QuickSwitcher/QuickSwitcherAnswers.h"

#include "TovelCore/Search/SearchMatchCount.h"
#include "TovelCore/Search/SearchQueryParser.h"

#include <algorithm>

namespace QuickSwitcherAnswers {

QList<SearchRanking::Hit> titleHits(const NoteIndex &index, const QString &query, SearchRanking::Order order, const QDateTime &now)
{
    if (query.isEmpty())
        return index.search(QString(), recentTitleRows, order, now);
    const SearchQueryParser::Parsed parsed = SearchQueryParser::parse(query);
    if (parsed.ftsQuery.isEmpty())
        return {};
    // An empty search string asks the index for recent notes, as above, so when washing leaves no
    // words the raw query is ranked instead.
    QString ranking = SearchQueryParser::washTokens(query).join(QLatin1Char(' '));
    if (ranking.isEmpty())
        ranking = query;
    QList<SearchRanking::Hit> hits = index.search(ranking, rankedTitleHits, order, now);
    // The filters only remove hits from the ranked list, so the answer can be shorter than
    // rankedTitleHits.
    if (parsed.tags.isEmpty() && parsed.paths.isEmpty())
        return hits;
    const QHash<QString, QStringList> &tagsByNote = index.tagsByNoteId();
    QList<SearchRanking::Hit> kept;
    for (const SearchRanking::Hit &hit : hits) {
        const QStringList noteTags = tagsByNote.value(hit.id);
        // Every tag filter must be met by some tag of the note, either exactly or as a parent:
        // "work" accepts "Work" and "work/plan" but not "workshop". Only the note's side is
        // lowered, here and for paths, so the filters must already be in lower case.
        const bool tagsPass = std::all_of(parsed.tags.begin(), parsed.tags.end(), [&](const QString &filter) {
            return std::any_of(noteTags.begin(), noteTags.end(), [&](const QString &tag) {
                const QString lower = tag.toLower();
                return lower == filter || lower.startsWith(filter + QLatin1Char('/'));
            });
        });
        const QString id = hit.id.toLower();
        const bool pathsPass = std::all_of(parsed.paths.begin(), parsed.paths.end(), [&](const QString &path) { return id.contains(path); });
        if (tagsPass && pathsPass)
            kept.append(hit);
    }
    return kept;
}

QString matchLabel(const QString &query, const SearchIndex::Result &result, const QString &body)
{
    // The body's count decides first; the title is counted only when the body has no match, so a
    // note matching in both shows the body's number.
    const int count = SearchMatchCount::count(query, body);
    if (count == 0 && SearchMatchCount::count(query, result.title) > 0)
        return QStringLiteral("title match");
    if (count == 0)
        return QStringLiteral("similar match");
    return count == 1 ? QStringLiteral("1 match") : QString::number(count) + QStringLiteral(" matches");
}

QHash<QString, TextRowText> textRowTexts(const QString &query, const QList<SearchIndex::Result> &results,
                                         const QHash<QString, QString> &bodies, bool filterOnly)
{
    QHash<QString, TextRowText> texts;
    texts.reserve(results.size());
    for (const SearchIndex::Result &result : results) {
        TextRowText text;
        if (!filterOnly)
            text.trailing = matchLabel(query, result, bodies.value(result.id));
        if (!result.snippet.isEmpty())
            text.runs = SnippetMarkup::attributed(result.snippet);
        // Each result gets an entry even when its label and runs are both empty; a repeated id
        // keeps the last one.
        texts.insert(result.id, std::move(text));
    }
    return texts;
}

} // namespace QuickSwitcherAnswers
