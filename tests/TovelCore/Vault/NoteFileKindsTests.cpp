/*
 * Covers three small pieces that deal with files next to the notes: telling a document's kind by
 * its extension, drawing searchable text out of a canvas board's JSON, and recognising renamed
 * files. The digest walks the cards and then the edge labels, and skips what it cannot use rather
 * than failing. Rename detection matches paths that vanished with paths that appeared by comparing
 * a recorded file identity with the present one. The last test ties that to the real file system,
 * since the pairing depends on an identity outliving a rename.
 */
#include "TovelCore/Vault/CanvasDigest.h"
#include "TovelCore/Vault/DocumentFileKind.h"
#include "TovelCore/Vault/RenameDetection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DocumentFileKind, ExtensionsAndRawValues)
{
    // Extensions match in any case, as they come from file names.
    for (const char *pdf : {"PDF", "Pdf", "pdf"})
        EXPECT_EQ(DocumentFileKind::fromPathExtension(QString::fromLatin1(pdf)), DocumentFileKind::pdf) << pdf;
    EXPECT_EQ(DocumentFileKind::fromPathExtension(QStringLiteral("DOCX")), DocumentFileKind::word);
    EXPECT_EQ(DocumentFileKind::fromPathExtension(QStringLiteral("ppt")), DocumentFileKind::powerpoint);
    for (const char *other : {"key", "pages", "xlsx", "txt", ""})
        EXPECT_FALSE(DocumentFileKind::fromPathExtension(QString::fromLatin1(other))) << other;
    // The raw value is a stored form and must match exactly, so "PDF" is refused here although it
    // is a valid extension.
    EXPECT_FALSE(DocumentFileKind::fromRawValue(QStringLiteral("PDF")));
    EXPECT_EQ(DocumentFileKind::fromRawValue(QStringLiteral("powerpoint")), DocumentFileKind::powerpoint);
    EXPECT_EQ(DocumentFileKind::pathExtensions().size(), 5);
    EXPECT_EQ(DocumentFileKind(DocumentFileKind::word).label(), QStringLiteral("Word document"));
}

TEST(CanvasDigest, CollectsCardsAndLabelsOnePerLine)
{
    // Notes and boards become links by bare name, while the PDF gives its file name. An image
    // counts just through its caption, so the SVG adds nothing. The link card gives its address
    // and not its label "Site". Blank text, a type that is no string and a text that is no string
    // are passed over without spoiling the other cards.
    const QByteArray board = R"({
      "nodes": [
        {"type": "text", "text": "# Plan"},
        {"type": "file", "file": "Projects/Alpha.md"},
        {"type": "file", "file": "Images/photo.PNG", "caption": "Team"},
        {"type": "file", "file": "Images/other.svg"},
        {"type": "file", "file": "Docs/report.pdf"},
        {"type": "file", "file": "Boards/Map.canvas"},
        {"type": "link", "url": "https://example.com", "label": "Site"},
        {"type": "group", "label": " Group "},
        {"type": "text", "text": "  \n  "},
        {"type": 3, "text": "ignored"},
        {"type": "text", "text": 5}
      ],
      "edges": [{"label": "leads to"}, {"label": ""}, {}]
    })";
    const auto digest = CanvasDigest::make(board);
    // The digest is dereferenced next, so a missing one has to end the test here.
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->text, QStringLiteral("# Plan\n[[Alpha]]\nTeam\nreport.pdf\n[[Map]]\nhttps://example.com\nGroup\nleads to"));
}

TEST(CanvasDigest, AbsentOrPartialForBadShapes)
{
    // A board with nothing to say gives no digest rather than an empty one. The top level must be
    // an object, so the bare array is refused although its card is well formed.
    EXPECT_FALSE(CanvasDigest::make(R"({"nodes": [], "edges": []})"));
    EXPECT_FALSE(CanvasDigest::make(R"([{"type": "text", "text": "x"}])"));
    EXPECT_FALSE(CanvasDigest::make("not json"));
    // One non-object node empties the node list; labelled edges still count.
    const auto digest = CanvasDigest::make(R"({"nodes": [{"type": "text", "text": "x"}, 1], "edges": [{"label": "e"}]})");
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->text, QStringLiteral("e"));
}

