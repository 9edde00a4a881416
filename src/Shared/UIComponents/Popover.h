#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// A small frameless window that points at a rectangle of another widget, below it when there is
// room. Transient: a click anywhere outside closes it, and it takes the keyboard focus.
// Semitransient: it closes when the user works in one of the application's own windows, and
// never takes the focus (for hover cards). It fades in unless animation is off (Reduce Motion).
class Popover : public QWidget {
public:
    enum class Behavior { transient, semitransient };

    // Takes ownership of `content`, which sets the popover's size.
    Popover(Behavior behavior, QWidget *content);
    ~Popover() override;

    Behavior behavior() const { return m_behavior; }
    QWidget *content() const { return m_content; }
    void setAnimated(bool animated) { m_animated = animated; }
    // Called once when the popover closes, however it closes.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // Shows the popover under `anchorRect`, given in `anchor`'s coordinates (above it when the
    // screen has no room below).
    void showRelativeTo(QWidget *anchor, const QRect &anchorRect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Behavior m_behavior;
    QWidget *m_content;
    bool m_animated = true;
    std::function<void()> m_onClose;
};
