#pragma once

#include "Tovel/Themes/ColourDotRow.h"

#include <QWidget>

class Preferences;
class SettingsColourWell;

// The caret's or the selection's colour: a dot per preset (the theme's accent, ink and four tones
// of the accent) and a custom colour well. Reads and writes only its two preferences: the choice's
// raw value and the custom colour as six hex digits.
class EditorColourRow : public QWidget {
    Q_OBJECT
public:
    EditorColourRow(Preferences &defaults, QString choiceKey, QString customKey, QWidget *parent = nullptr);

    // The dots as they are offered now: their labels and colours follow the current accent and
    // appearance.
    static QList<ColourDotRow::Choice> choices();

    ColourDotRow *dots() const { return m_dots; }
    SettingsColourWell *well() const { return m_well; }
    // Whether the ring around the well shows (the custom colour is chosen).
    bool wellRingShown() const;
    // The ring's rectangle, three points outside the well.
    QRectF wellRing() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildDots();
    void refresh();
    QString storedChoice() const;

    Preferences &m_defaults;
    QString m_choiceKey;
    QString m_customKey;
    ColourDotRow *m_dots = nullptr;
    SettingsColourWell *m_well = nullptr;
};
