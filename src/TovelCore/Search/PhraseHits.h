#pragma once

struct sqlite3;

// `phrase_hits(fts_content)`: how many times the searched phrases occur in the matched row.
// SQLite's snippet() weighs every occurrence of a row against the others, so a note that holds a
// searched word a hundred thousand times takes minutes to give its excerpt; a search asks for the
// excerpt only while the count stays under `snippetBound`, and lists such a note without one.
namespace PhraseHits {

constexpr int snippetBound = 2000;

// Makes the function known to the connection's full-text tables; a build without them is left as
// it is (its searches fail on their own).
void registerWith(sqlite3 *connection);

} // namespace PhraseHits
