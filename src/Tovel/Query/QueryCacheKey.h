#pragma once

#include "TovelCore/Query/NoteQuery.h"

#include <QString>

// The text under which a query's results are cached: compact JSON of every field of the query,
// strings kept whole and the summaries sorted by column, so that equal queries give equal texts
// and queries that differ in any field give different ones.
QString queryCacheKey(const NoteQuery &query);
