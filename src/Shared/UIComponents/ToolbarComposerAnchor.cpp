/*
 * Watches its own place in the widget tree and turns changes into requests to ToolbarComposition.
 * The remembered window is compared with the current one on reparenting and on showing, so
 * repeated checks in the same window ask for nothing. Moves and resizes ask directly.
 */
#include "Shared/UIComponents/ToolbarComposerAnchor.h"

#include "Shared/UIComponents/ToolbarComposition.h"

#include <QMoveEvent>
#include <QResizeEvent>
#include <cmath>

namespace {
QWidget *enclosingWindow(QWidget *widget)
{
    // A widget without a parent is its own window; that counts as being in none.
    QWidget *window = widget->window();
    return window == widget ? nullptr : window;
}
} // namespace

ToolbarComposerAnchor::ToolbarComposerAnchor(ToolbarComposerRegion region, QWidget *parent)
    : QWidget(parent), m_region(region)
{
    setObjectName(ToolbarComposerRegions::anchorIdentifier(region));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // A parent given to the constructor sends no event to this class's handler, so the first check
    // is made here.
    windowMayHaveChanged();
}

// Deleting an anchor takes it out of its window as surely as reparenting it does.
ToolbarComposerAnchor::~ToolbarComposerAnchor()
{
    if (m_window)
        ToolbarComposition::anchorLeftWindow(m_window);
}

bool ToolbarComposerAnchor::changeAsksForRun(double before, double after)
{
    // Exactly 0.5 does not count, but widget geometry is in whole pixels, so a change of 1 does.
    return std::abs(after - before) > 0.5;
}

bool ToolbarComposerAnchor::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // An ancestor moved into a window tells only itself, so a showing anchor checks again.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        windowMayHaveChanged();
    return handled;
}

void ToolbarComposerAnchor::windowMayHaveChanged()
{
    QWidget *window = enclosingWindow(this);
    if (window == m_window)
        return;
    // Must run before m_window is overwritten, while the window left behind is still known.
    if (!window && m_window)
        ToolbarComposition::anchorLeftWindow(m_window);
    m_window = window;
    if (window)
        ToolbarComposition::setNeedsComposeFor(window);
}

void ToolbarComposerAnchor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the width matters; a change of height alone asks for nothing.
    if (changeAsksForRun(event->oldSize().width(), event->size().width()))
        ToolbarComposition::setNeedsComposeFor(enclosingWindow(this));
}

void ToolbarComposerAnchor::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (changeAsksForRun(event->oldPos().x(), event->pos().x()))
        ToolbarComposition::setNeedsComposeFor(enclosingWindow(this));
}
