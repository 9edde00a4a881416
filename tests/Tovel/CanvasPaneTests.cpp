/*
 * Drives a CanvasView over a vault on disk and checks what it loads, saves, shows when a file
 * can't be read, and wires into its board. Most pane tests build a Pane and then act through the
 * board, through the files and their dates, or through AppSignals and CommandRouter. Edits reach
 * the disk in the background, so a test calls finishBackgroundWrites before it looks for an edit
 * in the file. An outside write is staged in three steps: write the bytes, set the date, then call
 * vaultChanged. The cache tests need no pane; they use CanvasSeedCache directly and through
 * CanvasView::documentIfReadable.
 */
#include "Tovel/Canvas/CanvasSeedCache.h"
#include "Tovel/Canvas/CanvasSurface.h"
#include "Tovel/Canvas/CanvasView.h"
#include "Tovel/CommandRouter.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Url/AppSignals.h"
#include "common/DiskVault.h"
#include "Shared/Themes/SystemSettings.h"
#include "Themes/FakeSettingsPortal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The cards span 0 to 1100 across and 0 to 800 down, more than the 800 × 600 pane, so fitting the
// board has to shrink it.
const QByteArray kTwoCards = R"({"nodes":[
    {"id":"a","type":"text","text":"A","x":0,"y":0,"width":200,"height":100},
    {"id":"b","type":"text","text":"B","x":900,"y":700,"width":200,"height":100}],"edges":[]})";

// Shares no card id with kTwoCards, so comparing whole documents tells which of the two files was
// loaded.
const QByteArray kOtherBoard = R"({"nodes":[
    {"id":"z","type":"text","text":"Z","x":40,"y":40,"width":200,"height":100}],"edges":[]})";

// Opens with ReadWrite because setFileTime needs an open file and WriteOnly alone would truncate
// it. A failed ASSERT leaves only this helper: the calling test is marked as failed but runs on.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Makes a new QFileInfo on each call, since a kept one could answer with a cached date.
QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

// A vault with a board (and a note), the pane showing the board at 800 × 600.
struct Pane {
    // Declared before the view, so destroyed after it: the view is built on this vault's store.
    DiskVault vault;
    std::unique_ptr<CanvasView> pane;

    // Isn-visible checks need a shown window, and the one turn of the event loop delivers what
    // showing has queued. The first fit is not part of this: it waits on the harness's scheduler,
    // so the magnification is still 1 when the constructor returns.
    explicit Pane(const QByteArray &boardBytes, const QString &name = QStringLiteral("Board.canvas"))
        : vault({{name, boardBytes}, {QStringLiteral("Other.canvas"), kOtherBoard}, {QStringLiteral("Note.md"), "hello"}})
    {
        pane = std::make_unique<CanvasView>(*vault.store, vault.note(name));
        pane->resize(800, 600);
        pane->show();
        QCoreApplication::processEvents();
    }

    // Null while the pane has no surface, so a test may follow this pointer only once a board has
    // loaded.
    CanvasBoardView *board() const { return pane->surface() ? pane->surface()->board() : nullptr; }
    QString path(const QString &name = QStringLiteral("Board.canvas")) const { return vault.path(name); }
    // Something else in the vault changes: the store replaces its note list.
    void vaultChanged() { vault.store->reloadNotes(); }
};

