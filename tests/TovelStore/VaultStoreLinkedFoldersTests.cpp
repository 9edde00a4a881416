/*
 * Follows a vault with two linked folders, of which "Research" is granted from the start and
 * "Archive" is not. The first test reloads directly and then grants the second folder. The other
 * two use a vault large enough for a staged load and run the background and main queues by hand,
 * which lets them look at the store between the listing, the placeholders and the full read.
 */
#include "common/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Grants stored by folder path; a grant is added when the user "chooses" the folder offered.
struct FakeExternalAccess final : ExternalFolderAccess {
    QSet<QString> grants;
    // Keeps the paths in the order they were asked for, so that a test can check their form
    // afterwards.
    QStringList asked;
    bool userGrants = true;
    std::optional<QString> beginSessionAccess(const QString &folderPath) override
    {
        asked.append(folderPath);
        return grants.contains(folderPath) ? std::optional(folderPath) : std::nullopt;
    }
    bool grantFolder(const QString &folderUrl, const std::optional<QString> &) override
    {
        // cleanPath drops a trailing slash and one is added back, so ".../Archive" and
        // ".../Archive/" are both stored as ".../Archive/", the form the exact lookup above needs.
        if (userGrants)
            grants.insert(QDir::cleanPath(folderUrl) + QLatin1Char('/'));
        return userGrants;
    }
    void endSessionAccess() override {}
};

// A store from makeStore() holds a pointer to this object's access member, so it must be destroyed
// before the LinkedVault. The tests get this by declaring the vault first.
struct LinkedVault {
    StoreHarness harness;
    FakeExternalAccess access;
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    QString research = harness.folder.filePath(QStringLiteral("elsewhere/Research"));
    QString archive = harness.folder.filePath(QStringLiteral("elsewhere/Archive"));

    LinkedVault()
    {
        writeVaultFile(root, QStringLiteral("Home.md"), QStringLiteral("home"));
        writeVaultFile(research, QStringLiteral("Paper.md"), QStringLiteral("paper"));
        // The note lies one level down, so that a folder inside the linked folder has to be read
        // too.
        writeVaultFile(archive, QStringLiteral("2019/Old.md"), QStringLiteral("old"));
        QFile::link(research, root + QStringLiteral("/Research"));
        QFile::link(archive, root + QStringLiteral("/Archive"));
        access.grants.insert(research + QLatin1Char('/'));
    }
    std::unique_ptr<VaultStore> makeStore()
    {
        StoreServices services = harness.services();
        services.externalAccess = &access;
        auto store = std::make_unique<VaultStore>(services);
        store->setVault(std::make_shared<Vault>(root));
        return store;
    }
};

} // namespace

TEST(VaultStoreLinkedFolders, GrantedFoldersContributeTheirNotes)
{
    LinkedVault vault;
    auto store = vault.makeStore();
    store->reloadNotes();
    using LF = VaultStore::LinkedFolder;
    // Archive comes first although its link was made second, so the order is not that of creation.
    // The granted folder carries the slash-ended path that the access object returned, the other
    // its plain target.
    EXPECT_EQ(store->linkedFolders(), (QList<LF>{LF{QStringLiteral("Archive"), vault.archive, false},
                                                 LF{QStringLiteral("Research"), vault.research + QLatin1Char('/'), true}}));
    EXPECT_TRUE(store->notesByID().contains(QStringLiteral("Research/Paper.md")));
    EXPECT_FALSE(store->notesByID().contains(QStringLiteral("Archive/2019/Old.md")));
    EXPECT_TRUE(store->notesByID().contains(QStringLiteral("Home.md")));
    for (const QString &path : vault.access.asked)
        EXPECT_TRUE(path.endsWith(QLatin1Char('/')) && !path.endsWith(QStringLiteral("//"))) << path.toStdString();

    // An unchanged set of links announces nothing.
    QSignalSpy spy(store.get(), &VaultStore::changed);
    store->reloadNotes();
    EXPECT_FALSE(announced(spy).contains(VaultStore::Prop::linkedFolders));

    // Cancelling changes nothing; granting reloads and the folder's notes appear under its name.
    vault.access.userGrants = false;
    const qint64 reloads = store->reloadNotesCount();
    // The first entry is Archive, the folder without a grant. With userGrants off this acts like a
    // cancelled dialog, and the reload count must not move.
    store->grantAccess(store->linkedFolders().first());
    EXPECT_EQ(store->reloadNotesCount(), reloads);
    vault.access.userGrants = true;
    store->grantAccess(store->linkedFolders().first());
    EXPECT_TRUE(store->linkedFolders().first().isGranted);
    EXPECT_EQ(store->notesByID().value(QStringLiteral("Archive/2019/Old.md")).body, QStringLiteral("old"));
}

