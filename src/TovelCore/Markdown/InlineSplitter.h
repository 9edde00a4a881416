#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"

#include <optional>

class Regex;

// Cuts the application's inline syntax (wikilinks and embeds, highlights, tags) out of the text
// runs that cmark-gfm delivers, with exact source ranges even when the text holds backslash
// escapes. Part of TovelMarkdown's syntax pass; `source` is always the whole parsed text.
namespace InlineSplitter {

// The pattern of the three inline constructs, multi-line, compiled once per process.
const Regex &inlinePattern();

// The first match of inlinePattern() that starts at or after `from`, found as the pattern finds it
// (the text before `from` still decides whether a "#" follows white space), without running the
// regular expression engine; absent when there is none.
std::optional<TextRange> nextInlineMatch(QStringView text, qsizetype from);

// True when the text holds "[[", "==" or "#": without them split() gives the node back as it is.
bool containsInlineMarks(const QString &literal);

// True when the text holds "==": only such a text run can open or close a highlight.
bool containsDoubleEquals(QStringView text);

// The nodes that one `text` node becomes: the node itself when there is nothing to cut.
QList<MarkdownNode> split(const MarkdownNode &textNode, const QString &source);
// split() appending its nodes to `nodes`, without a list of their own.
void appendSplit(MarkdownNode textNode, const QString &source, QList<MarkdownNode> &nodes);
// appendSplit() for a text run in which containsInlineMarks() has found marks already.
void appendMarkedSplit(MarkdownNode textNode, const QString &source, QList<MarkdownNode> &nodes);

// Joins highlights whose "==" delimiters cmark-gfm left in different text runs (around emphasis,
// a link or a code span) in a list of sibling nodes.
QList<MarkdownNode> joiningSpanningHighlights(QList<MarkdownNode> nodes, const QString &source);

// True when the text under the node's range is its literal, possibly followed by spaces and tabs.
bool sourceMatchesLiteral(const MarkdownNode &textNode, const QString &source);

// For each UTF-16 unit of the literal, where it begins in the source relative to the node's
// location (a backslash-escaped unit takes two), plus where the literal ends. Absent when the
// source cannot be followed unit by unit (an entity, a range past the text).
std::optional<QList<qsizetype>> escapeOffsets(const MarkdownNode &textNode, const QString &source);

// The position of an exactly-two "==" delimiter that can open (searched from the back) or close
// (searched from the front) a highlight in a text node whose source matches its literal.
std::optional<qsizetype> delimiter(const MarkdownNode &node, const QString &source, bool opening);

} // namespace InlineSplitter
