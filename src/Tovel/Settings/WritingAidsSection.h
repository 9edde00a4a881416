#pragma once

#include "Tovel/Settings/SettingsForm.h"

#include <QPointer>

class Preferences;
class QLabel;
class QPushButton;
class WritingAidsSheet;

// The writing pane's last section: the writing aids' master switch, the promise with where else
// to switch them, and the button that opens the sheet with everything else.
class WritingAidsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit WritingAidsSection(Preferences &defaults, QWidget *parent = nullptr);

    // The promise and the other places to switch the aids, in the desktop's shortcut notation.
    static QString captionText();

    SettingsSwitch *enabledSwitch() const { return m_enabled; }
    QLabel *caption() const { return m_caption; }
    QPushButton *detailsButton() const { return m_details; }
    // Whether the sheet is shown; it exists only while it is.
    bool showsDetails() const;
    WritingAidsSheet *sheet() const;

private:
    void openSheet();

    Preferences &m_defaults;
    SettingsSwitch *m_enabled;
    QLabel *m_caption;
    QPushButton *m_details;
    QPointer<WritingAidsSheet> m_sheet;
};
