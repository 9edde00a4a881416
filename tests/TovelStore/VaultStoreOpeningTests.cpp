/*
 * Checks how a vault store opens, reopens, creates and leaves vaults, using real folders and
 * bookmarks but faked faults, panels, clock and task queues. A test starts an open, which makes
 * its checks at once and queues a walk of the folder; the rest waits until the harness runs the
 * queues, first the background one and then the main one. A large vault first appears as stubs,
 * and its notes are read when the queues are run again. What a test changes between the call and
 * the run of the queues therefore stands for what the user does during the walk.
 */
#include "common/StoreTestSupport.h"

#include "TovelStore/VaultWatcher.h"
#include "TovelCore/Daily/DailyNote.h"
#include "TovelCore/Support/TovelTrace.h"
#include "TovelCore/Vault/StarterVault.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The real bookmark records, with a disk that can be unplugged and a folder that can hang.
class FakeBookmarks final : public VaultBookmarks {
public:
    // The defaults describe a healthy disk, so a test sets just the one fault it is about. They
    // are read at each call and can be changed between two opens of the same store.
    bool mounted = true;
    bool reachable = true;
    bool resolvable = true;
    bool stale = false;
    // Keeps the timeout of the last reachability check, so a test can tell that the store passed
    // its own limit and did not wait without one.
    double askedTimeout = 0;

    std::optional<QByteArray> makeBookmark(const QString &folderUrl) override { return VaultBookmarkAccess::makeBookmark(folderUrl); }
    VaultBookmarkAccess::Resolved resolve(const QByteArray &bookmark) override
    {
        if (!resolvable)
            throw FileError(QStringLiteral("No such file or directory"));
        auto resolved = VaultBookmarkAccess::resolve(bookmark);
        // The flag can only add staleness: a bookmark that the real code finds stale stays so even
        // when the flag is off.
        resolved.isStale = resolved.isStale || stale;
        return resolved;
    }
    std::optional<VaultBookmarkAccess::Label> label(const QByteArray &bookmark) override { return VaultBookmarkAccess::label(bookmark); }
    bool isVolumeMounted(const QByteArray &) override { return mounted; }
    bool isReachable(const QString &, double timeoutSeconds) override
    {
        askedTimeout = timeoutSeconds;
        return reachable;
    }
};

class FakePanels final : public VaultPanels {
public:
    // What the user picks in either panel. While it is empty both panels answer cancel; once set,
    // they answer ok with this path until a test changes it.
    std::optional<QString> answer;
    QList<SavePanel> savePanels;
    Result runOpenPanel(const OpenPanel &) override { return {answer ? Result::ok : Result::cancel, answer}; }
    Result runSavePanel(const SavePanel &panel) override
    {
        // Recorded before answering, so that a cancelled panel is counted too and its proposed
        // name can be checked.
        savePanels.append(panel);
        return {answer ? Result::ok : Result::cancel, answer};
    }
};

struct OpeningHarness : StoreHarness {
    FakeBookmarks fakeBookmarks;
    FakePanels panels;
    // Declared after the two fakes, which the store uses through plain pointers: members are
    // destroyed in reverse order, so the store goes first and the pointers hold for its whole
    // life.
    std::unique_ptr<VaultStore> store;

