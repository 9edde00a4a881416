/*
 * Checks the list of recently opened vaults, which the store keeps as bookmarks in the
 * preferences. Each test creates real folders, stores bookmarks for them and reads back the
 * resolved rows. The newest comes first, and a row's id is its position in the stored list, not in
 * the visible one.
 */
#include "common/StoreTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
// Creates the folder first, so that the bookmark refers to something that can be resolved later.
QByteArray bookmarkFor(StoreHarness &harness, const QString &relative)
{
    const QString path = harness.folder.filePath(relative);
    QDir().mkpath(path);
    return *harness.bookmarks.makeBookmark(path);
}
// Turns p/V4 into "V4@p", so that folders of the same name under different parents can be told
// apart.
QStringList paths(const QList<VaultStore::RecentVault> &rows)
{
    QStringList list;
    for (const auto &row : rows)
        list.append(QDir(row.path).dirName() + QLatin1Char('@') + QFileInfo(row.path).dir().dirName());
    return list;
}
} // namespace

TEST(VaultStoreRecentVaults, KeepsFiveNewestAndReplacesSameNamedFolders)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    // Six vaults go into a list of five, so the oldest, V1, falls off the end.
    for (int i = 1; i <= 6; ++i)
        store->storeBookmark(bookmarkFor(harness, QStringLiteral("p/V%1").arg(i)), QStringLiteral("V%1").arg(i));
    ASSERT_EQ(store->recentVaults().size(), 5);
    EXPECT_EQ(store->recentVaults().first().name, QStringLiteral("V6"));
    EXPECT_EQ(store->recentVaults().last().name, QStringLiteral("V2"));

    // A folder named like one in the list, at another path, replaces it and comes first.
    store->storeBookmark(bookmarkFor(harness, QStringLiteral("q/V4")), QStringLiteral("V4"));
    EXPECT_EQ(paths(store->recentVaults()), (QStringList{"V4@q", "V6@p", "V5@p", "V3@p", "V2@p"}));
    // The ids are numbered afresh after the replacement.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store->recentVaults()[i].id, i);

    // Row 1 is V6@p at this point.
    store->forgetRecentVault(store->recentVaults()[1]);
    EXPECT_EQ(paths(store->recentVaults()), (QStringList{"V4@q", "V5@p", "V3@p", "V2@p"}));

    // The list survives a new store (it lives in the preferences).
    auto again = harness.makeStore();
    EXPECT_EQ(again->recentVaults(), store->recentVaults());
}

TEST(VaultStoreRecentVaults, UnresolvableBookmarksAreHiddenButStayStored)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->storeBookmark(bookmarkFor(harness, QStringLiteral("A")), QStringLiteral("A"));
    // B is stored last and so takes position 0, which moves A to position 1. Removing B's folder
    // hides its row only.
    store->storeBookmark(bookmarkFor(harness, QStringLiteral("B")), QStringLiteral("B"));
    ASSERT_TRUE(QDir(harness.folder.filePath(QStringLiteral("B"))).removeRecursively());
    store->refreshRecentVaults();
    ASSERT_EQ(store->recentVaults().size(), 1);
    EXPECT_EQ(store->recentVaults().first().id, 1); // ids keep their stored positions
    EXPECT_EQ(harness.preferences.dataListValue(QStringLiteral("TovelRecentVaultBookmarks"))->size(), 2);

    // A stored value that is not a list of data counts as empty.
    harness.preferences.setValue(QStringLiteral("TovelRecentVaultBookmarks"), QStringLiteral("junk"));
    store->refreshRecentVaults();
    EXPECT_TRUE(store->recentVaults().isEmpty());
}
