/*
 * Builds a vault whose symbolic links lead to folders and files beside it, then works through
 * those links and looks at what reached the other side. The fixture writes the files and links
 * first and opens the store last, so the store's first load already meets them. One test runs a
 * table of operations, each on a new fixture, and compares the outside folder before and after.
 * The others check the error and the conflict copy left by a refusal, and that a granted folder
 * does take writes.
 */
#include "common/StoreTestSupport.h"

#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelCore/Daily/DailyNote.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/SnapshotStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Grants for exactly the folders listed.
struct GrantedFolders final : ExternalFolderAccess {
    // Paths are matched as exact strings and end in a slash here; the same folder without the
    // slash would count as not granted.
    QSet<QString> grants;
    std::optional<QString> beginSessionAccess(const QString &folderPath) override
    {
        return grants.contains(folderPath) ? std::optional(folderPath) : std::nullopt;
    }
    // Refuses each request, so a folder without a grant at the start stays that way for the whole
    // test.
    bool grantFolder(const QString &, const std::optional<QString> &) override { return false; }
    void endSessionAccess() override {}
};

// A vault with symbolic links that lead out of it: a top-level link to a folder that was never
// granted ("Elsewhere"), one to a granted folder ("Research"), a link nested in a folder
// ("Projects/Away"), and a note file and a board file that are themselves links to files outside
// ("Shared.md", "Board.canvas").
struct LinkedVault {
    // The order of these members matters: the three paths are initialised from the harness's
    // folder, so it comes first, and the store comes last so that it is destroyed before the
    // harness and the access object it was given.
    StoreHarness harness;
    GrantedFolders access;
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    QString outside = harness.folder.filePath(QStringLiteral("outside"));
    QString research = harness.folder.filePath(QStringLiteral("research"));
    std::unique_ptr<VaultStore> store;

    LinkedVault()
    {
        // "#old" stands both here and in the outside Shared.md, which also links to [[Home]].
        // Renaming the tag, or renaming this note, therefore gives the store a reason to rewrite
        // the outside file.
        writeVaultFile(root, QStringLiteral("Home.md"), QStringLiteral("#old home"));
        writeVaultFile(root, QStringLiteral("Projects/Plan.md"), QStringLiteral("plan"));
        writeVaultFile(outside, QStringLiteral("Shared.md"), QStringLiteral("#old shared [[Home]]"));
        writeVaultFile(research, QStringLiteral("Paper.md"), QStringLiteral("paper"));
        QFile::link(outside, root + QStringLiteral("/Elsewhere"));
        // Leads to the same folder as "Elsewhere", so one comparison of that folder covers the
        // top-level and the nested link.
        QFile::link(outside, root + QStringLiteral("/Projects/Away"));
        QFile::link(research, root + QStringLiteral("/Research"));
        QFile::link(outside + QStringLiteral("/Shared.md"), root + QStringLiteral("/Shared.md"));
        writeVaultFile(outside, QStringLiteral("Board.canvas"), QStringLiteral(R"({"nodes":[],"edges":[]})"));
        QFile::link(outside + QStringLiteral("/Board.canvas"), root + QStringLiteral("/Board.canvas"));
        access.grants.insert(research + QLatin1Char('/'));
        StoreServices services = harness.services();
        // The store gets the address of this object's own member, so a LinkedVault must not be
        // copied or moved while its store is in use.
        services.externalAccess = &access;
        store = std::make_unique<VaultStore>(services);
        store->setVault(std::make_shared<Vault>(root));
        store->reloadNotes();
        store->rebuildDerivedIndexes();
    }

    // Today's daily note (in "Journal") made a link to the file outside, as another program might
    // leave it; returns the moment whose daily note it is.
    QDateTime linkTodaysDailyNote()
    {
        // The moment is taken once and handed back, so the link and the caller's later write mean
        // the same day even when midnight passes in between.
        const QDateTime now = QDateTime::currentDateTime();
        harness.preferences.setValue(DailyNote::folderKey, QStringLiteral("Journal"));
        const DailyNote::Settings settings = DailyNote::settings(harness.preferences);
        const QString id = DailyNote::location(now, settings.format, settings.folder, QTimeZone::systemTimeZone()).id;
        // The folder has to exist first, because QFile::link does not create missing parent
        // folders.
        QDir().mkpath(root + QStringLiteral("/Journal"));
        QFile::link(outside + QStringLiteral("/Shared.md"), root + QLatin1Char('/') + id);
        store->reloadNotes();
        return now;
    }

    // Every file and folder below the outside folder, with the bytes of each file.
    QMap<QString, QByteArray> outsideContents() const
    {
        QMap<QString, QByteArray> contents;
        // Hidden entries are included so that a leftover dot file would be noticed. Links met on
        // the way are listed but not entered, since FollowSymlinks is not set.
        QDirIterator it(outside, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // A folder is entered with empty bytes, so a newly made empty folder still adds a key
            // and makes the maps differ.
            contents.insert(path, QFileInfo(path).isFile() ? FileAccess::readAll(path) : QByteArray());
        }
        return contents;
    }
};

} // namespace

