#include "TovelStore/StoreServices.h"

#include <QThread>
#include <QThreadPool>

namespace {

// The store's loads, index builds and sweeps run on a pool of their own. The window's painter
// hands large fills to the global pool and waits for them: work of the store queued there held
// every paint of the window (a board opening, each frame of the explore web) until it was done.
QThreadPool &storePool()
{
    static QThreadPool pool;
    return pool;
}

} // namespace

std::optional<QByteArray> SystemVaultBookmarks::makeBookmark(const QString &folderUrl)
{
    return VaultBookmarkAccess::makeBookmark(folderUrl);
}

VaultBookmarkAccess::Resolved SystemVaultBookmarks::resolve(const QByteArray &bookmark)
{
    return VaultBookmarkAccess::resolve(bookmark);
}

std::optional<VaultBookmarkAccess::Label> SystemVaultBookmarks::label(const QByteArray &bookmark)
{
    return VaultBookmarkAccess::label(bookmark);
}

bool SystemVaultBookmarks::isVolumeMounted(const QByteArray &bookmark)
{
    return VaultBookmarkAccess::isVolumeMounted(bookmark);
}

bool SystemVaultBookmarks::isReachable(const QString &folderUrl, double timeoutSeconds)
{
    return VaultBookmarkAccess::isReachable(folderUrl, timeoutSeconds);
}

StoreServices StoreServices::withDefaults() const
{
    // Background jobs keep these alive past the store; the last of them may end on a pool thread.
    // The scheduler's timers belong to the thread that made it, so it is deleted there.
    struct SchedulerDeleter {
        void operator()(TimerScheduler *scheduler) const
        {
            if (scheduler->thread() == QThread::currentThread())
                delete scheduler;
            else
                scheduler->deleteLater();
        }
    };
    struct Owned {
        // Services an earlier call made and this one passes on: whoever holds the result keeps them
        // alive too (a worker that outlives its window still reaches its executor). Declared first,
        // so it goes last: the services made here may use them.
        std::shared_ptr<void> earlier;
        std::unique_ptr<TimerScheduler, SchedulerDeleter> scheduler;
        std::unique_ptr<ThreadPoolExecutor> executor;
        std::unique_ptr<SystemVaultBookmarks> bookmarks;
        std::unique_ptr<FileSpotlightIndexer> spotlight;
        std::unique_ptr<NoExternalFolderAccess> externalAccess;
        std::unique_ptr<NoVaultPanels> panels;
        std::unique_ptr<SystemNoteExportServices> exporting;
    };
    auto owner = std::make_shared<Owned>();
    owner->earlier = owned;
    StoreServices filled = *this;
    if (!filled.defaults)
        filled.defaults = &Preferences::standard();
    if (!filled.clock)
        filled.clock = &SystemClock::instance();
    if (!filled.scheduler) {
        owner->scheduler.reset(new TimerScheduler);
        filled.scheduler = owner->scheduler.get();
    }
    if (!filled.executor) {
        owner->executor = std::make_unique<ThreadPoolExecutor>(&storePool());
        filled.executor = owner->executor.get();
    }
    if (!filled.bookmarks) {
        owner->bookmarks = std::make_unique<SystemVaultBookmarks>();
        filled.bookmarks = owner->bookmarks.get();
    }
    if (!filled.spotlight) {
        if (const std::optional<QString> indexFile = FileSpotlightIndexer::defaultIndexFile()) {
            owner->spotlight = std::make_unique<FileSpotlightIndexer>(*indexFile, *filled.executor);
            filled.spotlight = owner->spotlight.get();
        }
    }
    if (!filled.externalAccess) {
        owner->externalAccess = std::make_unique<NoExternalFolderAccess>();
        filled.externalAccess = owner->externalAccess.get();
    }
    if (!filled.panels) {
        owner->panels = std::make_unique<NoVaultPanels>();
        filled.panels = owner->panels.get();
    }
    if (!filled.exporting) {
        owner->exporting = std::make_unique<SystemNoteExportServices>();
        filled.exporting = owner->exporting.get();
    }
    filled.owned = owner;
    return filled;
}
