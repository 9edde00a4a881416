/*
 * Turns an Escape press in one window into a callback. One event filter on the host stays for the
 * object's life and follows Show and Hide; a second one on the application exists while the object
 * is active and the host is visible. setActive and those host events both go through update, which
 * adds or drops the application filter, and key presses then pass through handleKey.
 */
#include "TovelEditorKit/FocusEscape.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// A sheet is a window-modal dialog of the window, open now.
bool hasSheet(const QWidget *window)
{
    // The search is recursive and includes dialogs, since a window given a parent is still that
    // parent's child object.
    const auto children = window->findChildren<QWidget *>();
    for (const QWidget *child : children) {
        if (child->isWindow() && child->isVisible() && child->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

// Escape in a single-line field belongs to the field (it ends the editing or clears a search).
bool isEditingField(const QWidget *window, QObject *watched)
{
    // The focus widget counts as well: a key the field ignores is offered to its parents, so the
    // watched object may then be a container.
    return qobject_cast<QLineEdit *>(watched) || qobject_cast<QLineEdit *>(window->focusWidget());
}

} // namespace

FocusEscape::FocusEscape(QWidget *host, std::function<void()> leave)
    : QObject(host), m_host(host), m_leave(std::move(leave))
{
    host->installEventFilter(this);
}

FocusEscape::~FocusEscape()
{
    remove();
}

void FocusEscape::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

void FocusEscape::update()
{
    // The wish is compared with m_monitoring, so repeated calls with nothing changed do nothing.
    const bool wanted = m_active && m_host && m_host->isVisible();
    if (wanted && !m_monitoring)
        install();
    else if (!wanted && m_monitoring)
        remove();
}

void FocusEscape::install()
{
    remove();
    m_window = m_host->window();
    qApp->installEventFilter(this);
    m_monitoring = true;
}

void FocusEscape::remove()
{
    if (!m_monitoring)
        return;
    qApp->removeEventFilter(this);
    m_monitoring = false;
    m_window = nullptr;
}

bool FocusEscape::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            update();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !m_monitoring)
        return false;
    return handleKey(watched, event);
}

bool FocusEscape::handleKey(QObject *watched, QEvent *event)
{
    if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    // The application filter also sees the key at the native QWindow, which is not a QWidget; the
    // failed cast lets it travel on to the widgets.
    if (!widget || !m_window || widget->window() != m_window)
        return false;
    if (hasSheet(m_window) || isEditingField(m_window, watched))
        return false;
    if (m_leave)
        m_leave();
    return true;
}

FocusEscape *focusEscape(QWidget *host, bool isActive, std::function<void()> leave)
{
    // A second call for the same host finds the first object and swaps its callback, so one press
    // never runs two.
    auto *escape = host->findChild<FocusEscape *>(QString(), Qt::FindDirectChildrenOnly);
    if (escape)
        escape->setLeave(std::move(leave));
    else
        escape = new FocusEscape(host, std::move(leave));
    escape->setActive(isActive);
    return escape;
}
