#pragma once

#include "TovelText/Color.h"

#include <QString>

#include <array>

// Four tones derived from an accent: other hues, a moderate saturation, and the accent's own
// relative luminance, so that any of them reads as well as the accent does.
namespace TovelTone {

// Degrees from the accent's hue, by tone index.
inline constexpr std::array<qreal, 4> hueOffsets{55, 140, 215, 300};

// Tone `index` (clamped to 0 to 3) of the accent as drawn in `appearance`, in sRGB.
Color tone(int index, const Color &accent, Appearance appearance);
// The hue name of that tone ("Rose", "Clay", ...).
QString name(int index, const Color &accent, Appearance appearance);
// The name of the band of the colour wheel that holds `degrees`.
QString hueName(qreal degrees);
// The colour as drawn in `appearance`, converted to sRGB; the colour itself when it has no
// sRGB value.
Color resolved(const Color &color, Appearance appearance);
// The relative luminance in sRGB; 0 for a colour without sRGB value.
qreal luminance(const Color &color);

} // namespace TovelTone
