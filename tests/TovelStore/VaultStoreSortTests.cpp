#include "TovelCore/Support/LocalizedCompare.h"
#include "common/StoreTestSupport.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {
QStringList ids(const QList<TovelNote> &notes)
{
    QStringList list;
    for (const TovelNote &note : notes)
        list.append(note.id());
    return list;
}
QDateTime day(int d) { return QDateTime(QDate(2025, 1, d), QTime(9, 0), Qt::UTC); }
} // namespace

TEST(VaultStoreSort, OrdersByTitleAndDate)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const QList<TovelNote> notes{
        makeNote(QStringLiteral("Note 10.md"), {}, day(3)), makeNote(QStringLiteral("Gamma.md"), {}, day(1)),
        makeNote(QStringLiteral("Note 2.md")), makeNote(QStringLiteral("beta.md"), {}, day(2))};
    store->setNotes(notes, true);
    EXPECT_EQ(ids(store->sorted(notes)), (QStringList{"beta.md", "Gamma.md", "Note 2.md", "Note 10.md"}));

    QSignalSpy spy(store.get(), &VaultStore::changed);
    store->setSortOrder(NoteSortOrder::modifiedNewest);
    EXPECT_EQ(ids(store->notes()), (QStringList{"Note 10.md", "beta.md", "Gamma.md", "Note 2.md"}));
    EXPECT_EQ(harness.preferences.stringValue(QStringLiteral("TovelSortOrder")), QStringLiteral("modifiedNewest"));
    EXPECT_EQ(store->treeNodes().first().id(), QStringLiteral("Note 10.md"));
    EXPECT_FALSE(spy.isEmpty());

    store->setSortOrder(NoteSortOrder::modifiedOldest);
    EXPECT_EQ(ids(store->notes()).first(), QStringLiteral("Note 2.md")); // no date: the distant past

    // An equal assignment neither writes nor re-orders.
    spy.clear();
    harness.preferences.remove(QStringLiteral("TovelSortOrder"));
    store->setSortOrder(NoteSortOrder::modifiedOldest);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_FALSE(harness.preferences.contains(QStringLiteral("TovelSortOrder")));
}

// A large list far from its order is sorted on collation keys made on several threads; a list
// nearly in order is merged as it stands. Both must give exactly the pairwise comparison's order,
// ties between equal titles kept in list order.
TEST(VaultStoreSort, KeyedTitleSortAgreesWithComparingTitles)
{
    const QStringList names{
        QStringLiteral("Note 10"), QStringLiteral("note 10"), QStringLiteral("Note 010"), QStringLiteral("Note 2"),
        QStringLiteral("Note 02"), QStringLiteral("Éclair"), QStringLiteral("eclair"), QStringLiteral("Eclair"),
        QStringLiteral("Ｆull width"), QStringLiteral("Full width"), QStringLiteral("_under"), QStringLiteral("-dash"),
        QStringLiteral("Zebra"), QStringLiteral("ångström"), QStringLiteral("Ω omega"), QStringLiteral("日本"),
        QStringLiteral("a\u200Bb"), QStringLiteral("ab"), QStringLiteral("1 two"), QStringLiteral("x 1.5"),
        QStringLiteral("x 1.10"), QStringLiteral("straße"), QStringLiteral("strasse")};
    QList<TovelNote> notes;
    for (int i = 0; i < 700; ++i) {
        // Shuffled, with the same title in several folders (equal keys, kept in list order).
        const QString &name = names[(i * 7) % names.size()];
        notes.append(makeNote(QStringLiteral("f%1/%2.md").arg(i % 5).arg(name)));
    }
    for (const NoteSortOrder order : {NoteSortOrder::nameAscending, NoteSortOrder::nameDescending}) {
        const bool ascending = order == NoteSortOrder::nameAscending;
        const auto expected = [&](QList<TovelNote> list) {
            std::stable_sort(list.begin(), list.end(), [&](const TovelNote &a, const TovelNote &b) {
                const int c = LocalizedCompare::standardCompare(a.title(), b.title());
                return ascending ? c < 0 : c > 0;
            });
            return ids(list);
        };
        const QList<TovelNote> sorted = VaultStore::sortedBy(notes, order);
        EXPECT_EQ(ids(sorted), expected(notes)) << order.rawValue().toStdString();
        // Nearly in order: one note moved to the front.
        QList<TovelNote> nearly = sorted;
        nearly.move(nearly.size() / 2, 0);
        EXPECT_EQ(ids(VaultStore::sortedBy(nearly, order)), expected(nearly)) << order.rawValue().toStdString();
    }
}

