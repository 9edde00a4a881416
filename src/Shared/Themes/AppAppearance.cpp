/*
 * Turns the stored appearance preference into the light or dark choice handed to
 * `ApplicationAppearance`. `applyStored` runs the whole path: read the preference, map it to a
 * case, then set that case's appearance on the running application. Following the desktop is
 * passed on as an empty optional.
 */
#include "Shared/Themes/AppAppearance.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/RawValues.h"

#include <QApplication>

std::optional<AppAppearance> AppAppearance::fromRawValue(const QString &rawValue)
{
    return caseWithRawValue<AppAppearance>(rawValue);
}

QString AppAppearance::rawValue() const
{
    switch (m_case) {
    case light:
        return QStringLiteral("light");
    case dark:
        return QStringLiteral("dark");
    case system:
        break;
    }
    return QStringLiteral("system");
}

QString AppAppearance::defaultLabel() const
{
    switch (m_case) {
    case light:
        return QStringLiteral("Light");
    case dark:
        return QStringLiteral("Dark");
    case system:
        break;
    }
    return QStringLiteral("Follow System");
}

QString AppAppearance::localizationKey() const
{
    // Dark gives "settings.theme.dark", so the raw values serve as translation keys as well as
    // stored values.
    return QStringLiteral("settings.theme.") + rawValue();
}

std::optional<Appearance> AppAppearance::nsAppearance() const
{
    switch (m_case) {
    case light:
        return Appearance::light;
    case dark:
        return Appearance::dark;
    case system:
        break;
    }
    return std::nullopt;
}

QString AppAppearance::defaultsKey()
{
    return QStringLiteral("appearancePreference");
}

AppAppearance AppAppearance::stored(const Preferences &defaults)
{
    const std::optional<QString> value = defaults.stringValue(defaultsKey());
    // A missing value equals neither string, and the comparison is case-sensitive, so "Dark" also
    // ends up as system.
    if (value == QLatin1String("light"))
        return light;
    if (value == QLatin1String("dark"))
        return dark;
    return system;
}

void AppAppearance::apply(AppAppearance appearance, QApplication *application)
{
    if (application)
        ApplicationAppearance::shared().set(*application, appearance.nsAppearance());
}

void AppAppearance::applyStored(const Preferences &defaults)
{
    // The cast gives null when there is no application or only a QCoreApplication, and `apply`
    // then does nothing.
    apply(stored(defaults), qobject_cast<QApplication *>(QCoreApplication::instance()));
}
