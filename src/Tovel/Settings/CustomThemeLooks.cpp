/*
 * Makes complete themes from fixed hex colours and parses a theme's colours back for display. The
 * named looks all go through look(), and seed() picks one of them from the name of the theme the
 * user is leaving. No state is kept: every call returns a fresh value that the caller may edit.
 */
#include "Tovel/Settings/CustomThemeLooks.h"

#include "Tovel/Theme/TovelThemeManager.h"

namespace CustomThemeLooks {

namespace {
// Six neighbouring parameters have the same type, so swapped colours still compile; keep the order
// window, canvas, text, quiet text, divider, accent. The link override is not set here and keeps
// the type's own default.
TovelCustomTheme look(const char *window, const char *canvas, const char *text, const char *quiet, const char *divider,
                      const char *accent, std::optional<QString> lifted, bool dark)
{
    TovelCustomTheme theme;
    theme.windowBg = QString::fromLatin1(window);
    theme.canvasBg = QString::fromLatin1(canvas);
    theme.textPrimary = QString::fromLatin1(text);
    theme.textSecondary = QString::fromLatin1(quiet);
    theme.divider = QString::fromLatin1(divider);
    theme.accent = QString::fromLatin1(accent);
    theme.accentLightOverride = std::move(lifted);
    theme.prefersDark = dark;
    return theme;
}
} // namespace

TovelCustomTheme defaultTheme()
{
    // The only look without a lifted accent of its own. The editor then derives one from the
    // accent and shows "Follow the accent" ticked.
    return look("F2F3F5", "FFFFFF", "1A2029", "5B6672", "DFE3E8", "567195", std::nullopt, false);
}

TovelCustomTheme paper()
{
    return look("EFE8D8", "F7F1E5", "2A2418", "6E6450", "E2D9C4", "8A5A3B", QStringLiteral("B08A64"), false);
}

TovelCustomTheme white()
{
    return look("F4F4F4", "FFFFFF", "141414", "6E6E6E", "E4E4E4", "567195", QStringLiteral("7E93B0"), false);
}

TovelCustomTheme black()
{
    return look("0A0A0A", "000000", "EDEDE8", "8E8E88", "191919", "9DB6D6", QStringLiteral("B9CCE4"), true);
}

TovelCustomTheme seed(const QString &previousTheme)
{
    const std::optional<TovelThemeManager::Theme> theme = TovelThemeManager::Theme::fromRawValue(previousTheme);
    if (!theme)
        return defaultTheme();
    // There is no default label, so a compiler that warns about unhandled enum values will point
    // here when a theme is added.
    switch (*theme) {
    case TovelThemeManager::Theme::paper:
        return paper();
    case TovelThemeManager::Theme::white:
        return white();
    case TovelThemeManager::Theme::black:
        return black();
    case TovelThemeManager::Theme::system:
    case TovelThemeManager::Theme::custom:
        break;
    }
    return defaultTheme();
}

// The values are matched by position, so their order must agree with the members of
// CustomThemeColours.
CustomThemeColours colours(const TovelCustomTheme &theme)
{
    return CustomThemeColours{TovelCustomTheme::nsColor(theme.windowBg),    TovelCustomTheme::nsColor(theme.canvasBg),
                              TovelCustomTheme::nsColor(theme.textPrimary), TovelCustomTheme::nsColor(theme.textSecondary),
                              TovelCustomTheme::nsColor(theme.divider),     TovelCustomTheme::nsColor(theme.accent)};
}

} // namespace CustomThemeLooks
