/*
 * Tests what VaultStore does when a note is deleted, the deletion is undone or an older version is
 * restored. A deletion moves the file to the Trash, saves its text as a version and leaves an undo
 * record, which undoDelete() uses up even when the name is taken again. restore() writes the
 * chosen version and keeps the text it replaces as the newest one. The tests compare the store's
 * state, the versions and the bytes on disk.
 */
#include "common/VaultOnDisk.h"

#include <QDir>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

const QString plan = QStringLiteral("Plan.md");
const QString idea = QStringLiteral("Idea.md");
const QString todo = QStringLiteral("Todo.md");

QByteArray utf16Le(const QString &text)
{
    return TextFileEncoding(TextFileEncoding::utf16LittleEndian).encode(text);
}

// Whether the user's Trash holds a file of that name (the test run's own Trash, an own folder).
bool trashHolds(const QString &fileName, const QByteArray &bytes)
{
    const QDir files(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files"));
    // The Trash may rename a file when its name is already there, so the start of the name is
    // enough and the bytes settle that it is the right one. A missing Trash folder gives an empty
    // list and so false.
    const QString stem = QFileInfo(fileName).completeBaseName();
    for (const QString &name : files.entryList(QDir::Files)) {
        if (name.startsWith(stem) && FileAccess::readAll(files.filePath(name)) == bytes)
            return true;
    }
    return false;
}

} // namespace

TEST(VaultStoreDeleting, TrashesTheNoteAndTakesItOutOfEveryPlace)
{
    VaultOnDisk vault({{plan, "---\ntags: [a]\n---\nplan"}, {idea, "idea"}, {todo, "todo"}});
    VaultStore &store = *vault.store;
    // These visits bring Plan into the navigation history and end with it selected, the middle one
    // of three tabs. Without them the history checks below could pass on empty lists.
    store.setSelectedNoteID(idea);
    store.setSelectedNoteID(plan);
    store.setOpenTabs({idea, plan, todo});
    store.setSelectedNoteID(todo);
    store.setSelectedNoteID(plan);

    store.deleteNote(vault.note(plan));

    EXPECT_FALSE(FileAccess::exists(vault.path(plan)));
    EXPECT_TRUE(trashHolds(plan, "---\ntags: [a]\n---\nplan"));
    EXPECT_EQ(store.openTabs(), (QStringList{idea, todo}));
    EXPECT_EQ(store.selectedNoteID(), todo); // the tab that took its place
    for (const NavigationHistory &history : store.histories()) {
        EXPECT_FALSE(history.back.contains(plan));
        EXPECT_FALSE(history.forward.contains(plan));
    }
    EXPECT_FALSE(store.notesByID().contains(plan));
    EXPECT_TRUE(store.hasPendingDerivedRebuild());
    EXPECT_TRUE(store.isSelfWritten(vault.path(plan)));
    // Version and undo record hold the whole file text with its front matter; with the body alone,
    // an undo would lose the tags.
    EXPECT_EQ(vault.versions(plan), QStringList{QStringLiteral("---\ntags: [a]\n---\nplan")});
    EXPECT_EQ(store.undoableDelete(),
              (VaultStore::DeleteUndo{plan, vault.path(plan), QStringLiteral("Plan"), QStringLiteral("---\ntags: [a]\n---\nplan")}));
    EXPECT_EQ(store.errorMessage(), std::nullopt);
}

TEST(VaultStoreDeleting, ANoteShownOnlyInTheSplitClosesIt)
{
    VaultOnDisk vault({{plan, "plan"}, {idea, "idea"}});
    VaultStore &store = *vault.store;
    store.setSelectedNoteID(idea);
    store.openInSplit(plan);
    ASSERT_TRUE(store.isSplit());

    store.deleteNote(vault.note(plan));

    EXPECT_EQ(store.splitNoteID(), std::nullopt);
    EXPECT_FALSE(store.isSplit());
    EXPECT_EQ(store.selectedNoteID(), idea);
}

// Deletes a note first so that there is a record to lose. The PDF gets no version and no record of
// its own, and Plan can still be brought back.
TEST(VaultStoreDeleting, ADocumentGoesWithoutVersionOrUndoAndKeepsTheRecordThere)
{
    VaultOnDisk vault({{plan, "plan"}, {QStringLiteral("Scan.pdf"), "%PDF-1.4"}});
    vault.store->deleteNote(vault.note(plan));
    const auto record = vault.store->undoableDelete();
    ASSERT_TRUE(record);

    vault.store->deleteNote(vault.note(QStringLiteral("Scan.pdf")));

    EXPECT_FALSE(FileAccess::exists(vault.path(QStringLiteral("Scan.pdf"))));
    EXPECT_EQ(vault.store->undoableDelete(), record);
    EXPECT_TRUE(vault.versions(QStringLiteral("Scan.pdf")).isEmpty());
}

TEST(VaultStoreDeleting, AFailedTrashSaysSoAndKeepsTheNote)
{
    VaultOnDisk vault({{plan, "plan"}});
    // The note stays in the store's list while its file is gone, so the move to the Trash fails
    // with ENOENT, the reason expected in the message.
    QFile::remove(vault.path(plan));

    vault.store->deleteNote(vault.note(plan));

    EXPECT_EQ(vault.store->errorMessage(),
              QStringLiteral("Couldn't move Plan to the Trash: ") + QString::fromLocal8Bit(strerror(ENOENT)));
    EXPECT_TRUE(vault.store->notesByID().contains(plan));
    EXPECT_EQ(vault.store->undoableDelete(), std::nullopt);
}

