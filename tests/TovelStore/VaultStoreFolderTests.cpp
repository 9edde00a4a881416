/*
 * Checks which folders a store shows and how it keeps a colour and a symbol for each folder in a
 * JSON file inside the vault. The first test changes a preference and asks for the visible paths
 * again. The second is one long sequence, where the entries in memory, the folders on disk and the
 * saved file left by one step are the starting point of the next, so its steps can't be reordered.
 */
#include "common/StoreTestSupport.h"

#include "TovelCore/Vault/FolderAppearance.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(VaultStoreFolders, AttachmentsFolderHiddenWhateverItsCase)
{
    StoreHarness harness;
    // The spaces, slashes and capital are there on purpose: the value has to be reduced to "Files"
    // before it matches. "files" and "Files/Images" are then hidden too, while "Files2" merely
    // shares the prefix and stays.
    harness.preferences.setValue(QStringLiteral("TovelAttachmentsFolder"), QStringLiteral("  /Files/ "));
    auto store = harness.makeStore();
    const QStringList all{QStringLiteral("Files"), QStringLiteral("files"), QStringLiteral("Files/Images"),
                          QStringLiteral("Files2"), QStringLiteral("Notes")};
    EXPECT_EQ(store->visibleFolderPaths(all), (QStringList{QStringLiteral("Files2"), QStringLiteral("Notes")}));
    harness.preferences.setValue(QStringLiteral("TovelShowAttachmentsFolder"), true);
    EXPECT_EQ(store->visibleFolderPaths(all), all);
    EXPECT_EQ(TovelVaultFolders::normalised(std::nullopt, QStringLiteral("attachments")), QStringLiteral("attachments"));
}

TEST(VaultStoreFolders, AppearanceWrittenPrunedAndRecordedAsOwnWrite)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const QString root = harness.folder.filePath(QStringLiteral("vault"));
    QDir().mkpath(root + QStringLiteral("/Projects"));
    QDir().mkpath(root + QStringLiteral("/Old"));
    store->setVault(std::make_shared<Vault>(root));
    store->refreshFolderPaths();
    store->setFolderColour(QStringLiteral("red"), QStringLiteral("Projects"));
    store->setFolderSymbol(QStringLiteral("star"), QStringLiteral("Projects"));
    store->setFolderSymbol(QStringLiteral("book"), QStringLiteral("Old"));
    EXPECT_EQ(store->folderAppearance().value(QStringLiteral("Projects")).colour, QStringLiteral("red"));
    const QString file = root + QStringLiteral("/.tovel/folders.json");
    EXPECT_TRUE(store->isSelfWritten(file));

    // A folder that is gone is dropped on load and the file rewritten; otherwise nothing is written.
    QDir(root + QStringLiteral("/Old")).removeRecursively();
    store->refreshFolderPaths();
    store->loadFolderAppearance();
    EXPECT_FALSE(store->folderAppearance().contains(QStringLiteral("Old")));
    // Reads the file afresh from disk, so an entry dropped only in memory would fail here.
    EXPECT_FALSE(FolderAppearanceStore::load(root).contains(QStringLiteral("Old")));
    // Nothing dropped: nothing written (a missing file loads as no appearances and stays missing).
    QFile::remove(file);
    store->loadFolderAppearance();
    EXPECT_FALSE(QFileInfo::exists(file));

    // Resetting removes the entry and still saves: with nothing left the file goes.
    store->setFolderSymbol(QStringLiteral("star"), QStringLiteral("Projects"));
    EXPECT_TRUE(QFileInfo::exists(file));
    // The load from the missing file emptied the appearances, so the star just set on "Projects"
    // is the sole entry and removing it leaves nothing to save.
    store->resetFolderAppearance(QStringLiteral("Projects"));
    EXPECT_TRUE(store->folderAppearance().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}
