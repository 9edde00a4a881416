/*
 * Watches the application's events through two filters installed on qApp: one turns a plain Escape
 * in the host's window into a callback, the other reports mouse moves. Each object installs its
 * filter in its constructor and removes it in its destructor, so its lifetime bounds the watching.
 */
#include "Tovel/Window/FocusHooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

FocusEscape::FocusEscape(QWidget *host, std::function<void()> leave) : QObject(host), m_host(host), m_leave(std::move(leave))
{
    qApp->installEventFilter(this);
}

FocusEscape::~FocusEscape()
{
    qApp->removeEventFilter(this);
}

bool FocusEscape::eventFilter(QObject *watched, QEvent *event)
{
    // m_host is a QPointer and reads null once the host is destroyed.
    if (!m_active || !m_host || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    // The key passes through here for the QWindow too, which is no QWidget; acting on widgets
    // alone keeps one press to one call.
    if (!widget || widget->window() != m_host->window())
        return false;
    if (m_leave)
        m_leave();
    return true;
}

FocusPointerMonitor::FocusPointerMonitor(std::function<void()> onPointerMoved, QWidget *parent)
    : QWidget(parent), m_onPointerMoved(std::move(onPointerMoved))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    qApp->installEventFilter(this);
}

FocusPointerMonitor::~FocusPointerMonitor()
{
    qApp->removeEventFilter(this);
}

bool FocusPointerMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // Every move reaches the window first, whether or not a widget under it tracks the mouse;
    // counting at the window only reports each move once.
    if (event->type() == QEvent::MouseMove && watched->isWindowType() && m_onPointerMoved)
        m_onPointerMoved();
    // Moves are only observed, so they still reach their widget.
    return false;
}
