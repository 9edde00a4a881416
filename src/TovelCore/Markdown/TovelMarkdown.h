#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"

// The parse the application uses for notes: CommonMark + GFM through MarkdownParser, then the
// application's own syntax (query blocks, callouts, definition lists, wikilinks and embeds,
// highlights, tags). The last few trees are cached by text; any thread may call it.
namespace TovelMarkdown {

// Always a `document` node; equal texts give equal trees.
MarkdownNode parse(const QString &text);

// How many parsed texts the cache keeps.
inline constexpr int cacheCapacity = 4;

} // namespace TovelMarkdown