QStringList hintTexts(const CanvasView &pane)
{
    QStringList texts;
    for (const QLabel *label : pane.emptyHint()->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

TEST(CanvasPane, AnEmptyOrBlankFileShowsAnEmptyBoardWithTheHintUntilTheFirstCard)
{
    // The first is valid JSON with no nodes. The second is only white space, which is not JSON at
    // all, and still has to open as a new board and not as an error.
    for (const QByteArray &bytes : {QByteArray("{}"), QByteArray(" \n\t")}) {
        Pane p(bytes);
        ASSERT_TRUE(p.pane->document()) << bytes.constData();
        EXPECT_TRUE(p.pane->document()->nodes().isEmpty());
        EXPECT_TRUE(p.pane->emptyHint()->isVisible());
        // The hint lies over the board, so it must let the mouse through for the double-click it
        // asks for to arrive underneath.
        EXPECT_TRUE(p.pane->emptyHint()->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(hintTexts(*p.pane), (QStringList{"Double-click anywhere, or press N.",
                                                   QStringLiteral("N new card  \u00B7  Return to edit")}));
        // Edits a copy and hands the whole document back through apply. The hint has to be gone as
        // soon as apply returns, as no events are processed in between.
        CanvasDocument one = p.board()->document();
        one.addTextNode("first", QRectF(0, 0, 200, 100));
        p.board()->apply(one);
        EXPECT_FALSE(p.pane->emptyHint()->isVisible());
    }
}

TEST(CanvasPane, AnUnreadableFileShowsTheReasonWritesNothingAndRecovers)
{
    struct Case {
        QByteArray bytes;
        QString message;
    };
    // Two kinds of failure: valid JSON of the wrong shape, with its exact wording, and JSON cut
    // off midway. The second has an empty message, which skips the exact comparison and leaves the
    // prefix and the length to be checked.
    for (const Case &c : {Case{"[1, 2]", "Couldn't read this canvas: This file isn't a JSON Canvas document."},
                          Case{"{\"nodes\": [", ""}}) {
        Pane p(c.bytes);
        EXPECT_FALSE(p.pane->document());
        ASSERT_TRUE(p.pane->loadError());
        EXPECT_TRUE(p.pane->loadError()->startsWith(CanvasView::errorPrefix));
        // The prefix alone would not do; some reason has to follow it.
        EXPECT_GT(p.pane->loadError()->size(), CanvasView::errorPrefix.size());
        if (!c.message.isEmpty())
            EXPECT_EQ(*p.pane->loadError(), c.message);
        EXPECT_TRUE(p.pane->errorLabel()->isVisible());
        EXPECT_EQ(p.pane->errorLabel()->text(), *p.pane->loadError());
        // Passes both when no surface was made and when there is one but it is hidden.
        EXPECT_FALSE(p.pane->surface() && p.pane->surface()->isVisible());
        for (QWidget *chrome : {p.pane->bottomLeadingChrome(), p.pane->topTrailingChrome(),
                                p.pane->selectionToolbarSlot(), p.pane->findPanelSlot(), p.pane->emptyHint()})
            EXPECT_FALSE(chrome->isVisible());
        // The shortcut sheet's notification has no handler while the error shows.
        AppSignals::instance().post(AppSignals::showCanvasShortcutsName);
        EXPECT_FALSE(p.pane->shortcutsShown());
        // The bytes must be untouched: saving an empty board here would destroy a file the user
        // could still repair.
        EXPECT_EQ(p.vault.read("Board.canvas"), c.bytes);

        p.vault.write("Board.canvas", kTwoCards);
        // Five seconds ahead, so the new date differs from the loaded one even on a file system
        // that keeps coarse times.
        setModified(p.path(), QDateTime::currentDateTime().addSecs(5));
        p.vaultChanged();
        // The same pane recovers on the reload, without being opened again.
        ASSERT_TRUE(p.pane->document());
        EXPECT_EQ(p.pane->document()->nodes().size(), 2);
        EXPECT_TRUE(p.board()->isVisible());
        EXPECT_FALSE(p.pane->errorLabel()->isVisible());
    }
}

TEST(CanvasPane, SavesItsEditsWithoutReadingThemBackButShowsLaterOutsideWrites)
{
    Pane p(kTwoCards);
    CanvasDocument edited = p.board()->document();
    edited.updateNodeText("a", "edited");
    p.board()->apply(edited);
    // The pane's document follows the board at once, before the write has finished.
    EXPECT_EQ(p.pane->document(), edited);
    // The edit goes to the disk in the background; until it is there, a change elsewhere does
    // not read the older file over it.
    EXPECT_TRUE(p.vault.store->canvasIsOurOwnLastWrite(p.vault.note("Board.canvas")));
    p.vaultChanged();
    EXPECT_EQ(p.pane->document(), edited);
    EXPECT_EQ(p.board()->document(), edited);
    p.vault.store->finishBackgroundWrites();
    // Compares parsed documents and not bytes, so the layout of the saved JSON doesn't matter.
    EXPECT_EQ(CanvasDocument(p.vault.read("Board.canvas")), edited);
    EXPECT_TRUE(p.vault.store->canvasIsOurOwnLastWrite(p.vault.note("Board.canvas")));

    // The file is still the pane's own write (same date): a change elsewhere does not re-read it,
    // even where its bytes say otherwise.
    const QDateTime ours = modified(p.path());
    p.vault.write("Board.canvas", kOtherBoard);
    // Has to come after the write, which gives the file a new date. With the old date back, the
    // file passes for the pane's own write.
    setModified(p.path(), ours);
    p.vaultChanged();
    EXPECT_EQ(p.pane->document(), edited);
    EXPECT_EQ(p.board()->document(), edited);

    // Another program's write more than a second later is shown.
    setModified(p.path(), ours.addSecs(3));
    p.vaultChanged();
    EXPECT_EQ(p.pane->document(), CanvasDocument(kOtherBoard));
    EXPECT_EQ(p.board()->document(), CanvasDocument(kOtherBoard));
}

TEST(CanvasPane, AConflictShowsTheFileOnDiskAndKeepsTheUsersBoardInACopy)
{
    // The pane has loaded kTwoCards by now, so the rewrite below happens behind its back.
    Pane p(kTwoCards);
    // Another program rewrites the board before the user's edit is saved.
    p.vault.write("Board.canvas", kOtherBoard);
    setModified(p.path(), QDateTime::currentDateTime().addSecs(10));

    CanvasDocument edited = p.board()->document();
    edited.updateNodeText("a", "mine");
    // The clash comes to light when this edit is saved. By the time finishBackgroundWrites
    // returns, the pane and the board have both gone over to the file on disk.
    p.board()->apply(edited);
    p.vault.store->finishBackgroundWrites();
    EXPECT_EQ(p.pane->document(), CanvasDocument(kOtherBoard));
    EXPECT_EQ(p.board()->document(), CanvasDocument(kOtherBoard));
    EXPECT_TRUE(p.vault.store->errorMessage());
    bool copied = false;
    // The copy's name is left open: any other file that starts with Board and parses to the user's
    // edit will do. Comparing the contents shows that the edit itself was kept, not just that some
    // file was made.
    for (const QString &name : QDir(p.vault.root).entryList({"Board*.canvas"}, QDir::Files))
        if (name != "Board.canvas" && CanvasDocument(p.vault.read(name)) == edited)
            copied = true;
    EXPECT_TRUE(copied);
}

TEST(CanvasPane, TheSurfaceIsMadeOnceWithThePanesLookAndFitsOnALaterTurn)
{
    Pane p(kTwoCards);
    CanvasScrollView *scroll = p.pane->surface()->scrollView();
    EXPECT_EQ(scroll->minMagnification(), 0.1);
    EXPECT_EQ(scroll->maxMagnification(), 3.0);
    const CanvasBoardLook look = p.board()->look();
    EXPECT_EQ(look.cardRadius, 10);
    EXPECT_EQ(look.dotPitch, 22);
    EXPECT_EQ(look.cardCornerRadius, 10);
    EXPECT_EQ(look.cardHeaderHeight, 26);
    EXPECT_EQ(look.selectionRingWidth, 2);
    EXPECT_TRUE(look.accent);

    // The fit is queued, not done while the pane is built, so nothing has changed before runDue.
    EXPECT_EQ(scroll->magnification(), 1);
    p.vault.harness.scheduler.runDue();
    // For the whole board to fit, the tighter axis decides: 800 / 1440 is about 0.56 and 600 /
    // 1040 about 0.58, so here it is the width.
    const double fitted = scroll->magnification();
    EXPECT_LT(fitted, 1); // the 1,440 × 1,040 board in 800 × 600
    scroll->setMagnification(2);
    p.vault.harness.scheduler.runDue();
    EXPECT_EQ(scroll->magnification(), 2); // once only

    // Every refresh gives the board the pane's hooks and binds the controller.
    CanvasBoardView *board = p.board();
    // Clearing a hook first is what gives the check its meaning: otherwise the one set when the
    // surface was made would still be there. Showing the shortcuts is just a handy way to cause a
    // refresh.
    board->onCommit = nullptr;
    p.pane->setShortcutsShown(true);
    EXPECT_TRUE(board->onCommit && board->onOpenFile && board->resolveNote && board->onFindRequested &&
                board->vaultNotes && board->notePreview && board->resolveImage && board->importFile &&
                board->vaultRelative && board->onNotice);
    EXPECT_EQ(p.pane->controller().board(), board);
    EXPECT_EQ(p.board(), board); // the same board, not a new one
}

TEST(CanvasPane, HooksAnswerFromTheStoreInsideTheVaultOnly)
{
    Pane p(kTwoCards);
    CanvasBoardView *board = p.board();
    Preferences &prefs = p.vault.harness.preferences;
    EXPECT_TRUE(board->smartPunctuationEnabled()); // absent means on
    prefs.setValue(QStringLiteral("TovelSmartPunctuation"), false);
    EXPECT_FALSE(board->smartPunctuationEnabled()); // read at every call
    prefs.setValue(QStringLiteral("TovelSmartPunctuation"), true);
    EXPECT_TRUE(board->smartPunctuationEnabled());

    // Written after the pane opened and with no vaultChanged, yet resolveImage has to find it.
    p.vault.write("pic.png", "png");
    EXPECT_EQ(board->resolveImage("pic.png"), p.vault.path("pic.png"));
    // A path that climbs out of the vault gets no answer.
    EXPECT_FALSE(board->resolveImage("../../x.png"));
    EXPECT_EQ(board->vaultRelative(p.vault.path("Note.md")), "Note.md");
    EXPECT_FALSE(board->vaultRelative(QDir::tempPath() + "/elsewhere.png"));

    // Notices land in the store's error message, the same place where a save conflict is reported.
    board->onNotice("Something to say.");
    EXPECT_EQ(p.vault.store->errorMessage(), "Something to say.");
    board->onFindRequested();
    EXPECT_TRUE(p.pane->isFinding());
    EXPECT_EQ(p.pane->matchIndex(), 0);
}

TEST(CanvasPane, ZoomAndShortcutNotificationsReachTheBoard)
{
    // The zoom steps animate unless motion is reduced.
    SystemSettings still{FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 1u)};
    Pane p(kTwoCards);
    // Runs the queued first fit now, so that it can't replace the magnifications set below.
    p.vault.harness.scheduler.runDue();
    CanvasScrollView *scroll = p.pane->surface()->scrollView();
    AppSignals &signals_ = AppSignals::instance();
    // The settings object is declared before the pane, so it outlives the scroll view that is
    // given its address.
    scroll->setSystemSettings(&still);

    scroll->setMagnification(0.8);
    // Names match by exact case, so "ZoomIn" is not "zoomIn". Each value goes out twice, once
    // through post and once as the bare signal; the latter carries text, so 3 arrives as "3" and
    // the null value as an empty string.
    for (const QVariant &ignored : {QVariant("ZoomIn"), QVariant(""), QVariant(3), QVariant()}) {
        signals_.post(AppSignals::canvasZoomName, ignored);
        emit signals_.tovelCanvasZoom(ignored.toString());
        EXPECT_DOUBLE_EQ(scroll->magnification(), 0.8) << ignored.toString().toStdString();
    }
    signals_.post(AppSignals::canvasZoomName, QStringLiteral("zoomIn"));
    // One step is a factor of 1.15: 0.8 becomes 0.92, and zooming out divides by the same factor
    // to return to 0.8.
    EXPECT_DOUBLE_EQ(scroll->magnification(), 0.8 * 1.15);
    signals_.post(AppSignals::canvasZoomName, QStringLiteral("zoomOut"));
    EXPECT_DOUBLE_EQ(scroll->magnification(), 0.8);
    signals_.post(AppSignals::canvasZoomName, QStringLiteral("actualSize"));
    EXPECT_EQ(scroll->magnification(), 1);
    signals_.post(AppSignals::canvasZoomName, QStringLiteral("zoomToFit"));
    // The whole board in sight, touching the viewport's sides on one axis.
    const QRectF content(QPointF(0, 0), p.board()->document().contentBounds().size());
    const QRectF clip = scroll->clipBounds();
    EXPECT_TRUE(clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(content));
    EXPECT_TRUE(std::abs(clip.width() - content.width()) < 1 || std::abs(clip.height() - content.height()) < 1);

    EXPECT_FALSE(p.pane->shortcutsShown());
    signals_.post(AppSignals::showCanvasShortcutsName);
    EXPECT_TRUE(p.pane->shortcutsShown());
}

TEST(CanvasPane, AnotherNoteLoadsItsBoardAndKeepsThePanesState)
{
    Pane p(kTwoCards);
    p.board()->onFindRequested();
    CanvasController *controller = &p.pane->controller();
    // The switch replaces the document only. The open find stays open, and the controller is
    // compared by address to show that it is the same object.
    p.pane->setNote(p.vault.note("Other.canvas"));
    EXPECT_EQ(p.pane->document(), CanvasDocument(kOtherBoard));
    EXPECT_EQ(p.board()->document(), CanvasDocument(kOtherBoard));
    EXPECT_TRUE(p.pane->isFinding());
    EXPECT_EQ(&p.pane->controller(), controller);
}

// -- The seed cache

TEST(CanvasSeedCache, KeepsTheFourNewestPathsAndMatchesOnEveryField)
{
    CanvasSeedCache cache;
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const CanvasDocument a(kTwoCards);
    const CanvasDocument b(kOtherBoard);
    // Fills all four places, b0 being the oldest. After the path come the file's date and size,
    // which a lookup has to repeat.
    for (int i = 0; i < 4; ++i)
        cache.store(a, QString("/b%1.canvas").arg(i), t, 10);
    cache.store(b, "/b0.canvas", t.addSecs(1), 11); // again: replaced, now the newest
    cache.store(a, "/b4.canvas", t, 10);            // a fifth path: the oldest (b1) goes
    // Had storing b0 again not made it the newest, b0 would have been dropped here in place of b1.
    EXPECT_FALSE(cache.value("/b1.canvas", t, 10));
    EXPECT_EQ(cache.value("/b0.canvas", t.addSecs(1), 11), b);
    EXPECT_FALSE(cache.value("/b0.canvas", t, 10)); // the older entry of the path is gone
    for (const char *path : {"/b2.canvas", "/b3.canvas", "/b4.canvas"})
        EXPECT_EQ(cache.value(path, t, 10), a) << path;
    // The path is right in both lookups, but the size is off in the first and the date in the
    // second; one difference is enough to miss.
    EXPECT_FALSE(cache.value("/b2.canvas", t, 11));
    EXPECT_FALSE(cache.value("/b2.canvas", t.addSecs(1), 10));
}

TEST(CanvasSeedCache, AnUnchangedFileIsGuessedWithoutReadingIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Board.canvas");
    const TovelNote note("Board.canvas", path, {}, QString(), std::nullopt);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTwoCards);
    }
    // Read after the block above has closed the file, so that later buffered output can't change
    // the date.
    const QDateTime when = modified(path);
    CanvasSeedCache cache;
    // The first call finds the cache empty, reads the file and leaves the parsed document in the
    // cache for the next call.
    EXPECT_EQ(CanvasView::documentIfReadable(note, &cache), CanvasDocument(kTwoCards));

    // Same size and date but bytes that would not parse: the guess comes from the cache.
    QByteArray garbage(kTwoCards.size(), 'x');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    setModified(path, when);
    EXPECT_EQ(CanvasView::documentIfReadable(note, &cache), CanvasDocument(kTwoCards));
    // Two seconds later the cached entry no longer matches, so the file is read and its row of x's
    // fails to parse. This also shows that the document above can't have come from the disk.
    setModified(path, when.addSecs(2));
    EXPECT_FALSE(CanvasView::documentIfReadable(note, &cache));
    const TovelNote missing("Gone.canvas", folder.filePath("Gone.canvas"), {}, QString(), std::nullopt);
    // A file that doesn't exist yields no document.
    EXPECT_FALSE(CanvasView::documentIfReadable(missing, &cache));
}

