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

// A large vault is sorted in the background. A note put in before each of several sorts in a row
// took its copy of the note set sends the sort back to the worker every time, never to the
// window's thread: until one sort lands, the sidebar keeps the order it showed, and then both the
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
        // A note comes in before this round's sort has taken its copy.
        const QString made = writeVaultFile(root, QStringLiteral("Folder 1/Made %1.md").arg(round));
        ASSERT_TRUE(store->adoptChangedFiles({}, {made}, true, false));
        harness.executor.runBackground();
        harness.executor.runMain();
        // Not sorted here: the order stays the one shown, and a sort of the moved set is queued.
        EXPECT_EQ(ids(store->notes()), ids(VaultStore::sortedBy(store->notes(), NoteSortOrder::nameAscending)));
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

namespace {

QStringList outlineOf(const QList<TovelTreeNode> &tree)
{
    QStringList lines;
    std::function<void(const QList<TovelTreeNode> &, int)> walk = [&](const QList<TovelTreeNode> &level, int depth) {
        for (const TovelTreeNode &node : level) {
            lines.append(QString(depth, QLatin1Char(' ')) + node.id());
            walk(node.childNodes(), depth + 1);
        }
    };
    walk(tree, 0);
    return lines;
}

QDateTime minute(int m) { return QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC).addSecs(60 * m); }

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// A vault past the size sorted in the background: notes with distinct names and dates in three
// folders, one folder holding a single note.
QString writeSortVault(const QString &root)
{
    for (int i = 0; i <= VaultStore::stagedLoadThreshold; ++i) {
        const QString folder = i == 0 ? QStringLiteral("Lone") : QStringLiteral("Folder %1").arg(i % 3);
        setModified(writeVaultFile(root, QStringLiteral("%1/Note %2.md").arg(folder).arg(i), QStringLiteral("text")),
                    minute((i * 37) % 400));
    }
    return root;
}

// One change to the vault's files, taken in as the store takes its own writes.
struct FileEdit {
    const char *what;
    std::function<void(VaultStore &, const QString &root, int step)> apply;
};

void renameFile(VaultStore &store, const QString &root, const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(root + QLatin1Char('/') + to).absolutePath());
    ASSERT_TRUE(QFile::rename(root + QLatin1Char('/') + from, root + QLatin1Char('/') + to));
    ASSERT_TRUE(store.adoptChangedFiles({from}, {root + QLatin1Char('/') + to}, true, false));
}

const QList<FileEdit> &fileEdits()
{
    static const QList<FileEdit> edits{
        {"a new note", [](VaultStore &store, const QString &root, int step) {
             const QString made = writeVaultFile(root, QStringLiteral("Folder 1/Made %1.md").arg(step));
             setModified(made, minute(500 + step));
             ASSERT_TRUE(store.adoptChangedFiles({}, {made}, true, false));
         }},
        {"a rename", [](VaultStore &store, const QString &root, int step) {
             renameFile(store, root, QStringLiteral("Folder 0/Note %1.md").arg(3 + 3 * step), QStringLiteral("Folder 0/Renamed %1.md").arg(step));
         }},
        {"a move into another folder", [](VaultStore &store, const QString &root, int step) {
             renameFile(store, root, QStringLiteral("Folder 2/Note %1.md").arg(5 + 3 * step), QStringLiteral("Folder 1/Note %1.md").arg(5 + 3 * step));
         }},
        {"a move into a new folder", [](VaultStore &store, const QString &root, int step) {
             renameFile(store, root, QStringLiteral("Folder 2/Note %1.md").arg(11 + 3 * step), QStringLiteral("New %1/Deep/Moved %1.md").arg(step));
         }},
        {"a folder's last note moved out", [](VaultStore &store, const QString &root, int step) {
             if (step == 0)
                 renameFile(store, root, QStringLiteral("Lone/Note 0.md"), QStringLiteral("Note 0.md"));
         }},
        {"a delete", [](VaultStore &store, const QString &root, int step) {
             const QString id = QStringLiteral("Folder 1/Note %1.md").arg(7 + 3 * step);
             ASSERT_TRUE(QFile::remove(root + QLatin1Char('/') + id));
             ASSERT_TRUE(store.adoptChangedFiles({id}, {}, true, false));
         }},
        {"a new date, newest of all", [](VaultStore &store, const QString &root, int step) {
             const QString path = root + QStringLiteral("/Folder 2/Note %1.md").arg(8 + 3 * step);
             setModified(path, minute(900 + step));
             ASSERT_TRUE(store.adoptChangedFiles({}, {path}, true, false));
         }},
        {"a new date, oldest of all", [](VaultStore &store, const QString &root, int step) {
             const QString path = root + QStringLiteral("/Folder 0/Note %1.md").arg(6 + 3 * step);
             setModified(path, minute(-100 - step));
             ASSERT_TRUE(store.adoptChangedFiles({}, {path}, true, false));
         }},
    };
    return edits;
}

} // namespace

