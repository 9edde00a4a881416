/*
 * Resolves design tokens at the moment they are asked for. The override-aware colour roles look in
 * one process-wide slot on each call and fall back to a built-in light and dark pair, while the
 * fixed roles don't consult it. Font tokens behave differently: apart from `readingBodyNSFont`,
 * each is made at its first call and the same object is returned from then on.
 */
#include "Shared/Themes/ZanthTheme.h"

#include "Shared/Themes/ZanthWritingPalette.h"

#include "TovelText/SystemFonts.h"

namespace ZanthTheme {

namespace {

// A function-local static is constructed by its first use, so a role can be read even while other
// globals are being initialised.
std::optional<PaletteOverride> &overrideSlot()
{
    static std::optional<PaletteOverride> slot;
    return slot;
}

Color pair(int lr, int lg, int lb, int dr, int dg, int db)
{
    return Color(QColor(lr, lg, lb), QColor(dr, dg, db));
}

template <typename Field>
Color overridden(Field field, Color builtIn)
{
    // `field` is a pointer to member, so one function serves the roles whose override field is
    // mandatory. The caller computes the built-in colour either way.
    const std::optional<PaletteOverride> &current = overrideSlot();
    return current ? (*current).*field : builtIn;
}

} // namespace

const std::optional<PaletteOverride> &paletteOverride()
{
    return overrideSlot();
}

void setPaletteOverride(std::optional<PaletteOverride> override)
{
    // An empty value restores the built-in pairs. Nothing is signalled from here, so what is on
    // screen changes only when it next reads its colours.
    overrideSlot() = std::move(override);
}

Color baseWindowBg() { return pair(245, 245, 247, 30, 30, 30); }
Color baseCanvasBg() { return pair(255, 255, 255, 0, 0, 0); }
Color baseTovelAccent() { return pair(86, 113, 149, 136, 157, 186); }

Color windowBg() { return overridden(&PaletteOverride::windowBg, baseWindowBg()); }
Color canvasBg() { return overridden(&PaletteOverride::canvasBg, baseCanvasBg()); }
Color textPrimary() { return overridden(&PaletteOverride::textPrimary, pair(29, 29, 31, 245, 245, 247)); }
Color textSecondary() { return overridden(&PaletteOverride::textSecondary, pair(110, 110, 115, 161, 161, 166)); }
Color dividerColor() { return overridden(&PaletteOverride::dividerColor, pair(210, 210, 215, 56, 56, 58)); }
Color tovelAccent() { return overridden(&PaletteOverride::accent, baseTovelAccent()); }
Color tovelAccentLight() { return overridden(&PaletteOverride::accentLight, pair(123, 147, 179, 165, 181, 203)); }

Color onAccent()
{
    // Kept apart from `overridden`, since a palette may be installed and still leave this one
    // colour out.
    const std::optional<PaletteOverride> &current = overrideSlot();
    if (current && current->onAccent)
        return *current->onAccent;
    return pair(255, 255, 255, 30, 30, 30);
}

// Same numbers as `baseTovelAccent`, but this one stays put when a palette changes `tovelAccent`.
Color zanthAccent() { return pair(86, 113, 149, 136, 157, 186); }
Color onZanthAccent() { return pair(255, 255, 255, 14, 21, 32); }
Color accentBlue() { return pair(0, 122, 255, 10, 132, 255); }
Color caution() { return pair(138, 90, 59, 198, 139, 94); }
Color paperBg() { return ZanthWritingPalettes::paper().override().canvasBg; }

namespace {
Font token(qreal size, QFont::Weight weight, FontDesign design = FontDesign::standard)
{
    return SystemFonts::font(size, weight, design);
}
} // namespace

const Font &headerFont()
{
    static const Font font = token(13, QFont::DemiBold);
    return font;
}

const Font &bodyFont()
{
    static const Font font = token(14, QFont::Normal);
    return font;
}

const Font &dataFont()
{
    static const Font font = token(12, QFont::Normal, FontDesign::rounded);
    return font;
}

const Font &readingBodyFont()
{
    static const Font font = token(readingBodyPointSize, QFont::Normal);
    return font;
}

const Font &labelFont()
{
    static const Font font = token(11, QFont::Medium);
    return font;
}

const Font &monoFont()
{
    static const Font font = token(12, QFont::Normal, FontDesign::monospaced);
    return font;
}

const Font &captionFont()
{
    static const Font font = token(11, QFont::Normal);
    return font;
}

Font readingBodyNSFont()
{
    return Font::systemFont(readingBodyPointSize);
}

} // namespace ZanthTheme
