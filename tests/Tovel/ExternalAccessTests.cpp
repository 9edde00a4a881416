/*
 * Checks how files outside the vault are reached through per-folder grants. A grant maps a folder
 * key, a path ending in "/", to a bookmark record, and the records live in one JSON file at
 * storeUrl(). The tests seed that file or answer a fake panel, call the access functions, then
 * read back both the file and what the fakes logged. The grant file and the session's held access
 * outlive a single test, so the Outside fixture clears them before and after. The last test runs
 * the same grants through a VaultStore whose vault links to outside folders.
 */
#include "Tovel/Workspace/TovelExternalAccess.h"
#include "WorkspaceFakes.h"
#include "common/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TovelExternalAccess;

namespace {

// A temporary folder "elsewhere" with Research/plan.pdf, a private grant file, and the fake
// desktop installed for the test's lifetime.
struct Outside {
    // Member order matters here. Each path is built from the one above it, and the three fakes
    // come before scoped because it takes their addresses; being declared last, scoped is also
    // destroyed before the fakes it points to.
    QTemporaryDir folder;
    QString root = QDir::cleanPath(folder.path());
    QString research = root + QStringLiteral("/Research");
    QString plan = research + QStringLiteral("/plan.pdf");
    FakeWorkspace workspace;
    AnsweringPanels panels;
    FakeBookmarks bookmarks;
    Desktop::Scoped scoped{{&workspace, &panels, &bookmarks}};
    QStringList refusals;

    // Puts a real file on disk, then drops any grant file and held access left by an earlier test,
    // so a test begins with no grants except those it makes itself.
    Outside()
    {
        QDir().mkpath(research);
        QFile file(plan);
        file.open(QIODevice::WriteOnly);
        file.write("%PDF-1.4\n");
        QFile::remove(storeUrl());
        endSessionAccess();
    }
    ~Outside()
    {
        endSessionAccess();
        QFile::remove(storeUrl());
    }
    // Seeds a grant without going through the panel. Loading before inserting keeps earlier grants
    // in the file. The bookmark is dereferenced unchecked, so the folder must not be in
    // bookmarks.unrecordable at this point.
    void grant(const QString &folderPath)
    {
        Store store = load();
        store.folders.insert(folderKey(folderPath), *bookmarks.makeBookmark(folderPath));
        save(store);
    }
    // Collects refusal messages instead of showing them, so an empty refusals list after a call
    // means that the open was not refused with a message.
    void open(const QString &file)
    {
        TovelExternalAccess::open(file, [this](const QString &message) { refusals.append(message); });
    }
};

} // namespace

TEST(ExternalAccess, CoveringGrantIsTheDeepestFolderThatHoldsTheFile)
{
    // The grants are nested, so a file below /A/B/ is covered by both and the lookup has to prefer
    // the longer key. The "/" at the end of a key keeps siblings apart: "/A/BC/notes.md" begins
    // with "/A/B" but not with "/A/B/", so it falls back to "/A/".
    const Store store{{{QStringLiteral("/A/"), "a"}, {QStringLiteral("/A/B/"), "b"}}};
    const struct {
        const char *file;
        const char *key; // empty: no covering grant
    } cases[] = {
        {"/A/B/C/notes.md", "/A/B/"},
        {"/A/BC/notes.md", "/A/"},
        {"/A/B", "/A/B/"}, // a folder's own path finds its grant
        {"/A/./B/../B/x.md", "/A/B/"},
        {"/AB/x.md", ""},
        {"/Z/x.md", ""},
    };
    for (const auto &c : cases) {
        const auto found = store.covering(QString::fromLatin1(c.file));
        EXPECT_EQ(found ? found->first : QString(), QString::fromLatin1(c.key)) << c.file;
    }
    // Without "/A/" to fall back on, the sibling "/A/BC" must find nothing at all, which rules out
    // a plain prefix match on "/A/B".
    const Store deeperOnly{{{QStringLiteral("/A/B/"), "b"}}};
    EXPECT_FALSE(deeperOnly.covering(QStringLiteral("/A/BC/notes.md")));
    // The slash is added once: a path that already ends in "/" comes back unchanged, so both
    // spellings of a folder share one entry.
    EXPECT_EQ(folderKey(QStringLiteral("/Volumes/Archive/Research")), QStringLiteral("/Volumes/Archive/Research/"));
    EXPECT_EQ(folderKey(QStringLiteral("/Volumes/Archive/Research/")), QStringLiteral("/Volumes/Archive/Research/"));
}

