#pragma once

#include "Tovel/Theme/TovelCustomTheme.h"

#include <QColor>
#include <QHash>
#include <QWidget>

#include <functional>

class Preferences;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingsColourWell;
class SettingsSwitch;
class ThemeMiniPreview;

// One contrast reading of the custom theme: a check mark at or above the readable bar of 4.5:1,
// an orange warning below it, the label and the ratio with two decimals.
class ContrastReadingRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal readableRatio = 4.5;

    explicit ContrastReadingRow(const TovelCustomTheme::Reading &reading, QWidget *parent = nullptr);

    static QString ratioText(qreal ratio);
    bool passes() const { return m_passes; }
    QString symbolName() const { return m_symbol; }
    QColor symbolColour() const { return m_symbolColour; }
    QLabel *ratioLabel() const { return m_ratio; }

private:
    bool m_passes;
    QString m_symbol;
    QColor m_symbolColour;
    QLabel *m_ratio;
};

// Edits the user's custom theme while the custom theme is chosen: six colour wells, the lifted
// accent and the link colour that may follow the accent, the dark flag, a live miniature,
// contrast readings and two looks to start again from. Every edit is stored and applied at once.
//
// The theme is read once, when the editor is made; a stored theme changed elsewhere while it is
// open is not read again.
class CustomThemeEditor : public QWidget {
    Q_OBJECT
public:
    explicit CustomThemeEditor(Preferences &defaults, QWidget *parent = nullptr);

    const TovelCustomTheme &theme() const { return m_theme; }

    // Stores the edited theme and makes it the application's theme.
    void commit();

    // By the label shown beside it ("Window", "Page", ..., "Accent, lifted", "Links").
    SettingsColourWell *well(const QString &label) const;
    QCheckBox *followAccent() const { return m_followAccent; }
    QCheckBox *linksMatchAccent() const { return m_linksMatch; }
    SettingsSwitch *darkSwitch() const { return m_dark; }
    QPushButton *paperButton() const { return m_paper; }
    QPushButton *blackButton() const { return m_black; }
    ThemeMiniPreview *preview() const { return m_preview; }
    QList<ContrastReadingRow *> readingRows() const;

private:
    using Getter = std::function<QString(const TovelCustomTheme &)>;
    using Setter = std::function<void(TovelCustomTheme &, const QString &)>;
    SettingsColourWell *addWell(QWidget *row, const QString &label, Getter get, Setter set);
    void startAgain(const TovelCustomTheme &look);
    void refresh();

    Preferences &m_defaults;
    TovelCustomTheme m_theme;
    QList<std::pair<SettingsColourWell *, Getter>> m_wells;
    QHash<QString, SettingsColourWell *> m_wellsByLabel;
    QVBoxLayout *m_stack = nullptr;
    ThemeMiniPreview *m_preview = nullptr;
    QCheckBox *m_followAccent = nullptr;
    QCheckBox *m_linksMatch = nullptr;
    SettingsSwitch *m_dark = nullptr;
    QWidget *m_readings = nullptr;
    QVBoxLayout *m_readingRows = nullptr;
    QPushButton *m_paper = nullptr;
    QPushButton *m_black = nullptr;
};