TEST(VaultStoreLinkConfinement, NothingIsWrittenOutsideTheVaultThroughALink)
{
    using Operation = std::function<void(LinkedVault &)>;
    // The text of each pair names the failing case in the trace. Most actions ignore what the
    // store returns, because the comparison in the loop below is the real check.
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
             // Here the daily folder is itself the link, unlike the later cases, where "Journal"
             // is a real folder and the note inside it is the link.
             v.harness.preferences.setValue(DailyNote::folderKey, QStringLiteral("Elsewhere"));
             v.store->openDailyNote();
         }},
        {"a tag renamed in a note file that links outside",
         [](LinkedVault &v) { renameTagAndWait(*v.store, QStringLiteral("old"), QStringLiteral("new")); }},
        {"the note file that links outside, saved",
         [](LinkedVault &v) {
             TovelNote note = v.store->notesByID().value(QStringLiteral("Shared.md"));
             note.body = QStringLiteral("typed over it");
             v.store->save(note);
         }},
        {"a board file that links outside, saved",
         [](LinkedVault &v) {
             // The outside board has no nodes and this one has a text node, so a save that
             // followed the link would change the bytes.
             const CanvasDocument moved(QByteArray(
                 R"({"nodes":[{"type":"text","id":"a","text":"Hi","x":0,"y":0,"width":10,"height":10}],"edges":[]})"));
             EXPECT_FALSE(v.store->saveCanvas(moved, v.store->notesByID().value(QStringLiteral("Board.canvas"))));
         }},
        {"an older version restored into the note file that links outside",
         [](LinkedVault &v) {
             v.store->setSnapshots(std::make_shared<SnapshotStore>(QStringLiteral("linked"), v.harness.preferences, v.harness.clock));
             // The recorded text differs from what the outside file holds, so a restore written
             // through the link would show up.
             v.store->snapshots()->snapshot(QStringLiteral("Shared.md"), QStringLiteral("an older text"));
             const auto versions = v.store->snapshots()->snapshots(QStringLiteral("Shared.md"));
             // A failed ASSERT leaves only this lambda; the loop still compares the outside folder
             // afterwards.
             ASSERT_FALSE(versions.isEmpty());
             v.store->restore(versions.first(), v.store->notesByID().value(QStringLiteral("Shared.md")));
         }},
        {"a quick capture into a daily note that links outside",
         [](LinkedVault &v) { v.store->capture(QStringLiteral("captured"), v.linkTodaysDailyNote()); }},
        {"automation appending to that daily note",
         [](LinkedVault &v) {
             const QDateTime now = v.linkTodaysDailyNote();
             const DailyNote::Settings settings = DailyNote::settings(v.harness.preferences);
             // This calls DailyNote directly instead of going through the store, so the refusal
             // has to come from append itself, as an exception.
             EXPECT_THROW(DailyNote::append(QStringLiteral("appended"), now, v.root, settings.folder, settings.format,
                                            settings.lineFormat),
                          DailyNote::LocationError);
         }},
        {"a note renamed that a linked-in note links to",
         [](LinkedVault &v) {
             v.store->renameNote(v.store->notesByID().value(QStringLiteral("Home.md")), QStringLiteral("House"));
             // Runs the queued work to its end, so that a link rewrite done in the background has
             // happened before the comparison.
             v.harness.executor.runAll();
         }},
    };
    for (const auto &[name, operate] : operations) {
        SCOPED_TRACE(name);
        LinkedVault vault;
        // Taken after the fixture is built, because its constructor writes the outside files
        // itself. The daily note helper adds its link inside the vault, so this baseline still
        // holds for the cases that call it.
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

    // Typing saved into the note that links outside is kept in a copy beside the link.
    TovelNote shared = vault.store->notesByID().value(QStringLiteral("Shared.md"));
    shared.body = QStringLiteral("typed over it");
    vault.store->save(shared);
    EXPECT_TRUE(vault.store->errorMessage().value_or(QString()).contains(QStringLiteral("outside the vault")));
    // The wildcard stands for the varying part of the copy's name. Exactly one match is required
    // before first() is used below.
    const QStringList copies = QDir(vault.root).entryList({QStringLiteral("Shared (conflict *).md")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(FileAccess::readAll(vault.root + QLatin1Char('/') + copies.first()), "typed over it");

    // The tag rename still rewrites the vault's own notes.
    EXPECT_EQ(renameTagAndWait(*vault.store, QStringLiteral("old"), QStringLiteral("new")), 1);
    EXPECT_EQ(FileAccess::readAll(vault.root + QStringLiteral("/Home.md")), "#new home");
}

TEST(VaultStoreLinkConfinement, AGrantedLinkedFolderTakesNewNotesAndFolders)
{
    LinkedVault vault;
    ASSERT_TRUE(vault.store->createNote(QStringLiteral("Draft"), QStringLiteral("Research")));
    // Looks in the real folder and not through the link, which proves that the note landed in the
    // link's target.
    EXPECT_TRUE(QFileInfo::exists(vault.research + QStringLiteral("/Draft.md")));
    vault.store->createFolder(QStringLiteral("Data"), QStringLiteral("Research"));
    EXPECT_TRUE(QFileInfo(vault.research + QStringLiteral("/Data")).isDir());
    vault.store->moveNote(vault.store->notesByID().value(QStringLiteral("Projects/Plan.md")), QStringLiteral("Research"), true);
    EXPECT_TRUE(QFileInfo::exists(vault.research + QStringLiteral("/Plan.md")));
    // One check at the end covers the three writes above: none of them may leave an error behind.
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
}
