/*
 * Builds the colour sets for theme previews. of() picks one by theme; the fixed and system sets
 * are function-local statics made on first use, while a custom set is built from the loader's
 * result at each call. They all go through make(), which takes six colours and derives the
 * seventh, the ink on the accent.
 */
#include "Tovel/Themes/ThemePreviewPalette.h"

#include "Shared/Themes/Legibility.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QCoreApplication>

namespace {

Color inkOnAccent(const Color &accent)
{
    // The accent may itself differ between light and dark, so the requested appearance is held
    // while the ink is worked out from it. The lambda keeps its own copy of the accent and can
    // outlive this call.
    return Color::dynamic([accent](Appearance appearance) {
        const Color::DrawingAppearance drawing(appearance);
        return Legibility::automaticInk(accent).resolved(appearance);
    });
}

ThemePreviewPalette make(Color window, Color canvas, Color ink, Color secondary, Color divider, Color accent)
{
    const Color pillInk = inkOnAccent(accent);
    return {window, canvas, ink, secondary, divider, accent, pillInk};
}

ThemePreviewPalette fixed(QRgb window, QRgb canvas, QRgb ink, QRgb secondary, QRgb divider, QRgb accent)
{
    // QColor's QRgb constructor ignores the alpha byte and makes the colour opaque, so six hex
    // digits are enough: 0xEFE8D8 is 239, 232, 216.
    return make(QColor(window), QColor(canvas), QColor(ink), QColor(secondary), QColor(divider), QColor(accent));
}

} // namespace

const ThemePreviewPalette &ThemePreviewPalette::system()
{
    // Made once, so that every read is the same palette (its ink on the accent included).
    // The accent stands for the named colour "TovelPreviewDefaultAccent": dark gives the dark
    // value, light or no match the light one.
    static const ThemePreviewPalette palette =
        make(ZanthTheme::baseWindowBg(), ZanthTheme::baseCanvasBg(), SystemColors::label(),
             SystemColors::secondaryLabel(), SystemColors::separator(),
             Color(QColor(86, 113, 149), QColor(136, 157, 186)));
    return palette;
}

const ThemePreviewPalette &ThemePreviewPalette::paper()
{
    static const ThemePreviewPalette palette = fixed(0xEFE8D8, 0xF7F1E5, 0x2A2418, 0x6E6450, 0xE2D9C4, 0x8A5A3B);
    return palette;
}

const ThemePreviewPalette &ThemePreviewPalette::white()
{
    static const ThemePreviewPalette palette = fixed(0xF4F4F4, 0xFFFFFF, 0x141414, 0x6E6E6E, 0xE4E4E4, 0x567195);
    return palette;
}

const ThemePreviewPalette &ThemePreviewPalette::black()
{
    static const ThemePreviewPalette palette = fixed(0x0A0A0A, 0x000000, 0xEDEDE8, 0x8E8E88, 0x191919, 0x9DB6D6);
    return palette;
}

ThemePreviewPalette ThemePreviewPalette::custom(const CustomThemeColours &colours)
{
    // Each missing field falls back on its own and leaves the others as stored. A missing accent
    // also makes the pill ink follow the fallback colour.
    const Color fallback = SystemColors::text();
    return make(colours.windowBg.value_or(fallback), colours.canvasBg.value_or(fallback),
                colours.textPrimary.value_or(fallback), colours.textSecondary.value_or(fallback),
                colours.divider.value_or(fallback), colours.accent.value_or(fallback));
}

ThemePreviewPalette ThemePreviewPalette::of(ThemeChoice theme, const CustomThemeLoader &loadCustom)
{
    switch (theme) {
    case ThemeChoice::paper:
        return paper();
    case ThemeChoice::white:
        return white();
    case ThemeChoice::black:
        return black();
    case ThemeChoice::custom:
        // Calling an empty std::function throws, so the loader is tested first.
        if (loadCustom)
            if (const std::optional<CustomThemeColours> stored = loadCustom())
                return custom(*stored);
        return system();
    case ThemeChoice::system:
        break;
    }
    return system();
}

QList<QPair<QString, Color>> ThemePreviewPalette::named() const
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("ThemePreviewPalette", text); };
    return {{tr("Window"), window}, {tr("Page"), canvas},     {tr("Text"), ink},
            {tr("Quiet text"), secondary}, {tr("Dividers"), divider}, {tr("Accent"), accent}};
}
