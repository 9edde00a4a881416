#include "common/StoreTestSupport.h"
#include "TovelCore/Search/VaultSearch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A loaded vault of real files; the executor is manual, so a test decides when the background
// read runs and when its result is handed to the store.
struct ReloadHarness : StoreHarness {
    QString root;
    std::unique_ptr<VaultStore> store;

    ReloadHarness()
    {
        root = folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        writeVaultFile(root, QStringLiteral("Alpha.md"), QStringLiteral("alpha links [[Beta]]"));
        writeVaultFile(root, QStringLiteral("Beta.md"), QStringLiteral("beta"));
        store = makeStore();
        store->setVault(std::make_shared<const Vault>(root));
        store->reloadNotes();
        executor.runAll();
    }
    QString path(const QString &id) const { return root + QLatin1Char('/') + id; }
    QString body(const QString &id) const { return store->notesByID().value(id).body; }
    // The watcher's report, decided: the batch's files are looked at off the main thread, and
    // what the decision starts (a reload's read) is left waiting in the background.
    void report(const QStringList &paths)
    {
        store->reloadFromDisk(paths);
        executor.runBackground();
        executor.runMain();
    }
};

} // namespace

TEST(VaultStoreBackgroundReload, AFullReloadReadsOffTheMainThreadAndIsAdoptedWithItsIndex)
{
    ReloadHarness h;
    writeVaultFile(h.root, QStringLiteral("New.md"), QStringLiteral("new, links [[Beta]]"));
    h.report({h.path(QStringLiteral("New.md"))});

    // Counted once decided; nothing read yet.
    EXPECT_EQ(h.store->fullReloadCount(), 1);
    EXPECT_FALSE(h.store->notesByID().contains(QStringLiteral("New.md")));
    EXPECT_GT(h.executor.pendingBackground(), 0);

    h.executor.runAll();
    EXPECT_TRUE(h.store->notesByID().contains(QStringLiteral("New.md")));
    EXPECT_EQ(h.store->index().backlinkIds(QStringLiteral("Beta")),
              (QStringList{QStringLiteral("Alpha.md"), QStringLiteral("New.md")}));
    EXPECT_FALSE(h.store->isIndexing());
}

