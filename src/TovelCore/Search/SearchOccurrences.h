#pragma once

#include "TovelCore/Search/SnippetMarkup.h"
#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>

// Where the words of a search-box query occur in one note: a word counts only where it starts a
// word of the text and lies outside image references. Positions are UTF-16 offsets into the text
// itself, also where case folding or composition changes a string's length.
namespace SearchOccurrences {

struct Occurrence {
    int id = 0;          // position in the returned list
    int lineNumber = 0;  // counting from 1
    QString line;        // the line, trimmed and cut around the match
    TextRange matchInLine;
    bool operator==(const Occurrence &) const = default;
};

// At most `limit` ranges (a negative limit counts as 0), sorted by location.
QList<TextRange> matchRanges(const QString &query, const QString &text, int limit = 1000);
// The lines holding the first `limit` occurrences, in text order.
QList<Occurrence> scan(const QString &query, const QString &text, int limit = 500);
// The occurrence's line with the match strong; unmarked when the range does not fit the line.
QList<SnippetMarkup::Run> attributed(const Occurrence &occurrence);

} // namespace SearchOccurrences
