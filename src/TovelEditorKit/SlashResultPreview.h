#pragma once

#include "TovelText/AttributedString.h"

#include <QString>

// The small styled sample of what a piece of Markdown becomes, shown for the highlighted slash
// command: a bold "Heading 1" for "# ", an accent-coloured "A link to a note" for "[[".
namespace SlashResultPreview {

// The sample carries at most one attribute over its whole length (a font, a foreground or
// background colour, an underline or a strike-through); a plain sample carries none, so that it
// takes the style of the place that shows it. `size` is the size of the fonts the sample sets.
AttributedString make(const QString &text, qreal size = 11);

} // namespace SlashResultPreview
