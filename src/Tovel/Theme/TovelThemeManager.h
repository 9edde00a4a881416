#pragma once

#include "TovelText/Color.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// Turns the chosen theme ("TovelTheme") into the design tokens' palette override, the colour
// slots that text and drawing code read, and the application's light or dark appearance. Starts
// with `bootstrap()` and then follows every change of the preferences. Main thread only.
namespace TovelThemeManager {

class Theme {
public:
    enum Case : quint8 { system, paper, white, black, custom };

    constexpr Theme(Case value = system) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<Theme> allCases() { return {system, paper, white, black, custom}; }
    // Exactly the five raw values; anything else is no theme (and is applied as system).
    static std::optional<Theme> fromRawValue(const QString &rawValue);
    QString rawValue() const;

private:
    Case m_case;
};

// The colour slots. Until the first apply they hold the system's colours.
Color accentNSColor();
Color themeAccentNSColor();
Color linkNSColor();
Color secondaryNSColor();
Color tertiaryNSColor();
std::optional<Color> windowNSColor();

// Applies the stored theme and, once for the process, starts following changes of the
// preferences: a change of "TovelTheme", or any change while the custom theme is chosen,
// applies again, on the main thread.
void bootstrap();
// Applies a theme by its raw value.
void apply(const QString &rawValue);
// The raw value of the most recent apply (a custom theme with nothing stored ends as "system").
std::optional<QString> lastApplied();

// Announces each apply once the override, the slots and the appearance are in place, so that
// the shell can rebuild what it shows.
class Events : public QObject {
    Q_OBJECT
public:
    static Events &shared();
signals:
    void applied(const QString &rawValue);
};

} // namespace TovelThemeManager
