/*
 * Checks the way from dropped or pasted data to cards on a canvas board. The classifier turns URLs
 * and text into items, the layout finds frames around a point, and the view places the items as
 * one undo step, passing pictures through an import hook. Temporary folders stand for a vault and
 * the world outside it, and the board's hooks are replaced with ones that record what they were
 * given. Picture data without a file goes through a temporary file, and the tests also follow who
 * removes it and when.
 */
#include "CanvasBoardEditFixture.h"

#include "Shared/CanvasBoardKit/CanvasDropClassifier.h"
#include "Shared/CanvasBoardKit/CanvasDropLayout.h"
#include "Shared/CanvasBoardKit/CanvasLink.h"
#include "TovelText/Pasteboard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Encodes a plain red picture in memory. Only its pixel size matters to the tests, because card
// sizes are worked out from it.
QByteArray pngBytes(int width, int height, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// ASSERT needs a function returning void, and it leaves only this helper: the caller carries on
// after a failed open, with the failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A vault folder with a note, a PDF and a picture, and a folder outside it.
struct Vault {
    // Must stay the first member, since the two paths below are initialised from it in declaration
    // order. The folder and its contents go when the struct is destroyed.
    QTemporaryDir root;
    QString vault = root.filePath("vault");
    QString outside = root.filePath("outside");
    Vault()
    {
        QDir().mkpath(vault);
        QDir().mkpath(outside);
        writeFile(vault + "/Note.md", "# Note");
        writeFile(vault + "/paper.pdf", "%PDF");
        writeFile(vault + "/pic.png", pngBytes(840, 420));
        writeFile(outside + "/report.txt", "text");
        writeFile(outside + "/photo.png", pngBytes(100, 50));
    }
    CanvasDropContext context() const
    {
        CanvasDropContext c;
        // Holds `this`, so a context must not outlive its Vault. The slash belongs to the prefix
        // test, so a sibling folder such as "vault2" does not count as inside; "<vault>/paper.pdf"
        // gives "paper.pdf".
        c.vaultRelative = [this](const QUrl &url) -> std::optional<QString> {
            const QString path = url.toLocalFile();
            if (!path.startsWith(vault + "/"))
                return std::nullopt;
            return path.mid(vault.size() + 1);
        };
        // Knows a single note, by its name with or without the extension; both give the same vault
        // path.
        c.resolveNote = [](const QString &name) -> std::optional<QString> {
            if (name == "Note" || name == "Note.md")
                return QStringLiteral("Note.md");
            return std::nullopt;
        };
        return c;
    }
    QUrl url(const QString &path) const { return QUrl::fromLocalFile(path); }
};

// An empty board whose hooks lead to its own Vault. Beeps and import attempts are recorded, and
// imports can be made to fail as a whole or for one file name.
struct DropBoard : EditBoard {
    Vault v;
    MemoryPasteboard pasteboard;
    int beeps = 0;
    QStringList imported;
    bool importFails = false;
    // The base class is built before `v`, so the hooks that use the vault are installed in the
    // body, when both are ready.
    DropBoard() : EditBoard(R"({"nodes":[]})")
    {
        view->setPasteboard(&pasteboard);
        view->systemBeep = [this] { ++beeps; };
        view->vaultRelative = [this](const QString &path) { return v.context().vaultRelative(QUrl::fromLocalFile(path)); };
        view->resolveNote = v.context().resolveNote;
        // Records the path before deciding, so a test can also look at the file of a failed
        // import. Nothing is copied: the result is only the path a card will store. "bad.png"
        // fails by name, which lets one placement mix failing and working items.
        view->importFile = [this](const QString &path) -> std::optional<QString> {
            imported.append(path);
            if (importFails || QFileInfo(path).fileName() == "bad.png")
                return std::nullopt;
            return "attachments/" + QFileInfo(path).fileName();
        };
        view->resolveImage = [this](const QString &file) -> std::optional<QString> { return v.vault + "/" + file; };
    }
    void paste(QMimeData *data)
    {
        pasteboard.setMimeData(data);
        view->paste();
    }
};

// The caller owns the result. A part that is not given is not set at all, so the receiver sees
// missing text, not empty text.
QMimeData *mime(const QList<QUrl> &urls, const QString &text = {}, const QByteArray &png = {})
{
    auto *data = new QMimeData;
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!text.isNull())
        data->setText(text);
    if (!png.isEmpty())
        data->setData(Pasteboard::png, png);
    return data;
}

} // namespace

