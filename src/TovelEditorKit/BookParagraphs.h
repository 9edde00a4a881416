#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QString>

class Font;
class TextStorage;
struct ParagraphStyle;

// Prose set as a printed book sets it, through paragraph styles only: a paragraph after prose
// starts with a first-line indent, the blank line before it shrinks to a thin strip, a scene
// break is centred with a line of air around it. Positions are UTF-16 offsets into the source,
// which the storage is expected to hold.
namespace BookParagraphs {

// The height of a collapsed blank line, in points.
inline constexpr qreal blankHeight = 4;

// Only spaces, tabs, carriage returns and line feeds (the empty string too).
bool isBlank(const QString &text);
// Three or more of one of "*", "_" or "#", spaces and tabs between them allowed. Unlike the
// editing commands' test, a run of hyphens is no scene break here: it stays a thematic rule.
bool isSceneBreak(const QString &text);

// The first-line indent of the paragraph starting at `paragraphStart`: the body size × 1.5,
// rounded, after prose (or always with `indentFirst`), and none after a manual line break.
qreal indent(qsizetype paragraphStart, const QString &source, const Font &body, bool indentFirst = false);
// Whether the nearest non-blank paragraph before `position` is prose (a scene break is not).
bool previousIsProse(qsizetype position, const QString &source);
// Whether the blank paragraph at `blank` keeps its full height: it follows a backslash line
// break, or it lies inside a run of blank lines rather than at either end of it.
bool holdsALine(TextRange blank, const QString &source);
// The range whose book styling an edit of `edited` can change: back over the blank paragraphs
// before it and on over the blank ones after it up to the next paragraph that is not blank.
TextRange reach(TextRange edited, const QString &source);
// Gives every blank paragraph touching `range` the paragraph style `style`.
void resetBlankLines(TextRange range, const QString &source, TextStorage &storage, const ParagraphStyle &style);
// Sets the book paragraph styles over the paragraphs touching `scope`. `pitch` is the height of
// one body line, the air above and below a scene break. Headings, lists, quotes, fences and the
// like keep the styles they have.
void apply(TextStorage &storage, const QString &source, TextRange scope, const Font &body, bool indentFirst, qreal pitch);

} // namespace BookParagraphs
