#pragma once

#include "Tovel/Theme/TovelCaret.h"

// The editor's selection colour: one of the caret's colour choices, drawn at 28 per cent.
namespace TovelSelection {

// "TovelSelectionColour" and "TovelSelectionCustom".
TovelCaret::Colour colourChoice();
Color background();
Color background(TovelCaret::Colour choice, const std::optional<QString> &customHex);

} // namespace TovelSelection
