/*
 * Checks how SnapshotStore keeps versions of a note on disk and how TovelSupportMigration copies
 * vault folders from an older support root into the current one. The store tests share a fixture
 * with a virtual clock and their own preferences, so file names and pruning follow from numbers
 * set in the test. A saved text goes through snapshot() into a file named by its time, in a folder
 * named after the note id, and comes back through snapshots() and contents(). A marker file in
 * that folder holds the real id and settles who owns it. The migration tests build their roots
 * from temporary folders instead.
 */
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/SnapshotStore.h"
#include "TovelCore/Vault/TovelSupportMigration.h"
#include "TovelCore/Search/SearchTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The parent folders are created first, so a test can lay out a whole tree by naming its files. A
// failed ASSERT_TRUE returns from this helper alone; the calling test runs on with the failure
// recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unopenable file gives a marker text instead of empty bytes, so a comparison tells a missing
// file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden entries are included because the marker file starts with a dot; sorting by name makes the
// list comparable as a whole.
QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Members are built in declaration order, so the support folder, preferences and clock must stand
// before the store that is constructed with the latter two. Tests change preferences and clock
// later and expect the store to follow.
class SnapshotStoreTest : public ::testing::Test {
protected:
    SupportFolderScope support;
    Preferences preferences{QString()};
    VirtualClock clock{QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
    SnapshotStore store{QStringLiteral("My/Vault"), preferences, clock};
    // The slash in the vault name "My/Vault" becomes an underscore, which keeps the vault in a
    // single folder below snapshots.
    QString vaultFolder() const { return support.path() + QStringLiteral("/snapshots/My_Vault"); }

    // Keeps the order of snapshots(), newest first. A version that cannot be read still takes a
    // place in the list, so it shows up as a mismatch and not as a shorter history.
    QStringList texts(const QString &id)
    {
        QStringList result;
        for (const SnapshotStore::Snapshot &s : store.snapshots(id))
            result.append(store.contents(s).value_or(QStringLiteral("<unreadable>")));
        return result;
    }
};

} // namespace

TEST_F(SnapshotStoreTest, KeepsChangedTextsNewestFirstAndSkipsRepeats)
{
    const QString id = QStringLiteral("Projects/Plan.md");
    store.snapshot(id, QStringLiteral("one"));
    // The text equals the latest version, so nothing is written: six calls in this test leave five
    // files.
    store.snapshot(id, QStringLiteral("one"));
    clock.advance(5000);
    store.snapshot(id, QStringLiteral("two"));
    clock.advance(400);
    store.snapshot(id, QStringLiteral("three")); // same second
    store.snapshot(id, QStringLiteral("four"));  // same millisecond
    store.snapshot(id, QStringLiteral("five"));
    EXPECT_EQ(texts(id), (QStringList{QStringLiteral("five"), QStringLiteral("four"), QStringLiteral("three"),
                                      QStringLiteral("two"), QStringLiteral("one")}));

    // The slash of the id turns into two underscores. That cannot be reversed with certainty,
    // which is why the marker file keeps the id as it was.
    const QString folder = vaultFolder() + QStringLiteral("/Projects__Plan.md");
    EXPECT_EQ(readFile(folder + QStringLiteral("/.tovel-note-id")), QByteArray("Projects/Plan.md"));
    // The clock counts milliseconds: 5000 and then 400 more give 1700000005.400. It stands still
    // for the next two saves, whose name would be taken, so extra digits are added: .400001 and
    // .400002. Read as fractions they still rise in order of saving.
    EXPECT_EQ(names(folder), (QStringList{QStringLiteral(".tovel-note-id"), QStringLiteral("1700000000.000.md"),
                                          QStringLiteral("1700000005.000.md"), QStringLiteral("1700000005.400.md"),
                                          QStringLiteral("1700000005.400001.md"), QStringLiteral("1700000005.400002.md")}));
    const QList<SnapshotStore::Snapshot> list = store.snapshots(id);
    // The newest file is named 1700000005.400002, yet its date stops at the millisecond: the added
    // digits serve order and uniqueness, not time.
    EXPECT_EQ(list[0].date, QDateTime::fromMSecsSinceEpoch(1'700'000'005'400, Qt::UTC));
    EXPECT_FALSE(list[0].displayDate().isEmpty());
}

