#include "common/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using Prop = VaultStore::Prop;

namespace {

// A vault of `count` notes "Note N.md" (body "body N") in the harness's folder.
QString makeVault(StoreHarness &harness, const QString &name, int count)
{
    const QString root = harness.folder.filePath(name);
    QDir().mkpath(root + QStringLiteral("/Empty folder"));
    for (int i = 0; i < count; ++i)
        writeVaultFile(root, QStringLiteral("Notes/Note %1.md").arg(i), QStringLiteral("body %1 #tag").arg(i));
    return root;
}

std::unique_ptr<VaultStore> storeOn(StoreHarness &harness, const QString &root)
{
    auto store = harness.makeStore();
    store->resetPerVaultState();
    store->setVault(std::make_shared<Vault>(root));
    return store;
}

} // namespace

TEST(VaultStoreLoading, UpToTheThresholdLoadsAtOnceAboveItStubsFirst)
{
    for (const int count : {200, 201}) {
        SCOPED_TRACE(count);
        StoreHarness harness;
        auto store = storeOn(harness, makeVault(harness, QStringLiteral("vault"), count));
        int completions = 0;
        store->beginInitialLoad([&] { ++completions; });
        const QString id = QStringLiteral("Notes/Note 7.md");
        if (count == 200) {
            EXPECT_EQ(completions, 1);
            EXPECT_EQ(store->reloadNotesCount(), 1);
            EXPECT_FALSE(store->vaultOpeningStatus());
            EXPECT_EQ(store->notesByID().value(id).body, QStringLiteral("body 7 #tag"));
            EXPECT_EQ(store->index().tagsByNoteId().value(id), QStringList{QStringLiteral("tag")});
            EXPECT_TRUE(store->stubNoteIDs().isEmpty());
            continue;
        }
        // Stubs: every note listed with its date, nothing read, the tree complete, no completion yet.
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(store->vaultOpeningStatus(), QStringLiteral("Opening 201 notes..."));
        EXPECT_EQ(store->notes().size(), 201);
        EXPECT_EQ(store->stubNoteIDs().size(), 201);
        const TovelNote stub = store->notesByID().value(id);
        EXPECT_TRUE(stub.body.isEmpty());
        EXPECT_TRUE(stub.loadedModificationDate.has_value());
        EXPECT_FALSE(stub.fileIdentity.has_value());
        EXPECT_TRUE(store->vaultFolderPaths().contains(QStringLiteral("Empty folder")));
        EXPECT_EQ(store->reloadNotesCount(), 0);
        // The full-text database is opened beside the background read and installed with it.
        EXPECT_FALSE(store->searchIndex());

        QSignalSpy spy(store.get(), &VaultStore::changed);
        harness.executor.runAll();
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(store->vaultOpeningStatus());
        EXPECT_TRUE(store->stubNoteIDs().isEmpty());
        EXPECT_EQ(store->notes().size(), 201);
        EXPECT_EQ(store->notesByID().value(id).body, QStringLiteral("body 7 #tag"));
        EXPECT_TRUE(store->notesByID().value(id).fileIdentity.has_value());
        EXPECT_EQ(store->index().tagsByNoteId().value(id), QStringList{QStringLiteral("tag")});
        ASSERT_TRUE(store->searchIndex());
        EXPECT_TRUE(store->searchIndex()->isOpen());
        EXPECT_TRUE(announced(spy).contains(Prop::lastReloadTimings));
        const VaultStore::ReloadTimings timings = store->lastReloadTimings();
        EXPECT_GT(timings.loadAllNotesMS, 0);
        EXPECT_DOUBLE_EQ(timings.totalMS(),
                         timings.listFoldersMS + timings.loadAllNotesMS + timings.setNotesMS + timings.derivedIndexesMS);
    }
}

