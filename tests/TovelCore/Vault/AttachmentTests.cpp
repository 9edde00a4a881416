/*
 * Follows an attachment in both directions: from a reference in a note to a file in the vault, and
 * from an imported file to a free name and the Markdown that links to it. Candidate paths are
 * worked out on strings alone, and resolve then asks a function passed by the caller which of them
 * exists, so those tests need no real files. The import tests use a temporary folder, because
 * finding a free name depends on what is there.
 */
#include "TovelCore/Markdown/MarkdownFileLink.h"
#include "TovelCore/Vault/AttachmentImport.h"
#include "TovelCore/Vault/AttachmentPath.h"
#include "TovelCore/Vault/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

const QString root = QStringLiteral("/v");

} // namespace

TEST(AttachmentPath, CandidatesInOrderWithoutDuplicates)
{
    struct Case {
        const char *name;
        QString reference;
        std::optional<QString> noteFolder;
        QString attachments;
        QStringList expected;
    };
    const Case cases[] = {
        {"three places", "pic.png", "/v/Notes", "/attachments/",
         {"/v/pic.png", "/v/attachments/pic.png", "/v/Notes/pic.png"}},
        {"note at root repeats the first", "pic.png", "/v", "attachments", {"/v/pic.png", "/v/attachments/pic.png"}},
        {"folder of spaces and slashes", "pic.png", std::nullopt, " / / ", {"/v/pic.png"}},
        {"percent escapes decoded", "images/a%20b.png", std::nullopt, "", {"/v/images/a b.png"}},
        {"invalid escape kept", "a%zzb.png", std::nullopt, "", {"/v/a%zzb.png"}},
        {"blank-trimmed", " \tpic.png ", std::nullopt, "", {"/v/pic.png"}},
        {"blank reference", "   ", "/v/Notes", "attachments", {}},
        {"web address", "https://example.com/a.png", "/v/Notes", "attachments", {}},
        {"scheme case ignored", "HTTP://example.com/a.png", std::nullopt, "", {}},
        {"data url", "data:image/png;base64,AAAA", std::nullopt, "", {}},
        {"other scheme is a path", "file:x.png", std::nullopt, "", {"/v/file:x.png"}},
        {"not a url (space) is a path", "https://a b.png", std::nullopt, "", {"/v/https:/a b.png"}},
        {"dot-dot inside the vault", "../x.png", "/v/Notes", "", {"/v/x.png"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttachmentPath::candidates(c.reference, root, c.noteFolder, c.attachments), c.expected) << c.name;
}

TEST(AttachmentPath, NeverOffersAPlaceOutsideTheVault)
{
    // The dots are resolved before the check: from /v/Notes and from /v/attachments this reference
    // leads to /.ssh/x.png, outside /v.
    EXPECT_TRUE(AttachmentPath::candidates("../../.ssh/x.png", root, QStringLiteral("/v/Notes"), "attachments").isEmpty());
    EXPECT_TRUE(AttachmentPath::candidates("../../../etc/passwd", root, std::nullopt, "a/b").isEmpty());
    // A note in a linked folder lives outside the vault root; its own linked folder counts as inside.
    EXPECT_EQ(AttachmentPath::candidates("../pic.png", root, QStringLiteral("/elsewhere/Linked/Sub"), "", "/elsewhere/Linked"),
              QStringList{"/elsewhere/Linked/pic.png"});
    // One level further up than the case above: /elsewhere/pic.png lies outside both the vault and
    // the linked folder.
    EXPECT_TRUE(AttachmentPath::candidates("../../pic.png", root, QStringLiteral("/elsewhere/Linked/Sub"), "", "/elsewhere/Linked")
                    .isEmpty());

    QStringList asked;
    // Answers yes to everything, so an outside path that slipped through would be returned, and
    // the list shows whether one was even asked about.
    const auto exists = [&](const QString &path) {
        asked.append(path);
        return true;
    };
    EXPECT_EQ(AttachmentPath::resolve("../secret.png", root, QStringLiteral("/v"), "", exists), std::nullopt);
    EXPECT_TRUE(asked.isEmpty());
}

TEST(AttachmentPath, ResolvesToTheFirstExistingCandidate)
{
    // Nothing lies at the root, and the other two places both have the file, so the result shows
    // that the attachments folder comes before the note's.
    const QSet<QString> files{"/v/attachments/pic.png", "/v/Notes/pic.png"};
    const auto exists = [&](const QString &path) { return files.contains(path); };
    EXPECT_EQ(AttachmentPath::resolve("pic.png", root, QStringLiteral("/v/Notes"), "attachments", exists),
              QStringLiteral("/v/attachments/pic.png"));
    EXPECT_EQ(AttachmentPath::resolve("nope.png", root, QStringLiteral("/v/Notes"), "attachments", exists), std::nullopt);
}

TEST(AttachmentImport, DestinationCountsUpToAFreeName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"photo.png", "photo 2.png", "README"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Counting starts at 2 and the number goes before the extension; "photo 2.png" is taken as
    // well, hence 3. A name without an extension gets the number at its end.
    EXPECT_EQ(AttachmentImport::destination("photo.png", dir.path()), dir.filePath("photo 3.png"));
    EXPECT_EQ(AttachmentImport::destination("README", dir.path()), dir.filePath("README 2"));
    EXPECT_EQ(AttachmentImport::destination("new.pdf", dir.path()), dir.filePath("new.pdf"));
    // The name of a file from elsewhere never leaves the folder.
    EXPECT_EQ(AttachmentImport::destination("/etc/../x/photo.png", dir.path()), dir.filePath("photo 3.png"));
    // Neither ".." nor an empty string leaves a file name to use, so there is no destination.
    EXPECT_EQ(AttachmentImport::destination("..", dir.path()), std::nullopt);
    EXPECT_EQ(AttachmentImport::destination("", dir.path()), std::nullopt);
}

TEST(AttachmentImport, NamesAndMarkdown)
{
    const QDateTime date(QDate(2024, 6, 12), QTime(9, 5, 7), QTimeZone::systemTimeZone());
    const QString name = AttachmentImport::name("Pasted Image", date, "png");
    // Each part of the time is padded to two digits and separated by dots, since a colon isn't
    // allowed in file names on every system.
    EXPECT_EQ(name, "Pasted Image 2024-06-12 at 09.05.07.png");
    // An image gets the leading exclamation mark and other files a plain link. The label is the
    // name without its extension unless one is given, and the slash after the folder isn't
    // doubled.
    EXPECT_EQ(AttachmentImport::markdown("attachments/", name),
              "![Pasted Image 2024-06-12 at 09.05.07](attachments/Pasted%20Image%202024-06-12%20at%2009.05.07.png)");
    EXPECT_EQ(AttachmentImport::markdown(" / ", "Report.pdf"), "[Report](Report.pdf)");
    EXPECT_EQ(AttachmentImport::markdown("files", "Report.pdf", QStringLiteral("the report")), "[the report](files/Report.pdf)");
}

TEST(ImageFiles, IsImageByLastExtensionInAnyCase)
{
    EXPECT_TRUE(ImageFiles::isImage("Scan.JPG"));
    EXPECT_TRUE(ImageFiles::isImage("a/b.c/photo.tif"));
    EXPECT_FALSE(ImageFiles::isImage("diagram.svg"));
    // Without a dot there is no extension, even if the whole name spells one.
    EXPECT_FALSE(ImageFiles::isImage("png"));
    EXPECT_FALSE(ImageFiles::isImage("photo.png.md"));
}

TEST(MarkdownFileLink, EscapesTheLabelAndEncodesThePath)
{
    EXPECT_EQ(MarkdownFileLink::markdown("attachments/My Photo.png", "My [photo]"),
              "![My \\[photo\\]](attachments/My%20Photo.png)");
    EXPECT_EQ(MarkdownFileLink::markdown("docs/a.pdf", "A & B"), "[A &amp; B](docs/a.pdf)");
    // Each line break in the label becomes a character reference, with "\r\n" giving two, so the
    // link stays on one line. The backslash is itself escaped: "a\*" becomes an escaped backslash
    // followed by an escaped asterisk.
    EXPECT_EQ(MarkdownFileLink::markdown("x.pdf", "a\\*_`!<>\r\nb\rc\nd"),
              "[a\\\\\\*\\_\\`\\!\\<\\>&#13;&#10;b&#13;c&#10;d](x.pdf)");
    // Slashes stay, as they separate folders. Parentheses are encoded because a closing one could
    // end the link's target early, and é becomes its two UTF-8 bytes.
    EXPECT_EQ(MarkdownFileLink::encodePath(QStringLiteral("a-b_c.~/é (1)%.png")), "a-b_c.~/%C3%A9%20%281%29%25.png");
}
