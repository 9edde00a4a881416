#pragma once

#include <QString>

// Real-size Markdown texts for benchmarks and journeys that type into large notes.
namespace VaultGenerator {

// A generated documentation page of about `bytes` characters: headings, prose with links and
// tags, lists, tasks, tables and code; cut at a line end.
QString realSizePage(qsizetype bytes);

// The repository's own Markdown pages, with a generated page between them, joined until the text
// holds at least `bytes` characters.
QString joinedRealPages(qsizetype bytes);

} // namespace VaultGenerator
