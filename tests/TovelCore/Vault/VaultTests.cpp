/*
 * Runs Vault against real files in temporary folders: listing, loading, linked folders and the
 * creation of notes and boards. Each test lays out a small tree with put(), opens a Vault on it
 * and compares ids or relative paths, since the temporary root differs on each run. Listing goes
 * by name and loading then decides what the entry really is, so the tests check the two steps
 * separately. Creation is checked by what lies on disk afterwards as well as by the returned note.
 */
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelCore/Vault/VaultError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Creates missing parent folders and replaces existing content. A failed ASSERT leaves only this
// helper: the failure is recorded, but the calling test goes on.
void put(const QString &root, const QString &relative, const QByteArray &bytes = {})
{
    const QString path = root + QLatin1Char('/') + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Strips the root and the slash after it: with root "/t/V", "/t/V/a.md" loses 5 characters and
// gives "a.md". The sort is by code unit, so capitals come before small letters in the expected
// lists.
QStringList relative(const QString &root, QStringList paths)
{
    for (QString &path : paths)
        path = path.mid(root.size() + 1);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Keeps the order of the notes, which the loading test relies on.
QStringList ids(const QList<TovelNote> &notes)
{
    QStringList result;
    for (const TovelNote &note : notes)
        result.append(note.id());
    return result;
}

} // namespace

TEST(Vault, ListingSkipsHiddenEntriesBundlesAndPackages)
{
    QTemporaryDir dir;
    // The vault itself lies inside a dot-folder, as vaults under ~/.local often do.
    const QString root = dir.filePath(QStringLiteral(".config/Vault"));
    // The names cover extensions in capitals, types that are not listed (txt, xlsx), hidden
    // entries at several depths, folders treated as packages, and a folder that is named like a
    // note.
    for (const char *file : {"Notes.MD", "notes.txt", "a.md", "Board.canvas", "Report.PDF", "Deck.pptx", "sheet.xlsx",
                             ".hidden.md", ".git/x.md", ".tovel/folders.md", "Sub/.obscure/y.md", "Sub/Deep/b.md",
                             "Chapter.HalvoManuscript/inside.md", "Tool.app/Contents/readme.md", "Odd.md/inner.txt"})
        put(root, QString::fromLatin1(file));
    const QString fifo = root + QStringLiteral("/pipe.md");
    // Opening a FIFO for reading normally waits until a writer appears, so a loader that simply
    // opened this one would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const Vault vault(root);
    // Extensions match whatever their case. The folder Odd.md and the FIFO are in the list because
    // the listing judges by name alone.
    EXPECT_EQ(relative(root, vault.listNoteURLs()),
              (QStringList{QStringLiteral("Board.canvas"), QStringLiteral("Deck.pptx"), QStringLiteral("Notes.MD"),
                           QStringLiteral("Odd.md"), QStringLiteral("Report.PDF"), QStringLiteral("Sub/Deep/b.md"),
                           QStringLiteral("a.md"), QStringLiteral("pipe.md")}));
    QStringList folders = vault.listFolderPaths();
    std::sort(folders.begin(), folders.end());
    // Neither the hidden folders nor the two packages appear, and nothing inside them was listed
    // above.
    EXPECT_EQ(folders, (QStringList{QStringLiteral("Odd.md"), QStringLiteral("Sub"), QStringLiteral("Sub/Deep")}));
    // One walk gives both listings as they stand.
    const Vault::Listing listing = vault.listNotesAndFolders();
    // Compared without sorting, so the order has to agree too, not just the content.
    EXPECT_EQ(listing.noteURLs, vault.listNoteURLs());
    EXPECT_EQ(listing.folderPaths, vault.listFolderPaths());

    // The folder "Odd.md" is a folder, not a note. The FIFO can't be read as a note: it loads as
    // one that says why, so that it shows; loading never blocks on it.
    const QList<TovelNote> all = vault.loadAllNotes();
    QStringList loaded = ids(all);
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("Board.canvas"), QStringLiteral("Deck.pptx"), QStringLiteral("Notes.MD"),
                                   QStringLiteral("Report.PDF"), QStringLiteral("Sub/Deep/b.md"), QStringLiteral("a.md"),
                                   QStringLiteral("pipe.md")}));
    // Only the FIFO carries a reason; the other files load without one although they are empty.
    for (const TovelNote &note : all)
        EXPECT_EQ(note.unreadableReason.has_value(), note.id() == QStringLiteral("pipe.md")) << qPrintable(note.id());
    // Loading a single path gives nothing for the FIFO, where loading the whole vault gives a note
    // with a reason.
    EXPECT_FALSE(vault.loadNote(fifo));
    EXPECT_FALSE(vault.loadNote(root + QStringLiteral("/Odd.md")));

    // A missing root is treated as an empty vault and does not throw.
    EXPECT_TRUE(Vault(dir.filePath(QStringLiteral("missing"))).listNoteURLs().isEmpty());
    EXPECT_TRUE(Vault(dir.filePath(QStringLiteral("missing"))).loadAllNotes().isEmpty());
}

