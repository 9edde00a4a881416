#pragma once

#include "TovelCore/Url/CaptureShortcut.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The button that records the quick-capture key combination: a click starts listening, and the
// next combination pressed anywhere in the application that holds Ctrl, Alt or Meta becomes the
// shortcut. While it listens an application event filter swallows every key press, so nothing
// reaches a window or a menu; the filter goes with the recording, also when the field is hidden or
// destroyed.
class ShortcutRecorderField : public QWidget {
    Q_OBJECT
public:
    // The shortcut shown and changed, read and written through its owner.
    struct Binding {
        std::function<CaptureShortcut()> get;
        std::function<void(const CaptureShortcut &)> set;
    };

    ShortcutRecorderField(Binding shortcut, bool isEnabled, QWidget *parent = nullptr);
    ~ShortcutRecorderField() override;

    // Whether the line naming another desktop feature that owns a combination is shown. Off in
    // the application: those combinations are the original platform's, and through this key
    // mapping they belong to nothing here, so the line would be false. Tests turn it on.
    static bool warnsAboutSystemOwners();
    static void setWarnsAboutSystemOwners(bool warns);

    bool isRecording() const { return m_filterInstalled; }
    bool isRejected() const { return m_rejected; }
    // Disables both buttons; a recording under way goes on until it ends.
    void setRecorderEnabled(bool enabled);
    // Shows the bound shortcut again, for a change made elsewhere.
    void refresh();

    QPushButton *recordButton() const { return m_record; }
    // Shown only while the shortcut differs from the default.
    QPushButton *resetButton() const { return m_reset; }
    // Hidden when there is nothing to say.
    QLabel *message() const { return m_message; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void start();
    void stop();
    void removeFilter();
    void keyPressed(Qt::Key key, Qt::KeyboardModifiers modifiers);

    Binding m_shortcut;
    bool m_filterInstalled = false;
    bool m_rejected = false;
    QPushButton *m_record;
    QPushButton *m_reset;
    QLabel *m_message;
};
