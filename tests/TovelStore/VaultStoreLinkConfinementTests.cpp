#include "common/StoreTestSupport.h"

#include "TovelCore/Daily/DailyNote.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Grants for exactly the folders listed.
struct GrantedFolders final : ExternalFolderAccess {
    QSet<QString> grants;
    std::optional<QString> beginSessionAccess(const QString &folderPath) override
    {
        return grants.contains(folderPath) ? std::optional(folderPath) : std::nullopt;
    }
    bool grantFolder(const QString &, const std::optional<QString> &) override { return false; }
    void endSessionAccess() override {}
};

// A vault with symbolic links that lead out of it: a top-level link to a folder that was never
// granted ("Elsewhere"), one to a granted folder ("Research"), a link nested in a folder
// ("Projects/Away"), and a note file that is itself a link to a file outside ("Shared.md").
struct LinkedVault {
    StoreHarness harness;
    GrantedFolders access;
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    QString outside = harness.folder.filePath(QStringLiteral("outside"));
    QString research = harness.folder.filePath(QStringLiteral("research"));
    std::unique_ptr<VaultStore> store;

    LinkedVault()
    {
        writeVaultFile(root, QStringLiteral("Home.md"), QStringLiteral("#old home"));
        writeVaultFile(root, QStringLiteral("Projects/Plan.md"), QStringLiteral("plan"));
        writeVaultFile(outside, QStringLiteral("Shared.md"), QStringLiteral("#old shared [[Home]]"));
        writeVaultFile(research, QStringLiteral("Paper.md"), QStringLiteral("paper"));
        QFile::link(outside, root + QStringLiteral("/Elsewhere"));
        QFile::link(outside, root + QStringLiteral("/Projects/Away"));
        QFile::link(research, root + QStringLiteral("/Research"));
        QFile::link(outside + QStringLiteral("/Shared.md"), root + QStringLiteral("/Shared.md"));
        access.grants.insert(research + QLatin1Char('/'));
        StoreServices services = harness.services();
        services.externalAccess = &access;
        store = std::make_unique<VaultStore>(services);
        store->setVault(std::make_shared<Vault>(root));
        store->reloadNotes();
        store->rebuildDerivedIndexes();
    }

    // Every file and folder below the outside folder, with the bytes of each file.
    QMap<QString, QByteArray> outsideContents() const
    {
        QMap<QString, QByteArray> contents;
        QDirIterator it(outside, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            contents.insert(path, QFileInfo(path).isFile() ? FileAccess::readAll(path) : QByteArray());
        }
        return contents;
    }
};

} // namespace

TEST(VaultStoreLinkConfinement, NothingIsWrittenOutsideTheVaultThroughALink)
{
    using Operation = std::function<void(LinkedVault &)>;
    const std::vector<std::pair<const char *, Operation>> operations{
        {"a note in a linked folder never granted",
         [](LinkedVault &v) { v.store->createNote(QStringLiteral("New"), QStringLiteral("Elsewhere")); }},
        {"a note in a folder below it",
         [](LinkedVault &v) { v.store->createNote(QStringLiteral("New"), QStringLiteral("Elsewhere/Deeper")); }},
        {"a board there", [](LinkedVault &v) { v.store->createCanvas(QStringLiteral("Board"), QStringLiteral("Elsewhere")); }},
        {"a folder there", [](LinkedVault &v) { v.store->createFolder(QStringLiteral("Made"), QStringLiteral("Elsewhere")); }},
        {"a note in a nested link",
         [](LinkedVault &v) { v.store->createNote(QStringLiteral("New"), QStringLiteral("Projects/Away")); }},
        {"a note moved into a linked folder",
         [](LinkedVault &v) {
             v.store->moveNote(v.store->notesByID().value(QStringLiteral("Projects/Plan.md")), QStringLiteral("Elsewhere"), true);
         }},
        {"a daily note whose folder is a link",
         [](LinkedVault &v) {
             v.harness.preferences.setValue(DailyNote::folderKey, QStringLiteral("Elsewhere"));
             v.store->openDailyNote();
         }},
        {"a tag renamed in a note file that links outside",
         [](LinkedVault &v) { v.store->renameTag(QStringLiteral("old"), QStringLiteral("new")); }},
        {"a note renamed that a linked-in note links to",
         [](LinkedVault &v) { v.store->renameNote(v.store->notesByID().value(QStringLiteral("Home.md")), QStringLiteral("House")); }},
    };
    for (const auto &[name, operate] : operations) {
        SCOPED_TRACE(name);
        LinkedVault vault;
        const auto before = vault.outsideContents();
        operate(vault);
        EXPECT_EQ(vault.outsideContents(), before);
    }
}

TEST(VaultStoreLinkConfinement, RefusalsSayWhyAndWritesInsideTheVaultStillHappen)
{
    LinkedVault vault;
    EXPECT_EQ(vault.store->createNote(QStringLiteral("New"), QStringLiteral("Elsewhere")), std::nullopt);
    EXPECT_TRUE(vault.store->errorMessage().value_or(QString()).contains(QStringLiteral("outside the vault")));

    // The tag rename still rewrites the vault's own notes.
    EXPECT_EQ(vault.store->renameTag(QStringLiteral("old"), QStringLiteral("new")), 1);
    EXPECT_EQ(FileAccess::readAll(vault.root + QStringLiteral("/Home.md")), "#new home");
}

TEST(VaultStoreLinkConfinement, AGrantedLinkedFolderTakesNewNotesAndFolders)
{
    LinkedVault vault;
    ASSERT_TRUE(vault.store->createNote(QStringLiteral("Draft"), QStringLiteral("Research")));
    EXPECT_TRUE(QFileInfo::exists(vault.research + QStringLiteral("/Draft.md")));
    vault.store->createFolder(QStringLiteral("Data"), QStringLiteral("Research"));
    EXPECT_TRUE(QFileInfo(vault.research + QStringLiteral("/Data")).isDir());
    vault.store->moveNote(vault.store->notesByID().value(QStringLiteral("Projects/Plan.md")), QStringLiteral("Research"), true);
    EXPECT_TRUE(QFileInfo::exists(vault.research + QStringLiteral("/Plan.md")));
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
}
