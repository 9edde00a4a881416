/*
 * Takes links, folders and text that reach the application from outside and passes each to its
 * hook when one is installed, or keeps it until one is. Links wait in a list and go out in order
 * of arrival, while a folder waits in a single slot where a later one replaces an earlier one.
 * Installing the link or folder hook delivers what waited; text waits for a call to
 * flushPendingCaptures(), since its hook belongs to the capture controller. Window choices are
 * made on a list of plain states, and the index that comes back is used on the same list of
 * windows.
 */
#include "Tovel/TovelAppDelegate.h"

#include "Tovel/AppWindows.h"
#include "Tovel/LaterEntryPoints.h"
#include "Tovel/Menus/TovelWatchdog.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/TovelHistoryImport.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Url/OpenRequestRouter.h"

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QWidget>

namespace {
// Not owned, and null until setShared() is called; whoever sets it must reset it before the
// delegate is destroyed.
TovelAppDelegate *sharedDelegate = nullptr;

std::optional<QUrl> chosenFolder(const QList<QUrl> &urls)
{
    return OpenRequestRouter::vaultFolder(OpenRequestRouter::actions(urls));
}
} // namespace

TovelAppDelegate::TovelAppDelegate(Preferences &preferences, AppWindows &windows, QuickCaptureController &capture)
    : m_preferences(preferences), m_windows(windows), m_capture(capture)
{
}

TovelAppDelegate *TovelAppDelegate::shared()
{
    return sharedDelegate;
}

void TovelAppDelegate::setShared(TovelAppDelegate *delegate)
{
    sharedDelegate = delegate;
}

void TovelAppDelegate::willFinishLaunching()
{
    // The only default the application registers; every other preference has its default where it is read.
    m_preferences.registerDefaults({{QStringLiteral("TovelDailyNoteFolder"), QStringLiteral("Daily")}});
    TovelWatchdog::shared().start();
    // An empty std::function throws when called, so the hook is tested first; without one the step
    // is skipped.
    if (applyAppearance)
        applyAppearance();
    ShortcutKeyLayout::installEventNormalizer(QStringLiteral("TovelShortcutsUseQWERTYKeyPositions"));
}

void TovelAppDelegate::didFinishLaunching()
{
    // Queued on the application object, so the import starts from the event loop and this call
    // returns at once.
    QMetaObject::invokeMethod(qApp, [] { TovelHistoryImport::runIfNeeded(); }, Qt::QueuedConnection);
}

bool TovelAppDelegate::shouldHandleReopen()
{
    const QList<QWidget *> windows = m_windows.windows();
    // The target is an index, valid only for the list the states were made from, so the list is
    // fetched once and used for both steps.
    const auto target = WindowChoice::raiseTarget(windowStates(windows));
    if (!target)
        return true;
    WindowOps::makeKeyAndOrderFront(windows.at(*target));
    return false;
}

void TovelAppDelegate::handleGetUrl(const QString &text)
{
    // Strict parsing rejects malformed text, where the default tolerant mode would try to repair
    // it.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return;
    if (m_route) {
        bringMainWindowForward();
        m_route(url);
    } else {
        m_pending.append(url);
    }
}

void TovelAppDelegate::handOverFolder(const QUrl &folder)
{
    if (m_openFolder) {
        bringMainWindowForward();
        m_openFolder(folder);
    } else {
        m_pendingFolder = folder;
    }
}

void TovelAppDelegate::handleIncoming(const QList<QUrl> &urls)
{
    if (const auto folder = chosenFolder(urls))
        handOverFolder(*folder);
}

std::optional<QString> TovelAppDelegate::openVaultService(const QList<QUrl> &fileUrls)
{
    QList<QUrl> files;
    // Anything that is not a local file is dropped first, so a list holding only web addresses
    // ends in the message below.
    for (const QUrl &url : fileUrls) {
        if (url.isLocalFile())
            files.append(url);
    }
    const auto folder = chosenFolder(files);
    if (!folder)
        return QStringLiteral("Choose a folder to open it in Tovel.");
    handOverFolder(*folder);
    return std::nullopt;
}

std::optional<QString> TovelAppDelegate::addToDailyNoteService(const QString &text)
{
    // Trimming serves the test alone: the text is passed on with its own spaces and line breaks.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Select some text to add it to today's daily note.");
    if (m_capture.onCapture) {
        if (!m_capture.onCapture(text))
            return QStringLiteral("Tovel could not add that to today's daily note. Open a vault first.");
        return std::nullopt;
    }
    m_pendingCaptures.append(text);
    return std::nullopt;
}

void TovelAppDelegate::setRoute(UrlHook hook)
{
    m_route = std::move(hook);
    flushPending();
}

void TovelAppDelegate::flushPending()
{
    if (!m_route)
        return;
    // The list is emptied before the hook runs, so a hook that calls setRoute() again cannot
    // deliver the same links twice.
    const QList<QUrl> urls = std::exchange(m_pending, {});
    for (const QUrl &url : urls)
        m_route(url);
}

void TovelAppDelegate::setOpenFolder(UrlHook hook)
{
    m_openFolder = std::move(hook);
    if (!m_openFolder || !m_pendingFolder)
        return;
    // The slot is cleared first, so hasPendingFolderRequest() is already false while the hook
    // runs.
    const QUrl folder = *std::exchange(m_pendingFolder, std::nullopt);
    m_openFolder(folder);
}

void TovelAppDelegate::flushPendingCaptures()
{
    if (!m_capture.onCapture)
        return;
    const QStringList texts = std::exchange(m_pendingCaptures, {});
    for (const QString &text : texts)
        m_capture.onCapture(text);
}

// Keeps one state for each window in the same order, so that index i in the result stands for
// windows.at(i).
QList<WindowChoice::State> TovelAppDelegate::windowStates(const QList<QWidget *> &windows)
{
    QList<WindowChoice::State> states;
    for (const QWidget *window : windows) {
        const Qt::WindowType type = window->windowType();
        const bool panelKind = type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip;
        const QString identifier = WindowOps::identifier(window);
        WindowChoice::State state;
        state.canBecomeMain = !panelKind && type != Qt::SplashScreen;
        const auto *mainWindow = qobject_cast<const QMainWindow *>(window);
        state.hasContentView = mainWindow ? mainWindow->centralWidget() != nullptr : true;
        state.width = window->frameGeometry().width();
        // A fixed-size window has equal limits: 400 by 300 as both minimum and maximum counts as
        // not resizable.
        state.isResizable = window->minimumSize() != window->maximumSize();
        state.isMiniaturized = window->isMinimized();
        // Qt reports a minimised window as visible, so that case is taken out here.
        state.isVisible = window->isVisible() && !state.isMiniaturized;
        state.isEditorScene = identifier.startsWith(QLatin1String("tovel.editor"));
        state.isPanel = panelKind || QString::fromLatin1(window->metaObject()->className()).contains(QLatin1String("Panel"))
                        || window == QApplication::activeModalWidget();
        state.isWelcome = identifier == QLatin1String("tovel-welcome");
        states.append(state);
    }
    return states;
}

void TovelAppDelegate::bringMainWindowForward()
{
    m_windows.activate();
    const QList<QWidget *> windows = m_windows.windows();
    if (const auto editor = WindowChoice::editorIndex(windowStates(windows)))
        WindowOps::makeKeyAndOrderFront(windows.at(*editor));
}
