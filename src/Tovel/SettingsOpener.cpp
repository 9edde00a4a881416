/*
 * Opens the settings by triggering a menu item when a suitable one exists, and otherwise by
 * calling a stored function. Both the function and the window are function-local statics that the
 * setters fill in. Until they are set, open() does nothing. The window is held by QPointer, so it
 * reads as null once destroyed.
 */
#include "Tovel/SettingsOpener.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace SettingsOpener {

namespace {
std::function<void()> &settingsCommand()
{
    static std::function<void()> command;
    return command;
}
QPointer<QMainWindow> &mainWindow()
{
    static QPointer<QMainWindow> window;
    return window;
}

// The first item of the application menu bound to exactly Ctrl+, with something to run.
QAction *settingsItem()
{
    const QMainWindow *window = mainWindow();
    // menuWidget() returns null when no menu bar was set, whereas QMainWindow::menuBar() would
    // create one just by being asked.
    const auto *bar = window ? qobject_cast<const QMenuBar *>(window->menuWidget()) : nullptr;
    if (!bar || bar->actions().isEmpty() || !bar->actions().first()->menu())
        return nullptr;
    for (QAction *item : bar->actions().first()->menu()->actions()) {
        if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Comma))
            return item->isEnabled() ? item : nullptr;
    }
    return nullptr;
}
} // namespace

void setShowSettingsWindow(std::function<void()> show)
{
    settingsCommand() = std::move(show);
}

void setMainWindow(QMainWindow *window)
{
    mainWindow() = window;
}

void showSettingsWindow()
{
    if (settingsCommand())
        settingsCommand()();
}

void open()
{
    if (QAction *item = settingsItem()) {
        item->trigger();
        return;
    }
    showSettingsWindow();
}

} // namespace SettingsOpener
