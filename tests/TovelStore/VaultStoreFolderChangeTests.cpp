/*
 * Checks what the store does with folders: creating them, opening a folder's note on a click,
 * choosing where a new note goes, listing move targets and deleting to the Trash. Tests that need
 * only paths use FolderFixture, which fills a vault with empty files; those about deletion use
 * VaultOnDisk, whose files have contents that can be read back. A refusal is seen through the
 * store's errorMessage, and the tests compare it along with the disk and the store's own lists,
 * since these have to agree after each change.
 */
#include "common/VaultOnDisk.h"
#include "common/TestEnvironment.h"

#include "TovelStore/TovelNewNoteDestination.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The order of the members matters: store and root are both initialised from harness, so it is
// declared first and, as a result, destroyed last.
struct FolderFixture {
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();
    QString root = harness.folder.filePath(QStringLiteral("vault"));

    explicit FolderFixture(const QStringList &files = {}, const QStringList &folders = {})
    {
        QDir().mkpath(root);
        // Folders are listed apart from the files so that a test can have empty ones, which no
        // file path would create.
        for (const QString &folder : folders)
            QDir().mkpath(root + QLatin1Char('/') + folder);
        for (const QString &file : files) {
            const QString path = root + QLatin1Char('/') + file;
            // Opening a file for writing does not create its folders, so "Work/Plan.md" needs
            // "Work" first.
            QDir().mkpath(QFileInfo(path).absolutePath());
            // Opening for writing is enough to create the empty file; the temporary QFile closes
            // it at the end of the statement.
            QFile(path).open(QIODevice::WriteOnly);
        }
        // The files are already on disk at this point, and the vault is set before the notes
        // because they are loaded through store->vault(). The folder paths are read separately,
        // since an empty folder has no note that could reveal it.
        store->setVault(std::make_shared<Vault>(root));
        store->setNotes(store->sorted(store->vault()->loadAllNotes()), true);
        store->refreshFolderPaths();
    }
    // False for a missing path and also for a plain file of that name.
    bool isFolder(const QString &relative) const { return QFileInfo(root + QLatin1Char('/') + relative).isDir(); }
};

} // namespace

