#pragma once

#include <QString>

namespace SearchMatchCount {

// How many occurrences of the query's words the text holds, counting at most 1000.
int count(const QString &query, const QString &text);

} // namespace SearchMatchCount