TEST(Vault, FolderPathsAreRelativeToTheRootAsOpenedThroughALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("Real"));
    put(real, QStringLiteral("A/B/n.md"));
    ASSERT_TRUE(QFile::link(real, dir.filePath(QStringLiteral("Link"))));
    // The root is given through the link and with a trailing slash. Cutting paths by the length of
    // the link's target, or by a root that still has its slash, would damage the relative paths.
    const Vault vault(dir.filePath(QStringLiteral("Link/")));
    EXPECT_EQ(vault.listFolderPaths(), (QStringList{QStringLiteral("A"), QStringLiteral("A/B")}));
    EXPECT_EQ(ids(vault.loadAllNotes()), QStringList{QStringLiteral("A/B/n.md")});
}

TEST(Vault, LoadsSeriallyBelowTheThresholdAndInWorkerOrderFromIt)
{
    // The tests' own calculation below picks one worker or several by comparing the count with
    // parallelLoadThreshold, so a changed threshold needs other counts here.
    for (const int count : {64, 65, 130}) {
        QTemporaryDir dir;
        // Numbers are padded to three digits, as in n007.md, and each body differs, so a note
        // paired with the wrong file would show up in the comparison.
        for (int i = 0; i < count; ++i)
            put(dir.path(), QStringLiteral("n%1.md").arg(i, 3, 10, QLatin1Char('0')), QByteArray("body ") + QByteArray::number(i));
        const Vault vault(dir.path());
        const QStringList listed = vault.listNoteURLs();
        ASSERT_EQ(listed.size(), count);
        QStringList expected;
        const int workers = count < Vault::parallelLoadThreshold ? 1 : std::clamp(QThread::idealThreadCount(), 1, Vault::maximumLoadWorkers);
        // Worker w takes entries w, w + workers and so on, and the results are joined worker by
        // worker. With 4 workers and 10 files the order is 0 4 8, 1 5 9, 2 6, 3 7; with one worker
        // it is the listing order.
        for (int w = 0; w < workers; ++w) {
            for (qsizetype i = w; i < listed.size(); i += workers)
                expected.append(listed[i].mid(dir.path().size() + 1));
        }
        const QList<TovelNote> notes = vault.loadAllNotes();
        EXPECT_EQ(ids(notes), expected) << count;
        QList<TovelNote> serial = vault.loadAllNotesSerially();
        QStringList inListingOrder;
        for (const QString &path : listed)
            inListingOrder.append(path.mid(dir.path().size() + 1));
        EXPECT_EQ(ids(serial), inListingOrder);
        // Both ways of loading must give equal notes, so the order is taken out by sorting each
        // list by id.
        QList<TovelNote> sorted = notes;
        const auto byId = [](const TovelNote &a, const TovelNote &b) { return a.id() < b.id(); };
        std::sort(sorted.begin(), sorted.end(), byId);
        std::sort(serial.begin(), serial.end(), byId);
        EXPECT_EQ(sorted, serial) << count;
    }
}

