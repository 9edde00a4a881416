#pragma once

#include <QUrl>
#include <functional>

class AppWindows;

// What the menus need of the application around them; the application fills it in, tests hand in
// their own.
struct MenuShell {
    // The application's windows (all top-level windows when null).
    AppWindows *windows = nullptr;
    // Opens the main window anew when there is none to raise.
    std::function<void()> openMainWindow;
    // Opens a web page in the default browser (the desktop's handler when empty).
    std::function<void(const QUrl &)> openUrl;
};
