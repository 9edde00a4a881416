#pragma once

#include "Tovel/InstanceMessage.h"
#include "TovelStore/StoreServices.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class AppWindows;
class ContentView;
class GlobalHotKey;
class LastWindowQuit;
class QThreadPool;
class QuickCaptureController;
class ThemedRoot;
class TovelCommands;
class TovelAppDelegate;
class TovelMainWindow;
class TovelSettingsWindow;
class TovelWelcomeWindow;
class VaultStore;

// The application: its one store, the delegate, the main and settings windows and the launcher,
// and the start-up sequence that connects requests from outside to the store each time the main
// window's content is shown.
class TovelApp : public QObject {
    Q_OBJECT
public:
    // Where the application meets its surroundings; null members get the real ones.
    struct Environment {
        StoreServices services;
        AppWindows *windows = nullptr;
        Scheduler *scheduler = nullptr;
        GlobalHotKey *hotKey = nullptr;
        std::function<void(const QUrl &, VaultStore &)> router;
        std::function<QDateTime()> now;
        // Re-applies the stored theme (the theme manager's bootstrap).
        std::function<void()> bootstrapTheme;
    };

    explicit TovelApp(Environment environment, QObject *parent = nullptr);
    ~TovelApp() override;

    // The launch: preparations before any window, the main window shown, then the work queued
    // for after launching.
    void launch();

    // One request from outside; the answer is the message for the sender, or empty.
    QString handle(const InstanceMessage &message);
    // Opens a desktop search result by its identifier, a "tovel:" link.
    void continueSpotlight(const QString &identifier);

    VaultStore &store() { return *m_store; }
    TovelAppDelegate &delegate() { return *m_delegate; }
    QuickCaptureController &capture() { return *m_capture; }
    TovelMainWindow &mainWindow() { return *m_mainWindow; }
    TovelWelcomeWindow &welcome() { return *m_welcome; }
    TovelSettingsWindow &settingsWindow() { return *m_settings; }
    ThemedRoot &themedRoot() { return *m_root; }
    TovelCommands &commands() { return *m_commands; }

private:
    void runStartup();

    // Declared first, so that it goes last: what the parts store on their way out reaches the
    // preferences file before the application is gone.
    struct PreferencesWrittenLast {
        Preferences *preferences = nullptr;
        ~PreferencesWrittenLast();
    } m_preferencesWrittenLast;
    Environment m_environment;
    // What is made ready on workers as the application starts (faces, image formats); waited for
    // when the application goes, since it reads the font system and the plugins the QApplication
    // takes down after it.
    std::unique_ptr<QThreadPool> m_launchWorkers;
    std::shared_ptr<void> m_owned;
    std::unique_ptr<VaultStore> m_store;
    std::unique_ptr<QuickCaptureController> m_capture;
    std::unique_ptr<TovelAppDelegate> m_delegate;
    std::unique_ptr<TovelWelcomeWindow> m_welcome;
    std::unique_ptr<TovelMainWindow> m_mainWindow;
    std::unique_ptr<TovelSettingsWindow> m_settings;
    std::unique_ptr<TovelCommands> m_commands;
    std::unique_ptr<LastWindowQuit> m_lastWindowQuit;
    ThemedRoot *m_root = nullptr;
    int m_startupRuns = 0;
};
