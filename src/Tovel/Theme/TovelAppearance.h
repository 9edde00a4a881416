#pragma once

#include "TovelText/Color.h"

#include <QString>

#include <optional>

class QApplication;

// The application's light or dark appearance as the theme and "appearancePreference" decide it.
namespace TovelAppearance {

// Paper and white are light, black is dark, a custom theme follows its own wish; otherwise the
// preference decides: "light", "dark", or anything else to follow the desktop (nothing).
std::optional<Appearance> effective(const QString &theme, const QString &preference);

// Sets the application's appearance from the stored theme and preference. Without an
// application (early start-up, model code) it changes nothing and returns false.
bool applyIfPossible(QApplication *application);

} // namespace TovelAppearance