TEST(VaultStoreLinkedFolders, KeptThroughAStagedLoadAndAbsentWithoutLinks)
{
    LinkedVault vault;
    // With Home.md this makes 202 notes in the vault itself, above the 200 up to which a vault is
    // loaded at once, so the staged path is taken.
    for (int i = 0; i < 201; ++i)
        writeVaultFile(vault.root, QStringLiteral("Bulk/%1.md").arg(i));
    auto store = vault.makeStore();
    store->beginInitialLoad();
    // The linked notes are read and the placeholders built on a worker: until it is back the
    // vault shows no notes, and the folders' grants are known already.
    EXPECT_TRUE(store->notes().isEmpty());
    EXPECT_EQ(store->linkedFolders().size(), 2);
    vault.harness.executor.runBackground();
    // Running the two queues one at a time stops the load halfway: the placeholders are in, but
    // the full read has not been adopted.
    vault.harness.executor.runMain();
    // The 201 bulk notes and Home.md are placeholders. Paper.md is not among them, as it was read
    // in full on the worker.
    ASSERT_EQ(store->stubNoteIDs().size(), 202);
    EXPECT_EQ(store->notesByID().value(QStringLiteral("Research/Paper.md")).body, QStringLiteral("paper"));
    // Builds a tree afresh from the same notes, folders and order, so the tree shown at this stage
    // must already be complete.
    const QList<TovelTreeNode> expected = TovelTreeBuilder::build(store->notes(), store->vaultFolderPaths(), store->sortOrder());
    EXPECT_TRUE(std::equal(store->treeNodes().cbegin(), store->treeNodes().cend(), expected.cbegin(), expected.cend()));
    vault.harness.executor.runAll();
    EXPECT_EQ(store->notesByID().value(QStringLiteral("Research/Paper.md")).body, QStringLiteral("paper"));
    // 202 notes of the vault and Paper.md make 203; Old.md is missing because Archive was never
    // granted.
    EXPECT_EQ(store->notes().size(), 203);

    // Removes the link itself, not the folder it leads to.
    QFile::remove(vault.root + QStringLiteral("/Research"));
    QFile::remove(vault.root + QStringLiteral("/Archive"));
    store->reloadNotes();
    EXPECT_TRUE(store->linkedFolders().isEmpty());
    EXPECT_FALSE(store->notesByID().contains(QStringLiteral("Research/Paper.md")));
}

// A note made while the linked folders are read (the vault shows no notes yet) stays when the
// placeholders come, sorted in with them, and is still there once the whole read is adopted.
TEST(VaultStoreLinkedFolders, ANoteMadeWhileTheLinkedFoldersAreReadIsKept)
{
    LinkedVault vault;
    for (int i = 0; i < 201; ++i)
        writeVaultFile(vault.root, QStringLiteral("Bulk/%1.md").arg(i));
    auto store = vault.makeStore();
    store->beginInitialLoad();
    ASSERT_TRUE(store->notes().isEmpty());
    // The empty folder path puts the note at the top of the vault, hence the plain "Made
    // meanwhile.md" below.
    ASSERT_TRUE(store->createNote(QStringLiteral("Made meanwhile"), QString()));
    ASSERT_EQ(store->notes().size(), 1);
    vault.harness.executor.runBackground();
    vault.harness.executor.runMain();
    // The 203 notes of the vault and its granted folder, and the new one. The same count after
    // runAll() shows that adopting the read neither drops nor doubles it.
    EXPECT_EQ(store->notes().size(), 204);
    EXPECT_TRUE(store->notesByID().contains(QStringLiteral("Made meanwhile.md")));
    EXPECT_TRUE(store->notesByID().contains(QStringLiteral("Research/Paper.md")));
    vault.harness.executor.runAll();
    EXPECT_EQ(store->notes().size(), 204);
    EXPECT_TRUE(store->notesByID().contains(QStringLiteral("Made meanwhile.md")));
}
