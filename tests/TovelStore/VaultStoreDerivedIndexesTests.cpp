#include "common/StoreTestSupport.h"

#include <gtest/gtest.h>

using Prop = VaultStore::Prop;

namespace {
int count(const QSignalSpy &spy, Prop prop) { return int(announced(spy).count(prop)); }
} // namespace

TEST(VaultStoreDerivedIndexes, TenChangesHalfASecondApartBuildOnceAfterTheLast)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    QSignalSpy spy(store.get(), &VaultStore::changed);
    for (int i = 0; i < 10; ++i) {
        store->setNotes({makeNote(QStringLiteral("Plan.md"), QStringLiteral("[[Road %1]]").arg(i))}, false);
        store->scheduleDerivedRebuild();
        harness.scheduler.advance(500);
        harness.executor.runAll();
    }
    EXPECT_EQ(count(spy, Prop::index), 0);
    harness.scheduler.advance(999);
    harness.executor.runAll();
    EXPECT_EQ(count(spy, Prop::index), 0);
    harness.scheduler.advance(1);
    EXPECT_TRUE(store->isIndexing());
    harness.executor.runAll();
    EXPECT_EQ(count(spy, Prop::index), 1);
    EXPECT_FALSE(store->isIndexing());
    EXPECT_EQ(store->index().outgoingLinks().value(QStringLiteral("Plan.md")).size(), 1);
    EXPECT_EQ(store->indexGeneration(), 1);
}

TEST(VaultStoreDerivedIndexes, AChangeDuringABuildDiscardsIt)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->setNotes({makeNote(QStringLiteral("a.md"))}, false);
    store->scheduleDerivedRebuild();
    harness.scheduler.advance(1500);
    harness.executor.runBackground(); // the index is built, its hand-over still queued
    store->setNotes({makeNote(QStringLiteral("a.md")), makeNote(QStringLiteral("b.md"))}, false);
    store->scheduleDerivedRebuild();
    QSignalSpy spy(store.get(), &VaultStore::changed);
    harness.executor.runAll();
    EXPECT_EQ(count(spy, Prop::index), 0);
    EXPECT_FALSE(store->isIndexing());
    harness.scheduler.advance(1500);
    harness.executor.runAll();
    EXPECT_EQ(count(spy, Prop::index), 1);
    EXPECT_EQ(store->index().titles().size(), 2);
}

TEST(VaultStoreDerivedIndexes, ABuildOfThePreviousVaultNeverInstalls)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->setNotes({makeNote(QStringLiteral("old.md"))}, false);
    store->scheduleDerivedRebuild();
    harness.scheduler.advance(1500);
    harness.executor.runBackground();
    store->resetPerVaultState(); // another vault opens
    QSignalSpy spy(store.get(), &VaultStore::changed);
    harness.executor.runAll();
    harness.scheduler.advance(5000);
    harness.executor.runAll();
    EXPECT_EQ(count(spy, Prop::index), 0);
    EXPECT_TRUE(store->index().titles().isEmpty());
}

TEST(VaultStoreDerivedIndexes, ImmediateRebuildAndMentionsScan)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const TovelNote plan = makeNote(QStringLiteral("Plan.md"), QStringLiteral("the plan"));
    store->setNotes({plan, makeNote(QStringLiteral("a.md"), QStringLiteral("About the Plan today")),
                     makeNote(QStringLiteral("b.md"), QStringLiteral("Linked [[Plan]]"))},
                    false);
    store->rebuildDerivedIndexes();
    EXPECT_EQ(store->index().titles().size(), 3);
    EXPECT_TRUE(store->isIndexing());
    store->scheduleMentionsScan(plan); // waits for the running refresh
    EXPECT_FALSE(store->cachedMentions(plan.id()));
    harness.executor.runAll();
    EXPECT_FALSE(store->isIndexing());
    const auto mentions = store->cachedMentions(plan.id());
    ASSERT_TRUE(mentions);
    QStringList ids;
    for (const TovelNote &note : *mentions)
        ids.append(note.id());
    EXPECT_EQ(ids, QStringList{QStringLiteral("a.md")});
    EXPECT_EQ(store->mentionsRevision(), 1);

    // Notes that change while a scan runs make it deliver nothing.
    store->scheduleMentionsScan(plan);
    harness.executor.runBackground();
    store->setNotes(store->notes(), false);
    harness.executor.runAll();
    EXPECT_EQ(store->mentionsRevision(), 1);
    EXPECT_FALSE(store->cachedMentions(plan.id()));
}

TEST(VaultStoreDerivedIndexes, MentionsScansOfDifferentNotesBothDeliver)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const TovelNote plan = makeNote(QStringLiteral("Plan.md"), QStringLiteral("see the Road"));
    const TovelNote road = makeNote(QStringLiteral("Road.md"), QStringLiteral("the Plan ahead"));
    store->setNotes({plan, road}, false);
    store->rebuildDerivedIndexes();
    harness.executor.runAll();

    store->scheduleMentionsScan(plan);
    store->scheduleMentionsScan(road);
    store->scheduleMentionsScan(road); // supersedes only the earlier scan of the same note
    harness.executor.runAll();
    EXPECT_EQ(store->mentionsRevision(), 2);
    ASSERT_TRUE(store->cachedMentions(plan.id()) && store->cachedMentions(road.id()));
    EXPECT_EQ(store->cachedMentions(plan.id())->size(), 1);
    EXPECT_EQ(store->cachedMentions(road.id())->first().id(), plan.id());

    // A new generation of notes leaves neither entry standing.
    store->setNotes(store->notes(), false);
    EXPECT_FALSE(store->cachedMentions(plan.id()));
    EXPECT_FALSE(store->cachedMentions(road.id()));
}

