#include "common/StoreTestSupport.h"

#include "TovelStore/VaultWatcher.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A store on the application's own services (real timers, the thread pool, the watcher), with
// only the preferences kept in a temporary file: the set-up whose teardown order matters.
struct LiveStore {
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("prefs.json"))};
    QString root = folder.filePath(QStringLiteral("Vault"));
    std::unique_ptr<VaultStore> store;

    LiveStore()
    {
        QDir().mkpath(root);
        writeVaultFile(root, QStringLiteral("One.md"), QStringLiteral("one"));
        writeVaultFile(root, QStringLiteral("Two.md"), QStringLiteral("two"));
        StoreServices services;
        services.defaults = &preferences;
        store = std::make_unique<VaultStore>(services);
    }
    void open() { store->resolveAndOpen(*VaultBookmarkAccess::makeBookmark(root), true); }
    bool waitUntilWatching()
    {
        if (!QTest::qWaitFor([&] { return store->watcher() != nullptr; }, 10000))
            return false;
        QSignalSpy watching(store->watcher().get(), &VaultWatcher::watching);
        return watching.wait(10000);
    }
};

} // namespace

// Destroying the store must leave nothing behind that still uses its services: a timer of the
// scheduler it made, the watcher's batcher, a background load or index build. Under the address
// sanitizer any of these shows as a use after free; without it they may crash at random.
TEST(VaultStoreTeardown, DestroyingTheStoreInAnyStateIsClean)
{
    const std::vector<std::pair<const char *, std::function<void(LiveStore &)>>> states{
        {"no vault", [](LiveStore &) {}},
        {"loading", [](LiveStore &live) { live.open(); }},
        {"watching",
         [](LiveStore &live) {
             live.open();
             ASSERT_TRUE(live.waitUntilWatching());
         }},
        {"watching with an outside change waiting for quiet",
         [](LiveStore &live) {
             live.open();
             ASSERT_TRUE(live.waitUntilWatching());
             writeVaultFile(live.root, QStringLiteral("Three.md"), QStringLiteral("three"));
             // Let the watcher's thread hand the event over, so that a delivery waits for quiet.
             QTest::qWait(50);
         }},
        {"derived rebuild pending and running",
         [](LiveStore &live) {
             live.open();
             ASSERT_TRUE(live.waitUntilWatching());
             live.store->scheduleDerivedRebuild();
             live.store->rebuildDerivedIndexes();
         }},
        {"focus fade pending",
         [](LiveStore &live) {
             live.open();
             ASSERT_TRUE(live.waitUntilWatching());
             live.store->setSelectedNoteID(QStringLiteral("One.md"));
             live.store->toggleFocus();
             live.store->focusTyped();
         }},
    };
    for (const auto &[name, arrange] : states) {
        SCOPED_TRACE(name);
        LiveStore live;
        arrange(live);
        live.store.reset();
        // Whatever was queued for the store's thread runs now and must find nothing freed.
        QTest::qWait(VaultWatchBatcher::quietMs + 100);
    }
}

// The application fills in its services before handing them to the store, which fills them again:
// the store's background work holds the store's copy, and that copy must keep the executor the
// application made alive after the application has let go of it.
TEST(VaultStoreTeardown, ServicesFilledTwiceKeepTheFirstServicesAlive)
{
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("prefs.json"))};
    StoreServices services;
    services.defaults = &preferences;
    StoreServices application = services.withDefaults();
    Executor *const executor = application.executor;
    const std::weak_ptr<void> made = application.owned;
    StoreServices store = application.withDefaults();
    application = StoreServices();
    EXPECT_EQ(store.executor, executor);
    EXPECT_FALSE(made.expired());
    store = StoreServices();
    EXPECT_TRUE(made.expired());
}
