#pragma once

#include <QString>

// Book-style paragraph tests of the manuscript look.
namespace BookParagraphs {

// Only spaces, tabs, carriage returns and line feeds (the empty string too).
bool isBlank(const QString &text);
// Three or more of one of "*", "_" or "#", spaces and tabs between them allowed. Unlike the
// editing commands' test, a run of hyphens is no scene break here: it stays a thematic rule.
bool isSceneBreak(const QString &text);

} // namespace BookParagraphs
