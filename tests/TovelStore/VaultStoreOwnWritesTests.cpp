/*
 * Checks how the store tells its own file writes from those of other programs, and two
 * neighbouring behaviours: the sidebar width kept per vault name, and taking changed files into
 * the note set. Files are written to a temporary folder behind the store's back, then recorded
 * with recordSelfWrite or handed to adoptChangedFiles. Time comes from the harness's clock, so a
 * window of seconds passes without waiting.
 */
#include "common/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Replaces the whole content. The file is closed when the function returns, so the bytes are on
// disk before the caller records or reads the path. A failed ASSERT leaves only this helper, not
// the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
} // namespace

TEST(VaultStoreOwnWrites, OwnWriteCountsForTenSecondsThroughAnyPathSpelling)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const QString real = harness.folder.filePath(QStringLiteral("real"));
    QDir().mkpath(real);
    QFile::link(real, harness.folder.filePath(QStringLiteral("link")));
    const QString viaLink = harness.folder.filePath(QStringLiteral("link/Plan.md"));
    writeFile(viaLink, "text");
    store->recordSelfWrite(viaLink);

    // 900 ms is well inside the window; with the 10100 ms added below the total is 11000 ms, just
    // past ten seconds.
    harness.clock.advance(900);
    EXPECT_TRUE(store->isSelfWritten(real + QStringLiteral("/Plan.md")));
    // The write was recorded through the link, yet the real folder and a spelling with "/./" must
    // both match it.
    EXPECT_TRUE(store->isSelfWritten(real + QStringLiteral("/./Plan.md")));
    harness.clock.advance(10100);
    EXPECT_FALSE(store->isSelfWritten(real + QStringLiteral("/Plan.md")));
}

TEST(VaultStoreOwnWrites, AnotherProgramsWriteInsideTheWindowIsNotOurs)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const QString path = harness.folder.filePath(QStringLiteral("Plan.md"));
    writeFile(path, "ours");
    store->recordSelfWrite(path);
    writeFile(path, "theirs, longer");
    // Only 500 ms pass, so the answer cannot come from the window running out. It has to come from
    // the file itself, now 14 bytes where 4 were recorded.
    harness.clock.advance(500);
    EXPECT_FALSE(store->isSelfWritten(path));

    // A delete we made is ours; a file that reappears is not.
    QFile::remove(path);
    // Recording a path where no file exists stands for a delete. The record matches as long as the
    // file stays away.
    store->recordSelfWrite(path);
    EXPECT_TRUE(store->isSelfWritten(path));
    writeFile(path, "back");
    EXPECT_FALSE(store->isSelfWritten(path));
}

TEST(VaultStoreOwnWrites, PrunesOldEntriesOnceTheMapGrowsLarge)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    // None of these files exist on disk; recording needs only a path. All 256 entries get the same
    // clock time and none is dropped yet.
    for (int i = 0; i < 256; ++i)
        store->recordSelfWrite(harness.folder.filePath(QStringLiteral("old %1.md").arg(i)));
    EXPECT_EQ(store->selfWrittenPaths().size(), 256);
    harness.clock.advance(31000);
    // The 257th entry triggers the clean-up: the 256 others are 31 seconds old and go, and the new
    // one stays.
    store->recordSelfWrite(harness.folder.filePath(QStringLiteral("new.md")));
    EXPECT_EQ(store->selfWrittenPaths().size(), 1);
}

TEST(VaultStoreSidebarWidth, StoredPerVaultNameClampedOnLoadOnly)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    QDir().mkpath(harness.folder.filePath(QStringLiteral("a/Notes")));
    QDir().mkpath(harness.folder.filePath(QStringLiteral("b/Notes")));
    harness.preferences.setValue(QStringLiteral("TovelSidebarWidth-Notes"), 600.0);
    store->setVault(std::make_shared<Vault>(harness.folder.filePath(QStringLiteral("a/Notes"))));
    store->loadSidebarWidth();
    EXPECT_EQ(store->sidebarWidth(), 520);
    // The clamped width is written back: 600 was stored, 520 is shown and stored after the load.
    EXPECT_EQ(harness.preferences.doubleValue(QStringLiteral("TovelSidebarWidth-Notes")), 520);

    // Assigned widths are shown and stored unchanged; an equal assignment writes nothing.
    store->setSidebarWidth(900);
    EXPECT_EQ(harness.preferences.doubleValue(QStringLiteral("TovelSidebarWidth-Notes")), 900);
    // With the key removed, a write by the next assignment would show up as the key coming back.
    harness.preferences.remove(QStringLiteral("TovelSidebarWidth-Notes"));
    store->setSidebarWidth(900);
    EXPECT_FALSE(harness.preferences.contains(QStringLiteral("TovelSidebarWidth-Notes")));

    // Another vault folder of the same name shares the width; none stored gives the default.
    store->setSidebarWidth(300);
    // The key is built from the folder's own name, so a/Notes and b/Notes both read
    // TovelSidebarWidth-Notes.
    store->setVault(std::make_shared<Vault>(harness.folder.filePath(QStringLiteral("b/Notes"))));
    store->loadSidebarWidth();
    EXPECT_EQ(store->sidebarWidth(), 300);
    // A negative width counts as none stored and gives the default, not the nearest allowed width.
    harness.preferences.setValue(QStringLiteral("TovelSidebarWidth-Notes"), -5.0);
    store->loadSidebarWidth();
    EXPECT_EQ(store->sidebarWidth(), VaultStore::defaultSidebarWidth);
}

TEST(VaultStoreOwnWrites, AdoptsReReadFilesAllOrNothing)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const QString root = harness.folder.filePath(QStringLiteral("vault"));
    QDir().mkpath(root);
    writeFile(root + QStringLiteral("/a.md"), "old");
    writeFile(root + QStringLiteral("/b.md"), "b");
    store->setVault(std::make_shared<Vault>(root));
    store->setNotes(store->vault()->loadAllNotes(), true);
    writeFile(root + QStringLiteral("/a.md"), "new");
    writeFile(root + QStringLiteral("/c.md"), "c");

    const QList<TovelNote> before = store->notes();
    // The missing file stands between two readable ones, so a store that applied changes as it
    // read them would already hold the new a.md. The removal of b.md must not happen either.
    EXPECT_FALSE(store->adoptChangedFiles({QStringLiteral("b.md")},
                                          {root + QStringLiteral("/a.md"), root + QStringLiteral("/missing.md"),
                                           root + QStringLiteral("/c.md")},
                                          true, false));
    EXPECT_EQ(store->notes(), before);

    // The files are given as c, a, but the notes come out in name order. b.md leaves the note set
    // although its file is still on disk.
    EXPECT_TRUE(store->adoptChangedFiles({QStringLiteral("b.md")}, {root + QStringLiteral("/c.md"), root + QStringLiteral("/a.md")},
                                         true, false));
    QStringList ids;
    for (const TovelNote &note : store->notes())
        ids.append(note.id() + QLatin1Char('=') + note.body);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a.md=new"), QStringLiteral("c.md=c")}));
    EXPECT_TRUE(store->hasPendingDerivedRebuild());
}
