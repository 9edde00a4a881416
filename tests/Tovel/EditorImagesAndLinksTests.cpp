// Inline images, link targets and link clicks of the editor.
#include "EditorHostFixture.h"
#include "WorkspaceFakes.h"

#include "Tovel/Editor/TovelImageAttachment.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/TextAttachment.h"
#include "TovelText/TextContainer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A desktop that records the addresses handed to the browser or mail client, and the files.
struct RecordingWorkspace final : Workspace {
    QList<QUrl> urls;
    QStringList files;
    bool isReadable(const QString &path) override { return QFileInfo(path).isReadable(); }
    QStringList applicationsToOpen(const QString &) override { return {}; }
    std::optional<QString> defaultApplicationToOpen(const QString &) override { return std::nullopt; }
    QString ownApplication() override { return {}; }
    void open(const QString &fileUrl) override { files.append(fileUrl); }
    void open(const QString &, const QString &) override {}
    void reveal(const QString &) override {}
    void openUrl(const QUrl &url) override { urls.append(url); }
};

// Creates the folder first, since saving an image doesn't make missing ones. An ASSERT in a helper
// leaves only the helper: a failed write is reported, but the test goes on.
void writePng(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(image.save(path, "PNG")) << qPrintable(path);
}

void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Opens notes against a temporary vault, with the desktop replaced and refusals and app links
// collected. The callbacks reach back into this object; that holds because TearDown() drops the
// view and host before these members are destroyed.
class EditorImagesTest : public EditorHostTest {
protected:
    QTemporaryDir vault;
    RecordingWorkspace workspace;
    // Declared after workspace so that it is destroyed first, while the workspace it was given
    // still exists.
    Desktop::Scoped desktop{{&workspace, nullptr, nullptr}};
    QStringList refusals;
    QList<QUrl> appLinks;

    QString inVault(const QString &relative) const { return vault.filePath(relative); }

    TovelNSTextView &openNote(const QString &text, const QString &noteFolder = QString())
    {
        return make(text, [&](TovelTextView &p) {
            p.vaultRoot = vault.path();
            p.noteFolder = noteFolder.isEmpty() ? vault.path() : noteFolder;
            p.onExternalLinkRefused = [this](const QString &message) { refusals.append(message); };
            p.onAppLink = [this](const QUrl &url) { appLinks.append(url); };
        });
    }

    // A picture takes the place of its Markdown as one attachment character, so counting those
    // counts the pictures.
    qsizetype pictureCount() const { return view->string().count(QChar(attachmentCharacter)); }

    // The width the layout gave the picture's glyph, and the height of the box the picture chose
    // in that line (the glyph's bounding rectangle is as tall as the whole line).
    QSizeF pictureSize(qsizetype index)
    {
        LayoutManager &manager = *view->layoutManager();
        TextContainer *container = view->textContainer();
        manager.ensureLayoutForTextContainer(container);
        const QRectF glyph = manager.boundingRectForGlyphRange({index, 1}, container);
        const auto attachment = storage().attribute(TextAttribute::attachment, index).object<TextAttachment>();
        if (!attachment)
            return glyph.size();
        // The attachment chooses its box for a line, so one is rebuilt here from the full
        // container width and the glyph's own y and height. Only the height is taken from that
        // box; the width comes from the glyph.
        const QRectF line(0, glyph.y(), container->width(), glyph.height());
        return {glyph.width(), attachment->attachmentBounds(container, line, glyph.topLeft(), index).height()};
    }
};

} // namespace

// missing.png doesn't exist and broken.png exists but can't be decoded, so both stay as text. The
// one picture shortens the view's string, while its Markdown is kept in the tovelImageSource
// attribute and comes back in currentMarkdown().
TEST_F(EditorImagesTest, OnlyAnImageThatResolvesBecomesAPictureAndTheMarkdownStays)
{
    writePng(inVault(QStringLiteral("pic.png")), {8, 4});
    writeFile(inVault(QStringLiteral("broken.png")), "not a picture at all");
    const QString markdown = QStringLiteral("A ![gone](missing.png) and ![bad](broken.png) and ![b](pic.png) end");
    openNote(markdown);

    EXPECT_EQ(pictureCount(), 1);
    EXPECT_EQ(view->string(), QStringLiteral("A ![gone](missing.png) and ![bad](broken.png) and \uFFFC end"));
    const qsizetype picture = view->string().indexOf(QChar(attachmentCharacter));
    EXPECT_EQ(storage().attribute(EditorAttribute::tovelImageSource, picture).string(), QStringLiteral("![b](pic.png)"));
    EXPECT_EQ(coordinator().currentMarkdown(), markdown);

    // An edit writes the Markdown back with the source in place, and re-styling the paragraph
    // keeps the picture.
    view->setSelectedRange({view->string().size(), 0});
    view->insertText(QStringLiteral("!"));
    EXPECT_EQ(draft, markdown + QLatin1Char('!'));
    EXPECT_EQ(pictureCount(), 1);
    EXPECT_TRUE(storage().attribute(TextAttribute::attachment, picture).object<TovelImageAttachment>());

    // Deleting the picture's character takes its source with it.
    view->setSelectedRange({picture, 1});
    // One deleted character takes all of "![b](pic.png)" out of the draft. The spaces on both
    // sides stay, hence two before "end!".
    view->deleteBackward();
    EXPECT_EQ(draft, QStringLiteral("A ![gone](missing.png) and ![bad](broken.png) and  end!"));
}

