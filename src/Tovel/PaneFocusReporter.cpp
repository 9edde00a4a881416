/*
 * Watches the application's focus changes and, one event-loop turn later, calls the report with
 * the pane when the centre of the window's focus widget lies inside this widget's own rectangle.
 * Each change of parent drops the old connection and, if there is a new parent, makes another, so
 * an instance holds at most one.
 */
#include "Tovel/PaneFocusReporter.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

PaneFocusReporter::PaneFocusReporter(TovelPane pane, Report report, QWidget *parent)
    : QWidget(parent), m_pane(pane), m_report(std::move(report))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // A parent handed to the base constructor sends no ParentChange to this class's event(), so
    // observing starts here.
    movedToWindow();
}

PaneFocusReporter::~PaneFocusReporter()
{
    stopObserving();
}

void PaneFocusReporter::update(TovelPane pane, Report report)
{
    m_pane = pane;
    m_report = std::move(report);
}

bool PaneFocusReporter::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        movedToWindow();
    return handled;
}

void PaneFocusReporter::movedToWindow()
{
    stopObserving();
    if (!parentWidget())
        return; // not inside a window yet
    m_isObserving = true;
    // The change is looked at on a later turn, when the focus has settled in its new widget.
    m_observation = connect(qApp, &QApplication::focusChanged, this,
                            [this] { QTimer::singleShot(0, this, [this] { reportIfFocused(); }); });
    QTimer::singleShot(0, this, [this] { reportIfFocused(); });
}

void PaneFocusReporter::stopObserving()
{
    m_isObserving = false;
    if (m_observation)
        disconnect(m_observation);
    m_observation = {};
}

void PaneFocusReporter::reportIfFocused()
{
    // A check queued by a timer can run after the widget has lost its parent, so both conditions
    // are tested again.
    if (!m_isObserving || !parentWidget())
        return;
    QWidget *top = window();
    QWidget *focused = top->focusWidget();
    // The window itself holding the focus lies in no pane.
    if (!focused || focused == top || focused->window() != top)
        return;
    // Geometry decides, not parentage, so the focused widget may be a sibling. If this widget
    // spans x 0 to 400, one at 380 to 440 has its centre at 410 and is not reported.
    const QRectF focusedRect(focused->mapTo(top, QPointF(0, 0)), QSizeF(focused->size()));
    const QRectF ownRect(mapTo(top, QPointF(0, 0)), QSizeF(size()));
    if (focusedRect.isEmpty() || ownRect.isEmpty() || !ownRect.contains(focusedRect.center()))
        return;
    if (m_report)
        m_report(m_pane);
}
