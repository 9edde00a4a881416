#pragma once

#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Search/SearchQueryParser.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The tag: and path: filters of a search-box query, applied in memory to full-text results.
namespace SearchFilter {

// Rows fetched when a query has tag or path filters, so that enough survive the filtering.
inline constexpr int filteredFetchLimit = 2000;

bool hasFilters(const SearchQueryParser::Parsed &parsed);
int fetchLimit(const SearchQueryParser::Parsed &parsed, int window);
// Every tag filter names one of `tags` or a parent of one; every path fragment is in the id.
bool passes(const QString &id, const QStringList &tags, const SearchQueryParser::Parsed &parsed);
QList<SearchIndex::Result> apply(const QList<SearchIndex::Result> &results, const SearchQueryParser::Parsed &parsed,
                                 const QHash<QString, QStringList> &tagsByNoteId);
// "[[A]]\n[[B]]".
QString links(const QStringList &titles);

} // namespace SearchFilter