TEST(CanvasDigest, MakeAtReadsOnlyCanvasFiles)
{
    QTemporaryDir dir;
    // Both files get the same content, so the extension alone decides which one is read.
    for (const char *name : {"board.CANVAS", "board.json"}) {
        // The file object is destroyed at the end of each pass, which closes it and flushes the
        // text to disk before makeAt reads it.
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"nodes": [{"type": "text", "text": "hi"}]})");
    }
    EXPECT_EQ(CanvasDigest::makeAt(dir.filePath(QStringLiteral("board.CANVAS"))), CanvasDigest{QStringLiteral("hi")});
    EXPECT_FALSE(CanvasDigest::makeAt(dir.filePath(QStringLiteral("board.json"))));
    EXPECT_FALSE(CanvasDigest::makeAt(dir.filePath(QStringLiteral("missing.canvas"))));
}

TEST(RenameDetection, PairsByIdentity)
{
    // The first part of the identity is the same throughout, so the pairs hinge on the second.
    const auto id = [](const char *file) { return FileIdentity{1, QString::fromLatin1(file)}; };
    // Two old paths share identity 3, as hard links would. "nothing.md" has no recorded identity
    // at all.
    const QHash<QString, FileIdentity> recorded{
        {QStringLiteral("A/Note.md"), id("1")},   {QStringLiteral("Old.md"), id("2")},
        {QStringLiteral("b.md"), id("3")},        {QStringLiteral("a.md"), id("3")},
        {QStringLiteral("hard.md"), id("4")},
    };
    // Here two new paths share identity 4, and "unreadable.md" is left out so that looking it up
    // gives no identity.
    const QHash<QString, FileIdentity> now{
        {QStringLiteral("B/Note.md"), id("1")},  {QStringLiteral("New.md"), id("2")},
        {QStringLiteral("dup.md"), id("3")},     {QStringLiteral("h1.md"), id("4")},
        {QStringLiteral("h2.md"), id("4")},
    };
    const auto identityNow = [&now](const QString &path) -> std::optional<FileIdentity> {
        const auto it = now.constFind(path);
        return it == now.cend() ? std::nullopt : std::optional(*it);
    };
    const QStringList vanished{QStringLiteral("Old.md"), QStringLiteral("b.md"), QStringLiteral("A/Note.md"),
                               QStringLiteral("a.md"), QStringLiteral("hard.md"), QStringLiteral("nothing.md")};
    const QStringList appeared{QStringLiteral("New.md"), QStringLiteral("B/Note.md"), QStringLiteral("dup.md"),
                               QStringLiteral("h1.md"), QStringLiteral("h2.md"), QStringLiteral("unreadable.md")};
    // The pairs come back sorted by old path, although the input is not. For identity 3 "a.md"
    // takes the one new path and "b.md" gets nothing. Identity 4 has two candidates, so "hard.md"
    // is left unpaired rather than guessed. The flag is true where the file name stayed and just
    // the folder changed.
    const QList<RenameDetection::Rename> expected{
        {QStringLiteral("A/Note.md"), QStringLiteral("B/Note.md"), true},
        {QStringLiteral("Old.md"), QStringLiteral("New.md"), false},
        {QStringLiteral("a.md"), QStringLiteral("dup.md"), false},
    };
    EXPECT_EQ(RenameDetection::pair(vanished, appeared, recorded, identityNow), expected);

    // Reading an identity may touch the disk, so with either list empty the callback must not be
    // called.
    int calls = 0;
    const auto counting = [&calls](const QString &) -> std::optional<FileIdentity> { ++calls; return std::nullopt; };
    EXPECT_TRUE(RenameDetection::pair({}, appeared, recorded, counting).isEmpty());
    EXPECT_TRUE(RenameDetection::pair(vanished, {}, recorded, counting).isEmpty());
    EXPECT_EQ(calls, 0);
    // The folder and the last extension are dropped; an earlier dot belongs to the title.
    EXPECT_EQ(RenameDetection::title(QStringLiteral("A/b.c.md")), QStringLiteral("b.c"));
}

TEST(FileIdentity, SurvivesARenameOnDisk)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed before the rename because some platforms refuse to rename an open file.
    file.close();
    const auto before = FileIdentity::of(file.fileName());
    // Without this check two missing identities would compare equal below and the test would prove
    // nothing.
    ASSERT_TRUE(before);
    ASSERT_TRUE(QFile::rename(file.fileName(), dir.filePath(QStringLiteral("b.md"))));
    EXPECT_EQ(FileIdentity::of(dir.filePath(QStringLiteral("b.md"))), before);
    EXPECT_FALSE(FileIdentity::of(dir.filePath(QStringLiteral("a.md"))));
}
