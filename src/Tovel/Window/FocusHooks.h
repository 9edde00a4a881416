#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Focus mode's keys and pointer, in their plain form: Escape leaves focus mode, and every pointer
// move over the application's windows is reported (focus mode brings its faded chrome back).

// While active, Escape pressed anywhere in the host's window calls `leave` and goes no further.
class FocusEscape : public QObject {
    Q_OBJECT
public:
    FocusEscape(QWidget *host, std::function<void()> leave);
    ~FocusEscape() override;

    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_host;
    std::function<void()> m_leave;
    bool m_active = false;
};

// An invisible widget that reports each pointer move over any of the application's windows while
// it exists.
class FocusPointerMonitor : public QWidget {
    Q_OBJECT
public:
    explicit FocusPointerMonitor(std::function<void()> onPointerMoved, QWidget *parent = nullptr);
    ~FocusPointerMonitor() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onPointerMoved;
};
