#pragma once

#include "TovelCore/Canvas/CanvasCardMarkdown.h"
#include "TovelText/AttributedString.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

// The styled text a board's text card is drawn with: a semibold title line, then the body with its
// inline styles and coloured, underlined links; and which link lies under a click. Holds no state;
// the layout objects of a hit-test are made and dropped on each call.
namespace CanvasCardText {

inline constexpr qreal titleFontSize = 14;
inline constexpr qreal bodyFontSize = 13;
// How far outside a glyph a click still lands on it, on every side.
inline constexpr qreal hitSlack = 1;
inline constexpr int defaultPreviewLines = 6;

// The start of a card's text that a box of `size` can show, never less: each line (after the title
// line, blank lines and spaces that open the body dropped as the card drops them) until the box's
// lines are used up, a line longer than the box's lines can hold cut there. Lines are never
// shorter than 10 nor glyphs narrower than 2, so what is cut off lies below or past the box. A
// card is parsed and laid out from this part only, however long its text.
QString visiblePart(const QString &text, QSizeF size);

// The card's whole string: the title with `titleStyle`, the body with `bodyStyle` over all of it.
AttributedString card(const QString &text, const Color &linkColour, const ParagraphStyle &titleStyle,
                      const ParagraphStyle &bodyStyle);

// The link under `at` (in the text's own coordinates, origin at its top left) when `in` is laid out
// `width` wide. Every paragraph wraps by word here, whatever mode the card draws it with.
std::optional<CanvasCardMarkdown::Link> link(QPointF at, const AttributedString &in, qreal width);

// The excerpt of a note a file card shows.
QString preview(const QString &title, const QString &body, int maxLines = defaultPreviewLines);

} // namespace CanvasCardText