TEST_F(EditorImagesTest, PicturesShrinkToTheColumnAndNeverGrow)
{
    writePng(inVault(QStringLiteral("wide.png")), {2000, 300});
    writePng(inVault(QStringLiteral("small.png")), {20, 10});
    openNote(QStringLiteral("![w](wide.png)\n\n![s](small.png)"));
    view->show();
    // Each picture is one character, with two line breaks between them, so the small one is at 3.
    ASSERT_EQ(view->string(), QStringLiteral("\uFFFC\n\n\uFFFC"));

    const TextContainer &container = *view->textContainer();
    // The usable width leaves out the padding on both sides. In a column of 500 the wide picture
    // would be 300 * 500 / 2000 = 75 high; the small one keeps its 20 by 10.
    const qreal column = container.width() - 2 * container.lineFragmentPadding();
    ASSERT_GT(column, 0);
    ASSERT_LT(column, 2000);
    EXPECT_NEAR(pictureSize(0).width(), column, 0.5);
    EXPECT_NEAR(pictureSize(0).height(), std::round(300 * column / 2000), 0.5);
    EXPECT_NEAR(pictureSize(3).width(), 20, 0.5);
    EXPECT_NEAR(pictureSize(3).height(), 10, 0.5);

    // A narrower column lays the picture out again.
    view->resize(view->width() - 100, view->height());
    const qreal narrower = container.width() - 2 * container.lineFragmentPadding();
    ASSERT_LT(narrower, column);
    EXPECT_NEAR(pictureSize(0).width(), narrower, 0.5);
}

