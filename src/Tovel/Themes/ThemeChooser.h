#pragma once

#include "Tovel/Themes/ThemeChoice.h"
#include "Tovel/Themes/ThemePreviewPalette.h"
#include "Tovel/Themes/ThemeTilePage.h"

#include <QWidget>

#include <optional>

class ColourDot;
class QHBoxLayout;
class QLabel;
class ThemeSwatch;

// The row of theme tiles the user picks the application's theme with, optionally with the shown
// theme's name and description and its colour dots. The shown theme is the one under the pointer,
// else the chosen one. The chooser only edits the selection (a theme's raw value); applying the
// theme is the theme manager's business.
class ThemeChooser : public QWidget {
    Q_OBJECT
public:
    ThemeChooser(QString selection, QList<ThemeChoice> themes, QColor ring, bool showsPalette,
                 ThemeTileMetrics metrics, bool showsDescription, CustomThemeLoader loadCustom = {},
                 QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    // A change made elsewhere; no signal.
    void setSelection(const QString &selection);

    // The chosen theme: a selection naming no theme counts as the system theme.
    ThemeChoice chosen() const { return ThemeChoices::chosen(m_selection); }
    std::optional<ThemeChoice> hovered() const { return m_hovered; }
    ThemeChoice shown() const { return m_hovered.value_or(chosen()); }

    QList<ThemeSwatch *> swatches() const { return m_swatches; }
    // Absent when not shown.
    QLabel *nameLabel() const { return m_name; }
    QLabel *descriptionLabel() const { return m_description; }
    QList<ColourDot *> paletteDots() const { return m_dots; }

signals:
    // A pick by the user, written even when it is the chosen theme already.
    void selectionChanged(const QString &selection);

private:
    void tileHovered(ThemeChoice theme, bool entering);
    void pick(ThemeChoice theme);
    void refresh();
    void rebuildDots();

    QString m_selection;
    QList<ThemeChoice> m_themes;
    ThemeTileMetrics m_metrics;
    CustomThemeLoader m_loadCustom;
    std::optional<ThemeChoice> m_hovered;
    std::optional<ThemeChoice> m_dotsTheme;
    QList<ThemeSwatch *> m_swatches;
    QLabel *m_name = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_dotRow = nullptr;
    QHBoxLayout *m_dotLayout = nullptr;
    QList<ColourDot *> m_dots;
};
