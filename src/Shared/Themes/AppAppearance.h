#pragma once

#include "TovelText/Color.h"

#include <QList>
#include <QString>

#include <optional>

class Preferences;
class QApplication;

// The appearance preference on its own, without regard to the theme: follow the desktop, light
// or dark.
class AppAppearance {
public:
    enum Case : quint8 { system, light, dark };

    constexpr AppAppearance(Case value = system) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<AppAppearance> allCases() { return {system, light, dark}; }
    // Exactly the three raw values.
    static std::optional<AppAppearance> fromRawValue(const QString &rawValue);
    QString rawValue() const;
    QString defaultLabel() const;
    QString localizationKey() const;
    // Nothing means follow the desktop.
    std::optional<Appearance> nsAppearance() const;

    // "appearancePreference".
    static QString defaultsKey();
    // "light" and "dark" give their cases; anything else, or nothing, gives system.
    static AppAppearance stored(const Preferences &defaults);
    // Sets the application's appearance to the case's; nothing happens without an application.
    static void apply(AppAppearance appearance, QApplication *application);
    // The stored case, applied to the running application when there is one.
    static void applyStored(const Preferences &defaults);

private:
    Case m_case;
};
