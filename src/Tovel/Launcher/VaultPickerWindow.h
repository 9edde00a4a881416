#pragma once

#include "Tovel/ShellContext.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

class Preferences;

// The editor window's own shape and frame around the launcher: the frame it comes back to, its
// growth out of launcher size, the enforcement after a hand-over, the guard that arms the window
// the main content sits in, and the pin that shrinks a window to launcher size. Frames are window
// geometries without decorations, in Qt's screen coordinates.
namespace VaultPickerWindow {

inline const QString frameKey = QStringLiteral("TovelEditorWindowFrame");
inline const QString launcherSizedKey = QStringLiteral("TovelWindowIsLauncherSized");
// Where the frame autosave keeps the window's saved geometry.
inline const QString autosaveKey = QStringLiteral("TovelEditorWindowGeometry");
inline const QString editorIdentifier = QStringLiteral("tovel-editor");

inline constexpr QSize pinnedContentSize{820, 560};
inline constexpr int editorWidth = 1000;
inline constexpr int retryDelayMs = 100;
inline constexpr int lastAttempt = 30;
inline constexpr int growthMs = 220;
inline const QRect noScreenArea{0, 0, 1440, 900};

// The stored frame when it is larger than the launcher and lies wholly on `visible`; otherwise
// a frame 80 points smaller than `visible` (at most 1180 by 800), centred on it.
QRect restoredFrame(const QRect &visible, const Preferences &preferences);
// The visible area of the window's screen, else of the primary screen, else `noScreenArea`.
QRect visibleAreaOf(const QWidget *window);

// Gives the window its editor frame, animated when it still has the size of the launcher the
// hand-over last hid (`animated` absent), or as told. Consumes the launcher's last frame.
// Returns whether it animated.
bool growToEditorFrame(QWidget *window, std::optional<bool> animated, ShellContext context);

// Finds the visible editor window and gives it its shape and frame, retrying every 0.1 seconds
// while there is none, up to attempt 30; the first window found gets the frame observers.
void enforceEditorFrame(ShellContext context, int attempt);

// Window traces with the window's frame and flags, only while traces are on.
void trace(const QString &label, const QWidget *window, const Preferences &preferences);

// The frame observers go once per process; tests start afresh.
void forgetObserversForTesting();

// Saves and restores a window's geometry under `autosaveKey` while autosaving is on.
namespace Autosave {
bool restore(QWidget *window, const Preferences &preferences);
void setEnabled(QWidget *window, bool enabled, Preferences &preferences);
} // namespace Autosave

// Lives in the background of the main window's content and arms the window it comes into.
class EditorWindowGuard final : public QWidget {
public:
    EditorWindowGuard(ShellContext context, QWidget *parent = nullptr);
    void attach(QWidget *window);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    ShellContext m_context;
    QPointer<QWidget> m_window;
    bool m_attached = false;
};

// Pins the window it is placed in to launcher size while it lives there, and gives the window its
// editor frame back when it goes. No view places it today; it is built and kept for that.
class Pin final : public QWidget {
public:
    Pin(ShellContext context, QWidget *parent = nullptr);
    ~Pin() override;
    void pin(QWidget *window);
    void release();
    bool isPinned() const { return m_pinned; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ShellContext m_context;
    QPointer<QWidget> m_window;
    bool m_pinned = false;
};

} // namespace VaultPickerWindow
