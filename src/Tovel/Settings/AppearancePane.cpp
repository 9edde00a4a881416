/*
 * Builds the appearance, theme and typography controls and ties the first two to their stored
 * preferences. A pick writes the preference, and the callbacks registered with followPreferences
 * read the stored value back into the control, so a change made elsewhere takes the same path. The
 * custom theme's editor is created and removed only in themeStored, according to the stored theme
 * and not the click. The preferences are held by reference and must outlive the pane.
 */
#include "Tovel/Settings/AppearancePane.h"

#include "Shared/Themes/SystemColors.h"
#include "Tovel/Settings/CustomThemeEditor.h"
#include "Tovel/Settings/CustomThemeLooks.h"
#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Settings/SettingsCaption.h"
#include "Tovel/Settings/SettingsSegments.h"
#include "Tovel/Settings/TypographySettings.h"
#include "Tovel/Theme/TovelAppearance.h"
#include "Tovel/Theme/TovelCustomTheme.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Themes/ThemeChooser.h"
#include "TovelCore/Support/Preferences.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QApplication>
#include <QLabel>

namespace {
const QString appearanceKey = QStringLiteral("appearancePreference");
const QString themeKey = QStringLiteral("TovelTheme");

// Both keys share the fallback "system", so an unset appearance selects the first segment.
QString stored(const Preferences &defaults, const QString &key)
{
    return defaults.stringValue(key).value_or(QStringLiteral("system"));
}
} // namespace

AppearancePane::AppearancePane(Preferences &defaults, QWidget *parent)
    : SettingsGroupedForm(parent), m_defaults(defaults)
{
    m_colourSection = addSection(QStringLiteral("Colour and theme"));
    m_appearance = new SettingsSegments({{QStringLiteral("system"), QStringLiteral("Follow System")},
                                         {QStringLiteral("light"), QStringLiteral("Light")},
                                         {QStringLiteral("dark"), QStringLiteral("Dark")}},
                                        stored(defaults, appearanceKey));
    m_colourSection->addRow(QStringLiteral("Appearance"), m_appearance);
    connect(m_appearance, &SettingsSegments::picked, this, &AppearancePane::appearancePicked);
    m_colourSection->addWidget(settingsCaption(QStringLiteral("Overrides the system light/dark setting for Tovel only.")));

    auto *themeTitle = new QLabel(QStringLiteral("Theme"));
    QFont headline = ZanthTheme::bodyFont().qfont();
    headline.setWeight(QFont::DemiBold);
    themeTitle->setFont(headline);
    themeTitle->setContentsMargins(0, 4, 0, 0);
    QPalette palette = themeTitle->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textPrimary().resolved());
    themeTitle->setPalette(palette);
    m_colourSection->addWidget(themeTitle);

    Preferences *source = &defaults;
    // The loader reads the preferences at each call, so it gives the custom theme as stored at
    // that moment, or nothing when none can be loaded. It captures a pointer to the preferences
    // and not the pane.
    const CustomThemeLoader loadCustom = [source]() -> std::optional<CustomThemeColours> {
        if (const std::optional<TovelCustomTheme> theme = TovelCustomTheme::load(*source))
            return CustomThemeLooks::colours(*theme);
        return std::nullopt;
    };
    m_chooser = new ThemeChooser(stored(defaults, themeKey),
                                 {ThemeChoice::system, ThemeChoice::paper, ThemeChoice::white, ThemeChoice::black,
                                  ThemeChoice::custom},
                                 SystemColors::controlAccent().resolved(), true, tileMetrics(), true, loadCustom);
    m_colourSection->addWidget(m_chooser);
    connect(m_chooser, &ThemeChooser::selectionChanged, this, &AppearancePane::themePicked);

    m_typography = new TypographySettings(defaults);
    addWidget(m_typography);

    // Sets the starting state by hand, so a pane opened with the custom theme already stored gets
    // its editor. It has to follow the creation of the chooser and the colour section, which it
    // uses.
    themeStored();
    followPreferences(this, defaults, {appearanceKey}, [this] { m_appearance->setSelection(stored(m_defaults, appearanceKey)); });
    followPreferences(this, defaults, {themeKey}, [this] { themeStored(); });
}

ThemeTileMetrics AppearancePane::tileMetrics()
{
    return ThemeTileMetrics{88, 56, 9, 2.5, 3, 12, 11};
}

void AppearancePane::appearancePicked(const QString &value)
{
    // The value is stored before the call below, which is handed the application but not the
    // value. The cast gives null when the running instance is not a QApplication.
    m_defaults.setValue(appearanceKey, value);
    TovelAppearance::applyIfPossible(qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void AppearancePane::themePicked(const QString &value)
{
    // Read before the new value is written: the seed is built from the theme being left, and after
    // the write this would return "custom".
    const QString previous = stored(m_defaults, themeKey);
    // A first custom theme is seeded before the choice is stored, so that the editor, which
    // appears with the choice, starts from the seed.
    const bool seeds = value == QLatin1String("custom") && !TovelCustomTheme::load(m_defaults);
    if (seeds)
        CustomThemeLooks::seed(previous).save(m_defaults);
    m_defaults.setValue(themeKey, value);
    if (seeds)
        TovelThemeManager::apply(value);
}

// Compares the stored theme with whether an editor exists, so a repeated call with the same theme
// neither adds a second editor nor replaces the current one.
void AppearancePane::themeStored()
{
    const QString theme = stored(m_defaults, themeKey);
    m_chooser->setSelection(theme);
    const bool custom = theme == QLatin1String("custom");
    if (custom && !m_editor) {
        m_editor = new CustomThemeEditor(m_defaults);
        m_colourSection->addWidget(m_editor);
    } else if (!custom && m_editor) {
        // deleteLater acts only once control returns to the event loop, so the editor is hidden
        // now. Clearing the pointer at once lets a quick return to the custom theme build a new
        // editor instead of finding the one about to go.
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
}