TEST(VaultStoreDerivedIndexes, RefreshesHandTheNotesToTheDesktopSearchIndexUnderTheVaultsName)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->setNotes({makeNote(QStringLiteral("Plan.md"), QStringLiteral("the plan"))}, false);
    store->rebuildDerivedIndexes();
    harness.executor.runAll();
    EXPECT_TRUE(harness.spotlight.calls.isEmpty()) << "no vault is open";

    const QString root = harness.folder.filePath(QStringLiteral("My Vault"));
    QDir().mkpath(root);
    store->setVault(std::make_shared<const Vault>(root + QStringLiteral("/")));
    store->rebuildDerivedIndexes();
    store->scheduleDerivedRebuild();
    harness.scheduler.advance(VaultStore::derivedRebuildDelayMs);
    harness.executor.runAll();
    ASSERT_EQ(harness.spotlight.calls.size(), 2);
    for (const auto &[entries, vaultName] : harness.spotlight.calls) {
        EXPECT_EQ(vaultName, QStringLiteral("My Vault"));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().id, QStringLiteral("Plan.md"));
    }
}

// A job that waits for a busy pool holds no share of the store's note list: a note made
// meanwhile goes into the list where it stands (no copy of the whole list on the window's
// thread), and the job then works from the list with the new note in it.
TEST(VaultStoreDerivedIndexes, ANoteMadeWhileAJobWaitsForThePoolIsPutInWithoutCopyingTheList)
{
    struct Waiting {
        const char *name;
        std::function<void(StoreHarness &, VaultStore &)> start;
    };
    const QList<Waiting> jobs{
        {"the index build after the quiet period",
         [](StoreHarness &h, VaultStore &store) {
             store.scheduleDerivedRebuild();
             h.scheduler.advance(VaultStore::derivedRebuildDelayMs);
         }},
        {"a search refresh", [](StoreHarness &, VaultStore &store) { store.rebuildDerivedIndexes(); }},
    };
    for (const Waiting &job : jobs) {
        SCOPED_TRACE(job.name);
        StoreHarness harness;
        const QString root = harness.folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        writeVaultFile(root, QStringLiteral("Alpha.md"), QStringLiteral("alpha links [[Made]]"));
        writeVaultFile(root, QStringLiteral("Beta.md"), QStringLiteral("beta"));
        auto store = harness.makeStore();
        store->setVault(std::make_shared<const Vault>(root));
        store->reloadNotes();
        harness.executor.runAll();
        harness.spotlight.calls.clear();

        job.start(harness, *store);
        ASSERT_TRUE(store->isIndexing());
        const TovelNote *storage = store->notes().constData();
        ASSERT_TRUE(store->createNote(QStringLiteral("Made"), QString()));
        EXPECT_EQ(store->notes().constData(), storage) << "the list was copied to put the note in";
        ASSERT_EQ(store->notes().size(), 3);

        harness.executor.runAll();
        harness.scheduler.advance(VaultStore::derivedRebuildDelayMs);
        harness.executor.runAll();
        EXPECT_FALSE(store->isIndexing());
        EXPECT_TRUE(store->index().titles().contains(QStringLiteral("Made")));
        ASSERT_FALSE(harness.spotlight.calls.isEmpty());
        EXPECT_EQ(harness.spotlight.calls.last().first.size(), 3) << "the search was refreshed without the new note";
    }
}

// A mentions scan that waited for the search refresh holds the notes of its day. When they were
// replaced meanwhile, that scan holds their last copy: it must be let go on a worker, not by the
// window's thread as the refresh's answer lands (a whole vault's note set takes long to free).
TEST(VaultStoreDerivedIndexes, AWaitingScanLetsGoOfReplacedNotesOnAWorker)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const TovelNote plan = makeNote(QStringLiteral("Plan.md"), QStringLiteral("the plan"));
    store->setNotes({plan, makeNote(QStringLiteral("a.md"), QStringLiteral("About the Plan"))}, false);
    harness.executor.runAll();
    store->rebuildDerivedIndexes(); // its search refresh runs on
    QList<TovelNote> probe = store->notes();
    store->scheduleMentionsScan(plan); // waits, holding these notes
    store->setNotes({plan, makeNote(QStringLiteral("b.md"), QStringLiteral("Plan again"))}, false);
    store->scheduleMentionsScan(plan); // the first scan is now stale
    harness.executor.runBackground();
    ASSERT_FALSE(probe.isDetached()); // the waiting scan still holds them
    harness.executor.runMain(); // the refresh's answer: the waiting scans start
    EXPECT_FALSE(probe.isDetached()) << "the replaced notes were freed on the window's thread";
    harness.executor.runAll();
    EXPECT_TRUE(probe.isDetached());
    EXPECT_EQ(store->mentionsRevision(), 1);
}
