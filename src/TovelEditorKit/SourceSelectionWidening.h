#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

class MarkdownNode;

// The stretch of Markdown source a selection stands for once the constructs whose marks go with
// their text are taken whole: a construct widens the selection when the selection holds all of
// its inside, and as widening one can bring its parent's inside wholly in, the walk repeats until
// nothing grows.
//
// Only the constructs around the selection can widen it, so the parse can be limited to the
// top-level blocks that enclose it wherever such a parse is certain to read those blocks as the
// parse of the whole source does. Any thread may call.
namespace SourceSelectionWidening {

// The selection widened over `tree`, a parse of `source` or of whole top-level blocks of it with
// the ranges of `source`.
TextRange widened(const MarkdownNode &tree, const QString &source, TextRange selection);

// The selection widened over the parse of the whole source: the reference answer.
TextRange widenedByWholeParse(const QString &source, TextRange selection);

// The same answer as widenedByWholeParse(), from a parse of the blocks around the selection where
// that is sound, else from the whole parse.
TextRange widened(const QString &source, TextRange selection);

// The blocks parsed for a selection. `parsed` is made of whole top-level blocks; `core` lies
// within it with at least one block of margin on each side where the source has one, and holds
// the selection. Absent when only the parse of the whole source gives a certain answer.
struct Window {
    TextRange parsed;
    TextRange core;
    friend bool operator==(const Window &, const Window &) = default;
};
std::optional<Window> window(const QString &source, TextRange selection);

// The "{.name}" that may follow a highlight's closing marks, within 80 characters.
std::optional<TextRange> namedStyleSuffix(TextRange after, const QString &text);

} // namespace SourceSelectionWidening
