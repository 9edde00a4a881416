#pragma once

#include "Tovel/Theme/TovelCustomTheme.h"
#include "Tovel/Themes/ThemePreviewPalette.h"

#include <QString>

// The built-in starting points of a custom theme, and what the theme tiles and the miniature
// read of a custom theme.
namespace CustomThemeLooks {

// Neutral light: what a custom theme starts from when nothing else suggests a look.
TovelCustomTheme defaultTheme();
TovelCustomTheme paper();
TovelCustomTheme white();
TovelCustomTheme black();

// The look a first custom theme starts from when the user comes from `previousTheme`: paper,
// white and black copy their colours; anything else starts from the neutral light look.
TovelCustomTheme seed(const QString &previousTheme);

// The six page colours as parsed; fields that do not parse are absent.
CustomThemeColours colours(const TovelCustomTheme &theme);

} // namespace CustomThemeLooks