TEST(VaultStoreBackgroundReload, ASaveMadeWhileTheReadRanIsNotUndoneByIt)
{
    ReloadHarness h;
    {
        // The file as read is clearly older than the save that follows.
        QFile file(h.path(QStringLiteral("Alpha.md")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
    }
    h.store->reloadNotes();
    h.executor.runAll();
    writeVaultFile(h.root, QStringLiteral("New.md"), QStringLiteral("new"));
    h.report({h.path(QStringLiteral("New.md"))});
    h.executor.runBackground(); // the read is done, not yet adopted

    TovelNote alpha = h.store->notesByID().value(QStringLiteral("Alpha.md"));
    alpha.body = QStringLiteral("alpha, saved after the read");
    h.store->save(alpha);

    h.executor.runAll();
    EXPECT_EQ(h.body(QStringLiteral("Alpha.md")), QStringLiteral("alpha, saved after the read"));
    EXPECT_TRUE(h.store->notesByID().contains(QStringLiteral("New.md")));
}

TEST(VaultStoreBackgroundReload, TypingBegunWhileTheReadRanKeepsItsVersion)
{
    ReloadHarness h;
    const TovelNote before = h.store->notesByID().value(QStringLiteral("Alpha.md"));
    writeVaultFile(h.root, QStringLiteral("Alpha.md"), QStringLiteral("alpha, from elsewhere"));
    writeVaultFile(h.root, QStringLiteral("New.md"), QStringLiteral("new"));
    h.report({h.path(QStringLiteral("New.md")), h.path(QStringLiteral("Alpha.md"))});
    h.executor.runBackground();

    h.store->setSelectedNoteID(QStringLiteral("Alpha.md"));
    h.store->registerLiveDraft(QStringLiteral("alpha, typed"), QStringLiteral("Alpha.md"));
    h.executor.runAll();
    // The typing's ground stays what it started from, so its save finds the outside change.
    EXPECT_EQ(h.store->notesByID().value(QStringLiteral("Alpha.md")), before);
    EXPECT_TRUE(h.store->notesByID().contains(QStringLiteral("New.md")));
}

TEST(VaultStoreBackgroundReload, OnlyTheNewestReadOfTheOpenVaultIsAdopted)
{
    ReloadHarness h;
    writeVaultFile(h.root, QStringLiteral("First.md"), QStringLiteral("first"));
    h.report({h.path(QStringLiteral("First.md"))});
    h.executor.runBackground(); // read with First.md only
    writeVaultFile(h.root, QStringLiteral("Second.md"), QStringLiteral("second"));
    QFile::remove(h.path(QStringLiteral("First.md")));
    // A second full reload starts before the first read is adopted.
    h.store->fullReload();
    const qint64 generation = h.store->notesGeneration();
    h.executor.runMain(); // the older read is dropped, not adopted
    EXPECT_EQ(h.store->notesGeneration(), generation);
    h.executor.runAll();
    EXPECT_FALSE(h.store->notesByID().contains(QStringLiteral("First.md")));
    EXPECT_TRUE(h.store->notesByID().contains(QStringLiteral("Second.md")));

    // Another vault opened while a read of the first was running: the read is dropped.
    writeVaultFile(h.root, QStringLiteral("Third.md"), QStringLiteral("third"));
    h.store->reloadFromDisk({h.path(QStringLiteral("Third.md"))});
    const QString other = h.folder.filePath(QStringLiteral("other"));
    writeVaultFile(other, QStringLiteral("Elsewhere.md"), QStringLiteral("elsewhere"));
    h.store->resetPerVaultState();
    h.store->setVault(std::make_shared<const Vault>(other));
    h.store->reloadNotes();
    h.executor.runAll();
    EXPECT_EQ(h.store->notesByID().keys(), QStringList{QStringLiteral("Elsewhere.md")});
}

// The read compares its notes with the store's off the main thread; adoption announces the list
// and its lookup table exactly when they changed, whatever happened while the read ran, and the
// index ends up built from the notes adopted.
TEST(VaultStoreBackgroundReload, AReadAnnouncesTheNotesOnlyWhenTheyChanged)
{
    using Prop = VaultStore::Prop;
    struct Case {
        const char *name;
        std::function<void(ReloadHarness &)> beforeRead;
        std::function<void(ReloadHarness &)> whileReadRan;
        bool announced;
        QString alpha;
        QString beta;
    };
    const auto saveAlpha = [](ReloadHarness &h) {
        TovelNote alpha = h.store->notesByID().value(QStringLiteral("Alpha.md"));
        alpha.body = QStringLiteral("alpha, saved");
        h.store->save(alpha);
    };
    const auto editBeta = [](ReloadHarness &h) { writeVaultFile(h.root, QStringLiteral("Beta.md"), QStringLiteral("beta, edited")); };
    const auto nothing = [](ReloadHarness &) {};
    const QList<Case> cases = {
        {"nothing changed", nothing, nothing, false, QStringLiteral("alpha links [[Beta]]"), QStringLiteral("beta")},
        {"edited elsewhere", editBeta, nothing, true, QStringLiteral("alpha links [[Beta]]"), QStringLiteral("beta, edited")},
        {"saved while read", nothing, saveAlpha, true, QStringLiteral("alpha, saved"), QStringLiteral("beta")},
        {"both", editBeta, saveAlpha, true, QStringLiteral("alpha, saved"), QStringLiteral("beta, edited")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReloadHarness h;
        const QList<TovelNote> before = h.store->notes();
        c.beforeRead(h);
        h.store->fullReload();
        h.executor.runBackground(); // read and compared, not yet adopted
        QSignalSpy spy(h.store.get(), &VaultStore::changed);
        c.whileReadRan(h);
        h.executor.runAll();

        const QList<Prop> props = announced(spy);
        EXPECT_EQ(props.contains(Prop::notes), c.announced);
        EXPECT_EQ(props.contains(Prop::notesByID), c.announced);
        EXPECT_EQ(h.store->notes().isSharedWith(before), !c.announced);
        EXPECT_EQ(h.body(QStringLiteral("Alpha.md")), c.alpha);
        EXPECT_EQ(h.body(QStringLiteral("Beta.md")), c.beta);
        EXPECT_EQ(h.store->index().backlinkIds(QStringLiteral("Beta")).contains(QStringLiteral("Alpha.md")),
                  c.alpha.contains(QStringLiteral("[[Beta]]")));
        EXPECT_FALSE(h.store->isIndexing());
        for (const TovelNote &note : h.store->notes())
            EXPECT_EQ(h.store->notesByID().value(note.id()), note);
    }
}

// A read that comes back to a note set moved meanwhile is brought up to it off the main thread,
// again as often as the set keeps moving: until it comes back to the set as it stands, the store
// keeps what it shows (nothing is merged, sorted or derived on the window's thread); then every
// save made meanwhile and everything read is in, and the index follows the adopted notes.
TEST(VaultStoreBackgroundReload, AReadIsBroughtUpToSavesMadeWhileItWasAway)
{
    for (const int saves : {1, 2, 6}) {
        SCOPED_TRACE(saves);
        ReloadHarness h;
        writeVaultFile(h.root, QStringLiteral("New.md"), QStringLiteral("new, links [[Beta]]"));
        h.store->fullReload();
        for (int save = 1; save <= saves; ++save) {
            SCOPED_TRACE(save);
            h.executor.runBackground(); // the read (or its last bringing up) is done, not adopted
            TovelNote alpha = h.store->notesByID().value(QStringLiteral("Alpha.md"));
            alpha.body = QStringLiteral("alpha, saved %1").arg(save);
            h.store->save(alpha);
            h.executor.runMain();
            EXPECT_FALSE(h.store->notesByID().contains(QStringLiteral("New.md")));
            EXPECT_GT(h.executor.pendingBackground(), 0);
        }
        h.executor.runAll();

        EXPECT_EQ(h.body(QStringLiteral("Alpha.md")), QStringLiteral("alpha, saved %1").arg(saves));
        EXPECT_EQ(h.body(QStringLiteral("New.md")), QStringLiteral("new, links [[Beta]]"));
        EXPECT_EQ(h.store->index().backlinkIds(QStringLiteral("Beta")), QStringList{QStringLiteral("New.md")});
        EXPECT_FALSE(h.store->isIndexing());
        EXPECT_EQ(h.store->noteTitles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("New")}));
        for (const TovelNote &note : h.store->notes())
            EXPECT_EQ(h.store->notesByID().value(note.id()), note);
    }
}

// The store edits its note set before the read has looked at it (the pool was busy): the read
// gives up its view of the set rather than have the edit copy it, and is brought up to the
// edited set when it comes back.
TEST(VaultStoreBackgroundReload, EditsMadeBeforeTheReadLooksAtTheNoteSetAreKept)
{
    struct Edit {
        const char *name;
        std::function<void(ReloadHarness &)> apply;
        QStringList ids;
        QString alphaBody;
    };
    const QList<Edit> edits = {
        {"a save", [](ReloadHarness &h) {
             TovelNote alpha = h.store->notesByID().value(QStringLiteral("Alpha.md"));
             alpha.body = QStringLiteral("alpha, saved");
             h.store->save(alpha);
         }, {QStringLiteral("Alpha.md"), QStringLiteral("Beta.md"), QStringLiteral("New.md")}, QStringLiteral("alpha, saved")},
        {"a created note", [](ReloadHarness &h) { h.store->createNote(QStringLiteral("Made"), QString()); },
         {QStringLiteral("Alpha.md"), QStringLiteral("Beta.md"), QStringLiteral("Made.md"), QStringLiteral("New.md")},
         QStringLiteral("alpha links [[Beta]]")},
        {"a deleted note", [](ReloadHarness &h) { h.store->deleteNote(h.store->notesByID().value(QStringLiteral("Beta.md"))); },
         {QStringLiteral("Alpha.md"), QStringLiteral("New.md")}, QStringLiteral("alpha links [[Beta]]")},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        ReloadHarness h;
        writeVaultFile(h.root, QStringLiteral("New.md"), QStringLiteral("new, links [[Beta]]"));
        h.store->fullReload();
        edit.apply(h);
        h.executor.runMain();
        h.executor.runAll();

        QStringList ids;
        for (const TovelNote &note : h.store->notes())
            ids.append(note.id());
        ids.sort();
        EXPECT_EQ(ids, edit.ids);
        EXPECT_EQ(h.body(QStringLiteral("Alpha.md")), edit.alphaBody);
        if (edit.ids.contains(QStringLiteral("Beta.md")))
            EXPECT_TRUE(h.store->index().backlinkIds(QStringLiteral("Beta")).contains(QStringLiteral("New.md")));
        EXPECT_FALSE(h.store->isIndexing());
        for (const TovelNote &note : h.store->notes())
            EXPECT_EQ(h.store->notesByID().value(note.id()), note);
    }
}

namespace {

QStringList outline(const QList<TovelTreeNode> &level)
{
    QStringList lines;
    for (const TovelTreeNode &node : level) {
        lines.append(node.path());
        lines.append(outline(node.childNodes()));
    }
    return lines;
}

} // namespace

// The read builds the tree off the main thread for the folder filter, sort order and tag filter of
// its start; whatever of them changed before it is adopted, the tree shows the store as it is then.
TEST(VaultStoreBackgroundReload, TheAdoptedTreeFollowsWhatChangedWhileTheReadRan)
{
    struct Change {
        const char *name;
        std::function<void(ReloadHarness &)> apply;
    };
    const QList<Change> changes = {
        {"nothing", [](ReloadHarness &) {}},
        {"attachments shown", [](ReloadHarness &h) {
             h.preferences.setValue(QStringLiteral("TovelShowAttachmentsFolder"), true);
         }},
        {"sort order", [](ReloadHarness &h) { h.store->setSortOrder(NoteSortOrder::nameDescending); }},
        {"tag filter", [](ReloadHarness &h) { h.store->setSidebarTagFilter(QStringLiteral("keep")); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        ReloadHarness h;
        QDir(h.root).mkpath(QStringLiteral("attachments"));
        QDir(h.root).mkpath(QStringLiteral("Empty folder"));
        writeVaultFile(h.root, QStringLiteral("Projects/Plan.md"), QStringLiteral("plan #keep"));
        h.report({h.path(QStringLiteral("Projects/Plan.md"))});
        h.executor.runBackground(); // read and tree built, not yet adopted
        change.apply(h);
        h.executor.runAll();

        ASSERT_TRUE(h.store->notesByID().contains(QStringLiteral("Projects/Plan.md")));
        const QList<TovelNote> shown = h.store->sidebarTagFilter()
            ? VaultSearch::notes(h.store->notes(), *h.store->sidebarTagFilter(), h.store->index().tagsByNoteId())
            : h.store->notes();
        const QStringList folders = h.store->sidebarTagFilter() ? QStringList() : h.store->vaultFolderPaths();
        EXPECT_EQ(outline(h.store->treeNodes()),
                  outline(TovelTreeBuilder::build(shown, folders, h.store->sortOrder())));
        EXPECT_EQ(h.store->vaultFolderPaths().contains(QStringLiteral("attachments")),
                  QByteArray(change.name) == "attachments shown");
    }
}

// A whole read hands the sidebar the levels it already shows as the same storage, so that the
// sidebar finds them unchanged without comparing a vault's worth of rows; what changed is new,
// and the tree is the one a fresh build of the notes gives.
TEST(VaultStoreBackgroundReload, AWholeReadKeepsTheTreeLevelsThatStayedAsTheyWere)
{
    ReloadHarness h;
    writeVaultFile(h.root, QStringLiteral("Work/Plan.md"), QStringLiteral("plan"));
    writeVaultFile(h.root, QStringLiteral("Home/Garden.md"), QStringLiteral("garden"));
    writeVaultFile(h.root, QStringLiteral("Home/Deep/Roots.md"), QStringLiteral("roots"));
    h.store->reloadNotes();
    h.executor.runAll();
    const auto folder = [](const QList<TovelTreeNode> &level, const QString &name) {
        const auto found = std::find_if(level.begin(), level.end(), [&](const TovelTreeNode &node) { return node.name() == name; });
        return found == level.end() ? QList<TovelTreeNode>() : found->childNodes();
    };
    const std::function<bool(const QList<TovelTreeNode> &, const QList<TovelTreeNode> &)> same =
        [&](const QList<TovelTreeNode> &a, const QList<TovelTreeNode> &b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const TovelTreeNode &x, const TovelTreeNode &y) {
                return x.kind() == y.kind() && x.path() == y.path() && x.name() == y.name() && x.noteValue() == y.noteValue()
                    && same(x.childNodes(), y.childNodes());
            });
        };

    // A note added in one folder, found by a whole read: the other folders' levels stay.
    writeVaultFile(h.root, QStringLiteral("Work/Review.md"), QStringLiteral("review"));
    h.report({h.path(QStringLiteral("Work/Review.md"))});
    ASSERT_EQ(h.store->fullReloadCount(), 1);
    const QList<TovelTreeNode> before = h.store->treeNodes();
    ASSERT_EQ(folder(before, QStringLiteral("Home")).size(), 2);
    h.executor.runAll();
    const QList<TovelTreeNode> after = h.store->treeNodes();
    EXPECT_EQ(folder(after, QStringLiteral("Work")).size(), 2);
    EXPECT_TRUE(folder(after, QStringLiteral("Home")).isSharedWith(folder(before, QStringLiteral("Home"))));
    EXPECT_TRUE(same(after, TovelTreeBuilder::build(h.store->notes(), h.store->vaultFolderPaths(), h.store->sortOrder())));

    // A note that is gone again by the time the read looks: the read finds the tree as it was.
    writeVaultFile(h.root, QStringLiteral("Brief.md"), QStringLiteral("brief"));
    h.report({h.path(QStringLiteral("Brief.md"))});
    ASSERT_EQ(h.store->fullReloadCount(), 2);
    ASSERT_TRUE(QFile::remove(h.path(QStringLiteral("Brief.md"))));
    h.executor.runAll();
    EXPECT_TRUE(h.store->treeNodes().isSharedWith(after));
}
