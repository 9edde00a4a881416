/*
 * Checks the records that remember a vault folder or a file and find it again later. A record is
 * made from an existing path, then resolved, labelled or asked about its volume while the test
 * changes the disk underneath it. Records travel as bytes holding a JSON object, so the volume
 * test writes one by hand. The reachability probe stands apart: it takes a path and a time limit
 * and needs no record.
 */
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/VaultBookmarkAccess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

TEST(VaultBookmarkAccess, ResolvesLabelsAndNoticesAReplacedFolder)
{
    QTemporaryDir dir;
    const QString vault = dir.filePath(QStringLiteral("My Vault"));
    ASSERT_TRUE(QDir().mkpath(vault));
    const auto bookmark = VaultBookmarkAccess::makeBookmark(vault);
    ASSERT_TRUE(bookmark);
    // The second member is the stale flag: an untouched folder resolves to its own path and is not
    // stale.
    EXPECT_EQ(VaultBookmarkAccess::resolve(*bookmark), (VaultBookmarkAccess::Resolved{vault, false}));
    EXPECT_EQ(VaultBookmarkAccess::label(*bookmark), (VaultBookmarkAccess::Label{QStringLiteral("My Vault"), vault}));
    EXPECT_TRUE(VaultBookmarkAccess::isVolumeMounted(*bookmark));

    // Another folder under the same name: still resolves, but stale.
    ASSERT_TRUE(QDir().rename(vault, dir.filePath(QStringLiteral("Moved"))));
    // The first folder was renamed and not deleted, so it still exists and the new one can't be
    // given its inode.
    ASSERT_TRUE(QDir().mkpath(vault));
    EXPECT_TRUE(VaultBookmarkAccess::resolve(*bookmark).isStale);

    // Gone: the system's error; the label still reads.
    ASSERT_TRUE(QDir(vault).removeRecursively());
    EXPECT_THROW(VaultBookmarkAccess::resolve(*bookmark), FileError);
    // The label comes from the record alone, so a vault that has vanished can still be named to
    // the user.
    EXPECT_TRUE(VaultBookmarkAccess::label(*bookmark));
    // Making a record needs the folder to be there, and failure is an empty optional; resolving
    // reports failure by throwing.
    EXPECT_FALSE(VaultBookmarkAccess::makeBookmark(vault));
    EXPECT_THROW(VaultBookmarkAccess::resolve(QByteArray("not a bookmark")), FileError);
    // Valid JSON without the expected fields gives no label.
    EXPECT_FALSE(VaultBookmarkAccess::label(QByteArray("{}")));
}

TEST(VaultBookmarkAccess, VolumeCheck)
{
    // The path does not lie under the named volume, so the answer has to come from the "volume"
    // entry.
    QJsonObject unmounted{{QStringLiteral("path"), QStringLiteral("/media/usb/Vault")},
                          {QStringLiteral("name"), QStringLiteral("Vault")},
                          {QStringLiteral("volume"), QStringLiteral("/media/no-such-volume")}};
    EXPECT_FALSE(VaultBookmarkAccess::isVolumeMounted(QJsonDocument(unmounted).toJson()));
    unmounted.remove(QStringLiteral("volume"));
    // A record that names no volume counts as mounted.
    EXPECT_TRUE(VaultBookmarkAccess::isVolumeMounted(QJsonDocument(unmounted).toJson()));
}

TEST(VaultBookmarkAccess, ReachabilityProbeAnswersWithinTheLimit)
{
    QTemporaryDir dir;
    EXPECT_TRUE(VaultBookmarkAccess::isReachable(dir.path(), 3));
    const QString file = dir.filePath(QStringLiteral("note.md"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(file).open(QIODevice::WriteOnly);
    // Existing is not enough: the default probe accepts a folder and refuses a file.
    EXPECT_FALSE(VaultBookmarkAccess::isReachable(file, 3));
    EXPECT_FALSE(VaultBookmarkAccess::isReachable(dir.filePath(QStringLiteral("missing")), 3));

    // A hung file system: false at the limit; the late answer lands in memory that is still alive.
    auto release = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer timer;
    timer.start();
    // The probe holds its own reference to the flag, so the flag outlives this test if the thread
    // is still looping. It is released only after the checks below, so a call that waited for the
    // probe would never return.
    const bool reachable = VaultBookmarkAccess::isReachable(dir.path(), 0.1, [release](const QString &) {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    });
    EXPECT_FALSE(reachable);
    // The bound is far above the limit of 0.1 so that a busy machine still passes.
    EXPECT_LT(timer.elapsed(), 2000);
    *release = true;
}

TEST(VaultBookmarkAccess, FileRecordsLeadToTheFileAndFolderRecordsToFoldersOnly)
{
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral("writer.desktop"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Each maker accepts one kind only: makeBookmark refuses a file, makeFileBookmark refuses a
    // folder or a missing path.
    EXPECT_FALSE(VaultBookmarkAccess::makeBookmark(entry));
    EXPECT_FALSE(VaultBookmarkAccess::makeFileBookmark(dir.path()));
    EXPECT_FALSE(VaultBookmarkAccess::makeFileBookmark(dir.filePath(QStringLiteral("missing.desktop"))));
    const auto bookmark = VaultBookmarkAccess::makeFileBookmark(entry);
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(VaultBookmarkAccess::resolve(*bookmark), (VaultBookmarkAccess::Resolved{entry, false}));

    // A folder now standing where the file was does not resolve.
    ASSERT_TRUE(QFile::remove(entry));
    ASSERT_TRUE(QDir().mkpath(entry));
    // A changed kind is an error, whereas a folder replaced by another folder in the first test
    // only turns stale.
    EXPECT_THROW(VaultBookmarkAccess::resolve(*bookmark), FileError);
}