TEST(VaultStoreDeleting, UndoWritesTheTextBackInItsOwnEncodingAndOpensIt)
{
    // The bytes differ from those of the same text in UTF-8, so an undo in the wrong encoding
    // would show. The version holds decoded text, which alone doesn't tell the encoding.
    const QByteArray wide = utf16Le(QStringLiteral("# Plan\nnaïve"));
    VaultOnDisk vault({{QStringLiteral("Projects/Plan.md"), wide}});
    vault.store->deleteNote(vault.note(QStringLiteral("Projects/Plan.md")));
    EXPECT_EQ(vault.versions(QStringLiteral("Projects/Plan.md")), QStringList{QStringLiteral("# Plan\nnaïve")});
    // The folder went too: the undo makes it again.
    ASSERT_TRUE(QDir(vault.path(QStringLiteral("Projects"))).removeRecursively());

    vault.store->undoDelete();

    EXPECT_EQ(vault.read(QStringLiteral("Projects/Plan.md")), wide);
    EXPECT_EQ(vault.store->undoableDelete(), std::nullopt);
    EXPECT_EQ(vault.store->selectedNoteID(), QStringLiteral("Projects/Plan.md"));
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(QStringLiteral("Projects/Plan.md"))));
}

// The refusal uses up the record too, which is why the second undo neither writes anything nor
// sets a message.
TEST(VaultStoreDeleting, UndoNeverOverwritesANoteThatTookTheName)
{
    VaultOnDisk vault({{plan, "old"}});
    vault.store->deleteNote(vault.note(plan));
    vault.write(plan, "new");

    vault.store->undoDelete();

    EXPECT_EQ(vault.store->errorMessage(), QStringLiteral("Can't undo: a note called \"Plan\" exists again."));
    EXPECT_EQ(vault.read(plan), "new");
    EXPECT_EQ(vault.store->undoableDelete(), std::nullopt);

    vault.store->setErrorMessage(std::nullopt);
    vault.store->undoDelete();
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_EQ(vault.read(plan), "new");
}

TEST(VaultStoreDeleting, ASecondDeleteReplacesTheRecordAndOpeningAnotherVaultClearsIt)
{
    VaultOnDisk vault({{plan, "plan"}, {idea, "idea"}});
    vault.store->deleteNote(vault.note(plan));
    // A made-up record will do, as nothing is renamed here: the next deletion has to drop it,
    // leaving just the deletion to undo.
    const VaultStore::RenameUndo rename{vault.path(QStringLiteral("A.md")), vault.path(QStringLiteral("B.md")),
                                        QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A.md"), {}};
    vault.store->setUndoableRename(rename);
    vault.store->deleteNote(vault.note(idea));
    ASSERT_TRUE(vault.store->undoableDelete());
    EXPECT_EQ(vault.store->undoableDelete()->noteID, idea);
    EXPECT_EQ(vault.store->undoableRename(), std::nullopt);

    // Called directly, without opening a second vault. The record holds a path in the old vault
    // and must not outlive it.
    vault.store->resetPerVaultState();
    EXPECT_EQ(vault.store->undoableDelete(), std::nullopt);
}

// MARK: - Restoring versions

TEST(VaultStoreRestoring, WritesTheVersionAndKeepsTheReplacedTextAsTheNewest)
{
    VaultOnDisk vault({{plan, "third"}});
    SnapshotStore &versions = *vault.store->snapshots();
    versions.snapshot(plan, QStringLiteral("first"));
    vault.clock.advance(2000);
    versions.snapshot(plan, QStringLiteral("second"));
    vault.clock.advance(2000);
    // Versions are listed from newest to oldest, so last() is the text "first".
    const SnapshotStore::Snapshot first = versions.snapshots(plan).last();

    vault.store->restore(first, vault.note(plan));

    EXPECT_EQ(vault.read(plan), "first");
    // Three entries, not four: the replaced text "third" is added on top, while "first" was there
    // already and isn't saved again.
    EXPECT_EQ(vault.versions(plan), (QStringList{QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(vault.note(plan).body, QStringLiteral("first"));
}

TEST(VaultStoreRestoring, KeepsTheNotesEncoding)
{
    VaultOnDisk vault({{plan, utf16Le(QStringLiteral("now"))}});
    // A version is saved as text without its encoding, so the restore has to keep to the UTF-16 of
    // the note's file.
    vault.store->snapshots()->snapshot(plan, QStringLiteral("then é"));
    vault.clock.advance(2000);

    vault.store->restore(vault.store->snapshots()->snapshots(plan).first(), vault.note(plan));

    EXPECT_EQ(vault.read(plan), utf16Le(QStringLiteral("then é")));
    EXPECT_EQ(vault.versions(plan).first(), QStringLiteral("now"));
}

TEST(VaultStoreRestoring, AFailedWriteSaysSo)
{
    VaultOnDisk vault({{QStringLiteral("Projects/Plan.md"), "now"}});
    const QString id = QStringLiteral("Projects/Plan.md");
    vault.store->snapshots()->snapshot(id, QStringLiteral("then"));
    vault.clock.advance(2000);
    // Copied while the file is still there, so restore() gets a complete note. Unlike an undo, a
    // restore doesn't make the missing folder again: the write fails and no file appears.
    const TovelNote note = vault.note(id);
    ASSERT_TRUE(QDir(vault.path(QStringLiteral("Projects"))).removeRecursively());

    vault.store->restore(vault.store->snapshots()->snapshots(id).first(), note);

    ASSERT_TRUE(vault.store->errorMessage());
    EXPECT_TRUE(vault.store->errorMessage()->startsWith(QStringLiteral("Couldn't restore that version: ")));
    EXPECT_FALSE(FileAccess::exists(vault.path(id)));
}
