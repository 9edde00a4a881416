#pragma once

#include "TovelCore/Support/WindowChoice.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class AppWindows;
class Preferences;
class QuickCaptureController;
class QWidget;

// Receives what reaches the application from outside (links, folders, the two services, clicks on
// its icon) and hands it to the hooks the main window's content installs, or keeps it until they
// exist. Main thread only.
class TovelAppDelegate {
public:
    using UrlHook = std::function<void(const QUrl &)>;

    TovelAppDelegate(Preferences &preferences, AppWindows &windows, QuickCaptureController &capture);

    // The one delegate of the running application (set by the application), for later parts.
    static TovelAppDelegate *shared();
    static void setShared(TovelAppDelegate *delegate);

    // Before the first window: the registered defaults, the watchdog, the appearance and the
    // key-layout normaliser.
    void willFinishLaunching();
    // Queues the one-time history import.
    void didFinishLaunching();

    // A click on the application's icon with the application running: true when no window can be
    // raised and the caller's default (showing the main window) is to run.
    bool shouldHandleReopen();

    // A "tovel:" link from outside.
    void handleGetUrl(const QString &text);
    // Files and folders the application is asked to open: the first folder opens as the vault.
    void handleIncoming(const QList<QUrl> &urls);
    // The services; each answers with the message for the sender to show, absent on success.
    std::optional<QString> openVaultService(const QList<QUrl> &fileUrls);
    std::optional<QString> addToDailyNoteService(const QString &text);

    // Setting a hook delivers what waited for it.
    void setRoute(UrlHook hook);
    void setOpenFolder(UrlHook hook);
    bool hasPendingFolderRequest() const { return m_pendingFolder.has_value(); }
    void flushPendingCaptures();

    static QList<WindowChoice::State> windowStates(const QList<QWidget *> &windows);
    void bringMainWindowForward();

    // The stored appearance applied to the application; set by the theme layer.
    std::function<void()> applyAppearance;

private:
    void flushPending();
    void handOverFolder(const QUrl &folder);

    Preferences &m_preferences;
    AppWindows &m_windows;
    QuickCaptureController &m_capture;
    UrlHook m_route;
    UrlHook m_openFolder;
    QList<QUrl> m_pending;
    std::optional<QUrl> m_pendingFolder;
    QStringList m_pendingCaptures;
};
