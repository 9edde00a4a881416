#pragma once

// What the highlighter's node rules share: the pass, the two range primitives bound to a node,
// and the line arithmetic the rules use. Private to the highlighter's sources.

#include "TovelEditorKit/MarkdownHighlighter.h"
#include "TovelText/TextAttributes.h"

#include <optional>

namespace MarkdownHighlighter::detail {

struct Pass {
    TextStorage &storage;
    const QString &source;
    const Options &options;

    // Clamped into the source: the start to 0...L, the end to start...L.
    TextRange clamp(TextRange range) const;
    void add(const QString &key, const AttributeValue &value, TextRange range) const;
    void add(const TextAttributes &attributes, TextRange range) const;
};

// The range primitives, bound to the node being styled.
struct NodeScope {
    const Pass &pass;
    TextRange range;                  // the node's clamped range
    std::optional<TextRange> inner;   // from the first child's start to the last child's end

    // Adds the attributes over the clamped range (the node's when absent); nothing when empty.
    void set(const TextAttributes &attributes, std::optional<TextRange> over = std::nullopt) const;
    // Hides the clamped range in live preview when it is shorter than the node, or lies at or after
    // the node's end of a node with text inside: a node never disappears entirely.
    void hide(TextRange over) const;
    // Hides the marks around the inner range (nothing without one).
    void hideMarks() const;
};

// The line that holds a position, as the text system splits lines: its start, its end after the
// terminator and the end of its contents before the terminator.
struct LineBounds {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype contentsEnd = 0;
};
LineBounds lineBounds(const QString &text, qsizetype position);

// Styles the node and then its children.
void walk(const MarkdownNode &node, const Pass &pass, const Style &style);
// The rules of the inline kinds, paragraphs and hard breaks; may change the children's style.
void styleInline(const MarkdownNode &node, const NodeScope &scope, Style &childStyle);
// Takes justification and hyphenation off every paragraph that overlaps the range, so code and
// tables never take the setting of book paragraphs.
void setsAsTyped(TextRange range, const Pass &pass);

inline bool isLineBreakCharacter(QChar c) { return c == u'\n' || c == u'\r'; }

} // namespace MarkdownHighlighter::detail
