#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"

// Puts every node of a freshly parsed tree on exactly its own source text.
//
// cmark-gfm's columns drift wherever a paragraph line starts elsewhere than its first line did
// (lazy continuation lines of quotes and list items, lines indented less or more, lines after a
// backslash break, paragraphs after link reference definitions), and a code span's position leaves
// out its backticks. Editing commands cut the text by these ranges, so a drifted range deletes
// the wrong characters. The repair reads the source once more, following the tree: blocks keep
// their lines, inside their parent; the inlines of every paragraph, heading and table cell are
// found again one after the other, from the block's first content character on, with container
// prefixes ("> " marks, list indentation) skipped at each line start, escapes and entities mapped,
// containers from their first mark to their last and code spans with their backticks.
//
// A block whose inlines cannot be followed (a kind the repair does not know, a tree cut at the
// nesting limit) keeps the parser's ranges, made to nest: inside its parent and in order.
namespace MarkdownSourceRanges {

// `tree` is the document that MarkdownParser built from `text`; `maximumDepth` is the depth at
// which it holds the leaves of a subtree directly.
void repair(MarkdownNode &tree, const QString &text, int maximumDepth);

} // namespace MarkdownSourceRanges
