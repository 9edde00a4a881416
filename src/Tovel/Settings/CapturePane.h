#pragma once

#include "Tovel/Settings/SettingsForm.h"
#include "TovelCore/Url/CaptureShortcut.h"

#include <QDateTime>

#include <functional>

class Preferences;
class QComboBox;
class QLabel;
class QLineEdit;
class QuickCaptureController;
class ShortcutRecorderField;

// The capture pane: where daily notes live and how they are named, and how quick capture works.
// It writes the preferences that the daily notes and quick capture read, previews today's note,
// and keeps the quick-capture controller's global key in step with the switch and the recorded
// combination. Showing the pane registers nothing.
class CapturePane : public SettingsGroupedForm {
    Q_OBJECT
public:
    // `capture` may be null (no running application); then only the preferences change.
    CapturePane(Preferences &defaults, QuickCaptureController *capture, QWidget *parent = nullptr);

    // The moment the previews are drawn for; the current time unless a test sets it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Draws the previews again, for a changed moment.
    void refreshPreviews();

    QLineEdit *dailyNoteFolder() const { return m_folder; }
    QComboBox *fileNameFormat() const { return m_format; }
    QLabel *today() const { return m_today; }
    SettingsSwitch *globalCapture() const { return m_global; }
    ShortcutRecorderField *shortcut() const { return m_recorder; }
    QLineEdit *lineFormat() const { return m_lineFormat; }

private:
    QString storedFormat() const;
    void globalCaptureTurned(bool on);
    void shortcutRecorded(const CaptureShortcut &shortcut);

    Preferences &m_defaults;
    QuickCaptureController *m_capture;
    QLineEdit *m_folder = nullptr;
    QComboBox *m_format = nullptr;
    QLabel *m_today = nullptr;
    SettingsSwitch *m_global = nullptr;
    ShortcutRecorderField *m_recorder = nullptr;
    QLineEdit *m_lineFormat = nullptr;
};
