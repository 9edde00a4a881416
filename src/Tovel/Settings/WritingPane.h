#pragma once

#include "Tovel/Settings/SettingsForm.h"

#include <QList>

class Preferences;
class QComboBox;
class SettingsStepperRow;
class WritingAidsSection;

// The second settings pane: writing, editing, keyboard and saving preferences, each control bound
// straight to its preference and following changes made elsewhere, then the writing aids.
class WritingPane : public SettingsGroupedForm {
    Q_OBJECT
public:
    static inline const QString autosaveDelayKey = QStringLiteral("TovelAutosaveDelay");

    static QString readingSpeedText(int value);
    // The reading speed's binding: what the stepper shows is the stored value as it is, even
    // outside the stepper's range; what it hands back is stored within the range, and a speed of
    // zero or less as the default.
    static int shownReadingSpeed(const Preferences &defaults);
    static void storeReadingSpeed(Preferences &defaults, int value);

    explicit WritingPane(Preferences &defaults, QWidget *parent = nullptr);

    // The switches in the order they are shown.
    const QList<SettingsSwitch *> &switches() const { return m_switches; }
    SettingsSwitch *switchNamed(const QString &label) const;
    SettingsStepperRow *readingSpeed() const { return m_readingSpeed; }
    QComboBox *autosavePicker() const { return m_autosave; }
    WritingAidsSection *writingAids() const { return m_writingAids; }

private:
    SettingsSwitch *addSwitch(SettingsSection *section, const QString &label, const QString &key, bool fallback,
                              const QString &help = {});
    void showAutosaveDelay();

    Preferences &m_defaults;
    QList<SettingsSwitch *> m_switches;
    SettingsStepperRow *m_readingSpeed = nullptr;
    QComboBox *m_autosave = nullptr;
    WritingAidsSection *m_writingAids = nullptr;
};
