#pragma once

#include "TovelCore/Editing/InlineMark.h"
#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

class AttributedString;

// Where the caret may rest and what a deletion removes when Markdown marks are hidden in live
// preview. A character is hidden when it carries the hidden-marker attribute; its caret positions
// exist but all look alike on screen, so the caret skips them and deletions treat block prefixes
// ("## ", "- [ ] ") as units. All offsets are UTF-16 offsets.
namespace HiddenMarkCaret {

// Whether the character at the offset is hidden; offsets outside the text never are.
bool isHidden(qsizetype offset, const AttributedString &storage);
// The character at the offset or the one before it is hidden.
bool hidesAnything(qsizetype near, const AttributedString &storage);

// The hidden run at the start of the offset's line, when the whole run is a block prefix
// (heading hashes, quote or callout head, bullet, ordered marker, task box).
std::optional<TextRange> blockPrefix(qsizetype offset, const AttributedString &storage);
// Where a collapsed caret placed at the offset comes to rest: after a block prefix it lies in,
// else before a hidden line-break backslash it follows.
qsizetype settled(qsizetype offset, const AttributedString &storage);
// The offset of a hidden "\" just before the offset when the offset ends its line; else the offset.
qsizetype beforeLineBreak(qsizetype offset, const AttributedString &storage);
// After a hidden "\" at the offset and the line ending that follows it; none otherwise.
std::optional<qsizetype> pastLineBreak(qsizetype from, const AttributedString &storage);
// One step right or left over hidden marks and one whole grapheme, settled.
qsizetype right(qsizetype from, const AttributedString &storage);
qsizetype left(qsizetype from, const AttributedString &storage);

// What Backspace at the offset removes; none leaves it to the standard Backspace. An empty
// range means the key is taken and nothing is deleted.
std::optional<TextRange> backspaceRange(qsizetype at, const AttributedString &storage);
// The same for forward delete.
std::optional<TextRange> forwardDeleteRange(qsizetype at, const AttributedString &storage);

struct EmptyPair {
    TextRange range;
    InlineMark mark;
    friend bool operator==(const EmptyPair &, const EmptyPair &) = default;
};
// An inline pair with nothing between its opening (ending at the offset) and its closing
// (starting there); bold is tried before italic, so "****" is an empty bold pair.
std::optional<EmptyPair> emptyPair(qsizetype around, const QString &text);

// Typing this one unit at the offset steps over the equal hidden mark instead of inserting it.
bool overtypes(const QString &typed, qsizetype at, const AttributedString &storage);

// Grapheme boundaries of a plain string.
qsizetype nextGrapheme(const QString &text, qsizetype offset);
qsizetype previousGrapheme(const QString &text, qsizetype offset);

} // namespace HiddenMarkCaret
