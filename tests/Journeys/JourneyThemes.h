#pragma once

// What the theme journeys share: the contrast a text needs, the looks they start the window in,
// and a place where text is drawn.

#include "TovelCore/Support/Preferences.h"

#include <QByteArray>
#include <QRect>
#include <QString>

class QWidget;

namespace JourneyThemes {

// Body text must reach 4.5:1 against its background, secondary text 3:1.
constexpr double body = 4.5;
constexpr double secondary = 3;

inline const QByteArray darkCustom = R"({"windowBg":"1B2430","canvasBg":"10161E","textPrimary":"E6EDF3","textSecondary":"9AA7B4","divider":"2A3440","accent":"7FB3FF","prefersDark":true})";
inline const QByteArray lightCustom = R"({"windowBg":"EEF1EC","canvasBg":"FBFCF8","textPrimary":"1F2A1C","textSecondary":"56634F","divider":"D3DBCC","accent":"3D6B35","prefersDark":false})";

// A theme and an appearance as the settings store them; `custom` is the custom theme's JSON.
struct Look {
    const char *name;
    const char *theme;
    const char *appearance;
    QByteArray custom = {};
};

// Stores `look` as the user's choice; the window takes it when it starts.
inline void choose(const Look &look)
{
    Preferences &preferences = Preferences::standard();
    preferences.setValue(QStringLiteral("TovelTheme"), QString::fromLatin1(look.theme));
    preferences.setValue(QStringLiteral("appearancePreference"), QString::fromLatin1(look.appearance));
    if (!look.custom.isEmpty())
        preferences.setValue(QStringLiteral("TovelCustomTheme"), QString::fromUtf8(look.custom));
}

// One place where text is drawn: the widget, the text's rectangle in it, and the contrast it needs.
struct Probe {
    QString surface;
    QWidget *widget = nullptr;
    QRect rect;
    double minimum = body;
    // Drawn straight on the page, whose colour must show behind it.
    bool onPage = false;
};

} // namespace JourneyThemes
