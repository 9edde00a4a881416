/*
 * Turns the stored theme and appearance preference into light, dark or no fixed choice, and hands
 * the result to the application-wide appearance. Deciding is kept apart from applying, so
 * `effective` needs no application; it reads the preferences store only when the theme is a custom
 * one.
 */
#include "Tovel/Theme/TovelAppearance.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Tovel/Theme/TovelCustomTheme.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>

namespace TovelAppearance {

std::optional<Appearance> effective(const QString &theme, const QString &preference)
{
    if (theme == u"paper" || theme == u"white")
        return Appearance::light;
    if (theme == u"black")
        return Appearance::dark;
    if (theme == u"custom") {
        const std::optional<TovelCustomTheme> custom = TovelCustomTheme::load(Preferences::standard());
        // A custom theme that is missing or fails to decode counts as light; the preference is not
        // consulted for it.
        return custom && custom->prefersDark ? Appearance::dark : Appearance::light;
    }
    if (preference == u"light")
        return Appearance::light;
    if (preference == u"dark")
        return Appearance::dark;
    return std::nullopt;
}

bool applyIfPossible(QApplication *application)
{
    if (!application)
        return false;
    const Preferences &defaults = Preferences::standard();
    // A missing theme or preference reads as "system", which matches no branch of `effective` and
    // so ends as nullopt.
    const QString theme = defaults.stringValue(QStringLiteral("TovelTheme")).value_or(QStringLiteral("system"));
    const QString preference =
        defaults.stringValue(QStringLiteral("appearancePreference")).value_or(QStringLiteral("system"));
    ApplicationAppearance::shared().set(*application, effective(theme, preference));
    return true;
}

} // namespace TovelAppearance
