/*
 * Exercises TovelNote against real files: loading, saving, the failures of both, and the values
 * derived from a note's path. Loading splits the decoded file into raw frontmatter, parsed fields
 * and body, and remembers the encoding; saving joins the raw parts again and writes them in that
 * encoding. Much of the file guards one promise, that neither a refused load nor a failed save
 * changes what is on disk.
 */
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Writes through QFile directly, so the starting bytes do not depend on the code under test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray raw(std::initializer_list<int> values)
{
    QByteArray data;
    for (int v : values)
        data.append(char(v));
    return data;
}

} // namespace

// The text opens with 6 + 130 = 136 ASCII characters, enough to fill the 256 bytes that the sniff
// for unmarked UTF-16 looks at before the first accented letter comes.
TEST(TovelNote, LoadAndSaveGiveBackTheSameBytesInEveryEncoding)
{
    QTemporaryDir dir;
    // The first 128 characters are ASCII, so that UTF-16 without a mark is recognised.
    const QString text = QStringLiteral("---\n# ") + QString(130, QLatin1Char('k'))
        + QStringLiteral("\ntitle:  Caf\u00E9  \ntags:\n  - a\n---\nBody \U0001F600\r\nend");
    QList<QByteArray> files;
    for (TextFileEncoding encoding : TextFileEncoding::allCases())
        files.append(encoding.encode(text));
    // UTF-16 without a mark is read by its sniffed order and written back with the mark.
    files.append(TextFileEncoding(TextFileEncoding::utf16LittleEndian).encode(text).sliced(2));
    files.append(TextFileEncoding(TextFileEncoding::utf16BigEndian).encode(text).sliced(2));
    // Runs parallel to the list of files, so it relies on allCases() giving UTF-8, UTF-8 with
    // mark, little endian and big endian in that order. The last two entries belong to the files
    // without a mark.
    const TextFileEncoding expectedEncoding[] = {TextFileEncoding::utf8, TextFileEncoding::utf8WithBOM,
                                                 TextFileEncoding::utf16LittleEndian, TextFileEncoding::utf16BigEndian,
                                                 TextFileEncoding::utf16LittleEndian, TextFileEncoding::utf16BigEndian};
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("n%1.md").arg(i));
        writeBytes(path, files[i]);
        const TovelNote note = TovelNote::load(path, dir.path());
        EXPECT_EQ(note.encoding, expectedEncoding[i]) << i;
        EXPECT_EQ(note.body, QStringLiteral("Body \U0001F600\r\nend"));
        EXPECT_EQ(note.frontmatter.value(QStringLiteral("title")), QStringLiteral("Caf\u00E9"));
        // Parsed values are normalised: the spaces around the title are trimmed and the block list
        // becomes "[a]". The raw frontmatter is kept beside them, which is why fileContents()
        // still returns the original spelling.
        EXPECT_EQ(note.frontmatter.value(QStringLiteral("tags")), QStringLiteral("[a]"));
        EXPECT_EQ(note.fileContents(), text);
        note.save();
        // For the last two files the result is two bytes longer than what was loaded, because the
        // mark is added.
        EXPECT_EQ(FileAccess::readAll(path), expectedEncoding[i].encode(text)) << i;
    }
}

// An empty file is a valid note: no raw frontmatter, no fields, an empty body and UTF-8 as its
// encoding.
TEST(TovelNote, LoadFillsTheFields)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Sub")));
    const QString path = dir.filePath(QStringLiteral("Sub/Meeting 2024.01.05.md"));
    writeBytes(path, QByteArray());
    const TovelNote note = TovelNote::load(path, dir.path());
    EXPECT_EQ(note.id(), QStringLiteral("Sub/Meeting 2024.01.05.md"));
    // The title drops the folder and the final .md alone; the dots within the date stay. The id
    // keeps both folder and extension.
    EXPECT_EQ(note.title(), QStringLiteral("Meeting 2024.01.05"));
    EXPECT_EQ(note.body, QString());
    EXPECT_FALSE(note.frontmatterRaw);
    EXPECT_TRUE(note.frontmatter.isEmpty());
    EXPECT_EQ(note.encoding, TextFileEncoding::utf8);
    EXPECT_EQ(note.fileIdentity, FileIdentity::of(path));
    ASSERT_TRUE(note.loadedModificationDate);
    EXPECT_EQ(note.loadedModificationDate->timeSpec(), Qt::UTC);
    // Compared with a tolerance of one second, so sub-second rounding does not matter.
    EXPECT_LE(qAbs(note.loadedModificationDate->secsTo(QFileInfo(path).lastModified())), 1);
    EXPECT_FALSE(note.isCanvas());
    EXPECT_FALSE(note.isDocument());
    EXPECT_EQ(note, TovelNote::load(path, dir.path()));
}

TEST(TovelNote, FrontmatterOnlyFileGainsAFinalLineFeed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fm.md"));
    writeBytes(path, "---\na: 1\n---");
    const TovelNote note = TovelNote::load(path, dir.path());
    // The raw block ends at the closing dashes without a line feed. Saving sets one between
    // frontmatter and body even when the body is empty, so this file grows by one byte.
    EXPECT_EQ(note.frontmatterRaw, QStringLiteral("---\na: 1\n---"));
    note.save();
    EXPECT_EQ(FileAccess::readAll(path), QByteArray("---\na: 1\n---\n"));
}

