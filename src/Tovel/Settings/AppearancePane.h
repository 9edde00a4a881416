#pragma once

#include "Tovel/Settings/CustomThemeEditor.h"
#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/Themes/ThemeTilePage.h"

#include <QPointer>

class Preferences;
class QLabel;
class SettingsSegments;
class ThemeChooser;
class TypographySettings;

// The first settings pane: light or dark, the theme (with the custom theme's editor while the
// custom theme is chosen), then the typography, caret and selection sections. Appearance and
// theme take effect in the whole application at once.
class AppearancePane : public SettingsGroupedForm {
    Q_OBJECT
public:
    explicit AppearancePane(Preferences &defaults, QWidget *parent = nullptr);

    static ThemeTileMetrics tileMetrics();

    SettingsSegments *appearancePicker() const { return m_appearance; }
    ThemeChooser *themeChooser() const { return m_chooser; }
    // Absent while another theme than the custom one is chosen.
    CustomThemeEditor *customThemeEditor() const { return m_editor; }
    TypographySettings *typography() const { return m_typography; }

private:
    void appearancePicked(const QString &value);
    void themePicked(const QString &value);
    void themeStored();

    Preferences &m_defaults;
    SettingsSection *m_colourSection = nullptr;
    SettingsSegments *m_appearance = nullptr;
    ThemeChooser *m_chooser = nullptr;
    QPointer<CustomThemeEditor> m_editor;
    TypographySettings *m_typography = nullptr;
};
