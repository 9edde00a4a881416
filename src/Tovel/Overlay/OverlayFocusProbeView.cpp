#include "Tovel/Overlay/OverlayFocusProbeView.h"

#include "TovelText/TextView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

// Notes the first mouse button or key that goes down anywhere in the application; the event
// itself goes on as usual.
class OverlayFocusProbeView::Monitor : public QObject {
public:
    explicit Monitor(OverlayFocusProbeView &probe) : m_probe(probe) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            m_probe.m_personHasActed = true;
            // Removing this filter from inside its own call is safe: Qt finishes the walk.
            m_probe.stopWatching();
            break;
        default:
            break;
        }
        return false;
    }

private:
    OverlayFocusProbeView &m_probe;
};

OverlayFocusProbeView::OverlayFocusProbeView(QWidget *parent) : QWidget(parent), m_monitor(new Monitor(*this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

OverlayFocusProbeView::~OverlayFocusProbeView()
{
    stopWatching();
    delete m_monitor;
}

bool OverlayFocusProbeView::isTextObject(const QWidget *widget)
{
    if (!widget)
        return false;
    // A scroll area's viewport counts as its area.
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget()); area && area->viewport() == widget)
        widget = area;
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const TextView *>(widget);
}

void OverlayFocusProbeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        startWatching();
}

void OverlayFocusProbeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        stopWatching();
}

void OverlayFocusProbeView::startWatching()
{
    stopWatching();
    m_recoveries = 0;
    m_personHasActed = false;
    queueAttempt();
    m_observation = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        QWidget *ours = window();
        if (now && now->window() == ours) {
            responderChanged(now);
        } else if (old && old->window() == ours && ours->focusWidget() != old) {
            // The focus left the widget without going elsewhere in this window (cleared, or its
            // widget went away); a switch to another window keeps this window's focus widget.
            responderChanged(ours->focusWidget());
        }
    });
    qApp->installEventFilter(m_monitor);
    m_watching = true;
}

void OverlayFocusProbeView::stopWatching()
{
    disconnect(m_observation);
    m_observation = {};
    if (m_watching && qApp)
        qApp->removeEventFilter(m_monitor);
    m_watching = false;
}

void OverlayFocusProbeView::responderChanged(QWidget *responder)
{
    if (m_personHasActed || m_recoveries >= maximumRecoveries)
        return;
    if (isTextObject(responder))
        return;
    ++m_recoveries;
    queueAttempt();
}

void OverlayFocusProbeView::queueAttempt()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible() && !m_personHasActed && m_focus)
                m_focus(true);
        },
        Qt::QueuedConnection);
}

OverlayFocusProbeView *OverlayFieldFocus::makeView(QWidget *parent) const
{
    auto *probe = new OverlayFocusProbeView(parent);
    probe->setFocusAction(focus);
    return probe;
}
