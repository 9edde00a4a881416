#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"

#include <optional>

// What kind of Markdown surrounds a position, for editing commands that must not apply typing
// rules to code and must act on the right list. Offsets are UTF-16.
namespace MarkdownEditingContext {

// True when `offset` lies in a fenced or indented code block (its end included). Inline code and
// query blocks do not count.
bool isCodeBlock(const QString &text, qsizetype offset);
// The range of the innermost list that holds `offset` (its end excluded).
std::optional<TextRange> enclosingListRange(const QString &text, qsizetype offset);
// A line test that needs no parse: whether a fence opened on an earlier line is still open at the
// line of `offset`. An offset on an opening fence line is outside, on the closing line inside.
// The lines are read from `from`, a line start at which no fence is open, when it is at or before
// the line of `offset`; from the start of the text otherwise.
bool isInsideFence(const QString &text, qsizetype offset, qsizetype from = 0);

// The searches behind the two tree questions, over the children of any node.
bool containsCode(const QList<MarkdownNode> &nodes, qsizetype offset);
std::optional<MarkdownNode> find(const QList<MarkdownNode> &nodes, qsizetype offset);

} // namespace MarkdownEditingContext
