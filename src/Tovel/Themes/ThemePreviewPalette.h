#pragma once

#include "Tovel/Themes/ThemeChoice.h"
#include "TovelText/Color.h"

#include <QList>
#include <QPair>

#include <functional>
#include <optional>

// The custom theme's six page colours as its hex parser read them; a field that did not parse is
// absent. The theme manager's custom theme supplies them.
struct CustomThemeColours {
    std::optional<Color> windowBg;
    std::optional<Color> canvasBg;
    std::optional<Color> textPrimary;
    std::optional<Color> textSecondary;
    std::optional<Color> divider;
    std::optional<Color> accent;
};

// Reads the stored custom theme at each call; absent when none is stored or it cannot be decoded.
using CustomThemeLoader = std::function<std::optional<CustomThemeColours>()>;

// What a theme looks like before it is applied: seven fixed colours per theme, apart from the live
// colour roles (which describe the theme installed now).
struct ThemePreviewPalette {
    Color window;
    Color canvas;
    Color ink;
    Color secondary;
    Color divider;
    Color accent;
    // Ink on the accent: the automatic ink on it, resolved under each appearance it is drawn for.
    Color pillInk;

    // The custom theme's palette is read through `loadCustom` (nothing stored, or no loader: the
    // system palette).
    static ThemePreviewPalette of(ThemeChoice theme, const CustomThemeLoader &loadCustom = {});
    // Unparsable fields preview as the system text colour.
    static ThemePreviewPalette custom(const CustomThemeColours &colours);
    // Follows the light or dark appearance; its window and page ignore any installed palette.
    static const ThemePreviewPalette &system();
    static const ThemePreviewPalette &paper();
    static const ThemePreviewPalette &white();
    static const ThemePreviewPalette &black();

    // Window, Page, Text, Quiet text, Dividers, Accent (no `pillInk`).
    QList<QPair<QString, Color>> named() const;

    friend bool operator==(const ThemePreviewPalette &, const ThemePreviewPalette &) = default;
};
