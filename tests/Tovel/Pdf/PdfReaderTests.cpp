/*
 * Drives the PDF reader as a person would and checks what it shows and stores. A PdfVault puts a
 * one-page Paper.pdf on disk and opens a reader on it; selectWord and chooseHighlight then send
 * mouse and menu events to the page view, and the outcome is read from the footer, the overlays
 * and the sidecar beside the PDF. Other tests go below the widgets and call PdfMarks, PdfOverlays
 * and PdfColour directly. Fixture positions run down from the top of a page while quads and
 * overlay rectangles run up from its bottom, so comparisons flip one of them with the page height.
 */
#include "Tovel/Pdf/PdfColour.h"
#include "Tovel/Pdf/PdfDocumentText.h"
#include "Tovel/Pdf/PdfMarks.h"
#include "Tovel/Pdf/PdfPageView.h"
#include "Tovel/Pdf/TovelPDFReaderView.h"
#include "Tovel/Pdf/TovelPDFSidecar.h"
#include "Tovel/Pdf/PdfFixtures.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using PdfFixtures::baseline;

// "word" stands in both lines, so selecting it shows whether the right occurrence is marked; the
// other words appear once and can be found by their text alone.
const QStringList paperLines = {QStringLiteral("one word two"), QStringLiteral("three word four")};

// Where a word of a fixture line lies on its page, in points from the top left.
QRectF wordRect(const QString &line, int lineIndex, const QString &word)
{
    // Font and size must be the ones writePdf paints with, or the measured advances drift away
    // from the words on the page. For "four" the advance of "three word " is added to the left
    // edge of 36.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    const qreal x = PdfFixtures::left + metrics.horizontalAdvance(line.left(line.indexOf(word)));
    return QRectF(x, baseline(lineIndex) - 9, metrics.horizontalAdvance(word), 9);
}

