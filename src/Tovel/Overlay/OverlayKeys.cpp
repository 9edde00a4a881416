#include "Tovel/Overlay/OverlayKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

// The application filter itself; kept apart from the view's own filter so that each is installed
// on one object only.
class OverlayKeys::Monitor : public QObject {
public:
    explicit Monitor(OverlayKeys &keys) : m_keys(keys) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const std::function<void()> *action = nullptr;
        switch (key->key()) {
        case Qt::Key_Escape: action = &m_keys.m_onEscape; break;
        case Qt::Key_Up: action = &m_keys.m_onUp; break;
        case Qt::Key_Down: action = &m_keys.m_onDown; break;
        default: return false;
        }
        // Taking the shortcut override keeps menu and window shortcuts on these keys from running
        // first; the key press that follows is the one that acts.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (*action)
            (*action)();
        return true;
    }

private:
    OverlayKeys &m_keys;
};

OverlayKeys::OverlayKeys(QWidget *view, std::function<void()> onEscape, std::function<void()> onUp,
                         std::function<void()> onDown)
    : QObject(view), m_view(view), m_onEscape(std::move(onEscape)), m_onUp(std::move(onUp)),
      m_onDown(std::move(onDown)), m_monitor(new Monitor(*this))
{
    view->installEventFilter(this);
    if (view->isVisible())
        install();
}

OverlayKeys::~OverlayKeys()
{
    remove();
    delete m_monitor;
}

bool OverlayKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show)
            install();
        else if (event->type() == QEvent::Hide)
            remove();
    }
    return false;
}

void OverlayKeys::install()
{
    if (m_installed)
        return;
    QCoreApplication::instance()->installEventFilter(m_monitor);
    m_installed = true;
}

void OverlayKeys::remove()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_monitor);
    m_installed = false;
}