TEST(VaultStoreSort, TitleOrderedCopyIgnoresTheSortOrderAndIsCached)
{
    StoreHarness harness;
    harness.preferences.setValue(QStringLiteral("TovelSortOrder"), QStringLiteral("modifiedNewest"));
    auto store = harness.makeStore();
    EXPECT_TRUE(store->notesSortedByTitle().isEmpty());
    store->setNotes({makeNote(QStringLiteral("b.md"), {}, day(2)), makeNote(QStringLiteral("a.md"), {}, day(1))}, false);
    const QList<TovelNote> &first = store->notesSortedByTitle();
    EXPECT_EQ(ids(first), (QStringList{"a.md", "b.md"}));
    EXPECT_EQ(&store->notesSortedByTitle(), &first);
    EXPECT_EQ(store->notesSortedByTitle().constData(), first.constData()); // no re-sort between changes
}

TEST(VaultStoreSort, TagFilteredTreeHoldsOnlyTaggedNotesAndNoEmptyFolders)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->setVaultFolderPaths({QStringLiteral("Empty"), QStringLiteral("Work")});
    store->setNotes({makeNote(QStringLiteral("Work/a.md"), QStringLiteral("#project/alpha")),
                     makeNote(QStringLiteral("b.md"), QStringLiteral("#reading")), makeNote(QStringLiteral("c.md"))},
                    true);
    EXPECT_EQ(store->treeNodes().size(), 4); // two folders and the two notes at the top
    store->rebuildDerivedIndexes();
    harness.executor.runAll();
    store->setSidebarTagFilter(QStringLiteral("project"));
    ASSERT_EQ(store->treeNodes().size(), 1);
    EXPECT_EQ(store->treeNodes().first().name(), QStringLiteral("Work"));
    EXPECT_EQ(store->treeNodes().first().childNodes().size(), 1);

    // Every installed index rebuilds the filtered tree.
    QSignalSpy spy(store.get(), &VaultStore::changed);
    store->rebuildDerivedIndexes();
    EXPECT_TRUE(announced(spy).contains(VaultStore::Prop::treeNodes));
    store->setSidebarTagFilter(std::nullopt);
    EXPECT_EQ(store->treeNodes().size(), 4);
}

// A large vault is sorted in the background. Notes put in while each of several sorts in a row
// ran send the sort back to the worker every time, never to the window's thread: until one sort
// of the note set as it stands lands, the sidebar keeps the order it showed, and then both the
// list and the tree are as a fresh sort would leave them.
TEST(VaultStoreSort, ASortOvertakenByEditsTimeAfterTimeStaysInTheBackground)
{
    StoreHarness harness;
    const QString root = harness.folder.filePath(QStringLiteral("vault"));
    for (int i = 0; i <= VaultStore::stagedLoadThreshold; ++i)
        writeVaultFile(root, QStringLiteral("Folder %1/Note %2.md").arg(i % 3).arg(i), QStringLiteral("text"));
    auto store = harness.makeStore();
    store->setVault(std::make_shared<const Vault>(root));
    store->reloadNotes();
    harness.executor.runAll();
    const QStringList ascending = ids(store->notes());

    store->setSortOrder(NoteSortOrder::nameDescending);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        harness.executor.runBackground(); // this round's sort is done, not yet adopted
        // A note comes in before the sort is adopted.
        const QString made = writeVaultFile(root, QStringLiteral("Folder 1/Made %1.md").arg(round));
        ASSERT_TRUE(store->adoptChangedFiles({}, {made}, true, false));
        harness.executor.runMain();
        // Not sorted here: the order stays the one shown, and a sort of the moved set is queued.
        EXPECT_EQ(ids(store->notes()).mid(0, 3), ascending.mid(0, 3));
        EXPECT_GT(harness.executor.pendingBackground(), 0);
    }
    harness.executor.runAll();

    EXPECT_EQ(store->notes().size(), ascending.size() + 6);
    EXPECT_EQ(ids(store->notes()), ids(VaultStore::sortedBy(store->notes(), NoteSortOrder::nameDescending)));
    const auto outline = [](const QList<TovelTreeNode> &tree) {
        QStringList lines;
        std::function<void(const QList<TovelTreeNode> &)> walk = [&](const QList<TovelTreeNode> &level) {
            for (const TovelTreeNode &node : level) {
                lines.append(node.path());
                walk(node.childNodes());
            }
        };
        walk(tree);
        return lines;
    };
    EXPECT_EQ(outline(store->treeNodes()),
              outline(TovelTreeBuilder::build(store->notes(), store->vaultFolderPaths(), NoteSortOrder::nameDescending)));
}
