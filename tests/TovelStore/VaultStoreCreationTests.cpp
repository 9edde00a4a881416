/*
 * Tests how VaultStore adds notes and boards to a vault on disk: which title they get, when they
 * are refused, and what becomes of selection and tabs. CreationFixture writes files into a vault
 * folder and open() loads them; a file written later stays out of the note list until open() runs
 * again. The tests then create something and compare the store's state with the files. Looking
 * notes up by folder and path is covered too.
 */
#include "common/StoreTestSupport.h"

#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A store with a vault on disk whose files are the given ones (empty unless text is given),
// loaded into the note set.
struct CreationFixture {
    // Declared first because the other two need it: it makes the store, and its folder holds the
    // vault. The store is also destroyed before it.
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();
    QString root = harness.folder.filePath(QStringLiteral("vault"));

    explicit CreationFixture(const QStringList &files = {})
    {
        QDir().mkpath(root);
        for (const QString &file : files)
            write(file, QByteArray());
        open();
    }
    // Returns void because ASSERT_TRUE needs that; a failure ends this write, not the calling
    // test. QFile makes no folders itself, so the parents come first.
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void open()
    {
        // The vault has to be set first, since the next line loads the notes from the one the
        // store holds. sorted() gives the list the order that checks by index depend on.
        store->setVault(std::make_shared<Vault>(root));
        store->setNotes(store->sorted(store->vault()->loadAllNotes()), true);
        store->refreshFolderPaths();
    }
    QStringList ids() const
    {
        QStringList ids;
        for (const TovelNote &note : store->notes())
            ids.append(note.id());
        ids.sort();
        return ids;
    }
};

} // namespace

TEST(VaultStoreCreation, TakesTheFirstFreeUntitledNameAndSelectsIt)
{
    // Untitled and the number 2 are taken, so the search stops at the gap, 3. In the list the note
    // lands between Untitled 2 and Untitled 4, at index 2.
    CreationFixture fixture({QStringLiteral("Ideas/Untitled.md"), QStringLiteral("Ideas/Untitled 2.md"),
                             QStringLiteral("Ideas/Untitled 4.md")});
    const auto note = fixture.store->createNote(QStringLiteral("Untitled"), QStringLiteral("Ideas"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->id(), QStringLiteral("Ideas/Untitled 3.md"));
    EXPECT_TRUE(QFile::exists(fixture.root + QStringLiteral("/Ideas/Untitled 3.md")));
    EXPECT_EQ(fixture.store->selectedNoteID(), note->id());
    EXPECT_EQ(fixture.store->previewTabID(), note->id());
    EXPECT_EQ(fixture.store->openTabs(), QStringList{note->id()});
    EXPECT_TRUE(fixture.store->notesByID().contains(note->id()));
    // In the user's order, recorded as the store's own write, indexes rebuilt after the quiet period.
    EXPECT_EQ(fixture.store->notes().at(2).id(), note->id());
    EXPECT_TRUE(fixture.store->isSelfWritten(note->fileUrl));
    EXPECT_TRUE(fixture.store->hasPendingDerivedRebuild());

    // A new folder is made on the way; a board of the name doesn't take it.
    fixture.write(QStringLiteral("Untitled.canvas"), "{}");
    // Titles are counted per folder, so the notes in Ideas don't push this one to a number.
    EXPECT_EQ(fixture.store->createNote(QStringLiteral("Untitled"), QStringLiteral("New/Sub"))->id(),
              QStringLiteral("New/Sub/Untitled.md"));
    EXPECT_EQ(fixture.store->createNote(QStringLiteral("Untitled"), QString())->id(), QStringLiteral("Untitled.md"));
}

// Takes the plain title and the numbers from 2 up to and including lastNumberedTitle, so no name
// is left. availableTitle() then hands back the wanted title unchanged, and it is createNote()
// that finds it taken and reports the error.
TEST(VaultStoreCreation, EveryNumberedTitleTakenFailsWithoutChanges)
{
    CreationFixture fixture;
    fixture.write(QStringLiteral("Untitled.md"), "first");
    for (int number = 2; number <= VaultStore::lastNumberedTitle; ++number)
        fixture.write(QStringLiteral("Untitled %1.md").arg(number), QByteArray());
    fixture.open();
    // Read after open(), which sets the notes anew and may raise the counter itself.
    const qint64 generation = fixture.store->notesGeneration();
    EXPECT_EQ(VaultStore::availableTitle(QStringLiteral("Untitled"), QString(), *fixture.store->vault()),
              QStringLiteral("Untitled"));
    EXPECT_FALSE(fixture.store->createNote(QStringLiteral("Untitled"), QString()));
    EXPECT_EQ(fixture.store->errorMessage(), QStringLiteral("A note called \"Untitled\" already exists here."));
    EXPECT_EQ(fixture.store->notesGeneration(), generation);
    EXPECT_EQ(fixture.store->selectedNoteID(), std::nullopt);
    EXPECT_EQ(FileAccess::readAll(fixture.root + QStringLiteral("/Untitled.md")), QByteArray("first"));
}

TEST(VaultStoreCreation, NamesThatLeaveTheFolderAreRefused)
{
    CreationFixture fixture;
    struct Case {
        QString title;
        QString folder;
    };
    for (const Case &c : {Case{QStringLiteral("../Escape"), QString()}, Case{QStringLiteral("a/b"), QString()},
                          Case{QStringLiteral("  "), QString()}, Case{QStringLiteral("Untitled"), QStringLiteral("../out")},
                          Case{QStringLiteral("Untitled"), QStringLiteral("/etc")}}) {
        SCOPED_TRACE(c.title.toStdString() + " in " + c.folder.toStdString());
        // Cleared for each case, or the message of the case before would satisfy the check below.
        fixture.store->setErrorMessage(std::nullopt);
        EXPECT_FALSE(fixture.store->createNote(c.title, c.folder));
        EXPECT_TRUE(fixture.store->errorMessage());
    }
    EXPECT_TRUE(fixture.store->notes().isEmpty());
    // The vault is a folder inside the harness folder, so ../Escape would end up here, right next
    // to the vault.
    EXPECT_FALSE(QFile::exists(fixture.harness.folder.filePath(QStringLiteral("Escape.md"))));
    EXPECT_FALSE(QFile::exists(fixture.harness.folder.filePath(QStringLiteral("out"))));
}

// Without a vault both calls stay silent, unlike a refused name, which sets a message. The
// generation is still at its start, 0.
TEST(VaultStoreCreation, NothingWithoutAVault)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    EXPECT_FALSE(store->createNote(QStringLiteral("Untitled"), QString()));
    store->createFolder(QStringLiteral("Ideas"), QString());
    EXPECT_EQ(store->errorMessage(), std::nullopt);
    EXPECT_EQ(store->notesGeneration(), 0);
}

