#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Escape leaves focus mode. Installed on a host widget; while active and while the host is shown,
// an application filter takes Escape pressed in the host's window, calls `leave` and stops the key
// there. Escape still reaches a window-modal sheet of that window and a text field being edited;
// other windows' keys pass untouched.
class FocusEscape : public QObject {
    Q_OBJECT
public:
    FocusEscape(QWidget *host, std::function<void()> leave);
    ~FocusEscape() override;

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setLeave(std::function<void()> leave) { m_leave = std::move(leave); }
    // Whether the application filter is in place now.
    bool isMonitoring() const { return m_monitoring; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void install();
    void remove();
    bool handleKey(QObject *watched, QEvent *event);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_window;
    std::function<void()> m_leave;
    bool m_active = false;
    bool m_monitoring = false;
};

// Puts a FocusEscape on `host` (one per host) and sets it active or not; the object lives as long
// as the host.
FocusEscape *focusEscape(QWidget *host, bool isActive, std::function<void()> leave);