// Delivers one left-button event straight to the widget and returns once it is handled. A move
// names no button of its own, while `buttons` is the state after the event: still LeftButton
// during the drag, NoButton at the release.
void send(QWidget *target, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags across a word of the page with the left button, as a user selects it.
void selectWord(PdfPageView *view, int page, const QRectF &word)
{
    // Both ends sit 1.5 points inside the word so that neither lands on the space beside it.
    const QPointF from = view->viewportPoint(page, QPointF(word.left() + 1.5, word.center().y()));
    const QPointF to = view->viewportPoint(page, QPointF(word.right() - 1.5, word.center().y()));
    send(view->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(view->viewport(), QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(view->viewport(), QEvent::MouseMove, to, Qt::LeftButton);
    send(view->viewport(), QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Right-clicks the view and chooses "Highlight"; false when no such menu opened.
bool chooseHighlight(PdfPageView *view)
{
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    // The view has to open its menu without waiting for it to close, because the popup is looked
    // up only after sendEvent returns.
    QApplication::sendEvent(view->viewport(), &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    // The action pointers are copied out before the menu closes and used right after, with no turn
    // of the event loop between, so a menu that is deleted later still has its action here.
    QList<QAction *> actions = menu->actions();
    menu->close();
    if (actions.size() != 1 || actions[0]->text() != QStringLiteral("Highlight"))
        return false;
    // True means only that the item was triggered. Without a selection it marks nothing, so
    // callers check the outcome themselves.
    actions[0]->trigger();
    return true;
}

// A mark made without any selection. Offset, prefix and suffix stay as the type sets them, so the
// tests rely on the quote to place it again. Each call draws a new id, which keeps two marks with
// the same quote distinct.
TovelPDFAnnotation storedMark(const QString &quote, const QList<TovelPDFAnnotation::Quad> &quads = {}, qint64 page = 0)
{
    TovelPDFAnnotation mark;
    mark.id = QUuid::createUuid();
    mark.text = quote;
    mark.page = page;
    mark.quads = quads;
    mark.colour = TovelPDFAnnotation::defaultColour();
    mark.created = mark.modified = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15, 250), Qt::UTC);
    return mark;
}

// A vault folder with one note and a one-page Paper.pdf, which is written once the base class has
// made the folder. Declare it before its readers: they are handed its store, and are then
// destroyed first.
struct PdfVault : DiskVault {
    PdfVault() : DiskVault({{QStringLiteral("Welcome.md"), "# Welcome"}}) { PdfFixtures::writePdf(path(QStringLiteral("Paper.pdf")), {paperLines}); }

    QString pdf() const { return path(QStringLiteral("Paper.pdf")); }
    QString sidecar() const { return pdf() + QStringLiteral(".annotations.json"); }

    // The view is shown at once because the tests send it events; the caller owns it. `page`
    // counts from zero.
    std::unique_ptr<TovelPDFReaderView> reader(const QString &name = QStringLiteral("Paper.pdf"), std::optional<int> page = {},
                                               bool fillsPane = true)
    {
        auto view = std::make_unique<TovelPDFReaderView>(*store, name, page, std::nullopt, fillsPane);
        view->resize(520, 700);
        view->show();
        return view;
    }

    // The default hash and length cannot belong to a real PDF: a SHA-256 digest in hex has 64
    // digits, and the file is longer than one byte. Marks stored with them count as made for
    // another state of the file, which gives a test a changed PDF without rewriting it.
    void writeSidecar(const QList<TovelPDFAnnotation> &marks, const QString &hash = QStringLiteral("0"), qint64 bytes = 1)
    {
        TovelPDFSidecar sidecar;
        sidecar.documentHash = hash;
        sidecar.documentBytes = bytes;
        sidecar.annotations = marks;
        sidecar.save(pdf());
    }
};

TEST(PdfReader, ShowsOnlyALineForAPdfThatIsNotInTheVault)
{
    PdfVault vault;
    PdfFixtures::writePdf(vault.path(QStringLiteral("My Paper.pdf")), {paperLines});
    QTemporaryDir outside;
    PdfFixtures::writePdf(outside.filePath(QStringLiteral("Elsewhere.pdf")), {paperLines});
    QFile::link(outside.filePath(QStringLiteral("Elsewhere.pdf")), vault.path(QStringLiteral("Linked.pdf")));
    QFile::link(outside.path(), vault.path(QStringLiteral("Shelf")));

    const struct {
        const char *path;
        const char *missing; // empty: the reader shows the PDF
    } cases[] = {
        {"missing.pdf", "\u201Cmissing.pdf\u201D is not in this vault."},
        {"Gone%20Away.pdf", "\u201CGone%20Away.pdf\u201D is not in this vault."},
        {"../Paper.pdf", "\u201C../Paper.pdf\u201D is not in this vault."},
        {"Linked.pdf", "\u201CLinked.pdf\u201D is not in this vault."},
        {"My%20Paper.pdf", ""},
        {"Shelf/Elsewhere.pdf", ""},
    };
    for (const auto &c : cases) {
        const auto reader = vault.reader(QString::fromUtf8(c.path));
        EXPECT_EQ(reader->missingText(), QString::fromUtf8(c.missing)) << c.path;
        // A refused path leaves the reader with neither page view nor frame, so callers of
        // surface() must allow for null.
        EXPECT_EQ(reader->surface() == nullptr, *c.missing != 0) << c.path;
        EXPECT_EQ(reader->frame() == nullptr, *c.missing != 0) << c.path;
    }
}

// Follows highlights from the mouse to the file: a choice without a selection creates no sidecar,
// the first mark creates it and the second joins it.
TEST(PdfReader, HighlightsTheSelectedOccurrenceAndCountsTheMarks)
{
    PdfVault vault;
    const auto reader = vault.reader();
    PdfPageView *surface = reader->surface();
    ASSERT_TRUE(surface && surface->document());
    EXPECT_EQ(reader->footerTexts(), (QStringList{QStringLiteral("Paper.pdf"), QStringLiteral("Select text to highlight")}));

    // Nothing selected: the menu's item does nothing.
    ASSERT_TRUE(chooseHighlight(surface));
    EXPECT_TRUE(reader->marks().annotations().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(vault.sidecar()));

    selectWord(surface, 0, wordRect(paperLines[1], 1, QStringLiteral("word")));
    ASSERT_TRUE(surface->selection());
    EXPECT_EQ(surface->selection()->text(), QStringLiteral("word"));
    ASSERT_TRUE(chooseHighlight(surface));
    EXPECT_EQ(reader->footerTexts(), (QStringList{QStringLiteral("Paper.pdf"), QStringLiteral("1 mark")}));
    EXPECT_FALSE(surface->selection());
    ASSERT_TRUE(QFileInfo::exists(vault.sidecar()));

    // The second "word" of the page, with its own context; its one quad covers the second line.
    // The offset counts user-perceived characters: the line break between the lines is one.
    const PdfPageText pageText(surface->document()->getAllText(0).text());
    const TovelPDFAnnotation mark = TovelPDFSidecar::load(vault.pdf())->annotations.at(0);
    EXPECT_EQ(mark.text, QStringLiteral("word"));
    // lastIndexOf counts UTF-16 units and characterAt turns that into characters. Where the page
    // text breaks lines with CR LF, the second "word" starts at unit 20 but at character 19: 12
    // for the first line, 1 for the break, 6 for "three ".
    EXPECT_EQ(mark.offset, pageText.characterAt(pageText.text().lastIndexOf(QStringLiteral("word"))));
    EXPECT_EQ(pageText.slice(mark.offset, mark.offset + 4), QStringLiteral("word"));
    EXPECT_TRUE(mark.prefix.endsWith(QStringLiteral("three "))) << mark.prefix.toStdString();
    EXPECT_EQ(mark.suffix, QStringLiteral(" four"));
    EXPECT_EQ(mark.colour, QStringLiteral("FFD54A"));
    EXPECT_EQ(mark.created, mark.modified);
    ASSERT_EQ(mark.quads.size(), 1);
    const qreal pageHeight = surface->document()->pagePointSize(0).height();
    const qreal top = pageHeight - mark.quads[0].y - mark.quads[0].height; // back to the top-left origin
    EXPECT_NEAR(top + mark.quads[0].height / 2, baseline(1) - 4, 6);
    ASSERT_EQ(surface->overlays().size(), 1);

    selectWord(surface, 0, wordRect(paperLines[0], 0, QStringLiteral("one")));
    ASSERT_TRUE(chooseHighlight(surface));
    EXPECT_EQ(reader->footerTexts(), (QStringList{QStringLiteral("Paper.pdf"), QStringLiteral("2 marks")}));
    EXPECT_EQ(TovelPDFSidecar::load(vault.pdf())->annotations.size(), 2);
}

// The stored offset alone would mislead here. The new line adds 16 characters and a break, which
// moves the first "word" from 4 to 21 and the marked one from 19 to 36. Offset 19 is now closest
// to the wrong one, and only the prefix "three " and suffix " four" tell them apart.
TEST(PdfReader, FindsTheSelectedOccurrenceAgainAfterALineIsInsertedAbove)
{
    PdfVault vault;
    {
        // This reader is gone before the PDF is rewritten, so the next one has to place the mark
        // from the sidecar.
        const auto reader = vault.reader();
        selectWord(reader->surface(), 0, wordRect(paperLines[1], 1, QStringLiteral("word")));
        ASSERT_TRUE(chooseHighlight(reader->surface()));
    }
    PdfFixtures::writePdf(vault.pdf(), {{QStringLiteral("a new first line"), paperLines[0], paperLines[1]}});
    const auto reader = vault.reader();
    EXPECT_TRUE(reader->marks().documentChanged());
    EXPECT_EQ(reader->marks().orphanCount(), 0);
    EXPECT_EQ(reader->footerTexts(), (QStringList{QStringLiteral("Paper.pdf"),
                                                  QStringLiteral("This PDF changed since these marks were made"),
                                                  QStringLiteral("1 mark")}));
    ASSERT_EQ(reader->surface()->overlays().size(), 1);
    const PdfOverlay overlay = reader->surface()->overlays().at(0);
    const qreal pageHeight = reader->surface()->document()->pagePointSize(0).height();
    EXPECT_NEAR(pageHeight - overlay.rect.center().y(), baseline(2) - 4, 6);
}

// Each round stores one mark whose text is on the page and one or two whose text is not, to cover
// singular and plural wording. Marks without a place still count: with one orphan the footer says
// "2 marks" over a single overlay, and a new highlight makes it "3 marks".
TEST(PdfReader, CountsMarksThatNoLongerFindTheirTextInAChangedPdf)
{
    for (int orphans : {1, 2}) {
        PdfVault vault;
        QList<TovelPDFAnnotation> marks{storedMark(QStringLiteral("three"))};
        for (int i = 0; i < orphans; ++i)
            marks.append(storedMark(QStringLiteral("vanished words")));
        vault.writeSidecar(marks);
        const auto reader = vault.reader();
        const QString orphanText = orphans == 1 ? QStringLiteral("1 mark could not be placed")
                                                : QStringLiteral("2 marks could not be placed");
        const QString count = QString::number(orphans + 1) + QStringLiteral(" marks");
        EXPECT_EQ(reader->footerTexts(), (QStringList{QStringLiteral("Paper.pdf"),
                                                      QStringLiteral("This PDF changed since these marks were made"),
                                                      orphanText, count}));
        EXPECT_EQ(reader->surface()->overlays().size(), 1);

        // A new highlight stamps the PDF's digest on the sidecar; the orphan count waits for the next load.
        selectWord(reader->surface(), 0, wordRect(paperLines[0], 0, QStringLiteral("two")));
        ASSERT_TRUE(chooseHighlight(reader->surface()));
        const QString newCount = QString::number(orphans + 2) + QStringLiteral(" marks");
        EXPECT_EQ(reader->footerTexts(), (QStringList{QStringLiteral("Paper.pdf"), orphanText, newCount}));
        // Showing the reader again loads the sidecar anew. It now carries this PDF's digest, so
        // the orphans are no longer reported, though they stay in the total.
        reader->hide();
        reader->show();
        EXPECT_EQ(reader->footerTexts(), (QStringList{QStringLiteral("Paper.pdf"), newCount}));
    }
}

// The sidecar's path is a link to a file outside the vault that does not exist, and saving through
// it is refused. The new mark must then leave the list again, so that the footer does not count
// what the disk lacks. The reason goes to the store's error message.
TEST(PdfReader, TakesBackAHighlightThatCannotBeSaved)
{
    PdfVault vault;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("marks.json"));
    ASSERT_TRUE(QFile::link(target, vault.sidecar()));
    const auto reader = vault.reader();
    selectWord(reader->surface(), 0, wordRect(paperLines[0], 0, QStringLiteral("two")));
    ASSERT_TRUE(chooseHighlight(reader->surface()));
    EXPECT_TRUE(reader->marks().annotations().isEmpty());
    EXPECT_EQ(reader->footerTexts().last(), QStringLiteral("Select text to highlight"));
    ASSERT_TRUE(vault.store->errorMessage());
    EXPECT_TRUE(vault.store->errorMessage()->startsWith(QStringLiteral("Couldn't save the highlight: ")));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(PdfReader, ReadOnlyFolderRefusesTheSave)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    PdfVault vault;
    const QString folder = vault.path(QStringLiteral("Locked"));
    PdfFixtures::writePdf(folder + QStringLiteral("/Paper.pdf"), {paperLines});
    // The PDF has to be in place before this, since the folder takes no new file afterwards.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    PdfMarks marks(vault.root, {});
    const std::optional<QString> failure = marks.add(folder + QStringLiteral("/Paper.pdf"), storedMark(QStringLiteral("two")));
    // Write permission returns before the assertions: a failing ASSERT_TRUE leaves the test at
    // once, and the folder could then not be emptied.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Couldn't save the highlight: ")));
    EXPECT_TRUE(marks.annotations().isEmpty());
}

// Two rounds share one PdfMarks. The first unreadable file ends up as .bak; that name is then
// taken, so the second becomes ".bak 2". Each file holds its own suffix as content, so a mix-up
// shows. The second load must also drop the mark added in the first round.
TEST(PdfMarks, MovesAnUnreadableSidecarAsideInsteadOfReplacingIt)
{
    PdfVault vault;
    PdfMarks marks(vault.root, {});
    for (const QString &aside : {QStringLiteral(".bak"), QStringLiteral(".bak 2")}) {
        vault.write(QStringLiteral("Paper.pdf.annotations.json"), "{ not json " + aside.toUtf8());
        marks.load(vault.pdf());
        EXPECT_TRUE(marks.annotations().isEmpty());
        // add returns an error text, or nothing on success, so EXPECT_FALSE asserts that the mark
        // was saved.
        EXPECT_FALSE(marks.add(vault.pdf(), storedMark(QStringLiteral("two"))));
        EXPECT_EQ(vault.read(QStringLiteral("Paper.pdf.annotations.json") + aside), "{ not json " + aside.toUtf8());
        ASSERT_TRUE(TovelPDFSidecar::load(vault.pdf()));
    }
}

// Version 7 with an unknown member still loads, and the next save writes version 1 without that
// member. The file was readable, so it is not set aside and no .bak appears.
TEST(PdfMarks, RewritesAnOlderVersionAsVersionOneWithoutUnknownMembers)
{
    PdfVault vault;
    vault.writeSidecar({storedMark(QStringLiteral("two"))});
    QByteArray text = vault.read(QStringLiteral("Paper.pdf.annotations.json"));
    text.replace("\"version\": 1", "\"version\": 7, \"future\": true");
    vault.write(QStringLiteral("Paper.pdf.annotations.json"), text);

    PdfMarks marks(vault.root, {});
    marks.load(vault.pdf());
    ASSERT_EQ(marks.annotations().size(), 1);
    EXPECT_TRUE(marks.documentChanged());
    EXPECT_FALSE(marks.add(vault.pdf(), storedMark(QStringLiteral("one"))));
    // Saving stamps the digest and length of the PDF at hand, which ends the changed state that
    // writeSidecar's made-up hash had caused.
    EXPECT_FALSE(marks.documentChanged());
    const QByteArray written = vault.read(QStringLiteral("Paper.pdf.annotations.json"));
    EXPECT_TRUE(written.contains("\"version\": 1"));
    EXPECT_FALSE(written.contains("future"));
    EXPECT_FALSE(QFileInfo::exists(vault.sidecar() + QStringLiteral(".bak")));
}

// Four marks give five overlays, in the order of the marks and one for each rectangle. `stored`
// keeps its quad; pastTheEnd names page 5 of a one-page PDF and noQuads has no rectangle, so both
// are found by their quote; the note's two quads take places 3 and 4. No sidecar exists yet to
// contradict the stored rectangles.
TEST(PdfOverlays, DrawsStoredLinesWhileTheyFitAndReanchorsTheRest)
{
    PdfVault vault;
    QPdfDocument document(nullptr);
    ASSERT_EQ(document.load(vault.pdf()), QPdfDocument::Error::None);
    const PdfDocumentText pages(document);

    TovelPDFAnnotation stored = storedMark(QStringLiteral("one"), {{10, 20, 30, 12}});
    TovelPDFAnnotation pastTheEnd = storedMark(QStringLiteral("four"), {{10, 20, 30, 12}}, 5);
    TovelPDFAnnotation noQuads = storedMark(QStringLiteral("three"));
    TovelPDFAnnotation note = storedMark(QStringLiteral("two"), {{1, 2, 3, 4}, {5, 6, 7, 8}});
    note.kind = TovelPDFAnnotation::Kind::note;
    note.comment = QStringLiteral("check this");
    const std::optional<QList<PdfOverlay>> overlays = PdfOverlays::build(vault.pdf(), {stored, pastTheEnd, noQuads, note}, pages);
    ASSERT_TRUE(overlays);
    ASSERT_EQ(overlays->size(), 5);
    EXPECT_EQ(overlays->at(0).rect, QRectF(10, 20, 30, 12));
    const qreal height = document.pagePointSize(0).height();
    EXPECT_NEAR(height - overlays->at(1).rect.center().y(), baseline(1) - 4, 6);
    EXPECT_NEAR(overlays->at(1).rect.left(), wordRect(paperLines[1], 1, QStringLiteral("four")).left(), 3);
    EXPECT_NEAR(height - overlays->at(2).rect.center().y(), baseline(1) - 4, 6);
    for (int i : {3, 4}) {
        EXPECT_EQ(overlays->at(i).kind, TovelPDFAnnotation::Kind::note);
        EXPECT_EQ(overlays->at(i).comment, QStringLiteral("check this"));
    }
    EXPECT_EQ(overlays->at(4).rect, QRectF(5, 6, 7, 8));

    // Once the sidecar no longer matches, stored lines are not trusted either.
    vault.writeSidecar({stored});
    const std::optional<QList<PdfOverlay>> changed = PdfOverlays::build(vault.pdf(), {stored}, pages);
    ASSERT_TRUE(changed && changed->size() == 1);
    // The same mark is now found by its text: its left edge moves from the stored 10 to 36, where
    // "one" begins.
    EXPECT_NEAR(changed->at(0).rect.left(), PdfFixtures::left, 3);

    // A PDF that is not there gives no list at all, which a caller can tell from an empty one.
    EXPECT_FALSE(PdfOverlays::build(vault.path(QStringLiteral("gone.pdf")), {stored}, pages));
}

TEST(PdfOverlays, ReadsColoursInEitherCaseAndFallsBackToYellow)
{
    const QColor expected(0xFF, 0xD5, 0x4A);
    for (const char *hex : {"FFD54A", "#ffd54a", "ffd54a"})
        EXPECT_EQ(PdfColour::markColour(QString::fromUtf8(hex)), expected) << hex;
    // Six hex digits with at most one leading # are accepted. "+FFD54" and " FFD54" are six
    // characters long too, and a lenient number parser would take them, so the length and a
    // successful conversion are not enough.
    for (const char *hex : {"FFD54", "GGGGGG", "##FFD54A", "+FFD54", " FFD54", ""}) {
        EXPECT_FALSE(PdfColour::fromTovelHex(QString::fromUtf8(hex))) << hex;
        EXPECT_EQ(PdfColour::markColour(QString::fromUtf8(hex)), QColor(255, 204, 0)) << hex;
    }
}

// Pages count from zero: of three pages 2 is the last, and both 3 and -1 fall back to the first.
TEST(PdfReader, StartsOnItsPageWhenThePdfHasIt)
{
    PdfVault vault;
    PdfFixtures::writePdf(vault.pdf(), {paperLines, paperLines, paperLines});
    for (const auto &[page, expected] : {std::pair{1, 1}, {2, 2}, {3, 0}, {-1, 0}}) {
        const auto reader = vault.reader(QStringLiteral("Paper.pdf"), page, false);
        EXPECT_EQ(reader->surface()->currentPage(), expected) << page;
    }
}

TEST(PdfReader, IsFixedInANoteAndGrowsInAPane)
{
    PdfVault vault;
    QWidget host;
    host.resize(600, 900);
    auto *layout = new QVBoxLayout(&host);
    auto *inNote = new TovelPDFReaderView(*vault.store, QStringLiteral("Paper.pdf"), {}, {}, false);
    auto *inPane = new TovelPDFReaderView(*vault.store, QStringLiteral("Paper.pdf"), {}, {}, true);
    layout->addWidget(inNote);
    // The stretch of 1 gives this view the spare height of the host, while the one above keeps its
    // fixed height. The layout makes the host parent of both, so they are destroyed before the
    // vault.
    layout->addWidget(inPane, 1);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(inNote->frame()->height(), TovelPDFReaderView::noteHeight);
    EXPECT_GT(inPane->frame()->height(), TovelPDFReaderView::minimumPaneHeight);
    EXPECT_EQ(inPane->frame()->minimumHeight(), TovelPDFReaderView::minimumPaneHeight);
}

// grab() paints the view and so makes it render. A few pages fit on screen, which bounds the first
// count at 3, and the jump to the end leaves room for 3 more. Rendering the pages jumped over
// would go far past 6.
TEST(PdfPageView, RendersOnlyThePagesOnScreen)
{
    QTemporaryDir folder;
    QList<QStringList> pages;
    for (int i = 0; i < 40; ++i)
        pages.append({QStringLiteral("page %1").arg(i)});
    PdfFixtures::writePdf(folder.filePath(QStringLiteral("Long.pdf")), pages);
    PdfPageView view;
    view.resize(400, 500);
    view.open(folder.filePath(QStringLiteral("Long.pdf")), std::nullopt);
    view.grab();
    EXPECT_GE(view.renderCount(), 1);
    EXPECT_LE(view.renderCount(), 3);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.grab();
    EXPECT_LE(view.renderCount(), 6);
}

} // namespace