TEST(TovelNote, LoadFailures)
{
    QTemporaryDir dir;
    const QString odd = dir.filePath(QStringLiteral("odd.md"));
    writeBytes(odd, raw({0xFF, 0xFE, 0x41}));
    // Caught by hand instead of with EXPECT_THROW, because the path and message of the error are
    // checked as well.
    try {
        TovelNote::load(odd, dir.path());
        FAIL() << "an undecodable file loaded";
    } catch (const InapplicableEncodingError &error) {
        EXPECT_EQ(error.path(), odd);
        EXPECT_TRUE(error.message().contains(QStringLiteral("odd.md")));
    }
    // The failed load must leave the undecodable bytes as they were.
    EXPECT_EQ(FileAccess::readAll(odd), raw({0xFF, 0xFE, 0x41}));
    EXPECT_THROW(TovelNote::load(dir.filePath(QStringLiteral("missing.md")), dir.path()), FileError);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Odd.md")));
    EXPECT_THROW(TovelNote::load(dir.filePath(QStringLiteral("Odd.md")), dir.path()), FileError);
    // A FIFO named like a note fails at once instead of blocking the load.
    const QString fifo = dir.filePath(QStringLiteral("x.md"));
    // Nobody opens the writing end, so a plain blocking open for reading would wait forever and
    // hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(TovelNote::load(fifo, dir.path()), FileError);
}

TEST(TovelNote, DocumentsAreNeverWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Report.pdf"));
    writeBytes(path, "%PDF-1.4");
    // Built directly with a body that differs from the file, so a save that went through would
    // show in the bytes compared at the end.
    const TovelNote note(QStringLiteral("Report.pdf"), path, {}, QStringLiteral("changed"));
    EXPECT_EQ(note.documentKind(), DocumentFileKind::pdf);
    try {
        note.save();
        FAIL() << "a document was saved";
    } catch (const DocumentNotWritable &error) {
        EXPECT_EQ(error.fileName(), QStringLiteral("Report.pdf"));
        EXPECT_EQ(error.message(), QStringLiteral("Report.pdf is shown in Tovel but not edited here."));
    }
    EXPECT_EQ(FileAccess::readAll(path), QByteArray("%PDF-1.4"));
}

// The limit and the signal setting apply to the whole process. SIGXFSZ has to be ignored while the
// limit is low, because its default action ends the process; ignored, the oversized write returns
// an error that save() can report.
TEST(TovelNote, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.md"));
    writeBytes(path, "old text");
    TovelNote note = TovelNote::load(path, dir.path());
    note.body = QString(64 * 1024, QLatin1Char('x'));
    // A file-size limit makes the write fail half-way, as a full disk would (and stops root too).
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Lowers just the soft limit. With the hard limit untouched, the process may raise it again
    // without privileges. The body is 65536 bytes as UTF-8, far above the 4096 allowed.
    struct rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(note.save(), FileError);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // The handler comes back after the limit has been lifted, so the signal cannot strike in
    // between.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(FileAccess::readAll(path), QByteArray("old text"));
    // No visible partial or temporary file may remain beside the note.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("n.md")});

    // A folder that went away.
    TovelNote gone = note;
    // Saving does not create the missing folder; it fails like any other write.
    gone.fileUrl = dir.filePath(QStringLiteral("gone/n.md"));
    EXPECT_THROW(gone.save(), FileError);
}

TEST(TovelNote, BoardsIndexTheirDigest)
{
    // The path is spelled .Canvas with a capital and the note still counts as a board. Nothing is
    // read from /v, so the path need not exist.
    TovelNote board(QStringLiteral("Map.canvas"), QStringLiteral("/v/Map.Canvas"), {}, QStringLiteral("stray"));
    EXPECT_TRUE(board.isCanvas());
    // Without a digest a board has nothing to index: its body is ignored, not used as a fallback.
    EXPECT_EQ(board.indexedText(), QString());
    board.canvasDigest = CanvasDigest{QStringLiteral("card")};
    EXPECT_EQ(board.indexedText(), QStringLiteral("card"));
    EXPECT_EQ(TovelNote(QStringLiteral("a.md"), QStringLiteral("/v/a.md"), {}, QStringLiteral("b")).indexedText(),
              QStringLiteral("b"));
}

TEST(TovelNote, RelativePathResolvesLinks)
{
    QTemporaryDir dir;
    const QString vault = dir.filePath(QStringLiteral("Vault"));
    ASSERT_TRUE(QDir().mkpath(vault + QStringLiteral("/Sub")));
    // Link gives the vault a second path, so the checks below can mix both spellings for the file
    // and for the root.
    ASSERT_TRUE(QFile::link(vault, dir.filePath(QStringLiteral("Link"))));
    const QString file = vault + QStringLiteral("/Sub/Note.md");
    const QString sub = QStringLiteral("Sub/Note.md");
    EXPECT_EQ(TovelNote::relativePathOf(file, vault), sub);
    EXPECT_EQ(TovelNote::relativePathOf(file, vault + QLatin1Char('/')), sub);
    EXPECT_EQ(TovelNote::relativePathOf(file, dir.filePath(QStringLiteral("Link"))), sub);
    // New.md does not exist, yet the link in the folder part is still resolved against the real
    // vault path.
    EXPECT_EQ(TovelNote::relativePathOf(dir.filePath(QStringLiteral("Link/Sub/New.md")), vault), QStringLiteral("Sub/New.md"));
    // A path outside the vault gives its bare file name. The vault itself has no path below its
    // root either and likewise gives its last component.
    EXPECT_EQ(TovelNote::relativePathOf(dir.filePath(QStringLiteral("Other/x.md")), vault), QStringLiteral("x.md"));
    EXPECT_EQ(TovelNote::relativePathOf(vault, vault), QStringLiteral("Vault"));
}
