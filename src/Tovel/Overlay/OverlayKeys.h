#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Escape, Up and Down for an overlay, whatever control has the keyboard focus: while the overlay's
// view is on screen an application-wide filter runs the overlay's action for each of these keys
// and swallows the key; every other key passes untouched. Modifiers and the key's window are not
// looked at, so Shift+Down is Down. Attached to the view, it lives as long as the view.
class OverlayKeys : public QObject {
    Q_OBJECT
public:
    OverlayKeys(QWidget *view, std::function<void()> onEscape, std::function<void()> onUp, std::function<void()> onDown);
    ~OverlayKeys() override;

    // Whether the application filter is in place.
    bool isInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Monitor;
    void install();
    void remove();

    QPointer<QWidget> m_view;
    std::function<void()> m_onEscape;
    std::function<void()> m_onUp;
    std::function<void()> m_onDown;
    Monitor *m_monitor = nullptr;
    bool m_installed = false;
};
