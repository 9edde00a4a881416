#include "Tovel/TovelApp.h"

#include "Tovel/AppWindows.h"
#include "Tovel/ContentView.h"
#include "Tovel/DialogNoteExportServices.h"
#include "Tovel/DialogVaultPanels.h"
#include "Tovel/Editor/FirstEditorReadiness.h"
#include "Tovel/GlobalHotKey.h"
#include "Tovel/ImageFormatsReadiness.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/SettingsOpener.h"
#include "Tovel/ThemedRoot.h"
#include "Tovel/TovelCommands.h"
#include "Tovel/TovelAppDelegate.h"
#include "Tovel/TovelMainWindow.h"
#include "Tovel/TovelSettingsWindow.h"
#include "Tovel/TovelURLRouter.h"
#include "Tovel/TovelWelcomeWindow.h"
#include "Tovel/Theme/TovelAppearance.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Workspace/TovelExternalAccess.h"
#include "Tovel/X11GlobalHotKey.h"
#include "Tovel/Window/DrawnTitleBar.h"
#include "Tovel/Window/LastWindowQuit.h"
#include "TovelCore/Url/TovelURL.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QThreadPool>

namespace {

// What the application makes for the members of its environment left empty.
struct OwnedParts {
    DialogVaultPanels panels;
    DialogNoteExportServices exporting;
    TovelExternalFolderAccess externalAccess;
    QtAppWindows windows;
    TimerScheduler scheduler;
    std::unique_ptr<GlobalHotKey> hotKey;
};

// Global keys where the session offers them (X11); elsewhere a desktop shortcut runs `tovel --quick-capture`.
std::unique_ptr<GlobalHotKey> systemHotKey()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = std::make_unique<X11GlobalHotKey>();
        if (x11->isConnected())
            return x11;
    }
    return std::make_unique<NullGlobalHotKey>();
}

} // namespace

TovelApp::TovelApp(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)), m_launchWorkers(std::make_unique<QThreadPool>())
{
    // The menu bar's first icon comes in a few milliseconds.
    ImageFormatsReadiness::prepare(*m_launchWorkers);
    auto owned = std::make_shared<OwnedParts>();
    m_owned = owned;
    Environment &env = m_environment;
    if (!env.services.panels)
        env.services.panels = &owned->panels;
    if (!env.services.exporting)
        env.services.exporting = &owned->exporting;
    if (!env.services.externalAccess)
        env.services.externalAccess = &owned->externalAccess;
    env.services = env.services.withDefaults();
    // The faces are registered on a worker while the windows are made, before any lays text out.
    FirstEditorReadiness::prepare(*env.services.defaults, *m_launchWorkers);
    m_preferencesWrittenLast.preferences = env.services.defaults;
    owned->exporting.setDefaults(env.services.defaults);
    if (!env.windows)
        env.windows = &owned->windows;
    if (!env.scheduler)
        env.scheduler = env.services.scheduler;
    if (!env.hotKey) {
        owned->hotKey = systemHotKey();
        env.hotKey = owned->hotKey.get();
    }
    if (!env.router)
        env.router = TovelURLRouter::route;
    if (!env.now)
        env.now = [] { return QDateTime::currentDateTime(); };
    if (!env.bootstrapTheme)
        env.bootstrapTheme = TovelThemeManager::bootstrap;

    m_store = std::make_unique<VaultStore>(env.services);
    m_capture = std::make_unique<QuickCaptureController>(m_store->defaults(), *env.hotKey);
    m_delegate = std::make_unique<TovelAppDelegate>(m_store->defaults(), *env.windows, *m_capture);
    m_delegate->applyAppearance = [] { TovelAppearance::applyIfPossible(qobject_cast<QApplication *>(QCoreApplication::instance())); };
    m_welcome = std::make_unique<TovelWelcomeWindow>();
    m_welcome->themeWindowColour = [] {
        const std::optional<Color> window = TovelThemeManager::windowNSColor();
        return window ? std::optional<QColor>(window->resolved()) : std::nullopt;
    };
    m_settings = std::make_unique<TovelSettingsWindow>();
    m_mainWindow = std::make_unique<TovelMainWindow>();
    const ShellContext context{*m_store, *env.scheduler, *env.windows, *m_welcome};
    m_root = new ThemedRoot(m_store->defaults(), [context](QWidget *parent) { return new ContentView(context, parent); });
    m_mainWindow->setCentralWidget(m_root);
    m_commands = std::make_unique<TovelCommands>(*m_store, *m_capture);
    m_mainWindow->setMenuBar(m_commands->makeMenuBar());
    drawTitleBar(m_mainWindow.get());
    m_commands->shell().windows = env.windows;
    m_commands->shell().openMainWindow = [this] { m_mainWindow->show(); };
    m_welcome->prepare = [this](QWidget *window) { m_commands->attachShortcuts(window); };
    // The window keys work in the settings window as in any other.
    for (const char *command : {"close", "closeWindow", "quit"})
        m_settings->addAction(m_commands->action(QString::fromLatin1(command)));
    m_lastWindowQuit = std::make_unique<LastWindowQuit>();
    m_lastWindowQuit->watch(m_mainWindow.get());
    m_lastWindowQuit->watch(m_settings.get());
    m_mainWindow->onAppear = [this] {
        // A content shown again after a close is a new content, and the start-up runs again.
        if (m_startupRuns > 0)
            m_root->rebuild();
        runStartup();
    };
    SettingsOpener::setMainWindow(m_mainWindow.get());
    SettingsOpener::setShowSettingsWindow([this] { m_settings->bringForward(); });
    // Coming back to the window is when a user has mended what stopped a save (freed the disk,
    // made the folder writable): the saves waiting for that are tried at once.
    VaultStore *store = m_store.get();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, store, [store](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && !store->unsavedTypingToRetry().isEmpty())
            store->retryUnsavedTyping();
    });
}

