#pragma once

#include <functional>

class QMainWindow;

// Brings the settings window forward on behalf of the link router.
namespace SettingsOpener {

// The application's settings command (what the settings scene answers); set at start-up.
void setShowSettingsWindow(std::function<void()> show);
// The main window whose menu bar's first menu is the application menu.
void setMainWindow(QMainWindow *window);

// Runs the settings command (what the application menu's item does).
void showSettingsWindow();
// Prefers the application menu's Ctrl+, item; without one, runs the settings command.
void open();

} // namespace SettingsOpener