TEST(ExternalAccess, GrantFileRoundTripsAndAnythingElseReadsAsEmpty)
{
    Outside outside;
    // The length is passed because the record starts with a zero byte, where a C string would end.
    // It counts two raw bytes plus the seven characters of " record", 9 in total, and shows that
    // records may hold arbitrary binary data.
    const Store store{{{QStringLiteral("/A/"), QByteArray("\x00\xff record", 9)}}};
    save(store);
    EXPECT_EQ(load(), store);
    QFile file(storeUrl());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The exact text pins the file format: compact JSON, one "folders" object, and base64 values.
    // Nine bytes encode to 12 characters with no padding.
    EXPECT_EQ(written, QByteArray(R"({"folders":{"/A/":"AP8gcmVjb3Jk"}})"));
    file.close();

    // Four ways to be unusable: an unknown top-level key, broken JSON, an array where an object
    // belongs, and a value that is not base64. In each case load() gives an empty store rather
    // than an error.
    for (const QByteArray text : {QByteArray(R"({"grants":{"/A/":"AP8="}})"), QByteArray("{not json"),
                                  QByteArray(R"({"folders":["/A/"]})"), QByteArray(R"({"folders":{"/A/":"%%%"}})")}) {
        QFile::remove(storeUrl());
        QFile bad(storeUrl());
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(text);
        bad.close();
        EXPECT_EQ(load(), Store{}) << text.toStdString();
    }
    // The next grant then writes a file holding only itself.
    outside.panels.answer = outside.research;
    // The text from the last round is still on disk here, so finding a single key afterwards shows
    // that nothing of it was carried over.
    EXPECT_TRUE(grantFolder(outside.research, std::nullopt));
    EXPECT_EQ(load().folders.keys(), QStringList{outside.research + u'/'});
}

TEST(ExternalAccess, ReadableFileOutsideAnyGrantOpensDirectly)
{
    Outside outside;
    // The grant is for a sibling folder and does not cover the plan. With resolved staying at 0,
    // the test shows that an unrelated record is not even looked at when the file can be read
    // without it.
    outside.grant(outside.root + QStringLiteral("/Other"));
    outside.open(outside.plan);
    EXPECT_EQ(outside.workspace.opened, QStringList{outside.plan});
    EXPECT_TRUE(outside.panels.folderRequests.isEmpty());
    EXPECT_EQ(outside.bookmarks.resolved, 0);
    EXPECT_TRUE(outside.refusals.isEmpty());
}

TEST(ExternalAccess, CoveredFileOpensUnderItsGrantAndAStaleRecordIsRenewed)
{
    Outside outside;
    outside.grant(outside.research);
    const QByteArray before = load().folders.value(outside.research + u'/');
    // A stale record still resolves to its folder but should be replaced. The checks below
    // therefore want different bytes under the same key, with the new record still naming the same
    // folder.
    outside.bookmarks.stale.insert(outside.research);
    outside.open(outside.plan);
    EXPECT_EQ(outside.workspace.opened, QStringList{outside.plan});
    // The plan is readable here too, yet its grant is resolved, unlike in the test above: a
    // covering grant is used whenever there is one.
    EXPECT_EQ(outside.bookmarks.resolved, 1);
    const QByteArray after = load().folders.value(outside.research + u'/');
    EXPECT_NE(after, before);
    EXPECT_EQ(FakeBookmarks::pathOf(after), outside.research);

    // A file missing from the granted folder still goes to the desktop, which may fail quietly.
    const QString missing = outside.research + QStringLiteral("/gone.pdf");
    outside.open(missing);
    EXPECT_EQ(outside.workspace.opened.last(), missing);
    EXPECT_TRUE(outside.refusals.isEmpty());
    EXPECT_TRUE(outside.panels.folderRequests.isEmpty());
}

