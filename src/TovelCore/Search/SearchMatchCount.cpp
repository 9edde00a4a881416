/*
 * Counts a query's matches by measuring the list of ranges SearchOccurrences::matchRanges returns.
 */
#include "TovelCore/Search/SearchMatchCount.h"

#include "TovelCore/Search/SearchOccurrences.h"

namespace SearchMatchCount {

int count(const QString &query, const QString &text)
{
    return int(SearchOccurrences::matchRanges(query, text, 1000).size());
}

} // namespace SearchMatchCount
