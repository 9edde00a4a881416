#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

// Gives the window it sits in the theme's background colour. It draws nothing and takes no room;
// the colour reaches the window on the next turn of the event loop after the chrome is made and
// after each update, and only while the chrome is inside a window. The window's flags are left as
// they are: the window manager draws the title bar.
class TovelWindowChrome : public QWidget {
    Q_OBJECT
public:
    // No colour: the system's window colour.
    explicit TovelWindowChrome(std::optional<QColor> background, QWidget *parent = nullptr);

    const std::optional<QColor> &background() const { return m_background; }
    void update(std::optional<QColor> background);

    // The window look: the colour on the window that hosts `view`; nothing when it is in none.
    static void applyLook(QWidget *view, const std::optional<QColor> &background);

private:
    void schedule();

    std::optional<QColor> m_background;
};