// Notes changed while a new order is sorted in the background are placed in the list and tree as
// they stand, in the order shown; when the sort lands they are placed again in the sorted set, at
// once, rather than the sort starting over. Edits after it are placed in the new order. At every
// step the list and tree are what a fresh load of the folder in that order gives.
TEST(VaultStoreSort, EditsDuringAndAfterABackgroundSortGiveWhatAFreshSortGives)
{
    for (const NoteSortOrder order : NoteSortOrder::allCases()) {
        for (const FileEdit &edit : fileEdits()) {
            SCOPED_TRACE(order.rawValue().toStdString() + ": " + edit.what);
            StoreHarness harness;
            const QString root = writeSortVault(harness.folder.filePath(QStringLiteral("vault")));
            const NoteSortOrder shown = order == NoteSortOrder::nameAscending ? NoteSortOrder::modifiedNewest : NoteSortOrder::nameAscending;
            harness.preferences.setValue(QStringLiteral("TovelSortOrder"), shown.rawValue());
            auto store = harness.makeStore();
            store->setVault(std::make_shared<const Vault>(root));
            store->reloadNotes();
            harness.executor.runAll();

            const auto expectAsFreshlyLoaded = [&](NoteSortOrder inOrder) {
                StoreHarness freshHarness;
                freshHarness.preferences.setValue(QStringLiteral("TovelSortOrder"), inOrder.rawValue());
                auto fresh = freshHarness.makeStore();
                fresh->setVault(std::make_shared<const Vault>(root));
                fresh->reloadNotes();
                EXPECT_EQ(ids(store->notes()), ids(fresh->notes()));
                EXPECT_EQ(outlineOf(store->treeNodes()), outlineOf(fresh->treeNodes()));
                EXPECT_EQ(store->noteTitles().size(), store->notes().size());
                EXPECT_EQ(store->notesByID().size(), store->notes().size());
            };

            store->setSortOrder(order);
            harness.executor.runBackground(); // sorted, not yet adopted
            for (int step = 0; step < 2; ++step) {
                edit.apply(*store, root, step);
                if (HasFatalFailure())
                    return;
                // Placed in the order shown, not the whole vault sorted here.
                expectAsFreshlyLoaded(shown);
            }
            // Landed at once, the edits placed in it, rather than sorted again.
            harness.executor.runMain();
            expectAsFreshlyLoaded(order);

            // After it, in the new order; a folder the edit does not reach keeps its rows.
            const auto untouched = std::find_if(store->treeNodes().begin(), store->treeNodes().end(),
                                                [](const TovelTreeNode &node) { return node.path() == QStringLiteral("Folder 1"); });
            ASSERT_NE(untouched, store->treeNodes().end());
            const TovelTreeNode *keptRowsOf = edit.what == std::string("a new note") || edit.what == std::string("a delete")
                    || edit.what == std::string("a move into another folder")
                ? nullptr
                : &*untouched;
            const TovelTreeNode *keptRowsStorage = keptRowsOf ? keptRowsOf->childNodes().constData() : nullptr;
            edit.apply(*store, root, 2);
            if (HasFatalFailure())
                return;
            expectAsFreshlyLoaded(order);
            if (keptRowsStorage) {
                const auto folder = std::find_if(store->treeNodes().begin(), store->treeNodes().end(),
                                                 [](const TovelTreeNode &node) { return node.path() == QStringLiteral("Folder 1"); });
                ASSERT_NE(folder, store->treeNodes().end());
                EXPECT_EQ(folder->childNodes().constData(), keptRowsStorage) << "the tree was built again";
            }
        }
    }
}

// The tree a new one replaces is freed on a worker: a vault's tree takes longer than a frame to
// free on the window's thread.
TEST(VaultStoreSort, AReplacedTreeIsFreedOnAWorker)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->setNotes({makeNote(QStringLiteral("a/one.md")), makeNote(QStringLiteral("two.md"))}, true);
    harness.executor.runAll();
    QList<TovelTreeNode> probe = store->treeNodes();
    ASSERT_FALSE(probe.isEmpty());
    store->setNotes({makeNote(QStringLiteral("a/one.md")), makeNote(QStringLiteral("three.md"))}, true);
    EXPECT_FALSE(probe.isDetached()) << "the replaced tree was freed on the window's thread";
    harness.executor.runAll();
    EXPECT_TRUE(probe.isDetached());
}
