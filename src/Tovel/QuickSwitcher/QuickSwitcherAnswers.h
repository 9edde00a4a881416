#pragma once

#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Search/SearchRanking.h"
#include "TovelCore/Search/SnippetMarkup.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// What the switcher's quick stage lists for a query, worked out from value copies alone so that it
// can run off the window's thread: ranking a whole vault's titles, or counting a query in a hundred
// note bodies, takes longer than a frame on a large vault.
namespace QuickSwitcherAnswers {

// Title hits ranked for a query that holds text to search, and listed for an empty query.
constexpr int rankedTitleHits = 6;
constexpr int recentTitleRows = 50;

// The title rows for `query`: the most recent notes for an empty query, none for a query of
// filters only, else the ranked hits for the query's words that pass its tag and path filters.
QList<SearchRanking::Hit> titleHits(const NoteIndex &index, const QString &query, SearchRanking::Order order, const QDateTime &now);

// A text row's trailing label and snippet, as the list draws them.
struct TextRowText {
    QString trailing;
    QList<SnippetMarkup::Run> runs;
    bool operator==(const TextRowText &) const = default;
};

// "title match", "similar match", "1 match" or "N matches" for a text hit.
QString matchLabel(const QString &query, const SearchIndex::Result &result, const QString &body);

// The texts of each full-text result, by note id; `bodies` holds the text of each result's note
// (a note missing from it counts as empty). A query of filters only shows no match labels.
QHash<QString, TextRowText> textRowTexts(const QString &query, const QList<SearchIndex::Result> &results,
                                         const QHash<QString, QString> &bodies, bool filterOnly);

} // namespace QuickSwitcherAnswers
