/*
 * Ties a composition to the window this widget sits in. Entering a window registers the
 * composition there and connects the window's events to two reactions: asking for a new run and
 * hiding the document buttons. The connections are kept in one list, so that moving to another
 * window or being destroyed ends them together.
 */
#include "Shared/UIComponents/ToolbarComposerHost.h"

#include "Shared/UIComponents/DocumentTitleChrome.h"
#include "Shared/UIComponents/ToolbarComposition.h"
#include "Shared/UIComponents/WindowEvents.h"

#include <QEvent>
#include <QSplitter>

ToolbarComposerHost::ToolbarComposerHost(ToolbarComposition *composition, QWidget *parent)
    : QWidget(parent), m_composition(composition)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The parent was set before this class could receive events, so the first check is made by
    // hand.
    windowMayHaveChanged();
}

ToolbarComposerHost::~ToolbarComposerHost()
{
    dropObservers();
}

bool ToolbarComposerHost::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // An ancestor moved into a window tells only itself, so a showing host checks again.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        windowMayHaveChanged();
    return handled;
}

void ToolbarComposerHost::windowMayHaveChanged()
{
    QWidget *window = this->window();
    if (window == this)
        window = nullptr;
    // An empty list means the last attach connected nothing, so it is tried again even when the
    // window is the same.
    if (window != m_window || m_connections.isEmpty())
        attach(window);
}

void ToolbarComposerHost::dropObservers()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void ToolbarComposerHost::attach(QWidget *window)
{
    // Comes first, or events of the former window would still be handled after the move.
    dropObservers();
    m_window = window;
    if (!window || !m_composition)
        return;
    ToolbarComposition::registerComposition(m_composition, window);
    WindowEvents *events = WindowEvents::of(window, m_composition->sharedScheduler());
    // The callbacks hold the window weakly, as they may run after it is gone.
    QPointer<QWidget> target(window);
    auto compose = [target] { ToolbarComposition::setNeedsComposeFor(target); };
    auto hideButtons = [target] { DocumentTitleChrome::hideDocumentButtons(target); };

    m_connections << connect(events, &WindowEvents::resized, this, compose);
    m_connections << connect(events, &WindowEvents::liveResizeStarted, this,
                             [target] { ToolbarComposition::liveResizeStarted(target); });
    m_connections << connect(events, &WindowEvents::liveResizeEnded, this,
                             [target] { ToolbarComposition::liveResizeEnded(target); });
    m_connections << connect(events, &WindowEvents::becameKey, this, hideButtons);
    m_connections << connect(events, &WindowEvents::becameMain, this, hideButtons);
    m_connections << connect(events, &WindowEvents::didUpdate, this, hideButtons);
    // Queued, so the buttons are hidden on a later turn of the event loop, after the code that
    // emitted the signal has finished.
    m_connections << connect(events, &WindowEvents::representedFileChanged, this, hideButtons,
                             Qt::QueuedConnection);
    // The signals report only later changes, so the present state is handled once here.
    hideButtons();
    m_connections << connect(&SplitViewEvents::instance(), &SplitViewEvents::splitViewResized, this,
                             [target](QSplitter *splitter) {
                                 // The signal comes from one shared object, so splitters in other
                                 // windows are filtered out.
                                 if (target && splitter && splitter->window() == target)
                                     ToolbarComposition::setNeedsComposeFor(target);
                             });
    // Asked for last, when the composition is registered and the observers are in place.
    ToolbarComposition::setNeedsComposeFor(window);
}
