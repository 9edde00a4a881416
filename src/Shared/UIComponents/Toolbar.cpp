/*
 * Answers each question from the live QToolBar and keeps no copy, so an index is good only until
 * the bar's actions change. The bar is held weakly: once it is deleted it counts as hidden, with
 * no items. The methods that take an index need a live bar and an index below itemCount.
 */
#include "Shared/UIComponents/Toolbar.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

Toolbar *Toolbar::of(const QWidget *window)
{
    // Direct children only, so a Toolbar owned by a widget deeper in the window is not taken for
    // the window's own.
    return window ? window->findChild<Toolbar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QToolBarToolbar::QToolBarToolbar(QToolBar *toolBar, QWidget *window) : Toolbar(window), m_toolBar(toolBar) {}

bool QToolBarToolbar::isVisible() const
{
    return m_toolBar && m_toolBar->isVisible();
}

qsizetype QToolBarToolbar::itemCount() const
{
    return m_toolBar ? m_toolBar->actions().size() : 0;
}

QString QToolBarToolbar::itemIdentifier(qsizetype index) const
{
    return m_toolBar->actions().at(index)->objectName();
}

bool QToolBarToolbar::itemHidden(qsizetype index) const
{
    return !m_toolBar->actions().at(index)->isVisible();
}

std::optional<QRectF> QToolBarToolbar::itemViewFrame(qsizetype index) const
{
    QAction *action = m_toolBar->actions().at(index);
    QWidget *view = m_toolBar->widgetForAction(action);
    if (!view || !view->isVisible() || action->isSeparator())
        return std::nullopt;
    // A flexible space takes up whatever room is left: it is spacing, not an item to measure.
    if (view->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)
        return std::nullopt;
    QWidget *window = view->window();
    if (window == view)
        return std::nullopt;
    return QRectF(QRect(view->mapTo(window, QPoint(0, 0)), view->size()));
}

std::optional<QStringList> QToolBarToolbar::visibleItems() const
{
    if (!m_toolBar)
        return std::nullopt;
    QStringList ids;
    for (QAction *action : m_toolBar->actions()) {
        QWidget *view = m_toolBar->widgetForAction(action);
        // Asks about visibility relative to the bar, so the answer does not depend on the bar
        // itself being shown.
        if (view && view->isVisibleTo(m_toolBar))
            ids.append(action->objectName());
    }
    return ids;
}