TovelApp::PreferencesWrittenLast::~PreferencesWrittenLast()
{
    if (preferences)
        preferences->flush();
}

TovelApp::~TovelApp()
{
    if (TovelAppDelegate::shared() == m_delegate.get())
        TovelAppDelegate::setShared(nullptr);
}

void TovelApp::launch()
{
    FirstEditorReadiness::awaitFaces();
    TovelAppDelegate::setShared(m_delegate.get());
    QuickCaptureController::setShared(m_capture.get());
    // The application keeps running with no window, like a click on its icon brings one back.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (m_environment.bootstrapTheme)
        m_environment.bootstrapTheme();
    m_delegate->willFinishLaunching();
    m_mainWindow->show();
    FirstEditorReadiness::measureFaces(m_store->defaults(), *m_launchWorkers);
    FirstEditorReadiness::warmEditorFonts(m_store->defaults(), m_mainWindow.get());
    m_delegate->didFinishLaunching();
}

void TovelApp::runStartup()
{
    ++m_startupRuns;
    if (m_environment.bootstrapTheme)
        m_environment.bootstrapTheme();
    VaultStore *store = m_store.get();
    if (!m_delegate->hasPendingFolderRequest())
        store->reopenLastVaultIfAvailable();
    // Links and folders are handled on a later turn, so that the delegate returns first, and once
    // the vault being opened is open: they are meant for it.
    const auto router = m_environment.router;
    m_delegate->setRoute([store, router](const QUrl &url) {
        QMetaObject::invokeMethod(
            store, [store, router, url] { store->afterOpenWalk([store, router, url] { router(url, *store); }); },
            Qt::QueuedConnection);
    });
    m_delegate->setOpenFolder([store](const QUrl &folder) {
        QMetaObject::invokeMethod(
            store,
            [store, folder] { store->afterOpenWalk([store, folder] { store->openFolderFromOutside(folder.toLocalFile()); }); },
            Qt::QueuedConnection);
    });
    const auto now = m_environment.now;
    m_capture->onCapture = [store, now](const QString &text) {
        if (!store->isOpenWalkUnderWay())
            return store->capture(text, now());
        // Taken now, written once the vault is open; said in the window if it then can't be.
        store->afterOpenWalk([store, text, at = now()] {
            if (store->vault())
                store->capture(text, at);
            else
                store->setErrorMessage(QStringLiteral("Tovel could not add \"") + text
                                       + QStringLiteral("\" to today's daily note: no vault opened."));
        });
        return true;
    };
    m_capture->registerGlobalHotKey();
    m_delegate->flushPendingCaptures();
}

void TovelApp::continueSpotlight(const QString &identifier)
{
    const QUrl url(identifier, QUrl::StrictMode);
    if (identifier.isEmpty() || !url.isValid() || url.scheme().compare(TovelURL::scheme(), Qt::CaseInsensitive) != 0)
        return;
    m_environment.router(url, *m_store);
}

QString TovelApp::handle(const InstanceMessage &message)
{
    const auto urls = [&] {
        QList<QUrl> list;
        for (const QString &item : message.items)
            list.append(QUrl(item));
        return list;
    };
    if (message.type == InstanceMessage::getUrl) {
        for (const QString &item : message.items)
            m_delegate->handleGetUrl(item);
    } else if (message.type == InstanceMessage::open) {
        m_delegate->handleIncoming(urls());
    } else if (message.type == InstanceMessage::reopen) {
        // With no window to raise, the main window is shown (its start-up runs again after a close).
        if (m_delegate->shouldHandleReopen())
            m_mainWindow->show();
    } else if (message.type == InstanceMessage::openVault) {
        return m_delegate->openVaultService(urls()).value_or(QString());
    } else if (message.type == InstanceMessage::addToDailyNote) {
        return m_delegate->addToDailyNoteService(message.text).value_or(QString());
    } else if (message.type == InstanceMessage::continueSpotlight) {
        continueSpotlight(message.text);
    } else if (message.type == InstanceMessage::quickCapture) {
        m_capture->show();
    }
    return QString();
}
