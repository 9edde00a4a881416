#include "common/StoreTestSupport.h"

#include "TovelStore/VaultWatcher.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A store with a loaded vault of real files in a temporary folder.
struct OutsideChangeHarness : StoreHarness {
    QString root;
    std::unique_ptr<VaultStore> store;

    explicit OutsideChangeHarness(const QString &vaultFolder = QStringLiteral("vault"))
    {
        root = folder.filePath(vaultFolder);
        QDir().mkpath(root);
        write(QStringLiteral("Alpha.md"), "alpha");
        write(QStringLiteral("Beta.md"), "beta");
        write(QStringLiteral("Gamma.md"), "gamma");
        store = makeStore();
        store->setVault(std::make_shared<const Vault>(root));
        store->reloadNotes();
    }
    QString path(const QString &relative) const { return root + QLatin1Char('/') + relative; }
    void write(const QString &relative, const QByteArray &bytes) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Moves the file's modification date by `seconds`: an outside rewrite made within the same
    // second as the load would otherwise look like the loaded version to the save.
    void shiftDate(const QString &relative, int seconds) const
    {
        const QDateTime when = QFileInfo(path(relative)).lastModified().addSecs(seconds);
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QString body(const QString &id) const { return store->notesByID().value(id).body; }
};

} // namespace

TEST(VaultStoreOutsideChanges, AnOutsideEditReplacesTheNoteButOurOwnSaveIsNotReRead)
{
    OutsideChangeHarness h;
    const qint64 generation = h.store->notesGeneration();

    // Our own write, reported 0.9 s later: nothing is read.
    h.write(QStringLiteral("Alpha.md"), "alpha, saved by us");
    h.store->recordSelfWrite(h.path(QStringLiteral("Alpha.md")));
    h.clock.advance(900);
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.body(QStringLiteral("Alpha.md")), QStringLiteral("alpha"));
    EXPECT_EQ(h.store->notesGeneration(), generation);

    // The same file rewritten by another program 11 s after our write.
    h.clock.advance(11000);
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.body(QStringLiteral("Alpha.md")), QStringLiteral("alpha, saved by us"));
    EXPECT_EQ(h.store->externalReloadCount(), 1);
    EXPECT_EQ(h.store->fullReloadCount(), 0);
    EXPECT_GT(h.store->notesGeneration(), generation);
    EXPECT_TRUE(h.store->hasPendingDerivedRebuild());
}

TEST(VaultStoreOutsideChanges, ATouchedFileOnlyTakesTheNewDate)
{
    OutsideChangeHarness h;
    // A UTF-16 note with frontmatter, so that a re-read could lose its encoding or raw frontmatter.
    QByteArray utf16("\xFF\xFE");
    const QString text = QStringLiteral("---\ntags:   [a]\n---\nwide");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    h.write(QStringLiteral("Wide.md"), utf16);
    h.shiftDate(QStringLiteral("Wide.md"), -60);
    h.store->reloadNotes();
    h.executor.runAll();
    const TovelNote before = h.store->notesByID().value(QStringLiteral("Wide.md"));
    const qint64 generation = h.store->notesGeneration();

    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(h.path(QStringLiteral("Wide.md"))).constData(), nullptr, 0), 0);
    QSignalSpy spy(h.store.get(), &VaultStore::changed);
    h.store->reloadFromDisk({h.path(QStringLiteral("Wide.md"))});
    h.executor.runAll(); // the file is looked at off the main thread

    const TovelNote after = h.store->notesByID().value(QStringLiteral("Wide.md"));
    EXPECT_NE(after.loadedModificationDate, before.loadedModificationDate);
    EXPECT_EQ(after.encoding, before.encoding);
    EXPECT_EQ(after.frontmatterRaw, before.frontmatterRaw);
    EXPECT_EQ(after.fileIdentity, before.fileIdentity);
    EXPECT_EQ(h.store->notesGeneration(), generation);
    EXPECT_EQ(h.store->externalReloadCount(), 0);
    EXPECT_FALSE(h.store->hasPendingDerivedRebuild());
    EXPECT_EQ(announced(spy), (QList<VaultStore::Prop>{VaultStore::Prop::notes, VaultStore::Prop::notesByID}));
}