TEST(VaultStoreCreation, LooksNotesUpByFileAndFolder)
{
    CreationFixture fixture({QStringLiteral("Projects/Plan.md"), QStringLiteral("Projects/2024/Plan.md"),
                             QStringLiteral("Projects archive/Old.md"), QStringLiteral("Top.md")});
    const auto ids = [](const QList<TovelNote> &notes) {
        QStringList ids;
        for (const TovelNote &note : notes)
            ids.append(note.id());
        ids.sort();
        return ids;
    };
    const QStringList projects{QStringLiteral("Projects/2024/Plan.md"), QStringLiteral("Projects/Plan.md")};
    // The folder is matched as a whole path part, with or without a slash at its end: Projects
    // archive/Old.md begins with the same letters and stays out, while the subfolder's note is in.
    // An empty name finds nothing, not even Top.md.
    EXPECT_EQ(ids(fixture.store->notes(QStringLiteral("Projects"))), projects);
    EXPECT_EQ(ids(fixture.store->notes(QStringLiteral("Projects/"))), projects);
    EXPECT_TRUE(fixture.store->notes(QString()).isEmpty());

    // Through a symbolic link to the vault folder, and not for a file no note has.
    const QString link = fixture.harness.folder.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fixture.root, link));
    EXPECT_EQ(fixture.store->noteAt(link + QStringLiteral("/Projects/2024/Plan.md"))->id(), QStringLiteral("Projects/2024/Plan.md"));
    // One letter differs in case, and that is enough to find no note.
    EXPECT_FALSE(fixture.store->noteAt(link + QStringLiteral("/projects/Plan.md")));
}

// Names are compared with their ending, so Untitled.canvas pushes the board to number 2. Its file
// starts as {} and not empty.
TEST(VaultStoreCreation, BoardsTakeTheirOwnFreeNameAndArePinned)
{
    CreationFixture fixture({QStringLiteral("Untitled.canvas")});
    fixture.store->createCanvas(QStringLiteral("Untitled"), QString());
    EXPECT_EQ(fixture.store->selectedNoteID(), QStringLiteral("Untitled 2.canvas"));
    EXPECT_EQ(fixture.store->openTabs(), QStringList{QStringLiteral("Untitled 2.canvas")});
    EXPECT_EQ(fixture.store->previewTabID(), std::nullopt);
    EXPECT_EQ(FileAccess::readAll(fixture.root + QStringLiteral("/Untitled 2.canvas")), QByteArray("{}"));
    EXPECT_TRUE(fixture.store->isSelfWritten(fixture.root + QStringLiteral("/Untitled 2.canvas")));
}

TEST(VaultStoreCreation, TemplatesFillTheNoteAndPlaceTheCaret)
{
    CreationFixture fixture({QStringLiteral("Taken.md")});
    const TovelNote withCursor(QStringLiteral("Templates/Meeting.md"), QString(), {}, QStringLiteral("# {{title}}\n\n{{cursor}}Agenda {{prompt:Topic}}{{cursor}}"));
    fixture.store->createNote(QStringLiteral("Standup"), withCursor, {{QStringLiteral("Topic"), QStringLiteral("release")}});
    EXPECT_EQ(FileAccess::readAll(fixture.root + QStringLiteral("/Standup.md")), QByteArray("# Standup\n\nAgenda release"));
    // The first cursor mark counts: "# Standup" is 9 characters and two line breaks make 11. The
    // second mark would give 25; both are gone from the text.
    EXPECT_EQ(fixture.store->pendingCaretOffset(), 11);
    EXPECT_EQ(fixture.store->selectedNoteID(), QStringLiteral("Standup.md"));
    EXPECT_EQ(fixture.store->previewTabID(), std::nullopt);
    EXPECT_TRUE(fixture.store->openTabs().contains(QStringLiteral("Standup.md")));
    EXPECT_TRUE(fixture.store->notesByID().contains(QStringLiteral("Standup.md")));

    const TovelNote plain(QStringLiteral("Templates/Plain.md"), QString(), {}, QStringLiteral("plain"));
    fixture.store->createNote(QStringLiteral("Second"), plain, {});
    // This template has no cursor mark, so the 11 from the note before must not linger.
    EXPECT_EQ(fixture.store->pendingCaretOffset(), std::nullopt);

    // An existing note of the title is never overwritten.
    fixture.store->createNote(QStringLiteral("Taken"), plain, {});
    EXPECT_EQ(fixture.store->errorMessage(), QStringLiteral("A note called \"Taken\" already exists here."));
    EXPECT_EQ(FileAccess::readAll(fixture.root + QStringLiteral("/Taken.md")), QByteArray());
}