TEST(Vault, BoardsAndDocumentsAreNotReadAsText)
{
    QTemporaryDir dir;
    // The node's path is reduced to the title: "Notes/Plan.md" is indexed as "[[Plan]]".
    put(dir.path(), QStringLiteral("Map.canvas"), R"({"nodes":[{"type":"file","file":"Notes/Plan.md"}]})");
    put(dir.path(), QStringLiteral("Empty.canvas"), "garbage");
    // These bytes start like UTF-16 text, yet a PDF must keep an empty body.
    put(dir.path(), QStringLiteral("Report.pdf"), "\xFF\xFE\x41");
    put(dir.path(), QStringLiteral("Wide.md"), TextFileEncoding(TextFileEncoding::utf16BigEndian).encode(QStringLiteral("wide")));
    const Vault vault(dir.path());
    QHash<QString, TovelNote> notes;
    for (const TovelNote &note : vault.loadAllNotes())
        notes.insert(note.id(), note);
    // Checked before the lookups below, because operator[] adds an empty note for a key that is
    // missing. Such an insertion could also invalidate the board reference.
    ASSERT_EQ(notes.size(), 4);
    const TovelNote &board = notes[QStringLiteral("Map.canvas")];
    EXPECT_EQ(board.indexedText(), QStringLiteral("[[Plan]]"));
    EXPECT_TRUE(board.fileIdentity);
    EXPECT_TRUE(board.loadedModificationDate);
    // A board that can't be parsed is still loaded, but without a digest.
    EXPECT_FALSE(notes[QStringLiteral("Empty.canvas")].canvasDigest);
    EXPECT_EQ(notes[QStringLiteral("Report.pdf")].body, QString());
    EXPECT_EQ(notes[QStringLiteral("Report.pdf")].documentKind(), DocumentFileKind::pdf);
    EXPECT_EQ(notes[QStringLiteral("Wide.md")].encoding, TextFileEncoding::utf16BigEndian);

    const auto single = vault.loadNote(dir.filePath(QStringLiteral("Map.canvas")));
    ASSERT_TRUE(single);
    // A note loaded by itself has no file identity; digest and encoding agree with those from the
    // full load.
    EXPECT_FALSE(single->fileIdentity);
    EXPECT_EQ(single->canvasDigest, board.canvasDigest);
    EXPECT_EQ(vault.loadNote(dir.filePath(QStringLiteral("Wide.md")))->encoding, TextFileEncoding::utf16BigEndian);
}