// Ordered by date, a touched file's new date moves its note in the list and the sidebar's tree, as
// reading the folder afresh would order it: later changes search the list for their places.
TEST(VaultStoreOutsideChanges, ATouchedFileTakesItsPlaceByDate)
{
    OutsideChangeHarness h;
    h.shiftDate(QStringLiteral("Alpha.md"), -300);
    h.shiftDate(QStringLiteral("Beta.md"), -200);
    h.shiftDate(QStringLiteral("Gamma.md"), -100);
    h.store->setSortOrder(NoteSortOrder::modifiedNewest);
    h.store->reloadNotes();
    h.executor.runAll();
    const auto listed = [&] {
        QStringList ids;
        for (const TovelNote &note : h.store->notes())
            ids.append(note.id());
        ids.append(QStringLiteral("|"));
        for (const TovelTreeNode &node : h.store->treeNodes())
            ids.append(node.id());
        return ids;
    };
    ASSERT_EQ(listed(), (QStringList{"Gamma.md", "Beta.md", "Alpha.md", "|", "Gamma.md", "Beta.md", "Alpha.md"}));

    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(h.path(QStringLiteral("Alpha.md"))).constData(), nullptr, 0), 0);
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md"))});
    h.executor.runAll();
    EXPECT_EQ(listed(), (QStringList{"Alpha.md", "Gamma.md", "Beta.md", "|", "Alpha.md", "Gamma.md", "Beta.md"}));
    EXPECT_EQ(h.store->externalReloadCount(), 0);

    // A second touch, of a note between two others, lands where a fresh read of the folder puts it.
    h.shiftDate(QStringLiteral("Beta.md"), 150);
    h.store->reloadFromDisk({h.path(QStringLiteral("Beta.md"))});
    h.executor.runAll();
    OutsideChangeHarness fresh;
    fresh.store->setVault(std::make_shared<const Vault>(h.root));
    fresh.store->setSortOrder(NoteSortOrder::modifiedNewest);
    fresh.store->reloadNotes();
    fresh.executor.runAll();
    QStringList freshIds;
    for (const TovelNote &note : fresh.store->notes())
        freshIds.append(note.id());
    EXPECT_EQ(freshIds, (QStringList{"Alpha.md", "Beta.md", "Gamma.md"}));
    EXPECT_EQ(listed(), freshIds + QStringList{"|"} + freshIds);
}

TEST(VaultStoreOutsideChanges, UnsavedTypingInAnOpenNoteKeepsItsStoredVersion)
{
    OutsideChangeHarness h;
    h.store->setSelectedNoteID(QStringLiteral("Alpha.md"));
    h.store->registerLiveDraft(QStringLiteral("alpha, typed"), QStringLiteral("Alpha.md"));
    const TovelNote before = h.store->notesByID().value(QStringLiteral("Alpha.md"));
    h.write(QStringLiteral("Alpha.md"), "alpha, from elsewhere");
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.store->notesByID().value(QStringLiteral("Alpha.md")), before);
    EXPECT_EQ(h.store->externalReloadCount(), 0);

    // Typing that equals the stored text is no typing: the change is taken.
    h.store->registerLiveDraft(QStringLiteral("alpha"), QStringLiteral("Alpha.md"));
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.body(QStringLiteral("Alpha.md")), QStringLiteral("alpha, from elsewhere"));
}

