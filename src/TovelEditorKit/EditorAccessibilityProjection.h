#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelText/AttributedString.h"

#include <optional>

// The editor's text as a reader sees it in live preview, for assistive technology: hidden marks
// leave out, and what is drawn in their place (list bullets, footnote numbers, callout icons,
// rules, empty-block placeholders) is spoken instead.
namespace EditorAccessibilityProjection {

// None for a range with a negative start or length or reaching past the text.
std::optional<AttributedString> attributedString(TextRange range, const AttributedString &storage);
std::optional<QString> string(TextRange range, const AttributedString &storage);

} // namespace EditorAccessibilityProjection
