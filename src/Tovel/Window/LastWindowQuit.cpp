#include "Tovel/Window/LastWindowQuit.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void LastWindowQuit::watch(QWidget *window)
{
    window->installEventFilter(this);
}

bool LastWindowQuit::anyWindowShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        switch (widget->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool LastWindowQuit::eventFilter(QObject *watched, QEvent *event)
{
    // Looked at once the close has run its course: the window may refuse it, and a window the
    // close itself brings up (a prompt) still counts. Quitting closes windows too; the check then
    // never runs, its owner being gone with the application.
    if (event->type() == QEvent::Close) {
        QMetaObject::invokeMethod(this, [] {
            if (!anyWindowShown())
                QCoreApplication::quit();
        }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
