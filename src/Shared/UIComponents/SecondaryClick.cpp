#include "Shared/UIComponents/SecondaryClick.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

// The view's accessibility interface with the catcher's action added as "show menu".
class SecondaryClickAccessible : public QAccessibleWidget {
public:
    SecondaryClickAccessible(QWidget *view, QAccessible::Role role) : QAccessibleWidget(view, role) {}

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (!names.contains(showMenuAction()))
            names << showMenuAction();
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == showMenuAction()) {
            if (SecondaryClickCatcher *catcher = SecondaryClickCatcher::of(widget()))
                catcher->performAction();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface *secondaryClickAccessibleFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *view = static_cast<QWidget *>(object);
    if (SecondaryClickCatcher *catcher = SecondaryClickCatcher::of(view))
        return new SecondaryClickAccessible(view, catcher->accessibleRole());
    return nullptr;
}

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(secondaryClickAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

bool isPress(QEvent::Type type)
{
    // A second press in quick succession arrives as a double click; it is a press all the same.
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

} // namespace

SecondaryClickCatcher::SecondaryClickCatcher(QWidget *view, std::function<void()> action)
    : QObject(view), m_view(view), m_action(std::move(action))
{
    installAccessibleFactory();
    // An interface made before the catcher arrived would hide the action; drop it so that the
    // next query goes through the catcher's factory, keeping the role the view had.
    if (QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(view)) {
        if (!dynamic_cast<SecondaryClickAccessible *>(existing)) {
            m_role = existing->role();
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
        }
    }
    watch(view);
}

void SecondaryClickCatcher::performAction() const
{
    if (m_action)
        m_action();
}

bool SecondaryClickCatcher::isSecondaryClick(const QEvent *event)
{
    if (!event || !isPress(event->type()))
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    switch (mouse->button()) {
    case Qt::RightButton:
        return true;
    case Qt::LeftButton:
        return mouse->modifiers().testFlag(Qt::MetaModifier);
    case Qt::NoButton:
        return false;
    default:
        return true;
    }
}

SecondaryClickCatcher *SecondaryClickCatcher::of(const QWidget *view)
{
    return view ? view->findChild<SecondaryClickCatcher *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void SecondaryClickCatcher::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

bool SecondaryClickCatcher::eventFilter(QObject *watched, QEvent *event)
{
    // A widget moved out of the view keeps the filter but is no longer the catcher's business.
    auto *widget = watched->isWidgetType() ? static_cast<QWidget *>(watched) : nullptr;
    if (!m_view || !widget || (widget != m_view && !m_view->isAncestorOf(widget)))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child && child->isWidgetType())
            watch(child);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (isSecondaryClick(event)) {
            m_takenPresses |= static_cast<QMouseEvent *>(event)->button();
            performAction();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        // The release of a press the catcher took would reach a widget that never saw the press.
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (m_takenPresses.testFlag(button)) {
            m_takenPresses &= ~Qt::MouseButtons(button);
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

SecondaryClickCatcher *onSecondaryClick(QWidget *view, std::function<void()> action)
{
    if (!view)
        return nullptr;
    if (SecondaryClickCatcher *catcher = SecondaryClickCatcher::of(view)) {
        catcher->setAction(std::move(action));
        return catcher;
    }
    return new SecondaryClickCatcher(view, std::move(action));
}