    OpeningHarness()
    {
        StoreServices s = services();
        s.bookmarks = &fakeBookmarks;
        s.panels = &panels;
        store = std::make_unique<VaultStore>(s);
    }
    // Each note's text is its own file name, which lets a test recognise a file nobody has
    // rewritten. Only the root is made here: for a name with a folder in it, such as "Notes/Note
    // 000.md", the caller must make that folder first or the write fails.
    QString makeVault(const QString &name, const QStringList &notes = {QStringLiteral("One.md")})
    {
        const QString root = folder.filePath(name);
        QDir().mkpath(root);
        for (const QString &note : notes)
            write(root + QLatin1Char('/') + note, note.toUtf8());
        return root;
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // A failed ASSERT returns from this helper alone, which is why it must return void; the
        // test is marked as failed but goes on. The file is flushed and closed when the object
        // goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray bookmark(const QString &root) { return *VaultBookmarkAccess::makeBookmark(root); }
    // The walk of the folder being opened, then the rest of the open on the main thread.
    void walk()
    {
        // The order matters: the background part queues what the main thread has to do, so running
        // the main queue first would leave the open half done.
        executor.runBackground();
        executor.runMain();
    }
    // Lets the watcher's thread hand its events over and the quiet period pass, until `done`.
    bool waitFor(const std::function<bool()> &done)
    {
        // The wait keeps the event loop turning, which the watcher's thread needs to deliver its
        // signals, and each round moves the fake clock on by one quiet period. The 10000 is real
        // milliseconds, after which the result is false.
        return QTest::qWaitFor([&] {
            scheduler.advance(VaultWatchBatcher::quietMs);
            executor.runAll(); // reloads read off the main thread
            return done();
        }, 10000);
    }
};

} // namespace

TEST(VaultStoreOpening, OpensAVaultAndFollowsOutsideChangesThroughItsWatcher)
{
    OpeningHarness h;
    const QString root = h.makeVault(QStringLiteral("Notes"), {QStringLiteral("a.md"), QStringLiteral("b.md")});
    // The key ends in the vault's name, so the recents must be stored under the same name as the
    // folder made above to be found when it opens.
    h.preferences.setValue(QStringLiteral("TovelRecents-Notes"), QStringList{QStringLiteral("b.md")});
    // Stands for a tab of an earlier vault, which the open has to drop.
    h.store->setOpenTabs({QStringLiteral("left over.md")});
    h.store->resolveAndOpen(h.bookmark(root), true);
    h.walk();

    ASSERT_TRUE(h.store->vault());
    EXPECT_EQ(h.store->vault()->rootUrl(), root);
    EXPECT_EQ(h.store->accessedURL(), root);
    EXPECT_EQ(h.store->snapshots()->vaultKey(), QStringLiteral("Notes"));
    EXPECT_EQ(h.store->recentNoteIDs(), QStringList{QStringLiteral("b.md")});
    EXPECT_TRUE(h.store->openTabs().isEmpty());
    EXPECT_EQ(h.store->notes().size(), 2);
    EXPECT_TRUE(h.store->searchIndex());
    EXPECT_EQ(h.fakeBookmarks.askedTimeout, VaultStore::reachabilityTimeoutSeconds);
    ASSERT_TRUE(h.store->watcher());
    QSignalSpy watching(h.store->watcher().get(), &VaultWatcher::watching);
    // The edit below must not come before the watcher is at work, so the test stops here until it
    // says so.
    ASSERT_TRUE(watching.wait(10000));

    // Another program edits a note: it is replaced shortly after.
    h.write(root + QStringLiteral("/a.md"), "edited elsewhere");
    EXPECT_TRUE(h.waitFor([&] { return h.store->notesByID().value(QStringLiteral("a.md")).body == QStringLiteral("edited elsewhere"); }));
    // One save can raise several events; the quiet period gathers them, so the note is reloaded
    // once.
    EXPECT_EQ(h.store->externalReloadCount(), 1);
    // The write's last events (its close) may come after the text was taken in: they are taken in
    // too before the move, or, read once the file has gone, they would tell of a deletion alone.
    QTest::qWait(200);
    // A condition that holds at once still gives one round: the clock is moved on and the queues
    // are emptied before it is asked.
    h.waitFor([] { return true; });

    // mv a.md c.md: adopted as a rename, no full reload.
    const qint64 reloads = h.store->reloadNotesCount();
    ASSERT_TRUE(QFile::rename(root + QStringLiteral("/a.md"), root + QStringLiteral("/c.md")));
    EXPECT_TRUE(h.waitFor([&] { return h.store->notesByID().contains(QStringLiteral("c.md")); }));
    EXPECT_FALSE(h.store->notesByID().contains(QStringLiteral("a.md")));
    EXPECT_EQ(h.store->fullReloadCount(), 0);
    EXPECT_EQ(h.store->reloadNotesCount(), reloads);

    // A new folder: one full reload.
    QDir(root).mkdir(QStringLiteral("Folder"));
    EXPECT_TRUE(h.waitFor([&] { return h.store->fullReloadCount() == 1; }));
    EXPECT_TRUE(h.store->vaultFolderPaths().contains(QStringLiteral("Folder")));
}

