#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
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

    harness.clock.advance(900);
    EXPECT_TRUE(store->isSelfWritten(real + QStringLiteral("/Plan.md")));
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
    harness.clock.advance(500);
    EXPECT_FALSE(store->isSelfWritten(path));

    // A delete we made is ours; a file that reappears is not.
    QFile::remove(path);
    store->recordSelfWrite(path);
    EXPECT_TRUE(store->isSelfWritten(path));
    writeFile(path, "back");
    EXPECT_FALSE(store->isSelfWritten(path));
}

TEST(VaultStoreOwnWrites, PrunesOldEntriesOnceTheMapGrowsLarge)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    for (int i = 0; i < 256; ++i)
        store->recordSelfWrite(harness.folder.filePath(QStringLiteral("old %1.md").arg(i)));
    EXPECT_EQ(store->selfWrittenPaths().size(), 256);
    harness.clock.advance(31000);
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
    EXPECT_EQ(harness.preferences.doubleValue(QStringLiteral("TovelSidebarWidth-Notes")), 520);

    // Assigned widths are shown and stored unchanged; an equal assignment writes nothing.
    store->setSidebarWidth(900);
    EXPECT_EQ(harness.preferences.doubleValue(QStringLiteral("TovelSidebarWidth-Notes")), 900);
    harness.preferences.remove(QStringLiteral("TovelSidebarWidth-Notes"));
    store->setSidebarWidth(900);
    EXPECT_FALSE(harness.preferences.contains(QStringLiteral("TovelSidebarWidth-Notes")));

    // Another vault folder of the same name shares the width; none stored gives the default.
    store->setSidebarWidth(300);
    store->setVault(std::make_shared<Vault>(harness.folder.filePath(QStringLiteral("b/Notes"))));
    store->loadSidebarWidth();
    EXPECT_EQ(store->sidebarWidth(), 300);
    harness.preferences.setValue(QStringLiteral("TovelSidebarWidth-Notes"), -5.0);
    store->loadSidebarWidth();
    EXPECT_EQ(store->sidebarWidth(), VaultStore::defaultSidebarWidth);
}