TEST(VaultStoreLoading, EmptyVaultAndNoVault)
{
    StoreHarness harness;
    auto store = storeOn(harness, makeVault(harness, QStringLiteral("vault"), 0));
    const qint64 generation = store->indexGeneration();
    bool completed = false;
    store->beginInitialLoad([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(store->notes().isEmpty());
    ASSERT_EQ(store->treeNodes().size(), 1); // the empty folder alone
    EXPECT_EQ(store->indexGeneration(), generation + 1);

    // Without a vault the completion still runs, and a reload empties the notes and the index.
    store->setNotes({makeNote(QStringLiteral("a.md"))}, true);
    store->setVault(nullptr);
    completed = false;
    store->beginInitialLoad([&] { completed = true; });
    EXPECT_TRUE(completed);
    const qint64 before = store->indexGeneration();
    store->reloadNotes();
    EXPECT_TRUE(store->notes().isEmpty());
    EXPECT_EQ(store->indexGeneration(), before + 1);
}

TEST(VaultStoreLoading, ResultsOfAVaultLeftDuringItsLoadAreDropped)
{
    StoreHarness harness;
    auto store = storeOn(harness, makeVault(harness, QStringLiteral("large"), 201));
    bool largeCompleted = false;
    store->beginInitialLoad([&] { largeCompleted = true; });
    harness.executor.runBackground();

    // Another vault opens before the large one's result reaches the main thread.
    store->resetPerVaultState();
    const QString small = makeVault(harness, QStringLiteral("small"), 2);
    store->setVault(std::make_shared<Vault>(small));
    store->beginInitialLoad();
    harness.executor.runAll();
    EXPECT_FALSE(largeCompleted);
    EXPECT_EQ(store->notes().size(), 2);
    EXPECT_TRUE(store->notes().first().fileUrl.startsWith(small));
    // The sentence belongs to the load that was dropped; the opening that replaces it owns it now.
    EXPECT_EQ(store->vaultOpeningStatus(), QStringLiteral("Opening 201 notes..."));
}

TEST(VaultStoreLoading, NoteOpenedDuringTheLoadIsReadAtOnceAndANewerSaveSurvivesAdoption)
{
    StoreHarness harness;
    const QString root = makeVault(harness, QStringLiteral("vault"), 201);
    auto store = storeOn(harness, root);
    store->beginInitialLoad();
    const QString id = QStringLiteral("Notes/Note 3.md");
    const QString other = QStringLiteral("Notes/Note 4.md");

    store->setSelectedNoteID(id);
    EXPECT_FALSE(store->isStub(id));
    EXPECT_EQ(store->notesByID().value(id).body, QStringLiteral("body 3 #tag"));
    EXPECT_TRUE(store->isStub(other));

    // The background reads the old text; then the opened note is saved with a later date.
    harness.executor.runBackground();
    TovelNote saved = store->notesByID().value(id);
    saved.body = QStringLiteral("typed during the load");
    saved.loadedModificationDate = saved.loadedModificationDate->addSecs(5);
    QList<TovelNote> notes = store->notes();
    std::replace_if(notes.begin(), notes.end(), [&](const TovelNote &n) { return n.id() == id; }, saved);
    store->setNotes(notes, false);
    // A note created meanwhile came after the background listing: it stays. One deleted meanwhile
    // was read before it went: it does not come back.
    const QString created = QStringLiteral("Created.md");
    const QString deleted = QStringLiteral("Notes/Note 5.md");
    notes = store->notes();
    notes.removeIf([&](const TovelNote &n) { return n.id() == deleted; });
    notes.append(*Vault::loadNote(writeVaultFile(root, created, QStringLiteral("new")), root));
    QFile::remove(root + QLatin1Char('/') + deleted);
    store->setNotes(notes, true);

    harness.executor.runAll();
    EXPECT_EQ(store->notesByID().value(id).body, QStringLiteral("typed during the load"));
    EXPECT_EQ(store->notesByID().value(other).body, QStringLiteral("body 4 #tag"));
    EXPECT_EQ(store->notesByID().value(created).body, QStringLiteral("new"));
    EXPECT_FALSE(store->notesByID().contains(deleted));
    EXPECT_EQ(store->notes().size(), 201);
}

// Notes opened one after another while a large vault is read each move the note set before the
// read lands: the read goes back to the worker every time rather than being merged and sorted on
// the window's thread, the stubs stay until it lands, and then the vault is in with each note
// opened meanwhile and an index of all of them.
TEST(VaultStoreLoading, ALoadOvertakenByNotesOpenedTimeAfterTimeStaysInTheBackground)
{
    StoreHarness harness;
    const QString root = makeVault(harness, QStringLiteral("vault"), 201);
    writeVaultFile(root, QStringLiteral("Linking.md"), QStringLiteral("[[Note 8]]"));
    auto store = storeOn(harness, root);
    int completions = 0;
    store->beginInitialLoad([&] { ++completions; });
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        harness.executor.runBackground(); // read (or brought up again), not yet adopted
        const QString opened = QStringLiteral("Notes/Note %1.md").arg(10 + round);
        store->setSelectedNoteID(opened);
        ASSERT_FALSE(store->isStub(opened));
        harness.executor.runMain();
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(store->vaultOpeningStatus().has_value());
        EXPECT_TRUE(store->isStub(QStringLiteral("Notes/Note 100.md")));
        EXPECT_GT(harness.executor.pendingBackground(), 0);
    }
    harness.executor.runAll();

    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(store->vaultOpeningStatus());
    EXPECT_TRUE(store->stubNoteIDs().isEmpty());
    EXPECT_EQ(store->notes().size(), 202);
    EXPECT_EQ(store->notesByID().value(QStringLiteral("Notes/Note 100.md")).body, QStringLiteral("body 100 #tag"));
    EXPECT_EQ(store->index().backlinkIds(QStringLiteral("Note 8")), QStringList{QStringLiteral("Linking.md")});
    EXPECT_FALSE(store->isIndexing());
    EXPECT_EQ(store->notes(), VaultStore::sortedBy(store->notes(), store->sortOrder()));
}

// A note opened while the vault is read is read at once, which schedules the indexes' rebuild;
// the read that lands after it holds the same note and brings its own index of all the notes: no
// second build follows.
TEST(VaultStoreLoading, ANoteOpenedDuringTheLoadStartsNoSecondIndexBuild)
{
    StoreHarness harness;
    const QString root = makeVault(harness, QStringLiteral("vault"), 201);
    auto store = storeOn(harness, root);
    store->beginInitialLoad();
    const QString id = QStringLiteral("Notes/Note 3.md");
    store->setSelectedNoteID(id);
    ASSERT_FALSE(store->isStub(id));

    harness.executor.runAll();
    ASSERT_TRUE(store->stubNoteIDs().isEmpty());
    EXPECT_EQ(store->index().tagsByNoteId().value(id), QStringList{QStringLiteral("tag")});
    EXPECT_FALSE(store->hasPendingDerivedRebuild());
    harness.scheduler.advance(10000);
    EXPECT_EQ(harness.executor.pendingBackground(), 0);
    EXPECT_FALSE(store->isIndexing());
}

TEST(VaultStoreLoading, StubWhoseFileCannotBeReadStaysAStub)
{
    StoreHarness harness;
    const QString root = makeVault(harness, QStringLiteral("vault"), 201);
    auto store = storeOn(harness, root);
    store->beginInitialLoad();
    const QString id = QStringLiteral("Notes/Note 9.md");
    QFile::remove(root + QLatin1Char('/') + id);

    // Writers ask first and must not write: the stub's empty body is not the note's text.
    EXPECT_FALSE(store->hydrateStub(id));
    store->setSelectedNoteID(id);
    EXPECT_TRUE(store->isStub(id));
    EXPECT_TRUE(store->hydrateStub(QStringLiteral("Notes/Note 1.md")));
    EXPECT_TRUE(store->hydrateStub(QStringLiteral("Not a stub.md")));

    // adopt() replaces only a stub: once read, a later adopt is ignored.
    store->adopt(makeNote(QStringLiteral("Notes/Note 1.md"), QStringLiteral("stale")), QStringLiteral("Notes/Note 1.md"));
    EXPECT_EQ(store->notesByID().value(QStringLiteral("Notes/Note 1.md")).body, QStringLiteral("body 1 #tag"));

    harness.executor.runAll();
    EXPECT_FALSE(store->notesByID().contains(id));
    EXPECT_TRUE(store->stubNoteIDs().isEmpty());
}

// Another program fills an open vault past the walk's entry limit. A reload, on the window's thread
// or in the background, then reads only part of the folder: the notes and folders listed before
// stay (and one deleted meanwhile goes), and the store says so once, not on every reload.
TEST(VaultStoreLoading, AVaultGrownPastTheEntryLimitKeepsWhatItListedAndSaysSoOnce)
{
    StoreHarness harness;
    const QString root = makeVault(harness, QStringLiteral("vault"), 3);
    writeVaultFile(root, QStringLiteral("Gone.md"), QStringLiteral("to be deleted"));
    const auto fill = [&](const QString &folder, qsizetype count) {
        QDir().mkpath(root + QLatin1Char('/') + folder);
        const QByteArray path = QFile::encodeName(root + QLatin1Char('/') + folder);
        for (qsizetype i = 0; i < count; ++i) {
            const int file = ::open((path + "/object-" + QByteArray::number(i) + ".o").constData(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(file, 0);
            ::close(file);
        }
    };
    fill(QStringLiteral("build"), Vault::entryLimit - 100);
    const std::vector<std::pair<const char *, std::function<void(VaultStore &)>>> roads{
        {"on the window's thread", [](VaultStore &store) { store.reloadNotes(); }},
        {"in the background",
         [&harness](VaultStore &store) {
             store.fullReload();
             harness.executor.runAll();
         }},
    };
    for (const auto &[name, reload] : roads) {
        SCOPED_TRACE(name);
        auto store = storeOn(harness, root);
        store->reloadNotes();
        ASSERT_FALSE(store->errorMessage());
        const QStringList folders = store->vaultFolderPaths();
        ASSERT_TRUE(folders.contains(QStringLiteral("Empty folder")));
        ASSERT_EQ(store->notes().size(), 4);

        fill(QStringLiteral("more"), 5000);
        QFile::remove(root + QStringLiteral("/Gone.md"));
        reload(*store);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(store->notesByID().contains(QStringLiteral("Notes/Note %1.md").arg(i))) << i;
        EXPECT_FALSE(store->notesByID().contains(QStringLiteral("Gone.md")));
        for (const QString &folder : folders)
            EXPECT_TRUE(store->vaultFolderPaths().contains(folder)) << qPrintable(folder);
        ASSERT_TRUE(store->errorMessage());
        EXPECT_TRUE(store->errorMessage()->contains(QStringLiteral("\"vault\" now holds more than ")
                                                    + QLocale().toString(qlonglong(Vault::entryLimit))))
            << qPrintable(*store->errorMessage());

        store->setErrorMessage(std::nullopt);
        reload(*store);
        EXPECT_FALSE(store->errorMessage()) << "said again on the next reload";
        EXPECT_EQ(store->notes().size(), 3);

        QDir(root + QStringLiteral("/more")).removeRecursively();
        writeVaultFile(root, QStringLiteral("Gone.md"), QStringLiteral("to be deleted"));
    }
}
