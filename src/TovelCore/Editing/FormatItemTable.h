#pragma once

#include "TovelCore/Editing/BlockFormat.h"
#include "TovelCore/Editing/FormatItem.h"
#include "TovelCore/Editing/InlineFormattingSelection.h"

#include <QString>
#include <optional>

// What each formatting-bar item shows and does.
namespace FormatItems {

// The first ten items restyle paragraphs; the rest act on the selection's text.
bool isBlock(FormatItem item);
// The block format of a block item; absent for inline items.
std::optional<BlockFormat> blockFormat(FormatItem item);
// The inline format whose presence an inline item shows; absent for block items and for the
// items that insert or clear rather than mark ("wikilink", "image", "clearFormatting").
std::optional<InlineFormattingKind> inlineKind(FormatItem item);

// Block items take their block format's title and symbol, so the two vocabularies agree.
QString title(FormatItem item);
QString symbol(FormatItem item);
// The keys in the menu bar's own notation ("⌃⌘1", "⌘B"), for help texts only; absent when the
// item has no shortcut.
std::optional<QString> shortcutHint(FormatItem item);
// Neighbouring items of one group stand together on the bar.
int group(FormatItem item);

} // namespace FormatItems
