#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"

#include <QStringList>

// The CommonMark + GFM parse through cmark-gfm, taken over into a MarkdownNode tree with exact
// UTF-16 ranges. It adds none of the application's own syntax (see TovelMarkdown for that).
//
// Every call makes and frees its own cmark-gfm parser, so parses may run on any thread at once.
namespace MarkdownParser {

// How deep a tree may nest. cmark-gfm nests as deep as the text asks (a line of ten thousand ">"
// is ten thousand quotes); past this depth a node holds the leaves of its subtree directly, so
// that no recursive walk over a tree can exhaust the stack.
inline constexpr int maximumDepth = 96;

// "table", "strikethrough", "tasklist", "autolink": the extensions every caller attaches.
const QStringList &gfmExtensions();

// Parses `text` with the named syntax extensions (unknown names are skipped) and, when
// `footnotes`, footnote syntax. Never fails: always a `document` node, empty when cmark-gfm cannot
// make a parser or a document.
MarkdownNode parse(const QString &text, const QStringList &extensions, bool footnotes);

// Puts the links that the autolink extension found inside paragraph text on the text they really
// cover; cmark-gfm reports their positions wrongly. Called by parse().
MarkdownNode repairAutolinkRanges(const MarkdownNode &tree, const QString &text);

} // namespace MarkdownParser