TEST(TovelImageAttachment, FitsWithinTheAvailableWidth)
{
    // The height is scaled by available over natural width and then rounded. A natural width of 0
    // has no such ratio, and a column of 0 or infinity gives nothing to shrink to, so those sizes
    // come back unchanged.
    const struct {
        QSizeF natural;
        qreal available;
        QSizeF expected;
    } cases[] = {
        {{1000, 333}, 500, {500, 167}},  // 166.5 rounds away from zero
        {{100, 50}, 500, {100, 50}},     // never grows
        {{100, 50}, 0, {100, 50}},       // no column yet
        {{100, 50}, qInf(), {100, 50}},
        {{0, 50}, 10, {0, 50}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TovelImageAttachment::fitted(c.natural, c.available), c.expected) << c.natural.width() << " in " << c.available;
}

// A name is found beside the note, in the vault's root or in its attachments folder, and is
// percent-decoded: "my%20pic.png" finds "my pic.png". A web address is refused whole, even though
// a root.png exists that its last part would match.
TEST_F(EditorImagesTest, ResolutionLooksInTheVaultOnly)
{
    writePng(inVault(QStringLiteral("attachments/my pic.png")), {4, 4});
    writePng(inVault(QStringLiteral("Notes/beside.png")), {4, 4});
    writePng(inVault(QStringLiteral("root.png")), {4, 4});
    QTemporaryDir outside;
    writePng(outside.filePath(QStringLiteral("secret.png")), {4, 4});
    // A path that climbs out of Notes to a file that does exist, so a refusal can't come from the
    // file being missing. The absolute path to the same file is refused as well.
    const QString escape = QDir(inVault(QStringLiteral("Notes"))).relativeFilePath(outside.filePath(QStringLiteral("secret.png")));
    ASSERT_TRUE(escape.startsWith(QLatin1String("../")));

    openNote(QString(), inVault(QStringLiteral("Notes")));
    EXPECT_EQ(coordinator().resolveImage(QStringLiteral("my%20pic.png")), inVault(QStringLiteral("attachments/my pic.png")));
    EXPECT_EQ(coordinator().resolveImage(QStringLiteral("beside.png")), inVault(QStringLiteral("Notes/beside.png")));
    EXPECT_EQ(coordinator().resolveImage(QStringLiteral("root.png")), inVault(QStringLiteral("root.png")));
    EXPECT_EQ(coordinator().resolveImage(QStringLiteral("nothing.png")), std::nullopt);
    EXPECT_EQ(coordinator().resolveImage(QStringLiteral("https://example.com/root.png")), std::nullopt);
    EXPECT_EQ(coordinator().resolveImage(QStringLiteral("http")), std::nullopt) << "not even a file named so is looked for";
    EXPECT_EQ(coordinator().resolveImage(escape), std::nullopt) << "nothing outside the vault is read";
    EXPECT_EQ(coordinator().resolveImage(outside.filePath(QStringLiteral("secret.png"))), std::nullopt);
}

TEST_F(EditorImagesTest, AChangedFileIsReadAgain)
{
    const QString path = inVault(QStringLiteral("pic.png"));
    writePng(path, {8, 4});
    openNote(QStringLiteral("![p](pic.png)"));
    view->show();
    ASSERT_EQ(pictureSize(0), QSizeF(8, 4));

    writePng(path, {16, 6});
    QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    // The view holds the attachment character by now, so the Markdown is set again for the image
    // to be resolved anew; forgetHighlighted() then keeps the pass from being skipped as already
    // done. Both sizes are smaller than the column and show unscaled.
    view->setString(QStringLiteral("![p](pic.png)"));
    coordinator().forgetHighlighted();
    coordinator().applyHighlighting();
    EXPECT_EQ(pictureSize(0), QSizeF(16, 6));
}

TEST(TovelTextViewCoordinator, EmbedCardWidthFollowsTheColumn)
{
    // Below 240 the column is ignored and the card is 520 wide; from 240 on it takes the column's
    // width, up to a limit, so 800 gives 560.
    const std::pair<qreal, qreal> cases[] = {{100, 520}, {239.5, 520}, {240, 240}, {500, 500}, {800, 560}};
    for (const auto &[column, width] : cases)
        EXPECT_EQ(TovelTextViewCoordinator::embedCardWidth(column), width) << column;
}

TEST(TovelTextViewCoordinator, LinkTargetsNeedASchemeAndLoseTheirTitle)
{
    // A quoted title behind the address and blanks around it are cut off. Without a scheme there
    // is no URL, so "page" gives nullopt.
    const std::pair<const char *, std::optional<QUrl>> cases[] = {
        {"https://example.com/a \"A title\"", QUrl(QStringLiteral("https://example.com/a"))},
        {"  mailto:me@example.com\t", QUrl(QStringLiteral("mailto:me@example.com"))},
        {"notes/page.md", std::nullopt},
        {"page", std::nullopt},
    };
    for (const auto &[target, url] : cases)
        EXPECT_EQ(TovelTextViewCoordinator::linkURL(QString::fromUtf8(target)), url) << target;
}

// True means the click was dealt with. A scheme in capitals passes like one in small letters; ftp
// and a relative address return false and reach neither the desktop nor onAppLink.
TEST_F(EditorImagesTest, LinkClicksByScheme)
{
    openNote(QStringLiteral("text"));
    TovelTextViewCoordinator &c = coordinator();
    EXPECT_TRUE(c.clickedOnLink(*view, QUrl(QStringLiteral("HTTPS://example.com/")), 0));
    EXPECT_TRUE(c.clickedOnLink(*view, QUrl(QStringLiteral("mailto:me@example.com")), 0));
    EXPECT_FALSE(c.clickedOnLink(*view, QUrl(QStringLiteral("ftp://example.com/")), 0));
    EXPECT_FALSE(c.clickedOnLink(*view, QUrl(QStringLiteral("relative/page")), 0));
    ASSERT_EQ(workspace.urls.size(), 2);
    EXPECT_EQ(workspace.urls.at(0).scheme().toLower(), QStringLiteral("https"));

    EXPECT_TRUE(c.clickedOnLink(*view, QUrl(QStringLiteral("tovel://note/Plans")), 0));
    EXPECT_EQ(appLinks, QList<QUrl>{QUrl(QStringLiteral("tovel://note/Plans"))}) << "routed here, not by the desktop";
    EXPECT_EQ(workspace.urls.size(), 2);
}

// The run bit alone doesn't decide: launcher.desktop is refused without it, and paper.pdf has it
// and still opens. plain.txt shows that a harmless-looking name doesn't help a text file that
// carries the bit, while notes.txt without it opens.
TEST_F(EditorImagesTest, FileLinksNeverRunAProgram)
{
    QTemporaryDir files;
    const auto path = [&](const char *name) { return files.filePath(QString::fromUtf8(name)); };
    writeFile(path("run.sh"), "#!/bin/sh\necho hi\n", true);
    writeFile(path("launcher.desktop"), "[Desktop Entry]\nType=Application\nExec=sh\n");
    writeFile(path("plain.txt"), "echo hi\n", true);
    writeFile(path("paper.pdf"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", true);
    writeFile(path("notes.txt"), "just words\n");
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("folder")));
    openNote(QStringLiteral("text"));

    const struct {
        const char *name;
        bool opens;
    } cases[] = {
        {"run.sh", false}, {"launcher.desktop", false}, {"plain.txt", false},
        {"paper.pdf", true}, {"notes.txt", true},       {"folder", true},
    };
    for (const auto &c : cases) {
        refusals.clear();
        workspace.files.clear();
        // A refused file still returns true: the click is used up, and one message naming the file
        // goes to onExternalLinkRefused.
        EXPECT_TRUE(coordinator().clickedOnLink(*view, QUrl::fromLocalFile(path(c.name)), 0)) << c.name;
        EXPECT_EQ(workspace.files.size(), c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(refusals.size(), c.opens ? 0 : 1) << c.name;
        // EXPECT doesn't stop the loop, so the list is checked for being empty before first() is
        // called on it.
        if (!c.opens && !refusals.isEmpty())
            EXPECT_TRUE(refusals.first().contains(QString::fromUtf8(c.name))) << qPrintable(refusals.first());
    }
}