TEST(Vault, LinkedFolders)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Vault"));
    const QString shared = dir.filePath(QStringLiteral("Shared"));
    put(root, QStringLiteral("Inner/x.md"));
    put(shared, QStringLiteral("Ideas/One.md"), TextFileEncoding(TextFileEncoding::utf16LittleEndian).encode(QStringLiteral("one")));
    put(shared, QStringLiteral(".hidden/no.md"));
    put(dir.path(), QStringLiteral("file.md"));
    // An empty folder, to show that a link counts even when there are no notes behind it.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Zed"))));
    ASSERT_TRUE(QFile::link(shared, root + QStringLiteral("/Shared")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Zed")), root + QStringLiteral("/Zed")));
    // The next links must all be left out: one to a folder inside the vault, one to the vault
    // itself, one to a file, one to nothing and one with a hidden name. Following Self would lead
    // a walk back to its start.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/Inner"), root + QStringLiteral("/InnerLink")));
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/Self")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("file.md")), root + QStringLiteral("/FileLink")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), root + QStringLiteral("/Broken")));
    ASSERT_TRUE(QFile::link(shared, root + QStringLiteral("/.HiddenLink")));

    const Vault vault(root);
    // Each pair is the link's path in the vault, then the folder it points to.
    const QList<Vault::LinkedFolder> expected{{root + QStringLiteral("/Shared"), shared},
                                              {root + QStringLiteral("/Zed"), dir.filePath(QStringLiteral("Zed"))}};
    EXPECT_EQ(vault.listLinkedFolders(), expected);
    // Links are never entered by the vault's own listing.
    EXPECT_EQ(relative(root, vault.listNoteURLs()), QStringList{QStringLiteral("Inner/x.md")});

    // The second argument becomes the first part of each id, while fileUrl keeps the real location
    // outside the vault. Hidden folders are skipped here too.
    const QList<TovelNote> notes = Vault::notesInLinkedFolder(shared, QStringLiteral("Shared"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].id(), QStringLiteral("Shared/Ideas/One.md"));
    EXPECT_EQ(notes[0].fileUrl, shared + QStringLiteral("/Ideas/One.md"));
    EXPECT_EQ(notes[0].encoding, TextFileEncoding::utf16LittleEndian);
    EXPECT_EQ(notes[0].body, QStringLiteral("one"));
}

TEST(Vault, CreatesNotesUnderExactlyTheTitle)
{
    QTemporaryDir dir;
    const Vault vault(dir.path());
    // An empty folder argument means the root of the vault.
    const TovelNote plan = vault.createNote(QStringLiteral("Plan"), QString());
    EXPECT_EQ(plan.id(), QStringLiteral("Plan.md"));
    EXPECT_EQ(plan.body, QString());
    EXPECT_EQ(plan.encoding, TextFileEncoding::utf8);
    EXPECT_TRUE(plan.fileIdentity);
    EXPECT_EQ(FileAccess::readAll(dir.filePath(QStringLiteral("Plan.md"))), QByteArray());
    // This needs a umask that leaves reading to others: with 022 a new file gets 0644. A file left
    // with the owner-only rights of a temporary file would fail.
    EXPECT_EQ(QFileInfo(plan.fileUrl).permissions() & QFile::ReadOther, QFile::ReadOther) << "created like any new file";

    put(dir.path(), QStringLiteral("Taken.md"), "keep me");
    // An existence check that follows links reports a dangling link as absent, so this name has to
    // be found taken in some other way.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("Dangling.md"))));
    for (const char *title : {"Plan", "Taken", "Dangling"}) {
        // Written out instead of using EXPECT_THROW because the kind and the message are checked
        // as well.
        try {
            vault.createNote(QString::fromLatin1(title), QString());
            FAIL() << title;
        } catch (const VaultError &error) {
            EXPECT_EQ(error.kind(), VaultError::Kind::noteAlreadyExists);
            EXPECT_EQ(error.message(), QStringLiteral("A note called \"%1\" already exists here.").arg(QString::fromLatin1(title)));
        }
    }
    EXPECT_EQ(FileAccess::readAll(dir.filePath(QStringLiteral("Taken.md"))), QByteArray("keep me"));

    // The title is taken literally, so ".md" is added even to a title that already ends in it. The
    // missing folders are created on the way.
    const TovelNote nested = vault.createNote(QStringLiteral("Kickoff.md"), QStringLiteral("Projects/2024"));
    EXPECT_EQ(nested.id(), QStringLiteral("Projects/2024/Kickoff.md.md"));

    const struct {
        const char *title;
        // Each pair leads out of the vault. In "a/../../b" the first ".." only returns to the root
        // and the second one leaves it.
        const char *folder;
    } escapes[] = {{"../Outside", ""}, {"x", "../elsewhere"}, {"x", "/tmp"}, {"/etc/x", ""}, {"a/../../b", ""}};
    for (const auto &escape : escapes) {
        EXPECT_THROW(vault.createNote(QString::fromLatin1(escape.title), QString::fromLatin1(escape.folder)), VaultError)
            << escape.title << " in " << escape.folder;
        EXPECT_THROW(vault.createCanvas(QString::fromLatin1(escape.title), QString::fromLatin1(escape.folder)), VaultError);
    }
    // "../Outside" would have landed beside the temporary folder, so this looks there for a file
    // written before the throw.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dir.path()).absolutePath() + QStringLiteral("/Outside.md")));

    put(dir.path(), QStringLiteral("Blocker"), "a file");
    // A file stands where the folder should go. This is a failure of the file system, so it
    // arrives as FileError and not as VaultError.
    EXPECT_THROW(vault.createNote(QStringLiteral("x"), QStringLiteral("Blocker/Sub")), FileError);
}

// Unlike a note, a board whose name is taken gets a number, starting at 2, and does not fail.
TEST(Vault, BoardsTakeTheNextFreeName)
{
    QTemporaryDir dir;
    const Vault vault(dir.path());
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        const TovelNote board = vault.createCanvas(QStringLiteral("Board"), QStringLiteral("Boards"));
        made.append(board.id());
        // Listed as the vault's walk lists it, so another program's rename of it can be followed.
        EXPECT_TRUE(board.fileIdentity);
        // The new file holds only "{}", and a board without content has no digest.
        EXPECT_FALSE(board.canvasDigest);
        EXPECT_TRUE(board.loadedModificationDate);
        EXPECT_EQ(FileAccess::readAll(board.fileUrl), QByteArray("{}"));
    }
    EXPECT_EQ(made, (QStringList{QStringLiteral("Boards/Board.canvas"), QStringLiteral("Boards/Board 2.canvas"),
                                 QStringLiteral("Boards/Board 3.canvas")}));
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Boards"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}