TEST(CanvasPane, TheEditMenusUndoReachesTheTypingFirstThenTheBoardsSteps)
{
    Pane p(kTwoCards);
    p.pane->activateWindow();
    // activateWindow only asks the window system, which may answer late or not at all; this makes
    // the pane Qt's active window at once.
    QApplication::setActiveWindow(p.pane.get());
    CanvasBoardView *board = p.board();
    board->setSelection({"a"});
    // The board's own step, made before any typing, so that there are two histories for undo to
    // choose between.
    board->commitColor(QStringLiteral("3"));
    p.vault.store->finishBackgroundWrites();
    EXPECT_EQ(CanvasDocument(p.vault.read("Board.canvas")).node("a")->color(), "3");

    board->beginEditing("b");
    ASSERT_NE(board->editor(), nullptr);
    board->editor()->insertText(QStringLiteral("!"));
    EXPECT_TRUE(CommandRouter::send(QStringLiteral("undo:")));
    // "B!" went back to "B" and the colour stayed: while a card is being edited, undo belongs to
    // its text.
    EXPECT_EQ(board->editor()->string(), "B");
    EXPECT_EQ(board->document().node("a")->color(), "3");

    board->endEditing(false);
    // With the editor closed and the focus on the board, the same command now takes back the
    // colour.
    board->setFocus();
    EXPECT_TRUE(CommandRouter::send(QStringLiteral("undo:")));
    EXPECT_EQ(board->document().node("a")->color(), std::nullopt);
    // An undo is saved like any other edit, so the colour has to leave the file as well.
    p.vault.store->finishBackgroundWrites();
    EXPECT_EQ(CanvasDocument(p.vault.read("Board.canvas")).node("a")->color(), std::nullopt);
    EXPECT_TRUE(CommandRouter::send(QStringLiteral("redo:")));
    EXPECT_EQ(board->document().node("a")->color(), "3");
}
