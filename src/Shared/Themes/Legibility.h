#pragma once

#include "TovelText/Color.h"

#include <optional>

// Contrast after WCAG 2.0's relative luminance and contrast ratio, for choosing readable inks on
// coloured backgrounds. Colours are read as resolved for the current drawing appearance; a colour
// without sRGB value has no luminance, and each function says what it does then.
namespace Legibility {

inline constexpr qreal minContrast = 4.5;

// Near-black (white level 0.03) and white inks, made once.
const Color &darkInk();
const Color &lightInk();

std::optional<qreal> relativeLuminance(const Color &color);
// From 1 to 21; absent when either colour has no luminance.
std::optional<qreal> contrastRatio(const Color &a, const Color &b);
// At least 4.5:1, or not measurable (then it is taken as legible).
bool isLegible(const Color &ink, const Color &background);
// The ink of the two with the higher contrast; a tie, or a background without luminance, gives
// the dark ink.
Color automaticInk(const Color &background);
// The ink moved in brightness, then in saturation, until it reaches 4.5:1 on the background;
// grey-like inks and inks that cannot get there give the automatic ink.
Color legibleVariant(const Color &ink, const Color &background);

} // namespace Legibility