TEST(CanvasDropLayout, RowsOfAtMost1100CentredOnThePoint)
{
    // Three cards and two gaps of 24 take 3 * 260 + 48 = 828, so the row runs from -414 to 414 and
    // the second card starts at -414 + 260 + 24 = -130.
    const QList<QRectF> three = CanvasDropLayout::frames({{260, 160}, {260, 160}, {260, 160}}, {0, 0});
    EXPECT_EQ(three, (QList<QRectF>{{-414, -80, 260, 160}, {-130, -80, 260, 160}, {154, -80, 260, 160}}));

    // A fourth card would make the row 828 + 24 + 260 = 1112 wide, over the limit of 1100, so it
    // starts a second row centred on its own. Both rows with their gap are 344 high, which puts
    // the top at 500 - 172 = 328.
    const QList<QRectF> four = CanvasDropLayout::frames(QList<QSizeF>(4, QSizeF(260, 160)), {1000, 500});
    ASSERT_EQ(four.size(), 4);
    EXPECT_EQ(four[0].top(), four[2].top());
    EXPECT_EQ(four[2].right() - four[0].left(), 828);
    EXPECT_EQ(four[3].top(), four[0].bottom() + 24);
    EXPECT_EQ(four[3].center().x(), 1000);
    EXPECT_EQ(four[0].top(), 500 - (160 * 2 + 24) / 2);
    EXPECT_TRUE(CanvasDropLayout::frames({}, {0, 0}).isEmpty());
}

TEST(CanvasDropClassifier, FilesAndTextBecomeTheRightItems)
{
    Vault v;
    const CanvasDropContext c = v.context();
    using Item = CanvasDropItem;
    // Files win over text, and a web address in the list is dropped when a file stands beside it.
    // A picture becomes an image item even inside the vault. Text is trimmed before it is matched
    // as a link or a note, but "example.com/path" has no scheme and stays text, as does a path
    // broken by a line feed. Blank text gives no item.
    const struct {
        QList<QUrl> urls;
        std::optional<QString> text;
        QList<Item> expected;
    } cases[] = {
        {{v.url(v.vault + "/pic.png")}, std::nullopt, {Item::image(v.url(v.vault + "/pic.png"))}},
        {{v.url(v.vault + "/Note.md")}, QString("ignored"), {Item::note("Note.md")}},
        {{v.url(v.vault + "/paper.pdf")}, std::nullopt, {Item::vaultFile("paper.pdf")}},
        {{v.url(v.outside + "/report.txt"), QUrl("https://example.com")}, std::nullopt,
         {Item::externalFile(v.outside + "/report.txt")}},
        {{}, QString("example.com/path"), {Item::text("example.com/path")}},
        {{}, QString("  https://example.com/a.png \n"), {Item::link("https://example.com/a.png")}},
        {{}, QString(" Note "), {Item::note("Note.md")}},
        {{}, v.outside + "/report.txt", {Item::externalFile(v.outside + "/report.txt")}},
        {{}, v.outside + "/rep\nort.txt", {Item::text(v.outside + "/rep\nort.txt")}},
        {{}, QString("  \n"), {}},
        {{}, std::nullopt, {}},
    };
    for (const auto &item : cases)
        EXPECT_EQ(CanvasDropClassifier::classify(item.urls, item.text, c), item.expected)
            << (item.text ? item.text->toStdString() : "files");
}

