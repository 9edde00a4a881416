/*
 * Acts on the surrounding window from a zero-size, mouse-transparent child widget. Construction, a
 * new flag value, a change of parent and being shown all lead to scheduleApply(), which queues
 * apply() on the event loop. Running it repeatedly is expected: the properties are just set again
 * and an existing toolbar is found by name.
 */
#include "Shared/UIComponents/ZanthSettingsWindowChrome.h"

#include "Shared/UIComponents/ZanthSettingsMetrics.h"

#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QToolBar>

ZanthSettingsWindowChrome::ZanthSettingsWindowChrome(bool floatingSidebar, QWidget *parent)
    : QWidget(parent), m_floatingSidebar(floatingSidebar)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    scheduleApply();
}

void ZanthSettingsWindowChrome::setFloatingSidebar(bool floatingSidebar)
{
    m_floatingSidebar = floatingSidebar;
    scheduleApply();
}

bool ZanthSettingsWindowChrome::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        scheduleApply();
    return QWidget::event(event);
}

void ZanthSettingsWindowChrome::scheduleApply()
{
    QPointer<ZanthSettingsWindowChrome> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // The window and the flag are read when the queued call runs, not when it was
            // scheduled, so several pending requests all apply the latest state.
            if (self)
                apply(self->window(), self->m_floatingSidebar);
        },
        Qt::QueuedConnection);
}

void ZanthSettingsWindowChrome::apply(QWidget *window, bool floatingSidebar)
{
    if (!window)
        return;
    window->setProperty("zanthFullSizeContentView", true);
    window->setProperty("zanthTitlebarTransparent", true);
    window->setProperty("zanthTitleHidden", true);
    if (!floatingSidebar || !ZanthSettingsMetrics::floatingAvailable())
        return;
    const QString name = QString::fromLatin1(toolbarName);
    if (window->findChild<QToolBar *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *toolbar = new QToolBar;
    toolbar->setObjectName(name);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Either branch makes the toolbar a direct child of the window, which gives it an owner and
    // lets the lookup above find it next time.
    if (auto *main = qobject_cast<QMainWindow *>(window))
        main->addToolBar(toolbar);
    else
        toolbar->setParent(window);
}