TEST(VaultStoreOpening, AFailedOpenKeepsTheOpenVault)
{
    struct Case {
        const char *name;
        std::function<void(FakeBookmarks &)> fault;
        bool userInitiated;
        // Empty means that the open must fail without a word. A drive that is away or slow is
        // reported only when the user chose the vault, while a bookmark that cannot be resolved is
        // reported at launch as well.
        std::optional<QString> message;
    };
    const QString notConnected = QStringLiteral("\"Other\" isn't connected. If it is on a network drive or an external disk, connect it, then open it again.");
    const QList<Case> cases = {
        {"unmounted, chosen", [](FakeBookmarks &b) { b.mounted = false; }, true, notConnected},
        {"unmounted, at launch", [](FakeBookmarks &b) { b.mounted = false; }, false, std::nullopt},
        {"unresponsive, chosen", [](FakeBookmarks &b) { b.reachable = false; }, true,
         QStringLiteral("\"Other\" isn't responding. Check the connection to the drive it is on, then open it again.")},
        {"unresponsive, at launch", [](FakeBookmarks &b) { b.reachable = false; }, false, std::nullopt},
        {"unresolvable, at launch", [](FakeBookmarks &b) { b.resolvable = false; }, false,
         QStringLiteral("Couldn't reopen that vault: No such file or directory")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpeningHarness h;
        h.store->resolveAndOpen(h.bookmark(h.makeVault(QStringLiteral("First"))), true);
        h.walk();
        // Held to compare identity afterwards: a failed open must leave the very same vault and
        // watcher in place, not equal ones built again.
        const auto vault = h.store->vault();
        const auto watcher = h.store->watcher();
        h.store->setSelectedNoteID(QStringLiteral("One.md"));
        const QByteArray other = h.bookmark(h.makeVault(QStringLiteral("Other")));
        // The fault is set after First has opened, so it strikes only the second open.
        c.fault(h.fakeBookmarks);
        h.store->resolveAndOpen(other, c.userInitiated);
        h.walk();
        EXPECT_EQ(h.store->errorMessage(), c.message);
        EXPECT_EQ(h.store->vault(), vault);
        EXPECT_EQ(h.store->watcher(), watcher);
        EXPECT_EQ(h.store->selectedNoteID(), QStringLiteral("One.md"));
        EXPECT_EQ(h.store->notes().size(), 1);
    }
}

TEST(VaultStoreOpening, RecentListOrderAndReopeningAtLaunch)
{
    OpeningHarness h;
    const QString first = h.makeVault(QStringLiteral("First"));
    const QString second = h.makeVault(QStringLiteral("Second"));
    h.store->storeBookmark(h.bookmark(first), QStringLiteral("First"));
    h.store->storeBookmark(h.bookmark(second), QStringLiteral("Second"));

    // A bookmark that is not stale stays where it is; a stale one is renewed and moves to the front.
    h.store->openRecent(h.store->recentVaults().at(1));
    h.walk();
    EXPECT_EQ(h.store->vault()->rootUrl(), first);
    EXPECT_EQ(h.store->recentVaults().at(0).name, QStringLiteral("Second"));
    h.fakeBookmarks.stale = true;
    // First is still at index 1, since the open before did not move it. The fake now calls its
    // bookmark stale, and this time it goes to the front.
    h.store->openRecent(h.store->recentVaults().at(1));
    h.walk();
    EXPECT_EQ(h.store->recentVaults().at(0).name, QStringLiteral("First"));
    h.fakeBookmarks.stale = false;

    OpeningHarness launch;
    // Written straight into the preferences, as an earlier run would have left it. The folder
    // belongs to the first harness, which has to live on while this one opens it.
    launch.preferences.setValue(QStringLiteral("TovelRecentVaultBookmarks"), QVariantList{launch.bookmark(second)});
    launch.preferences.setValue(QStringLiteral("TovelReopenLastVault"), false);
    launch.store->reopenLastVaultIfAvailable();
    launch.walk();
    EXPECT_FALSE(launch.store->vault());
    // The text "no" does not switch reopening off as the boolean false did, so the vault opens
    // this time.
    launch.preferences.setValue(QStringLiteral("TovelReopenLastVault"), QStringLiteral("no"));
    launch.store->reopenLastVaultIfAvailable();
    launch.walk();
    ASSERT_TRUE(launch.store->vault());
    EXPECT_EQ(launch.store->vault()->rootUrl(), second);
}

TEST(VaultStoreOpening, FoldersFromOutsideAndVaultsByName)
{
    OpeningHarness h;
    const QString root = h.makeVault(QStringLiteral("Notes"));
    // Must be set before the open, or the two lines looked for below would not be traced.
    h.preferences.setValue(QStringLiteral("TovelWindowTrace"), true);
    h.store->openAndBookmark(root);
    h.walk();
    const auto vault = h.store->vault();
    ASSERT_TRUE(vault);
    EXPECT_EQ(h.store->recentVaults().at(0).path, root);
    QFile trace(TovelTrace::filePath());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString traced = QString::fromUtf8(trace.readAll());
    EXPECT_TRUE(traced.contains(QStringLiteral(" [Tovel open] openAndBookmark ") + root + QLatin1Char('\n')));
    EXPECT_TRUE(traced.contains(QStringLiteral(" [Tovel open] after resolveAndOpen, vault=set error=none\n")));

    // The open vault's own folder, however spelt, is left alone; the open panel's road reopens it.
    h.store->openFolderFromOutside(root + QStringLiteral("/./"));
    h.walk();
    EXPECT_EQ(h.store->vault(), vault);
    h.store->openVaultNamed(QStringLiteral("Notes"));
    h.walk();
    EXPECT_EQ(h.store->vault(), vault);
    h.store->openAndBookmark(root);
    h.walk();
    // A different vault object shows that the folder was opened afresh, although its path is the
    // same.
    EXPECT_NE(h.store->vault(), vault);

    h.store->storeBookmark(h.bookmark(h.makeVault(QStringLiteral("Café"))), QStringLiteral("Café"));
    h.store->storeBookmark(h.bookmark(h.makeVault(QStringLiteral("CAFE"))), QStringLiteral("CAFE"));
    // With these two stored, "cafe" opens neither, though it differs from "CAFE" only in case. The
    // exact name does open its vault, below.
    h.store->openVaultNamed(QStringLiteral("cafe"));
    h.walk();
    EXPECT_EQ(h.store->errorMessage(), QStringLiteral("No vault called \"cafe\" in your recent vaults. Open it once from Tovel, then the link will work."));
    h.store->openVaultNamed(QStringLiteral("CAFE"));
    h.walk();
    EXPECT_TRUE(h.store->vault()->rootUrl().endsWith(QStringLiteral("/CAFE")));
}

TEST(VaultStoreOpening, CreatingAVaultWritesTheWelcomeNoteOnce)
{
    OpeningHarness h;
    // The folder "deep" does not exist yet, so creating the vault has to make the parent as well.
    const QString root = h.folder.filePath(QStringLiteral("deep/My Vault"));
    h.panels.answer = root;
    h.store->presentCreateVaultPanel();
    EXPECT_FALSE(h.store->vault()); // presented on a later turn, never inside the call
    // Runs the panel and queues the walk. The vault is still unset after it, and the walk that
    // follows finishes the open.
    h.executor.runMain();
    EXPECT_FALSE(h.store->vault()); // the folder is walked in the background first
    h.walk();
    ASSERT_EQ(h.panels.savePanels.size(), 1);
    EXPECT_EQ(h.panels.savePanels[0].proposedName, QStringLiteral("My Vault"));
    QFile welcome(root + QStringLiteral("/Welcome.md"));
    ASSERT_TRUE(welcome.open(QIODevice::ReadOnly));
    const QByteArray bytes = welcome.readAll();
    EXPECT_TRUE(bytes.startsWith("Your notes are plain markdown files in this folder."));
    EXPECT_TRUE(bytes.endsWith("\n\nDelete this note whenever you like."));
    EXPECT_EQ(bytes, VaultStore::welcomeText().toUtf8());
    ASSERT_TRUE(h.store->vault());
    EXPECT_TRUE(h.store->notesByID().contains(QStringLiteral("Welcome.md")));

    // A folder that already has one keeps it.
    const QString existing = h.makeVault(QStringLiteral("Existing"), {QStringLiteral("Welcome.md")});
    h.panels.answer = existing;
    h.store->presentCreateVaultPanel();
    h.executor.runMain();
    h.walk();
    QFile kept(existing + QStringLiteral("/Welcome.md"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The helper wrote the file's own name as its text, so finding it unchanged proves that the
    // welcome text did not replace it.
    EXPECT_EQ(kept.readAll(), QByteArray("Welcome.md"));
    EXPECT_EQ(h.store->vault()->rootUrl(), existing);

    // A folder that cannot be made.
    h.write(h.folder.filePath(QStringLiteral("plain file")), "x");
    h.panels.answer = h.folder.filePath(QStringLiteral("plain file/Vault"));
    h.store->presentCreateVaultPanel();
    h.executor.runMain();
    h.walk();
    EXPECT_TRUE(h.store->errorMessage()->startsWith(QStringLiteral("Couldn't create the vault: ")));
    EXPECT_EQ(h.store->vault()->rootUrl(), existing);
}

TEST(VaultStoreOpening, TheStarterVaultOpensOnItsFirstNote)
{
    OpeningHarness h;
    const QString root = h.folder.filePath(QStringLiteral("Starter"));
    h.panels.answer = root;
    h.store->presentCreateStarterVaultPanel();
    h.executor.runMain();
    h.walk();
    for (const StarterVault::Note &note : StarterVault::notes(StarterVault::Device::mac))
        EXPECT_TRUE(h.store->notesByID().contains(note.filename())) << note.filename().toStdString();
    EXPECT_TRUE(QFile::exists(root + QLatin1Char('/') + StarterVault::boardFilename));
    // The constant has no extension while the ids of notes do, hence the added ".md".
    EXPECT_EQ(h.store->selectedNoteID(), StarterVault::firstNote + QStringLiteral(".md"));
}

TEST(VaultStoreOpening, TheLeftVaultsWatcherStaysUntilALargeVaultHasLoaded)
{
    OpeningHarness h;
    h.store->resolveAndOpen(h.bookmark(h.makeVault(QStringLiteral("Small"))), true);
    h.walk();
    const auto previous = h.store->watcher();
    ASSERT_TRUE(previous);
    QStringList names;
    // Counting from 0 up to and including the threshold makes one note more than it, enough for
    // the vault to load in stages: a threshold of 3 would give the four notes 0 to 3.
    for (int i = 0; i <= VaultStore::stagedLoadThreshold; ++i)
        names.append(QStringLiteral("Note %1.md").arg(i));
    h.store->resolveAndOpen(h.bookmark(h.makeVault(QStringLiteral("Large"), names)), true);
    h.walk();
    // After the walk the notes are only stubs, and the watcher is still that of Small. Emptying
    // the queues reads the notes, and only then is the watcher replaced.
    EXPECT_EQ(h.store->watcher(), previous);
    EXPECT_FALSE(h.store->stubNoteIDs().isEmpty());
    h.executor.runAll();
    EXPECT_TRUE(h.store->stubNoteIDs().isEmpty());
    ASSERT_TRUE(h.store->watcher());
    EXPECT_NE(h.store->watcher(), previous);
}

// The folder is walked in the background while the window says which one is opening; the rest of
// the open follows on the main thread, and of two opens walking at once only the newer goes on.
TEST(VaultStoreOpening, TheFolderIsWalkedInTheBackgroundAndTheNewestOpenWins)
{
    OpeningHarness h;
    const QByteArray first = h.bookmark(h.makeVault(QStringLiteral("First")));
    const QByteArray second = h.bookmark(h.makeVault(QStringLiteral("Second")));
    QList<VaultStore::OpenOutcome> outcomes;
    const auto record = [&](VaultStore::OpenOutcome outcome) { outcomes.append(outcome); };
    // The result is just the state at the moment of return. The final outcome comes later through
    // the callback, which is not called with walking.
    EXPECT_EQ(h.store->resolveAndOpen(first, true, record), VaultStore::OpenOutcome::walking);
    EXPECT_FALSE(h.store->vault());
    EXPECT_EQ(h.store->vaultOpeningStatus(), QStringLiteral("Opening \"First\"..."));
    h.store->resolveAndOpen(second, true, record);
    EXPECT_EQ(h.store->vaultOpeningStatus(), QStringLiteral("Opening \"Second\"..."));
    h.walk();
    ASSERT_TRUE(h.store->vault());
    EXPECT_TRUE(h.store->vault()->rootUrl().endsWith(QStringLiteral("/Second")));
    // Both walks have run by now, yet there is one entry: the open that was overtaken reports
    // nothing, so a caller must not count on hearing back from it.
    EXPECT_EQ(outcomes, QList<VaultStore::OpenOutcome>{VaultStore::OpenOutcome::opened});
    EXPECT_EQ(h.store->vaultOpeningStatus(), std::nullopt);
    EXPECT_EQ(h.store->notes().size(), 1);

    // A check that refuses before the walk says so at once.
    h.fakeBookmarks.mounted = false;
    // The refusal comes both as the result and through the callback, with no queue run in between.
    EXPECT_EQ(h.store->resolveAndOpen(first, true, record), VaultStore::OpenOutcome::failed);
    EXPECT_EQ(outcomes.last(), VaultStore::OpenOutcome::failed);
    EXPECT_EQ(h.store->vaultOpeningStatus(), std::nullopt);
}

// A large vault's stubs are sorted and put in a tree beside the walk, for the order and hidden
// folder of the moment the walk began: what the user changed meanwhile wins.
TEST(VaultStoreOpening, ALargeVaultsStubsFollowWhatChangedDuringTheWalk)
{
    struct Case {
        const char *name;
        bool resorted;
        bool attachmentsShown;
    };
    for (const Case c : {Case{"nothing changed", false, false}, Case{"sort order changed", true, false},
                         Case{"attachments folder shown", false, true}}) {
        SCOPED_TRACE(c.name);
        OpeningHarness h;
        QStringList names;
        // The number is padded to three digits, so 7 becomes 007 and sorts before 010. Without
        // that, sorting by name would put 10 before 7 for plain text.
        for (int i = 0; i <= VaultStore::stagedLoadThreshold; ++i)
            names.append(QStringLiteral("Notes/Note %1.md").arg(i, 3, 10, QLatin1Char('0')));
        names.append(QStringLiteral("attachments/Scan.md"));
        QDir().mkpath(h.folder.filePath(QStringLiteral("Large/Notes")));
        QDir().mkpath(h.folder.filePath(QStringLiteral("Large/attachments")));
        h.store->resolveAndOpen(h.bookmark(h.makeVault(QStringLiteral("Large"), names)), true);
        // Both changes fall between the call and the walk, when the order and the hidden folder
        // have already been noted for the stubs.
        if (c.resorted)
            h.store->setSortOrder(NoteSortOrder::nameDescending);
        if (c.attachmentsShown)
            h.preferences.setValue(QStringLiteral("TovelShowAttachmentsFolder"), true);
        h.walk();

        ASSERT_EQ(h.store->stubNoteIDs().size(), names.size());
        ASSERT_EQ(h.store->notes().size(), names.size());
        // Notes are sorted by name and not by path: Scan comes after every Note, so it is last in
        // rising order and first when the order is turned round, although its folder begins with
        // "a".
        EXPECT_EQ(h.store->notes().first().id(), c.resorted ? names.last() : names.first());
        // Hiding the attachments folder takes it out of the folder list only; the counts above
        // include its note in either case.
        EXPECT_EQ(h.store->vaultFolderPaths().contains(QStringLiteral("attachments")), c.attachmentsShown);
        EXPECT_EQ(h.store->notesByID().size(), names.size());
        const QList<TovelTreeNode> expected =
            TovelTreeBuilder::build(h.store->notes(), h.store->vaultFolderPaths(), h.store->sortOrder());
        // Given both ends of both lists, the comparison also fails when one tree is longer than
        // the other.
        EXPECT_TRUE(std::equal(h.store->treeNodes().cbegin(), h.store->treeNodes().cend(), expected.cbegin(), expected.cend()));
    }
}

// A large vault's daily notes are found beside the walk and beside the whole read, with the daily
// folder and format of the moment each began: the journal is then there without a scan on the
// window's thread, and a format changed meanwhile is scanned for again.
TEST(VaultStoreOpening, ALargeVaultsJournalIsFoundBesideTheWalk)
{
    for (const bool reformatted : {false, true}) {
        SCOPED_TRACE(reformatted ? "format changed during the walk" : "nothing changed");
        OpeningHarness h;
        QStringList names;
        for (int i = 0; i <= VaultStore::stagedLoadThreshold; ++i)
            names.append(QStringLiteral("Notes/Note %1.md").arg(i, 3, 10, QLatin1Char('0')));
        // With no daily folder set the journal is the top of the vault, so the note dated
        // 2024-03-03 in Notes never counts. The other two ISO names are given latest first, to
        // show that the journal sorts by date; 02.03.2024 fits only the other format.
        names += {QStringLiteral("2024-03-02.md"), QStringLiteral("2024-03-01.md"), QStringLiteral("02.03.2024.md"),
                  QStringLiteral("Notes/2024-03-03.md")};
        QDir().mkpath(h.folder.filePath(QStringLiteral("Large/Notes")));
        h.preferences.setValue(DailyNote::formatKey, QStringLiteral("yyyy-MM-dd"));
        h.store->resolveAndOpen(h.bookmark(h.makeVault(QStringLiteral("Large"), names)), true);
        if (reformatted)
            h.preferences.setValue(DailyNote::formatKey, QStringLiteral("dd.MM.yyyy"));
        // Counted from after the call, so the difference covers the walk and what follows it.
        const qint64 scans = h.store->journalScanCount();
        h.walk();
        ASSERT_EQ(h.store->stubNoteIDs().size(), names.size());

        const QStringList expected = reformatted ? QStringList{QStringLiteral("02.03.2024.md")}
                                                 : QStringList{QStringLiteral("2024-03-01.md"), QStringLiteral("2024-03-02.md")};
        const auto journalIds = [&] {
            QStringList ids;
            for (const VaultStore::DailyNoteEntry &entry : h.store->dailyNotes())
                ids.append(entry.id);
            return ids;
        };
        EXPECT_EQ(journalIds(), expected);
        // Checked after the journal has been asked for, so a scan put off until then is counted
        // too: none when the noted format still holds, one when it was changed.
        EXPECT_EQ(h.store->journalScanCount() - scans, reformatted ? 1 : 0);
        h.executor.runAll();
        ASSERT_TRUE(h.store->stubNoteIDs().isEmpty());
        EXPECT_EQ(journalIds(), expected);
        // The whole read replaces the stubs, and the journal must come through it without another
        // scan, so the count stays at 0 or 1.
        EXPECT_EQ(h.store->journalScanCount() - scans, reformatted ? 1 : 0);
    }
}
