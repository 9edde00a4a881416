#pragma once

#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <optional>

// The design tokens almost every view reads: colour roles, the type scale and layout metrics.
// Motion lives in ZanthMotion.h, the view helpers in ViewHelpers.h.
namespace ZanthTheme {

// The colours a writing palette or the custom theme puts in place of the built-in roles.
struct PaletteOverride {
    Color windowBg;
    Color canvasBg;
    Color textPrimary;
    Color textSecondary;
    Color dividerColor;
    Color accent;
    Color accentLight;
    // Absent: `onAccent` keeps its built-in pair.
    std::optional<Color> onAccent;

    friend bool operator==(const PaletteOverride &, const PaletteOverride &) = default;
};

// The process-wide override, absent at launch. Only the theme manager writes it (main thread);
// every override-aware role reads it on each access, so a new one is seen at the next read.
const std::optional<PaletteOverride> &paletteOverride();
void setPaletteOverride(std::optional<PaletteOverride> override);

// -- Colour roles. The override-aware ones return the override's field when one is installed.
Color windowBg();
Color canvasBg();
Color textPrimary();
Color textSecondary();
Color dividerColor();
Color tovelAccent();
Color tovelAccentLight();
Color onAccent();

// The built-in pairs, override ignored.
Color baseWindowBg();
Color baseCanvasBg();
Color baseTovelAccent();

// Fixed pairs that no theme replaces.
Color zanthAccent();
Color onZanthAccent();
Color accentBlue();
Color caution();
// The page colour of the paper writing palette, in every appearance.
Color paperBg();

// -- Type. Made once, on first use, from the system font designs.
const Font &headerFont();
const Font &bodyFont();
const Font &dataFont();
const Font &readingBodyFont();
const Font &labelFont();
const Font &monoFont();
const Font &captionFont();
// The 15-point system font, made on every read, for text views that must match readingBodyFont.
Font readingBodyNSFont();

// -- Metrics, in points unless stated.
inline constexpr qreal readingBodyPointSize = 15;
inline constexpr qreal readingBodyLineSpacing = 9;
inline constexpr qreal labelTracking = 0.5;
// A multiple of the font size.
inline constexpr qreal bodyLineHeight = 1.5;
inline constexpr qreal bodyMaxWidth = 700;
inline constexpr qreal containerRadius = 8;
inline constexpr qreal inputRadius = 4;
inline constexpr qreal inspectorWidth = 250;
inline constexpr qreal toolbarHeight = 36;
inline constexpr qreal toolbarPadding = 12;
inline constexpr qreal pageMargin = 72;
// A fraction.
inline constexpr double liquidGlassOpacity = 0.75;
inline constexpr qreal liquidGlassBlur = 20;

} // namespace ZanthTheme

// The title line of a document and the path under it.
namespace TovelDocumentTitle {
inline constexpr qreal size = 30;
inline constexpr qreal tracking = -0.66;
inline constexpr qreal pathSize = 11;
} // namespace TovelDocumentTitle
