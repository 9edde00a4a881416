#pragma once

#include "TovelCore/Editing/EditorEdit.h"
#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

// Pasting a web address over selected text turns the selection into a Markdown link to it.
namespace LinkPaste {

// "[selected](address)", or absent when the paste should go ahead as usual: nothing selected or
// only blanks, the pasted text is not one web or mail address, the selection spans lines, holds
// "[" or "]", is an address itself, or touches a Markdown link or image of its line.
std::optional<QString> markdownLink(const std::optional<QString> &pasted, TextRange selection, const QString &text);

// The link in place of the selection, with the caret after it.
std::optional<EditorEdit> edit(const std::optional<QString> &pasted, TextRange selection, const QString &text);

} // namespace LinkPaste

// Insert Link: "[selection]()" with the caret where the user types next.
namespace LinkInsertion {

EditorEdit edit(const QString &text, TextRange selection);

} // namespace LinkInsertion