TEST(VaultStoreFolderChanges, CreatesFoldersAndRefusesBadNames)
{
    FolderFixture fixture({QStringLiteral("Notes.md")}, {QStringLiteral("Projects"), QStringLiteral("Taken")});
    const QString slashes = QStringLiteral("Folder names can't be empty or contain slashes.");
    struct Case {
        QString name;
        QString parent;
        std::optional<QString> message;
        QString created;
    };
    // The rows share one vault and their order counts: "2024" is created in Projects first and
    // refused there later. Names and parents are cleaned before use, so " \tIdeas  " becomes
    // "Ideas" and " /Projects/ " becomes "Projects". Parents that don't exist are created on the
    // way, as with "Projects/Deep/Er", and a parent of "/" means the root, which the message calls
    // "the vault".
    const QList<Case> cases{
        {QStringLiteral("   "), QString(), slashes, {}},
        {QStringLiteral("a/b"), QString(), slashes, {}},
        {QStringLiteral(" \tIdeas  "), QString(), std::nullopt, QStringLiteral("Ideas")},
        {QStringLiteral("2024"), QStringLiteral(" /Projects/ "), std::nullopt, QStringLiteral("Projects/2024")},
        {QStringLiteral("New"), QStringLiteral("Projects/Deep/Er"), std::nullopt, QStringLiteral("Projects/Deep/Er/New")},
        {QStringLiteral("Taken"), QStringLiteral("/"), QStringLiteral("A folder called \"Taken\" already exists in the vault."), {}},
        {QStringLiteral("2024"), QStringLiteral("Projects"),
         QStringLiteral("A folder called \"2024\" already exists in \"Projects\"."), {}},
        // A file of that name is in the way just the same.
        {QStringLiteral("Notes.md"), QString(), QStringLiteral("A folder called \"Notes.md\" already exists in the vault."), {}},
        {QStringLiteral(".."), QString(),
         QStringLiteral("\"..\" can't be used here: it would place the file outside the vault."), {}},
        {QStringLiteral(".hidden"), QString(),
         QStringLiteral("Folder names can't start with a dot: such folders are hidden, so the vault would not show it."), {}},
        {QStringLiteral("Out"), QStringLiteral("../.."),
         QStringLiteral("\"../..\" can't be used here: it would place the file outside the vault."), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + c.parent.toStdString());
        // Cleared for each row, so a message left by an earlier refusal is not taken for this
        // row's result.
        fixture.store->setErrorMessage(std::nullopt);
        fixture.store->createFolder(c.name, c.parent);
        EXPECT_EQ(fixture.store->errorMessage(), c.message);
        // An empty path marks a refusal. After a success the folder must be on disk and in the
        // store's list at once, without a refresh by the test.
        if (!c.created.isEmpty()) {
            EXPECT_TRUE(fixture.isFolder(c.created));
            EXPECT_TRUE(fixture.store->vaultFolderPaths().contains(c.created));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(fixture.harness.folder.filePath(QStringLiteral("Out"))));
}

TEST(VaultStoreFolderChanges, FileSystemRefusalIsReported)
{
    // A file where a parent folder should be.
    FolderFixture fixture({QStringLiteral("Notes.md")});
    fixture.store->createFolder(QStringLiteral("Inner"), QStringLiteral("Notes.md"));
    // The words after the colon are the system's text for ENOTDIR.
    EXPECT_EQ(fixture.store->errorMessage(), QStringLiteral("Couldn't create the folder: Not a directory"));
}

TEST(VaultStoreFolderChanges, ClickingAFolderOpensItsFolderNote)
{
    struct Case {
        QStringList files;
        std::optional<QString> opened;
    };
    // A note of the folder's name inside the folder wins over one beside it. With only the one
    // beside it, that one opens; with neither, the folder is selected and no note is.
    for (const Case &c : {Case{{QStringLiteral("Ideas/Ideas.md"), QStringLiteral("Ideas.md")}, QStringLiteral("Ideas/Ideas.md")},
                          Case{{QStringLiteral("Ideas.md")}, QStringLiteral("Ideas.md")}, Case{{QStringLiteral("Other.md")}, std::nullopt}}) {
        FolderFixture fixture(c.files, {QStringLiteral("Ideas")});
        fixture.store->folderClicked(QStringLiteral("Ideas"));
        EXPECT_EQ(fixture.store->selectedFolderPath(), QStringLiteral("Ideas"));
        EXPECT_EQ(fixture.store->selectedNoteID(), c.opened);
    }

    // Already open: no second assignment.
    FolderFixture fixture({QStringLiteral("Ideas.md")}, {QStringLiteral("Ideas")});
    // The note is selected before the spy is attached, so the spy records only the click.
    // Assigning the same note again would add a second property to the announced list.
    fixture.store->setSelectedNoteID(QStringLiteral("Ideas.md"));
    QSignalSpy spy(fixture.store.get(), &VaultStore::changed);
    fixture.store->folderClicked(QStringLiteral("Ideas"));
    EXPECT_EQ(announced(spy), QList<VaultStore::Prop>{VaultStore::Prop::selectedFolderPath});
}

TEST(VaultStoreFolderChanges, NewNotesGoToTheInboxThenTheSelection)
{
    using TovelNewNoteDestination::folder;
    // The arguments are the inbox, the selected folder and the selected note, and the first that
    // yields a folder wins.
    EXPECT_EQ(folder(QStringLiteral(" /Inbox/ "), QStringLiteral("Ideas"), QStringLiteral("A/b.md")), QStringLiteral("Inbox"));
    // Blanks go before the slashes: those just inside them stay.
    EXPECT_EQ(folder(QStringLiteral("  / Inbox /  "), std::nullopt, std::nullopt), QStringLiteral(" Inbox "));
    // An inbox of only blanks and slashes counts as none: " / " loses its blanks, then its slash,
    // and the selected folder is used.
    EXPECT_EQ(folder(QStringLiteral(" / "), QStringLiteral("Ideas"), QStringLiteral("A/b.md")), QStringLiteral("Ideas"));
    EXPECT_EQ(folder(QStringLiteral("//"), std::nullopt, QStringLiteral("A/b.md")), QStringLiteral("A"));
    // An empty selected folder is passed over in the same way, and the note's own folder is taken.
    EXPECT_EQ(folder(std::nullopt, QString(), QStringLiteral("A/B/c.md")), QStringLiteral("A/B"));
    // A note at the top has no folder, which gives the empty path, meaning the root.
    EXPECT_EQ(folder(std::nullopt, std::nullopt, QStringLiteral("c.md")), QString());
    EXPECT_EQ(folder(std::nullopt, std::nullopt, std::nullopt), QString());

    // The store passes the selected note only when it is loaded.
    FolderFixture fixture({QStringLiteral("Work/Plan.md")});
    fixture.store->setSelectedNoteID(QStringLiteral("Work/Plan.md"));
    EXPECT_EQ(fixture.store->newNoteFolder(), QStringLiteral("Work"));
    // No note with this id is loaded, so the result is the root and not "Gone".
    fixture.store->setSelectedNoteID(QStringLiteral("Gone/Plan.md"));
    EXPECT_EQ(fixture.store->newNoteFolder(), QString());
    // The preference is read when the folder is asked for, so a value set after the store was made
    // still counts. The vault has no Inbox folder here, and the name is returned all the same.
    fixture.harness.preferences.setValue(QStringLiteral("TovelInboxFolder"), QStringLiteral("Inbox/"));
    EXPECT_EQ(fixture.store->newNoteFolder(), QStringLiteral("Inbox"));
}

TEST(VaultStoreFolderChanges, MoveTargetsInFileBrowserOrderAfterTheRoot)
{
    // Numbers in names compare by value, so a9 comes before a10, case is ignored, so B comes last,
    // and a subfolder follows its parent directly.
    FolderFixture fixture({}, {QStringLiteral("a10"), QStringLiteral("a9"), QStringLiteral("B"), QStringLiteral("a9/Sub")});
    EXPECT_EQ(fixture.store->allMoveTargets(), (QStringList{QString(), QStringLiteral("a9"), QStringLiteral("a9/Sub"),
                                                            QStringLiteral("a10"), QStringLiteral("B")}));
    // A1 is sorted in by the same rule: it lands at index 1, right after the empty path of the
    // root and before a9.
    fixture.store->createFolder(QStringLiteral("A1"), QString());
    EXPECT_EQ(fixture.store->allMoveTargets().at(1), QStringLiteral("A1"));
}

TEST(VaultStoreFolderChanges, DeletingAFolderTrashesItAndForgetsWhatWasInside)
{
    // "Projects 2" begins with the name of the deleted folder but is not inside it. Its note and
    // colour must survive, which a bare prefix test without the slash would get wrong.
    VaultOnDisk vault({{QStringLiteral("Projects/a.md"), "a"}, {QStringLiteral("Projects/Sub/b.md"), "b"},
                       {QStringLiteral("Projects 2/c.md"), "c"}, {QStringLiteral("Top.md"), "top"}});
    vault.store->refreshFolderPaths();
    for (const QString &folder : {QStringLiteral("Projects"), QStringLiteral("Projects/Sub"), QStringLiteral("Projects 2")})
        vault.store->setFolderColour(QStringLiteral("red"), folder);
    // Each note is selected and then promoted, which leaves three tabs open. The last one selected
    // lies in a subfolder of the folder to be deleted, so both tabs and selection have something
    // to lose.
    vault.store->setSelectedNoteID(QStringLiteral("Projects/a.md"));
    vault.store->promoteTab(QStringLiteral("Projects/a.md"));
    vault.store->setSelectedNoteID(QStringLiteral("Top.md"));
    vault.store->promoteTab(QStringLiteral("Top.md"));
    vault.store->setSelectedNoteID(QStringLiteral("Projects/Sub/b.md"));
    vault.store->promoteTab(QStringLiteral("Projects/Sub/b.md"));

    vault.store->deleteFolder(QStringLiteral("/Projects/"));

    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(vault.path(QStringLiteral("Projects"))));
    // The freedesktop Trash keeps its items under "files". Finding Sub/b.md below Projects there
    // shows that the folder was moved as a whole.
    const QString trash = TestEnvironment::root() + QStringLiteral("/data/Trash/files/Projects");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/Sub/b.md")));
    EXPECT_EQ(vault.store->openTabs(), QStringList{QStringLiteral("Top.md")});
    // Only the deleted note is ruled out; what is selected in its place is left open.
    EXPECT_NE(vault.store->selectedNoteID(), QStringLiteral("Projects/Sub/b.md"));
    EXPECT_EQ(vault.store->notesByID().keys().size(), 2);
    EXPECT_FALSE(vault.store->vaultFolderPaths().contains(QStringLiteral("Projects")));
    EXPECT_EQ(vault.store->folderAppearance().keys(), QStringList{QStringLiteral("Projects 2")});
    // The test took no snapshot, so this version comes from the deletion, which saves the text of
    // the notes inside.
    EXPECT_EQ(vault.versions(QStringLiteral("Projects/Sub/b.md")), QStringList{QStringLiteral("b")});
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(QStringLiteral("Projects"))));
    EXPECT_TRUE(vault.store->hasPendingDerivedRebuild());

    // The root is never deleted.
    for (const QString &root : {QString(), QStringLiteral("/"), QStringLiteral(" / ")})
        vault.store->deleteFolder(root);
    EXPECT_TRUE(QFileInfo::exists(vault.path(QStringLiteral("Top.md"))));
}