TEST_F(SnapshotStoreTest, VersionsNamedByWholeSecondsStillListAmongNewerOnes)
{
    // Versions kept before names carried milliseconds: they list, read and order with the new ones.
    const QString folder = vaultFolder() + QStringLiteral("/Old.md");
    writeFile(folder + QStringLiteral("/.tovel-note-id"), "Old.md");
    writeFile(folder + QStringLiteral("/1699999990.md"), "oldest");
    // This file shares the second at which the clock starts, so the version saved next must list
    // ahead of it although both stand for the same moment.
    writeFile(folder + QStringLiteral("/1700000000.md"), "same second, older name");
    store.snapshot(QStringLiteral("Old.md"), QStringLiteral("new"));
    EXPECT_EQ(texts(QStringLiteral("Old.md")), (QStringList{QStringLiteral("new"), QStringLiteral("same second, older name"),
                                                            QStringLiteral("oldest")}));
    EXPECT_EQ(store.snapshots(QStringLiteral("Old.md")).last().date, QDateTime::fromSecsSinceEpoch(1'699'999'990, Qt::UTC));
}

// Both "a/b.md" and "a__b.md" lead to the folder name a__b.md. The first to save gets the plain
// name; the second finds a marker with another id there and moves on to a__b.md-2.
TEST_F(SnapshotStoreTest, FolderNamesCollideIntoNumberedFolders)
{
    store.snapshot(QStringLiteral("a/b.md"), QStringLiteral("first"));
    store.snapshot(QStringLiteral("a__b.md"), QStringLiteral("second"));
    EXPECT_EQ(readFile(vaultFolder() + QStringLiteral("/a__b.md/.tovel-note-id")), QByteArray("a/b.md"));
    EXPECT_EQ(readFile(vaultFolder() + QStringLiteral("/a__b.md-2/.tovel-note-id")), QByteArray("a__b.md"));
    EXPECT_EQ(texts(QStringLiteral("a__b.md")), QStringList{QStringLiteral("second")});

    // A folder without a marker belongs to the first note that asks for it.
    writeFile(vaultFolder() + QStringLiteral("/c.md/1600000000.md"), "old");
    // Listing alone is enough to write the marker. It does not prune either: this version is more
    // than a thousand days older than the clock and is still returned.
    EXPECT_EQ(texts(QStringLiteral("c.md")), QStringList{QStringLiteral("old")});
    EXPECT_EQ(readFile(vaultFolder() + QStringLiteral("/c.md/.tovel-note-id")), QByteArray("c.md"));

    // Listing a note without history claims its folder.
    EXPECT_TRUE(store.snapshots(QStringLiteral("new.md")).isEmpty());
    EXPECT_EQ(readFile(vaultFolder() + QStringLiteral("/new.md/.tovel-note-id")), QByteArray("new.md"));
}

// A folder is looked up by trying x.md, x.md-2, x.md-3 and so on. A plain lookup gives up at the
// first name that does not exist, while saving creates the folder at that name.
TEST_F(SnapshotStoreTest, FindingStopsAtTheFirstGapWhileClaimingFillsIt)
{
    // The marker names another note, so x.md is occupied and the search for the id "x.md" goes on
    // to x.md-2, which is absent. The folder x.md-3 carries the right marker but lies behind that
    // gap.
    writeFile(vaultFolder() + QStringLiteral("/x.md/.tovel-note-id"), "other/x.md");
    writeFile(vaultFolder() + QStringLiteral("/x.md-3/.tovel-note-id"), "x.md");
    writeFile(vaultFolder() + QStringLiteral("/x.md-3/1600000000.md"), "lost");
    store.rekey(QStringLiteral("x.md"), QStringLiteral("y.md")); // finds nothing at x.md-2: no move
    EXPECT_TRUE(QFile::exists(vaultFolder() + QStringLiteral("/x.md-3/1600000000.md")));
    store.snapshot(QStringLiteral("x.md"), QStringLiteral("t"));
    EXPECT_EQ(readFile(vaultFolder() + QStringLiteral("/x.md-2/.tovel-note-id")), QByteArray("x.md"));
}

// Limits are read anew and applied when a version is saved, so each change of a preference below
// is followed by a snapshot() before the list is checked.
TEST_F(SnapshotStoreTest, PrunesByCountAndAge)
{
    const QString id = QStringLiteral("n.md");
    // Saves "0" to "3" one day apart; the clock ends on day 4, one day after "3".
    for (int i = 0; i < 4; ++i) {
        store.snapshot(id, QString::number(i));
        clock.advance(86'400'000); // one day
    }
    preferences.setValue(QStringLiteral("TovelSnapshotCount"), 3);
    store.snapshot(id, QStringLiteral("4"));
    EXPECT_EQ(texts(id), (QStringList{QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2")}));

    preferences.setValue(QStringLiteral("TovelSnapshotDays"), 1); // only the last day survives
    // One second past day 4 makes "3" older than a full day, so it goes, while "4" is one second
    // old and stays.
    clock.advance(1000);
    store.snapshot(id, QStringLiteral("5"));
    EXPECT_EQ(texts(id), (QStringList{QStringLiteral("5"), QStringLiteral("4")}));

    // Text where an integer belongs means the default 30 days.
    preferences.setValue(QStringLiteral("TovelSnapshotDays"), QStringLiteral("1"));
    clock.advance(10LL * 86'400'000);
    // Ten days later "5" and "4" survive, being within 30 days and within the count of 3. Had the
    // text been taken as 1, "6" would stand alone.
    store.snapshot(id, QStringLiteral("6"));
    EXPECT_EQ(texts(id), (QStringList{QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("4")}));

    writeFile(vaultFolder() + QStringLiteral("/n.md/notes.md"), "not a version");
    // A count of zero leaves no version, not even the one just handed in. A file whose name is not
    // a time is no version, so pruning passes over notes.md.
    preferences.setValue(QStringLiteral("TovelSnapshotCount"), 0);
    store.snapshot(id, QStringLiteral("7"));
    EXPECT_TRUE(store.snapshots(id).isEmpty());
    EXPECT_TRUE(QFile::exists(vaultFolder() + QStringLiteral("/n.md/notes.md")));
}

TEST_F(SnapshotStoreTest, RekeyMovesHistoryAndResolvesCollisions)
{
    store.snapshot(QStringLiteral("old.md"), QStringLiteral("old version"));
    // Both notes now own a file called 1700000000.000.md, which sets up the name collision for the
    // move.
    store.snapshot(QStringLiteral("new.md"), QStringLiteral("new version")); // same second
    writeFile(vaultFolder() + QStringLiteral("/old.md/draft.md"), "odd name");
    store.rekey(QStringLiteral("old.md"), QStringLiteral("new.md"));

    EXPECT_FALSE(QFileInfo::exists(vaultFolder() + QStringLiteral("/old.md")));
    // The moved version may not overwrite the one in place, so it takes the next whole second,
    // 1700000001.md, and therefore lists as the newer of the two. The file draft.md meets no
    // collision and keeps its name.
    EXPECT_EQ(texts(QStringLiteral("new.md")), (QStringList{QStringLiteral("old version"), QStringLiteral("new version")}));
    EXPECT_EQ(names(vaultFolder() + QStringLiteral("/new.md")),
              (QStringList{QStringLiteral(".tovel-note-id"), QStringLiteral("1700000000.000.md"),
                           QStringLiteral("1700000001.md"), QStringLiteral("draft.md")}));
    // This must come after the check that the old folder is gone, because listing an id without
    // history creates its folder again.
    EXPECT_TRUE(store.snapshots(QStringLiteral("old.md")).isEmpty());
}

TEST_F(SnapshotStoreTest, RekeyKeepsTheOldFolderWhenAMoveFails)
{
    store.snapshot(QStringLiteral("old.md"), QStringLiteral("precious"));
    // A plain file where the new id's folder belongs: it is taken as the folder, and every move fails.
    writeFile(vaultFolder() + QStringLiteral("/new.md"), "not a folder");
    // The version cannot be moved into a plain file, so the old folder has to stay, together with
    // its marker, and the history remains readable under the old id.
    store.rekey(QStringLiteral("old.md"), QStringLiteral("new.md"));
    EXPECT_EQ(texts(QStringLiteral("old.md")), QStringList{QStringLiteral("precious")});
}

// Both ids turn into a__b.md, so source and target of the move are one folder. Removing the source
// after the move would delete the history itself.
TEST_F(SnapshotStoreTest, RekeyBetweenIdsSharingAnUnmarkedFolderKeepsIt)
{
    writeFile(vaultFolder() + QStringLiteral("/a__b.md/1600000000.md"), "shared");
    store.rekey(QStringLiteral("a/b.md"), QStringLiteral("a__b.md"));
    EXPECT_EQ(texts(QStringLiteral("a__b.md")), QStringList{QStringLiteral("shared")});
}

TEST(TovelSupportMigration, FindsAndImportsOnlyMissingVaultFolders)
{
    QTemporaryDir home;
    QTemporaryDir other;
    QTemporaryDir current;
    const QString legacy = home.path() + QStringLiteral("/old-support");
    const QString otherRoot = other.path();

    writeFile(legacy + QStringLiteral("/snapshots/.DS_Store"), "x");
    writeFile(otherRoot + QStringLiteral("/snapshots/Zeta/n.md/1.md"), "z");
    writeFile(current.path() + QStringLiteral("/snapshots/Both/keep.md/1.md"), "current");
    // Only hidden entries: nothing pending in the first root, so the second answers.
    EXPECT_EQ(TovelSupportMigration::pendingVaults({legacy, otherRoot}, current.path()), QStringList{QStringLiteral("Zeta")});

    // Work is new to the current root, Both exists there already, and stray.txt is a plain file.
    // Since the first root now has something pending, Zeta from the second is no longer reported.
    writeFile(legacy + QStringLiteral("/snapshots/Work/a.md/1.md"), "work");
    writeFile(legacy + QStringLiteral("/snapshots/Both/old.md/1.md"), "legacy");
    writeFile(legacy + QStringLiteral("/snapshots/stray.txt"), "file");
    EXPECT_EQ(TovelSupportMigration::pendingVaults({legacy, otherRoot}, current.path()),
              (QStringList{QStringLiteral("Work"), QStringLiteral("stray.txt")}));

    const auto result = TovelSupportMigration::importSnapshots(legacy, current.path());
    // The plain file was listed as pending, but the import copies folders and counts the file
    // neither as imported nor as failed.
    EXPECT_EQ(result.imported, QStringList{QStringLiteral("Work")});
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(readFile(current.path() + QStringLiteral("/snapshots/Work/a.md/1.md")), QByteArray("work"));
    // A vault that already exists is skipped as a whole, not merged: the legacy note folder does
    // not appear beside the current one.
    EXPECT_FALSE(QFileInfo::exists(current.path() + QStringLiteral("/snapshots/Both/old.md")));
    EXPECT_FALSE(QFileInfo::exists(current.path() + QStringLiteral("/snapshots/stray.txt")));

    EXPECT_TRUE(TovelSupportMigration::importSnapshots(home.path() + QStringLiteral("/none"), current.path()).isEmpty());
}

// A copy cut short by a crash lies in the staging folder, never under the vault's name, and the
// next import replaces it with a whole one.
TEST(TovelSupportMigration, AnInterruptedCopyNeverCountsAsImported)
{
    QTemporaryDir home;
    QTemporaryDir current;
    const QString legacy = home.path() + QStringLiteral("/old-support");
    writeFile(legacy + QStringLiteral("/snapshots/Work/a.md/1.md"), "one");
    writeFile(legacy + QStringLiteral("/snapshots/Work/b.md/2.md"), "two");
    const QString staged = TovelSupportMigration::stagingFolder(current.path()) + QStringLiteral("/Work");
    // Stands for a broken copy: "on" is the start of "one", and b.md is absent altogether.
    writeFile(staged + QStringLiteral("/a.md/1.md"), "on");

    // The staged folder does not make the vault count as present, so it is still offered for
    // import.
    EXPECT_EQ(TovelSupportMigration::pendingVaults({legacy}, current.path()), QStringList{QStringLiteral("Work")});
    const auto result = TovelSupportMigration::importSnapshots(legacy, current.path());
    EXPECT_EQ(result.imported, QStringList{QStringLiteral("Work")});
    EXPECT_EQ(readFile(current.path() + QStringLiteral("/snapshots/Work/a.md/1.md")), QByteArray("one"));
    EXPECT_EQ(readFile(current.path() + QStringLiteral("/snapshots/Work/b.md/2.md")), QByteArray("two"));
    // The staging folder is gone after a complete import, and the vault, now under its own name,
    // is no longer pending.
    EXPECT_FALSE(QFileInfo::exists(TovelSupportMigration::stagingFolder(current.path())));
    EXPECT_TRUE(TovelSupportMigration::pendingVaults({legacy}, current.path()).isEmpty());
}
