/*
 * Turns the raw Qt events of a window into named signals. WindowEvents::of() attaches one object
 * to a window, whose event filter sorts each event into a note method that emits the matching
 * signals. A live resize has no closing event, so noteResize() keeps postponing a scheduled task,
 * and endLiveResize() runs once that task is left to fire. SplitViewEvents filters the whole
 * application instead and reports splitters whose children change size.
 */
#include "Shared/UIComponents/WindowEvents.h"

#include "TovelCore/Support/Scheduler.h"

#include <QApplication>
#include <QEvent>
#include <QSplitter>
#include <QWidget>
#include <QWindowStateChangeEvent>

WindowEvents *WindowEvents::find(const QWidget *window)
{
    // Only direct children are searched, so the events object of a window nested below this one is
    // not mistaken for its own.
    return window ? window->findChild<WindowEvents *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

WindowEvents *WindowEvents::of(QWidget *window, Scheduler *scheduler)
{
    if (!window)
        return nullptr;
    // An existing object is returned as it is; the scheduler passed in counts only on the call
    // that creates it.
    if (WindowEvents *events = find(window))
        return events;
    return new WindowEvents(window, scheduler);
}

bool WindowEvents::isInLiveResize(const QWidget *window)
{
    WindowEvents *events = find(window);
    return events && events->inLiveResize();
}

WindowEvents::WindowEvents(QWidget *window, Scheduler *scheduler)
    : QObject(window), m_window(window), m_scheduler(scheduler)
{
    if (!m_scheduler) {
        m_ownScheduler = std::make_unique<TimerScheduler>();
        m_scheduler = m_ownScheduler.get();
    }
    m_lastWidth = m_startWidth = window->width();
    window->installEventFilter(this);
}

WindowEvents::~WindowEvents()
{
    // The task must be cancelled while the scheduler still exists; an owned one is destroyed with
    // the members, after this body.
    m_scheduler->cancel(m_liveTask);
}

void WindowEvents::noteResize()
{
    if (!m_inLiveResize) {
        m_inLiveResize = true;
        // Taken before m_lastWidth is overwritten, as the window already has its new width. Going
        // from 800 through 820 to 850 keeps a start width of 800.
        m_startWidth = m_lastWidth;
        emit liveResizeStarted();
    }
    if (m_window)
        m_lastWidth = m_window->width();
    emit resized();
    // The resize may have ended the window (a handler closing it); the timer holds it weakly.
    m_scheduler->cancel(m_liveTask);
    QPointer<WindowEvents> self(this);
    // Each resize replaces the pending task: resizes at 0, 100 and 250 ms end the live resize at
    // 550 ms.
    m_liveTask = m_scheduler->schedule(liveResizeQuietMs, [self] {
        if (self)
            self->endLiveResize();
    });
}

void WindowEvents::endLiveResize()
{
    m_liveTask = 0;
    if (!m_inLiveResize)
        return;
    m_inLiveResize = false;
    emit liveResizeEnded();
}

void WindowEvents::noteActivated()
{
    // Qt sends the same event when a window loses activation, so the current state decides whether
    // anything is emitted.
    if (m_window && m_window->isActiveWindow()) {
        emit becameKey();
        emit becameMain();
    }
}

void WindowEvents::noteStateChange(Qt::WindowStates old)
{
    if (!m_window)
        return;
    // The event carries only the old state; comparing it with the present one emits on a real
    // transition, not on unrelated changes such as maximising.
    const Qt::WindowStates now = m_window->windowState();
    if (!(old & Qt::WindowFullScreen) && (now & Qt::WindowFullScreen))
        emit enteredFullScreen();
    else if ((old & Qt::WindowFullScreen) && !(now & Qt::WindowFullScreen))
        emit exitedFullScreen();
    if ((old & Qt::WindowMinimized) && !(now & Qt::WindowMinimized))
        emit deminiaturized();
}

void WindowEvents::setRepresentedFile(const QString &path)
{
    if (!m_window || m_window->windowFilePath() == path)
        return;
    m_window->setWindowFilePath(path);
    emit representedFileChanged(path);
}

bool WindowEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize: noteResize(); break;
        case QEvent::Move: noteMove(); break;
        case QEvent::Close: noteWillClose(); break;
        case QEvent::ActivationChange: noteActivated(); break;
        case QEvent::WindowStateChange:
            noteStateChange(static_cast<QWindowStateChangeEvent *>(event)->oldState());
            break;
        case QEvent::ScreenChangeInternal: emit screenChanged(); break;
        case QEvent::UpdateRequest:
        case QEvent::Paint: noteUpdated(); break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

SplitViewEvents &SplitViewEvents::instance()
{
    static SplitViewEvents *events = new SplitViewEvents;
    return *events;
}

SplitViewEvents::SplitViewEvents()
{
    // The filter is installed only here, so the first call to instance() must come after the
    // application object exists.
    if (qApp)
        qApp->installEventFilter(this);
}

bool SplitViewEvents::eventFilter(QObject *watched, QEvent *event)
{
    // A moved handle resizes the panes too, so pane resizes cover both.
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        // Every resized child reports separately, so one drag of a handle can emit several times
        // for the same splitter.
        if (auto *splitter = qobject_cast<QSplitter *>(watched->parent()))
            emit splitViewResized(splitter);
    }
    return QObject::eventFilter(watched, event);
}
