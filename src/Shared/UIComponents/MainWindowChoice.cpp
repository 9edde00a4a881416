/*
 * Walks the caller's list in order, so the first match wins, and falls back from a visible window
 * to a minimised one and then to the callback. Nothing is stored between calls.
 */
#include "Shared/UIComponents/MainWindowChoice.h"

#include <QWidget>

namespace MainWindowChoice {

bool isDocumentShaped(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    // The type alone does not settle it: a frameless window can still be of type Qt::Window.
    return !window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

QWidget *onScreen(const QList<QWidget *> &among)
{
    for (QWidget *window : among) {
        if (isDocumentShaped(window) && window->isVisible() && !window->isMinimized())
            return window;
    }
    return nullptr;
}

QWidget *miniaturised(const QList<QWidget *> &among)
{
    for (QWidget *window : among) {
        if (isDocumentShaped(window) && window->isMinimized())
            return window;
    }
    return nullptr;
}

void showMainWindow(const QList<QWidget *> &among, const std::function<void()> &openFrontDoor)
{
    if (QWidget *window = onScreen(among)) {
        window->raise();
        window->activateWindow();
    } else if (QWidget *window = miniaturised(among)) {
        // A minimised window has to be restored before raising it can show it.
        window->showNormal();
        window->raise();
        window->activateWindow();
    } else if (openFrontDoor) {
        openFrontDoor();
    }
}

} // namespace MainWindowChoice