TEST(CanvasLink, OpenableAddressesOfLinkCards)
{
    // A null `expected` means the address must not open. An address without a scheme gets https,
    // and "localhost:8080" must not be read as a scheme named localhost. An accepted scheme keeps
    // its spelling, capitals included. The refused ones have another scheme, a port that is not a
    // number, a space in the host, no dot, or a last label with a digit or a trailing hyphen.
    const struct {
        const char *address;
        const char *expected;
    } cases[] = {
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"localhost:8080/path", "https://localhost:8080/path"},
        {"  example.com/a?b#c ", "https://example.com/a?b#c"},
        {"HTTPS://Example.com", "HTTPS://Example.com"},
        {"host.exampl-", nullptr},
        {"example.com:80a", nullptr},
        {"ftp://example.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"https://exa mple.com", nullptr},
        {"example", nullptr},
        {"example.c0m", nullptr},
        {"", nullptr},
    };
    for (const auto &item : cases) {
        const std::optional<QUrl> url = CanvasLink::openableURL(QString::fromUtf8(item.address));
        if (item.expected)
            EXPECT_EQ(url, QUrl(QString::fromUtf8(item.expected))) << item.address;
        else
            EXPECT_EQ(url, std::nullopt) << item.address;
    }
    // An explicit link needs its scheme written out; being completable with https is not enough.
    // This matches the classifier case where "example.com/path" stays text.
    EXPECT_TRUE(CanvasLink::isExplicitLink(" http://a.org/x "));
    EXPECT_FALSE(CanvasLink::isExplicitLink("a.org/x"));
}

TEST(CanvasDropItem, PictureCardSizes)
{
    Vault v;
    writeFile(v.outside + "/tall.png", pngBytes(100, 900));
    writeFile(v.outside + "/broken.png", "not a picture");
    // Pictures shrink to fit 420 on the longer side and are not enlarged: 840 x 420 halves to 420
    // x 210, 100 x 50 stays, and 100 x 900 scales by 420 / 900 to a width of 46.7, rounded to 47.
    // An unreadable file gets 320 x 240.
    EXPECT_EQ(CanvasDropItem::pictureCardSize(v.vault + "/pic.png"), QSizeF(420, 210));
    EXPECT_EQ(CanvasDropItem::pictureCardSize(v.outside + "/photo.png"), QSizeF(100, 50));
    EXPECT_EQ(CanvasDropItem::pictureCardSize(v.outside + "/tall.png"), QSizeF(47, 420));
    EXPECT_EQ(CanvasDropItem::pictureCardSize(v.outside + "/broken.png"), QSizeF(320, 240));
}