TEST(ExternalAccess, UnreadableFileAsksForItsFolderAndSaysWhyItCannotOpen)
{
    const QString permission = QStringLiteral("Tovel needs permission to open files in \u201CResearch\u201D.");
    const QString notFound = QStringLiteral("\u201Cplan.pdf\u201D could not be found in \u201CResearch\u201D. It may have moved.");
    enum Answer { cancel, research, elsewhere };
    // The message depends on how far the request got. Cancelling or choosing a folder that does
    // not hold the file leaves the permission message; the right folder that still cannot be read
    // gives the "could not be found" message.
    const struct {
        const char *what;
        Answer answer;
        bool researchReadable;
        bool opens;
        QString message;
    } cases[] = {
        {"cancelled", cancel, true, false, permission},
        {"granted", research, true, true, QString()},
        {"granted, still unreadable", research, false, false, notFound},
        {"another folder", elsewhere, true, false, permission},
    };
    for (const auto &c : cases) {
        // A fresh fixture per row empties the request log, the refusals and the grant file, so the
        // counts below belong to this row alone.
        Outside outside;
        const QString other = outside.root + QStringLiteral("/Other");
        QDir().mkpath(other);
        // The plan is listed as unreadable in all four rows. What separates "granted" from
        // "granted, still unreadable" is whether its folder is listed as well.
        outside.workspace.unreadable.insert(outside.plan);
        if (!c.researchReadable)
            outside.workspace.unreadable.insert(outside.research);
        // Leaving the answer unset stands for cancelling the panel.
        if (c.answer != cancel)
            outside.panels.answer = c.answer == research ? outside.research : other;
        outside.open(outside.plan);

        EXPECT_EQ(outside.refusals, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        EXPECT_EQ(outside.workspace.opened, c.opens ? QStringList{outside.plan} : QStringList()) << c.what;
        // This must stop the test on a mismatch, since first() on an empty list below would be
        // invalid.
        ASSERT_EQ(outside.panels.folderRequests.size(), 1) << c.what;
        const AccessPanels::Request &asked = outside.panels.folderRequests.first();
        EXPECT_EQ(asked.startFolder, outside.research);
        EXPECT_EQ(asked.prompt, QStringLiteral("Grant Access"));
        EXPECT_EQ(asked.message, QStringLiteral("To open \u201Cplan.pdf\u201D, Tovel needs access to the folder it is in. "
                                                "This is asked once per folder, and everything inside it is then reachable."));
        // Whatever folder was chosen stays granted.
        const QStringList keys = load().folders.keys();
        // Choosing the wrong folder refuses this file but keeps the grant: the "another folder"
        // row ends with a stored key for Other and the plan unopened.
        if (c.answer == cancel)
            EXPECT_TRUE(keys.isEmpty()) << c.what;
        else
            EXPECT_EQ(keys, QStringList{folderKey(*outside.panels.answer)}) << c.what;
    }
}

TEST(ExternalAccess, GrantWithoutAFileAndAFailedRecord)
{
    Outside outside;
    outside.panels.answer = outside.research;
    // The panel is answered, but no record can be made of the chosen folder. grantFolder must then
    // return false and leave the file without an entry.
    outside.bookmarks.unrecordable.insert(outside.research);
    EXPECT_FALSE(grantFolder(outside.root, std::nullopt));
    EXPECT_TRUE(load().folders.isEmpty());
    outside.bookmarks.unrecordable.clear();
    // The key stored comes from the folder chosen in the panel, Research, and not from the root
    // passed as the argument. With no file given, the message is the general one.
    EXPECT_TRUE(grantFolder(outside.root, std::nullopt));
    EXPECT_EQ(outside.panels.folderRequests.last().message, QStringLiteral("Choose a folder Tovel may read files from."));
    EXPECT_EQ(load().folders.keys(), QStringList{outside.research + u'/'});
}

TEST(ExternalAccess, SessionAccessTakesExactKeysAndHoldsThemUntilEnded)
{
    Outside outside;
    outside.grant(outside.research);
    EXPECT_FALSE(beginSessionAccess(outside.research));                   // no trailing "/"
    EXPECT_FALSE(beginSessionAccess(outside.root + u'/'));                // a parent is no key
    EXPECT_FALSE(beginSessionAccess(outside.research + QStringLiteral("/Sub/")));
    // The lookup takes the key with its "/" but returns the folder's path without it.
    EXPECT_EQ(beginSessionAccess(outside.research + u'/'), outside.research);

    // Held: the grant file is not read again.
    QFile::remove(storeUrl());
    // With the grant file gone, a second lookup can succeed only from held access, and an
    // unchanged count shows that the record was not resolved again either.
    const int resolves = outside.bookmarks.resolved;
    EXPECT_EQ(beginSessionAccess(outside.research + u'/'), outside.research);
    EXPECT_EQ(outside.bookmarks.resolved, resolves);
    endSessionAccess();
    // Ending the session drops the held access, so the lookup goes back to the deleted file and
    // finds nothing.
    EXPECT_FALSE(beginSessionAccess(outside.research + u'/'));

    // A grant whose folder cannot be read gives nothing.
    outside.grant(outside.research);
    outside.workspace.unreadable.insert(outside.research);
    EXPECT_FALSE(beginSessionAccess(outside.research + u'/'));
}

TEST(ExternalAccess, MovedFolderIsRegrantedUnderItsNewKey)
{
    // Grants first and renames afterwards, so the entry keeps the old key while its record
    // resolves to the new path, as a bookmark does when it follows a moved folder.
    const auto setUp = [](Outside &outside) {
        outside.grant(outside.research);
        const QString moved = outside.root + QStringLiteral("/Moved");
        QDir().rename(outside.research, moved);
        outside.bookmarks.moved.insert(outside.research, moved);
        return moved;
    };
    {
        // Opening keeps the old entry beside the new one.
        Outside outside;
        const QString moved = setUp(outside);
        // The file is asked for by its old path, whose key still matches the old entry. The
        // callback ignores the path it gets, since the test is about the entries left behind.
        EXPECT_TRUE(withAccess<bool>(outside.research + QStringLiteral("/plan.pdf"), std::nullopt,
                                     [](const QString &) { return true; }));
        const Store after = load();
        EXPECT_EQ(QSet<QString>(after.folders.keyBegin(), after.folders.keyEnd()),
                  (QSet<QString>{outside.research + u'/', moved + u'/'}));
        EXPECT_EQ(FakeBookmarks::pathOf(load().folders.value(moved + u'/')), moved);
    }
    {
        // The session's access replaces it.
        Outside outside;
        const QString moved = setUp(outside);
        // Asked by the old key, the call returns the new path and removes the old entry, so a
        // later lookup has to use the new key.
        EXPECT_EQ(beginSessionAccess(outside.research + u'/'), moved);
        EXPECT_EQ(load().folders.keys(), QStringList{moved + u'/'});
    }
}

TEST(ExternalAccess, RunnableFilesAreNeverHandedOver)
{
    Outside outside;
    // The entry sits in a readable folder, so it is the kind of file and not missing access that
    // stops it. The refusal names the file without its path.
    const QString entry = outside.research + QStringLiteral("/tool.desktop");
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Tool\nExec=/bin/true\n");
    file.close();
    outside.open(entry);
    EXPECT_TRUE(outside.workspace.opened.isEmpty());
    EXPECT_EQ(outside.refusals, QStringList{runnableMessage(QStringLiteral("tool.desktop"))});
}

TEST(ExternalAccess, StoreLoadsGrantedLinkedFoldersAndReloadsAfterAGrant)
{
    Outside outside;
    StoreHarness harness;
    const QString vault = harness.folder.filePath(QStringLiteral("vault"));
    writeVaultFile(vault, QStringLiteral("Home.md"), QStringLiteral("home"));
    writeVaultFile(outside.research, QStringLiteral("Paper.md"), QStringLiteral("paper"));
    const QString archive = outside.root + QStringLiteral("/Archive");
    writeVaultFile(archive, QStringLiteral("Old.md"), QStringLiteral("old"));
    // The links sit inside the vault and point out of it. Notes behind them take their ID from the
    // link's name, as in "Research/Paper.md", not from the real location.
    QFile::link(outside.research, vault + QStringLiteral("/Research"));
    QFile::link(archive, vault + QStringLiteral("/Archive"));
    outside.grant(outside.research);

    // Declared before the store because the services carry its address, so it is destroyed after
    // the store that uses it.
    TovelExternalFolderAccess access;
    StoreServices services = harness.services();
    services.externalAccess = &access;
    VaultStore store(services);
    store.setVault(std::make_shared<Vault>(vault));
    store.reloadNotes();
    EXPECT_EQ(store.notesByID().value(QStringLiteral("Research/Paper.md")).body, QStringLiteral("paper"));
    EXPECT_FALSE(store.notesByID().contains(QStringLiteral("Archive/Old.md")));

    outside.panels.answer = archive;
    const auto needing = std::find_if(store.linkedFolders().cbegin(), store.linkedFolders().cend(),
                                      [](const VaultStore::LinkedFolder &f) { return !f.isGranted; });
    ASSERT_NE(needing, store.linkedFolders().cend());
    // Copied out of the list, so the argument stays valid even if grantAccess changes the linked
    // folders while it runs.
    const VaultStore::LinkedFolder folder = *needing;
    store.grantAccess(folder);
    // No reloadNotes() call stands between the grant and this check: grantAccess has to bring the
    // new notes in by itself.
    EXPECT_EQ(store.notesByID().value(QStringLiteral("Archive/Old.md")).body, QStringLiteral("old"));
}
