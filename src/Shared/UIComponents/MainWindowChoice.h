#pragma once

#include <QList>
#include <functional>

class QWidget;

// Brings a document window of the application forward: a visible one is raised and activated,
// else a minimised one is restored, else the caller's fallback runs (to open the front door).
// Activation asks the window system for the focus; an X11 window manager that prevents focus
// stealing may still refuse it.
namespace MainWindowChoice {

// A top-level window of normal or dialog type with a title bar: no tool window, no popup,
// nothing frameless.
bool isDocumentShaped(const QWidget *window);

// The first document-shaped window that is visible and not minimised, in list order.
QWidget *onScreen(const QList<QWidget *> &among);

// The first document-shaped window that is minimised, in list order.
QWidget *miniaturised(const QList<QWidget *> &among);

void showMainWindow(const QList<QWidget *> &among, const std::function<void()> &openFrontDoor);

} // namespace MainWindowChoice