TEST(VaultStoreFolderChanges, ATrashThatRefusesLeavesEverythingInPlace)
{
    VaultOnDisk vault({{QStringLiteral("Projects/a.md"), "a"}});
    vault.store->refreshFolderPaths();
    // A file where the Trash folder should be: the Trash can't take anything.
    const QString trash = TestEnvironment::root() + QStringLiteral("/data/Trash");
    // The real folder is moved aside instead of removed, so that whatever other tests have put
    // into the Trash is kept.
    const QString aside = trash + QStringLiteral("-aside");
    QDir().rename(trash, aside);
    QFile(trash).open(QIODevice::WriteOnly);

    vault.store->deleteFolder(QStringLiteral("Projects"));

    // The Trash is put back before anything is asserted: a failing ASSERT leaves the test at once,
    // and later tests would then find a file where their Trash should be.
    QFile::remove(trash);
    QDir().rename(aside, trash);
    ASSERT_TRUE(vault.store->errorMessage());
    // Only the fixed beginning is compared, as the rest gives the reason for the failure.
    EXPECT_TRUE(vault.store->errorMessage()->startsWith(QStringLiteral("Couldn't move \"Projects\" to the Trash: ")));
    // File, note and folder path are all still there, so the store may forget a folder only once
    // the Trash has taken it.
    EXPECT_EQ(vault.read(QStringLiteral("Projects/a.md")), QByteArray("a"));
    EXPECT_TRUE(vault.store->notesByID().contains(QStringLiteral("Projects/a.md")));
    EXPECT_TRUE(vault.store->vaultFolderPaths().contains(QStringLiteral("Projects")));
}