TEST(VaultStoreOutsideChanges, WhatLeadsToAFullReload)
{
    struct Case {
        const char *name;
        std::function<QStringList(OutsideChangeHarness &)> change;
        int fullReloads;
    };
    const QList<Case> cases = {
        {"new note", [](auto &h) { h.write("New.md", "new"); return QStringList{h.path("New.md")}; }, 1},
        {"new document", [](auto &h) { h.write("Paper.PDF", "%PDF"); return QStringList{h.path("Paper.PDF")}; }, 1},
        {"new image", [](auto &h) { h.write("Photo.png", "png"); return QStringList{h.path("Photo.png")}; }, 0},
        {"new folder, rest unexamined",
         [](auto &h) {
             QDir(h.root).mkdir("Folder");
             h.write("Alpha.md", "changed");
             return QStringList{h.path("Folder"), h.path("Alpha.md")};
         },
         1},
        {"hidden file and folder",
         [](auto &h) {
             QDir(h.root).mkpath(".tovel/sub");
             h.write(".tovel/x.md", "x");
             h.write(".secret.md", "x");
             return QStringList{h.path(".tovel/x.md"), h.path(".secret.md"), h.path(".tovel/sub")};
         },
         0},
        {"outside the vault and the root itself",
         [](auto &h) { return QStringList{h.folder.filePath("prefs.json"), h.root, h.folder.path()}; }, 0},
        {"rescan marker with other paths",
         [](auto &h) { return QStringList{h.path("Alpha.md"), VaultWatcher::rescanMarker(), h.path("Beta.md")}; }, 1},
        {"a note deleted", [](auto &h) { QFile::remove(h.path("Beta.md")); return QStringList{h.path("Beta.md")}; }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutsideChangeHarness h;
        const QStringList paths = c.change(h);
        const qint64 reloads = h.store->reloadNotesCount();
        h.store->reloadFromDisk(paths);
        h.executor.runAll(); // reloads read off the main thread
        EXPECT_EQ(h.store->fullReloadCount(), c.fullReloads);
        EXPECT_EQ(h.store->externalReloadCount(), c.fullReloads);
        EXPECT_EQ(h.store->reloadNotesCount() - reloads, c.fullReloads);
        // The folder case stops at the folder: the changed note is only read by the full reload.
    }
}

TEST(VaultStoreOutsideChanges, AVaultInsideADotFolderStillSeesChanges)
{
    OutsideChangeHarness h(QStringLiteral(".config/vault"));
    h.write(QStringLiteral("New.md"), "new");
    h.store->reloadFromDisk({h.path(QStringLiteral("New.md"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.store->fullReloadCount(), 1);
    EXPECT_TRUE(h.store->notesByID().contains(QStringLiteral("New.md")));
}

TEST(VaultStoreOutsideChanges, AFullReloadClosesWhatIsGoneAndKeepsTheTypedOverVersion)
{
    OutsideChangeHarness h;
    h.store->setSelectedNoteID(QStringLiteral("Alpha.md"));
    h.store->setSplitNoteID(QStringLiteral("Beta.md"));
    h.store->setIsSplit(true);
    h.store->setOpenTabs({QStringLiteral("Alpha.md"), QStringLiteral("Beta.md"), QStringLiteral("Gamma.md")});
    h.store->setRecentNoteIDs({QStringLiteral("Beta.md"), QStringLiteral("Alpha.md")});
    h.store->registerLiveDraft(QStringLiteral("alpha, typed"), QStringLiteral("Alpha.md"));
    const TovelNote typedOver = h.store->notesByID().value(QStringLiteral("Alpha.md"));

    h.write(QStringLiteral("Alpha.md"), "alpha, from elsewhere");
    QFile::remove(h.path(QStringLiteral("Beta.md")));
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md")), h.path(QStringLiteral("Beta.md"))});
    h.executor.runAll(); // reloads read off the main thread

    EXPECT_EQ(h.store->fullReloadCount(), 1);
    EXPECT_EQ(h.store->notesByID().value(QStringLiteral("Alpha.md")), typedOver);
    EXPECT_EQ(h.store->selectedNoteID(), QStringLiteral("Alpha.md"));
    EXPECT_EQ(h.store->splitNoteID(), std::nullopt);
    EXPECT_FALSE(h.store->isSplit());
    EXPECT_EQ(h.store->openTabs(), (QStringList{QStringLiteral("Alpha.md"), QStringLiteral("Gamma.md")}));
    EXPECT_EQ(h.store->recentNoteIDs(), QStringList{QStringLiteral("Alpha.md")});

    // The selected note deleted: the selection goes.
    QFile::remove(h.path(QStringLiteral("Alpha.md")));
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.store->selectedNoteID(), std::nullopt);
}

TEST(VaultStoreOutsideChanges, ARenameOutsideIsAdoptedWithoutAFullReload)
{
    OutsideChangeHarness h;
    h.store->setSelectedNoteID(QStringLiteral("Alpha.md"));
    const qint64 reloads = h.store->reloadNotesCount();
    ASSERT_TRUE(QFile::rename(h.path(QStringLiteral("Alpha.md")), h.path(QStringLiteral("Renamed.md"))));
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md")), h.path(QStringLiteral("Renamed.md"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.store->fullReloadCount(), 0);
    EXPECT_EQ(h.store->reloadNotesCount(), reloads);
    EXPECT_FALSE(h.store->notesByID().contains(QStringLiteral("Alpha.md")));
    EXPECT_EQ(h.body(QStringLiteral("Renamed.md")), QStringLiteral("alpha"));
    EXPECT_EQ(h.store->selectedNoteID(), QStringLiteral("Renamed.md"));

    // A rename with a content change of another note in the same batch reloads the notes.
    ASSERT_TRUE(QFile::rename(h.path(QStringLiteral("Gamma.md")), h.path(QStringLiteral("Delta.md"))));
    h.write(QStringLiteral("Beta.md"), "beta, changed");
    h.store->reloadFromDisk({h.path(QStringLiteral("Gamma.md")), h.path(QStringLiteral("Delta.md")),
                             h.path(QStringLiteral("Beta.md"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.store->fullReloadCount(), 0);
    EXPECT_EQ(h.store->reloadNotesCount(), reloads + 1);
    EXPECT_EQ(h.body(QStringLiteral("Beta.md")), QStringLiteral("beta, changed"));

    // A vanished note whose partner cannot be told (a new file of another identity) reloads all.
    // (The new file is made first, so that it cannot take over the deleted file's inode.)
    h.write(QStringLiteral("Other.md"), "other");
    QFile::remove(h.path(QStringLiteral("Beta.md")));
    h.store->reloadFromDisk({h.path(QStringLiteral("Beta.md")), h.path(QStringLiteral("Other.md"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.store->fullReloadCount(), 1);
}

TEST(VaultStoreOutsideChanges, TypingSurvivesARenameAdoptedFromOutside)
{
    OutsideChangeHarness h;
    h.store->setSelectedNoteID(QStringLiteral("Alpha.md"));
    h.store->setSplitNoteID(QStringLiteral("Beta.md"));
    h.store->setIsSplit(true);
    h.store->registerLiveDraft(QStringLiteral("alpha, typed"), QStringLiteral("Alpha.md"));
    h.store->registerLiveDraft(QStringLiteral("beta, typed"), QStringLiteral("Beta.md"));
    const TovelNote alpha = h.store->notesByID().value(QStringLiteral("Alpha.md"));
    const TovelNote beta = h.store->notesByID().value(QStringLiteral("Beta.md"));

    // Renamed and rewritten outside, and the other open note rewritten too, in one batch.
    ASSERT_TRUE(QFile::rename(h.path(QStringLiteral("Alpha.md")), h.path(QStringLiteral("Renamed.md"))));
    h.write(QStringLiteral("Renamed.md"), "alpha, from elsewhere");
    h.write(QStringLiteral("Beta.md"), "beta, from elsewhere");
    h.shiftDate(QStringLiteral("Renamed.md"), 60);
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md")), h.path(QStringLiteral("Renamed.md")),
                             h.path(QStringLiteral("Beta.md"))});
    h.executor.runAll(); // reloads read off the main thread

    // Both notes keep the version the typing started from, so that the next save keeps both texts.
    const TovelNote renamed = h.store->notesByID().value(QStringLiteral("Renamed.md"));
    EXPECT_EQ(renamed.body, alpha.body);
    EXPECT_EQ(renamed.loadedModificationDate, alpha.loadedModificationDate);
    EXPECT_EQ(renamed.fileUrl, h.path(QStringLiteral("Renamed.md")));
    EXPECT_EQ(h.store->notesByID().value(QStringLiteral("Beta.md")), beta);
    EXPECT_EQ(h.store->selectedNoteID(), QStringLiteral("Renamed.md"));
    EXPECT_TRUE(h.store->hasUnsavedDraft(QStringLiteral("Renamed.md")));

    // Saving the typing then keeps the outside text in the file and the typing in a conflict copy.
    TovelNote typed = renamed;
    typed.body = QStringLiteral("alpha, typed");
    h.store->save(typed);
    QFile file(h.path(QStringLiteral("Renamed.md")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("alpha, from elsewhere"));
    const QStringList copies = QDir(h.root).entryList({QStringLiteral("Renamed (conflict *).md")});
    ASSERT_EQ(copies.size(), 1);
    QFile copy(h.path(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("alpha, typed"));
}

TEST(VaultStoreOutsideChanges, AFolderMovedOutOfTheVaultTakesItsNotesAlong)
{
    OutsideChangeHarness h;
    QDir(h.root).mkpath(QStringLiteral("Projects/Old"));
    h.write(QStringLiteral("Projects/Old/Plan.md"), "plan");
    h.store->reloadNotes();
    ASSERT_TRUE(h.store->notesByID().contains(QStringLiteral("Projects/Old/Plan.md")));

    // Only the folder's own path is reported when it leaves; a gone file that was no folder is not enough.
    h.store->reloadFromDisk({h.path(QStringLiteral("Projects/Gone.png"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.store->fullReloadCount(), 0);
    ASSERT_TRUE(QDir().rename(h.path(QStringLiteral("Projects")), h.folder.filePath(QStringLiteral("Projects"))));
    h.store->reloadFromDisk({h.path(QStringLiteral("Projects"))});
    h.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(h.store->fullReloadCount(), 1);
    EXPECT_FALSE(h.store->notesByID().contains(QStringLiteral("Projects/Old/Plan.md")));
}

// A batch's files are read off the main thread and the batch is decided when that read comes
// back; what the user did in between must hold, and the read must not be taken for the disk as it
// now is.
TEST(VaultStoreOutsideChanges, WhatTheUserDidWhileABatchWasReadHolds)
{
    struct Case {
        const char *name;
        std::function<void(OutsideChangeHarness &)> outside; // before the batch is read
        std::function<void(OutsideChangeHarness &)> user;    // after the read, before the decision
        QString body;                                        // Alpha's body in the store at the end
    };
    const QList<Case> cases = {
        // The read found the file as it was before our save: taken as the disk's state, it would
        // put the old text back over the saved one.
        {"saved after the read",
         [](auto &) {},
         [](auto &h) {
             TovelNote alpha = h.store->notesByID().value(QStringLiteral("Alpha.md"));
             alpha.body = QStringLiteral("alpha, saved");
             h.store->save(alpha);
         },
         QStringLiteral("alpha, saved")},
        {"typing begun in the note",
         [](auto &h) { h.write(QStringLiteral("Alpha.md"), "alpha, from elsewhere"); },
         [](auto &h) {
             h.store->setSelectedNoteID(QStringLiteral("Alpha.md"));
             h.store->registerLiveDraft(QStringLiteral("alpha, typed"), QStringLiteral("Alpha.md"));
         },
         QStringLiteral("alpha")},
        {"nothing", [](auto &h) { h.write(QStringLiteral("Alpha.md"), "alpha, from elsewhere"); }, [](auto &) {},
         QStringLiteral("alpha, from elsewhere")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutsideChangeHarness h;
        h.executor.runAll();
        c.outside(h);
        h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md"))});
        EXPECT_TRUE(h.store->hasPendingOutsideChanges());
        h.executor.runBackground(); // read, not decided
        c.user(h);
        h.executor.runAll();
        EXPECT_FALSE(h.store->hasPendingOutsideChanges());
        EXPECT_EQ(h.body(QStringLiteral("Alpha.md")), c.body);
        EXPECT_EQ(h.store->errorMessage(), std::nullopt);
    }
}

TEST(VaultStoreOutsideChanges, ABatchOfAVaultLeftWhileItWasReadIsDropped)
{
    OutsideChangeHarness h;
    h.executor.runAll();
    h.write(QStringLiteral("New.md"), "new");
    h.store->reloadFromDisk({h.path(QStringLiteral("New.md"))});
    h.executor.runBackground(); // read, not decided

    const QString other = h.folder.filePath(QStringLiteral("other"));
    writeVaultFile(other, QStringLiteral("Elsewhere.md"), QStringLiteral("elsewhere"));
    h.store->resetPerVaultState();
    h.store->setVault(std::make_shared<const Vault>(other));
    h.store->reloadNotes();
    h.executor.runAll();
    EXPECT_EQ(h.store->fullReloadCount(), 0);
    EXPECT_EQ(h.store->notesByID().keys(), QStringList{QStringLiteral("Elsewhere.md")});
    EXPECT_FALSE(h.store->hasPendingOutsideChanges());
}

// Batches are decided in the order they came, each on the note set the one before it left.
TEST(VaultStoreOutsideChanges, BatchesReportedTogetherAreDecidedInTheirOrder)
{
    OutsideChangeHarness h;
    h.executor.runAll();
    h.write(QStringLiteral("Alpha.md"), "alpha, edited");
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md"))});
    h.executor.runBackground(); // read, not decided; the next batch waits for it
    ASSERT_TRUE(QFile::rename(h.path(QStringLiteral("Alpha.md")), h.path(QStringLiteral("Renamed.md"))));
    h.store->reloadFromDisk({h.path(QStringLiteral("Alpha.md")), h.path(QStringLiteral("Renamed.md"))});
    h.executor.runAll();
    EXPECT_EQ(h.store->fullReloadCount(), 0);
    EXPECT_FALSE(h.store->notesByID().contains(QStringLiteral("Alpha.md")));
    EXPECT_EQ(h.body(QStringLiteral("Renamed.md")), QStringLiteral("alpha, edited"));
}