TEST(CanvasBoardDrops, ThreeFilesMakeOneRowAsOneStep)
{
    DropBoard s;
    const QPointF point(300, 200);
    QMimeData *data = mime({s.v.url(s.v.vault + "/Note.md"), s.v.url(s.v.vault + "/paper.pdf"),
                            s.v.url(s.v.outside + "/report.txt")});
    // The enter event takes whole widget pixels and the drop event a QPointF, so it is the drop
    // that carries the exact point.
    QDragEnterEvent enter(s.view->toWidget(point).toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(s.view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(s.view->toWidget(point), Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(s.view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The events only borrow the data, so it has to live until both are handled and is freed here.
    delete data;
    ASSERT_EQ(s.document().nodes().size(), 3);
    EXPECT_EQ(s.undo().undoActionName(), "Add 3 Items");
    // Board units: the empty board's origin was (0, 0).
    const QRectF first = s.node(s.nodeIds()[0]).frame();
    const QRectF last = s.node(s.nodeIds()[2]).frame();
    EXPECT_EQ(s.node(s.nodeIds()[1]).frame().left() - first.right(), 24);
    // The cards share one row, so the span from the first to the last is the whole group, and it
    // is the group that is centred on the point.
    EXPECT_EQ(QRectF(first.topLeft(), last.bottomRight()).center(), point);
    // A file outside the vault keeps its absolute path in the node.
    EXPECT_EQ(s.document().nodes()[2].file(), s.v.outside + "/report.txt");
    EXPECT_EQ(s.view->selectedIDs().size(), 3);
}

TEST(CanvasBoardDrops, UndoNamesOfAPlacement)
{
    using Item = CanvasDropItem;
    Vault v;
    // `pasting` changes the wording for pictures, text cards and groups, while the note, file and
    // link cases say "Add" even when it is true. The count is of cards placed, not items given: of
    // the three items with "bad.png" among them, two remain.
    const struct {
        QList<Item> items;
        bool pasting;
        const char *name;
    } cases[] = {
        {{Item::image(v.url(v.outside + "/photo.png"))}, true, "Paste Picture"},
        {{Item::image(v.url(v.outside + "/photo.png"))}, false, "Add Picture"},
        {{Item::note("Note.md")}, true, "Add Note to Canvas"},
        {{Item::vaultFile("paper.pdf")}, false, "Add File to Canvas"},
        {{Item::externalFile("/x/report.txt")}, true, "Add File to Canvas"},
        {{Item::link("https://a.org")}, true, "Add Link Card"},
        {{Item::text("t")}, true, "Paste Card"},
        {{Item::text("t")}, false, "Add Card"},
        {{Item::text("t"), Item::image(v.url(v.outside + "/bad.png")), Item::note("Note.md")}, true, "Paste 2 Items"},
        {{Item::text("t"), Item::link("https://a.org")}, false, "Add 2 Items"},
    };
    for (const auto &item : cases) {
        // A new board for each case, so the undo name can only come from that one placement.
        DropBoard s;
        EXPECT_TRUE(s.view->place(item.items, QPointF(100, 100), item.pasting));
        EXPECT_EQ(s.undo().undoActionName(), item.name);
    }
    DropBoard s;
    s.importFails = true;
    EXPECT_FALSE(s.view->place({Item::image(v.url(v.outside + "/photo.png"))}, QPointF(0, 0), false));
    // A placement that yields no card must not leave an empty undo step behind.
    EXPECT_FALSE(s.undo().canUndo());
    // A single picture is centred exactly on the point, at its own size.
    s.importFails = false;
    s.view->place({Item::image(v.url(v.outside + "/photo.png"))}, QPointF(200, 150), true);
    // Half of 100 x 50 taken from (200, 150) gives the corner (150, 125).
    EXPECT_EQ(s.node(s.nodeIds()[0]).frame(), QRectF(150, 125, 100, 50));
    EXPECT_EQ(s.document().nodes()[0].file(), "attachments/photo.png");
}

TEST(CanvasBoardDrops, PastedPicturesAndTheirTemporaryFiles)
{
    DropBoard s;
    // A picture link with picture data: one picture card, whose file is gone afterwards.
    s.paste(mime({}, "  https://example.com/cat.png  ", pngBytes(64, 32)));
    ASSERT_EQ(s.imported.size(), 1);
    EXPECT_TRUE(QFileInfo(s.imported[0]).fileName().startsWith("Pasted image "));
    EXPECT_FALSE(QFile::exists(s.imported[0]));
    // The folder that held the temporary file has to go as well, not just the file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(s.imported[0]).absolutePath()));
    EXPECT_EQ(s.undo().undoActionName(), "Paste Picture");
    // Without picture data, a link card; plain text beside a picture, a text card.
    s.paste(mime({}, "https://example.com/cat.png"));
    EXPECT_EQ(s.document().nodes().last().type(), CanvasDocument::NodeType::link);
    s.paste(mime({}, "a caption", pngBytes(8, 8)));
    EXPECT_EQ(s.document().nodes().last().text(), "a caption");
    // Still one import: the link had no picture data, and for the caption the text was preferred
    // to the picture.
    EXPECT_EQ(s.imported.size(), 1);
    // Nothing placed: a beep.
    s.importFails = true;
    s.paste(mime({}, {}, pngBytes(8, 8)));
    EXPECT_EQ(s.beeps, 1);
    // Clean-up happens after a failed import too. The last entry is the refused file, since the
    // hook records before it refuses.
    EXPECT_FALSE(QFile::exists(s.imported.last()));
}

TEST(CanvasBoardDrops, ThePictureFileIsPrivateAndLeftForTheExternalDropHook)
{
    DropBoard s;
    QList<QUrl> handed;
    // Returning true claims the drop, so the board adds no card. The temporary file then has to
    // outlive the call, because the receiver may read it later; removing it becomes the receiver's
    // task, done below with removeDropTemporaries.
    s.view->onExternalDrop = [&handed](const QList<QUrl> &urls, QPointF) {
        handed = urls;
        return true;
    };
    std::unique_ptr<QMimeData> data(mime({}, {}, pngBytes(8, 8)));
    EXPECT_TRUE(s.view->performDrop(*data, QPointF(10, 10)));
    ASSERT_EQ(handed.size(), 1);
    const QString path = handed[0].toLocalFile();
    ASSERT_TRUE(QFile::exists(path));
    // The folder is what is checked: neither group nor others may read or write it.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);
    EXPECT_TRUE(s.document().nodes().isEmpty());
    CanvasBoardView::removeDropTemporaries({path});
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
}

TEST(CanvasBoardDrops, AFileCardDraggedOutStaysAndIsRefusedByItsOwnBoard)
{
    DropBoard s;
    s.view->place({CanvasDropItem::vaultFile("paper.pdf")}, QPointF(150, 150), false);
    const QString id = s.nodeIds()[0];
    const QRectF before = s.node(id).frame();
    // Has a Vault of its own, so a file from the first board's vault lies outside this one.
    DropBoard other;
    QApplication::setActiveWindow(&s.scroll);
    // Starts as true so that the check below fails if the hook is never called.
    bool ownAccepted = true;
    QStringList carried;
    // Stands in for the system drag and plays both targets in turn. The data is owned by this call
    // and gone when it returns, so what the checks need is copied out.
    s.view->beginDragOut = [&](std::unique_ptr<QMimeData> data, const QImage &image, QPointF) {
        EXPECT_FALSE(image.isNull());
        carried = {data->text(), data->urls().value(0).toLocalFile()};
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(s.view, &enter);
        ownAccepted = enter.isAccepted();
        QDragEnterEvent there(QPoint(100, 100), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(other.view, &there);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(other.view, &drop);
    };
    const QPointF start = s.card(id).center();
    s.press(start);
    s.dragTo(start + QPointF(20, 0));
    // The first move of 20 stays on the board; this one goes 40 below the visible area, and there
    // the move becomes a drag out.
    s.dragTo(QPointF(start.x(), s.scroll.clipBounds().bottom() + 40));
    s.release(QPointF(start.x(), s.scroll.clipBounds().bottom() + 40));
    // Text and URL both hold the absolute path, as a vault-relative one would mean nothing to
    // another receiver.
    EXPECT_EQ(carried, (QStringList{s.v.vault + "/paper.pdf", s.v.vault + "/paper.pdf"}));
    EXPECT_FALSE(ownAccepted);
    // The sideways move made before leaving the board must not remain.
    EXPECT_EQ(s.node(id).frame(), before);
    EXPECT_EQ(s.document().nodes().size(), 1);
    ASSERT_EQ(other.document().nodes().size(), 1);
    // Outside the other board's vault: a card for the file where it is.
    EXPECT_EQ(other.document().nodes()[0].file(), s.v.vault + "/paper.pdf");
}
