#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;
class VaultStore;

// The launcher's own window while no vault is open: built at the first show, fixed in size, and
// reused for the rest of the process (closing it only hides it).
class TovelWelcomeWindow {
public:
    static constexpr QSize size{900, 632};
    static inline const QString identifier = QStringLiteral("tovel-welcome");

    TovelWelcomeWindow();
    ~TovelWelcomeWindow();

    // Builds the window on the first call; every call repaints its background and brings it front.
    void show(VaultStore &store);
    // Absent until the first show.
    QWidget *window() const { return m_window; }

    // The theme's window colour; absent (or unset) gives the system's window colour.
    std::function<std::optional<QColor>()> themeWindowColour;

    // Called once with the window when it is built (the application gives it its shortcuts).
    std::function<void(QWidget *)> prepare;

    // The launcher's frame when the hand-over last hid it while visible.
    std::optional<QRect> lastFrame;

private:
    void repaintChrome(const QList<QWidget *> &windows);

    QWidget *m_window = nullptr;
};
