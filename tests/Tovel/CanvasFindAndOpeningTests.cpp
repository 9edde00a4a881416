/*
 * Tests searching a canvas and opening what its cards point at. The search rules are checked first
 * on a parsed document, then through Pane, where typing in the find field sets the query, the view
 * works out the matches, and the board receives the set to highlight and the one in focus. The
 * opening and lookup tests call the callbacks the view installed on the board, with Desk standing
 * in for the desktop so that launched files are recorded instead of opened. The view stores a
 * match index that may run past the end of the list, and several tests depend on how it is read
 * and stepped.
 */
#include "Tovel/Canvas/CanvasFind.h"
#include "Tovel/Canvas/CanvasFindPanel.h"
#include "Tovel/Canvas/CanvasSurface.h"
#include "Tovel/Canvas/CanvasVaultLookups.h"
#include "Tovel/Canvas/CanvasView.h"
#include "Tovel/Workspace/TovelExternalAccess.h"
#include "TovelTestSupport.h"
#include "WorkspaceFakes.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/Themes/SystemSettings.h"
#include "Themes/FakeSettingsPortal.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Files = QList<std::pair<QString, QByteArray>>;

// Cards spread over a large board; "trip" is in four of them, in board order t1, l1, g1, t4, and
// also in a caption and an edge label, which are not searched.
const QByteArray kFindBoard = R"({"nodes":[
    {"id":"t1","type":"text","text":"Plan the TRIP","x":0,"y":0,"width":200,"height":100},
    {"id":"f1","type":"file","file":"attachments/Photo.png","caption":"trip sunset","x":1500,"y":0,"width":200,"height":150},
    {"id":"l1","type":"link","url":"https://example.org/trip","x":1500,"y":1500,"width":200,"height":100},
    {"id":"g1","type":"group","label":"Trip ideas","x":0,"y":3000,"width":400,"height":300},
    {"id":"t2","type":"text","text":"Cafe\u0301 crawl","x":3000,"y":0,"width":200,"height":100},
    {"id":"t4","type":"text","text":"trip two","x":3000,"y":3000,"width":200,"height":100}],
  "edges":[{"id":"e1","fromNode":"t2","toNode":"f1","label":"bridge"}]})";

// Encodes a real picture, so files with a .png name hold PNG data and not just the extension. The
// buffer has to be opened for writing before the image can be saved into it.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Pane {
    DiskVault vault;
    std::unique_ptr<CanvasView> pane;

    // The files are taken by value so that the board can be put in front of them. The lambda runs
    // inside the initialiser because the vault needs its complete list of files when it is
    // constructed.
    explicit Pane(QList<std::pair<QString, QByteArray>> files, const QByteArray &board = kFindBoard)
        : vault([&] {
              files.prepend({QStringLiteral("Board.canvas"), board});
              return files;
          }())
    {
        // The store's derived indexes are rebuilt by hand, here before the view is built on it. A
        // test that adds files later has to do the same again.
        vault.store->rebuildDerivedIndexes();
        pane = std::make_unique<CanvasView>(*vault.store, vault.note(QStringLiteral("Board.canvas")));
        pane->resize(800, 600);
        pane->show();
        QApplication::setActiveWindow(pane.get());
        QCoreApplication::processEvents();
        vault.harness.scheduler.runDue();
    }

    CanvasBoardView *board() const { return pane->surface()->board(); }
    CanvasFindPanel *panel() const { return pane->findPanel(); }
    QLineEdit *field() const { return panel()->field(); }
    // A hidden label reads as an empty string, so one comparison covers both whether the count is
    // shown and what it says. isVisibleTo looks at the label's own state within the panel, not at
    // whether the panel itself is on screen.
    QString count() const { return panel()->countLabel()->isVisibleTo(panel()) ? panel()->countLabel()->text() : QString(); }
    // Keys are sent to the field itself, whether or not it has the focus, and are added to the
    // text already there. Tests that want a new query have to clear the field first.
    void type(const QString &text) { QTest::keyClicks(field(), text); }
    void pressReturn() { QTest::keyClick(field(), Qt::Key_Return); }
};

// The board reports its highlights as an unordered set, while the view's own list of matches keeps
// board order.
QSet<QString> set(const QStringList &ids)
{
    return QSet<QString>(ids.begin(), ids.end());
}

// The fake desktop for the test's lifetime, with no folder granted.
struct Desk {
    FakeWorkspace workspace;
    AnsweringPanels panels;
    FakeBookmarks bookmarks;
    // Declared after the fakes it points to, so it is destroyed before them and the desktop never
    // refers to a fake that has gone.
    Desktop::Scoped scoped{{&workspace, &panels, &bookmarks}};
    // Folder grants are kept in a file that outlives the test. It is removed at both ends, so
    // grants left by an earlier run can't let a file through and none are passed on. Removing a
    // file that isn't there just returns false.
    Desk() { QFile::remove(TovelExternalAccess::storeUrl()); }
    ~Desk() { QFile::remove(TovelExternalAccess::storeUrl()); }
};

} // namespace

// -- Matching

TEST(CanvasFind, MatchesTextFileNamesAddressesAndLabelsButNothingElse)
{
    // In the raw string the accent of t2 stays an escape sequence, and the JSON parser turns it
    // into a separate combining mark after the "e". The query for that card uses the single
    // composed letter, so a match needs both sides brought to one form. Plain "cafe" must then
    // fail, although its letters come first in the decomposed text.
    const CanvasDocument board(kFindBoard);
    struct Case {
        QString query;
        QStringList ids;
    };
    const QList<Case> cases = {
        {"trip", {"t1", "l1", "g1", "t4"}}, // captions and edge labels don't count
        {"TRIP", {"t1", "l1", "g1", "t4"}},
        {"photo", {"f1"}},
        {"png", {}},         // the extension is not part of the name
        {"attachments", {}}, // nor is the folder
        {"sunset", {}},      // a caption
        {"bridge", {}},      // an edge label
        {QStringLiteral("caf\u00E9"), {"t2"}}, // composed finds decomposed
        {"cafe", {}},                          // accents still count
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasFind::matches(board, c.query), c.ids) << c.query.toStdString();
    // A board that couldn't be read is passed as no document and has no matches, just like an
    // empty query.
    EXPECT_TRUE(CanvasFind::matches(std::nullopt, "trip").isEmpty());

    // These helpers accept an index beyond the list. Reading holds it at the last match, so index
    // 7 of three gives "c" and "3 of 3". Stepping wraps with a modulo, so 2 of three goes to 0.
    // With no matches the index comes back unchanged, which avoids a modulo by zero.
    const QStringList three = {"a", "b", "c"};
    EXPECT_EQ(CanvasFind::focusedMatch(three, 7), "c");
    EXPECT_EQ(CanvasFind::focusedMatch({}, 0), std::nullopt);
    EXPECT_EQ(CanvasFind::countText(three, 7), "3 of 3");
    EXPECT_EQ(CanvasFind::countText({}, 0), "none");
    EXPECT_EQ(CanvasFind::nextIndex(2, 3), 0);
    EXPECT_EQ(CanvasFind::nextIndex(1, 0), 1);
}

// -- The panel on the pane

TEST(CanvasFindPanel, CtrlFOpensThePanelFocusedAtTheFirstMatchAndKeepsTheQuery)
{
    Pane p(Files{});
    EXPECT_FALSE(p.pane->findPanelSlot()->isVisible());
    QTest::keyClick(p.board(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(p.pane->isFinding());
    EXPECT_TRUE(p.panel()->isVisible());
    EXPECT_TRUE(p.field()->hasFocus());
    EXPECT_EQ(p.field()->placeholderText(), "Find in canvas");
    EXPECT_EQ(p.panel()->hint()->text(), "Return glides to the next match");
    EXPECT_EQ(p.panel()->closeButton()->accessibleName(), "Close find");
    EXPECT_EQ(p.panel()->width(), 288);

    p.type("trip");
    p.pressReturn();
    EXPECT_EQ(p.pane->matchIndex(), 1);
    // The focus goes back to the board so that the shortcut is used while the panel is already
    // open. Find then starts again at the first match but keeps the query, and the field takes the
    // focus back.
    p.board()->setFocus();
    QTest::keyClick(p.board(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(p.pane->matchIndex(), 0);
    EXPECT_EQ(p.pane->findQuery(), "trip");
    EXPECT_EQ(p.field()->text(), "trip");
    EXPECT_TRUE(p.field()->hasFocus());
}

TEST(CanvasFindPanel, ReturnStepsRoundTheMatchesAndTheCountFollows)
{
    Pane p(Files{});
    p.pane->openFind();
    // No query: no count, no highlights.
    EXPECT_EQ(p.count(), QString());
    EXPECT_TRUE(p.board()->searchMatches().isEmpty());
    EXPECT_EQ(p.board()->focusedMatch(), std::nullopt);

    p.type("zzz");
    EXPECT_EQ(p.count(), "none");
    // Return with no matches must neither move the index nor highlight anything.
    p.pressReturn();
    EXPECT_EQ(p.pane->matchIndex(), 0);
    EXPECT_TRUE(p.board()->searchMatches().isEmpty());

    p.field()->clear();
    p.type("trip");
    EXPECT_EQ(p.board()->searchMatches(), set({"t1", "l1", "g1", "t4"}));
    QStringList seen;
    // Five steps over four matches, so the last entry shows the wrap: (3 + 1) mod 4 is 0, and t1
    // comes round again. The count and the board's focused card are recorded together, so they
    // can't drift apart unnoticed.
    for (int i = 0; i < 5; ++i) {
        seen.append(p.count() + " " + *p.board()->focusedMatch());
        p.pressReturn();
    }
    EXPECT_EQ(seen, (QStringList{"1 of 4 t1", "2 of 4 l1", "3 of 4 g1", "4 of 4 t4", "1 of 4 t1"}));
    // A new query starts again at the first match.
    p.pressReturn();
    // The index is 2 by now: the loop's five Returns left it at 1 and one more was pressed. Adding
    // a letter makes the query "trips", which must reset it to 0 even though nothing matches.
    p.type("s");
    EXPECT_EQ(p.pane->matchIndex(), 0);
}

TEST(CanvasFindPanel, AnEditThatLeavesFewerMatchesFocusesTheLastAndStepsFromTheStoredIndex)
{
    Pane p(Files{});
    p.pane->openFind();
    p.type("trip");
    for (int i = 0; i < 3; ++i)
        p.pressReturn();
    EXPECT_EQ(p.count(), "4 of 4");

    // The edit is made on a copy and applied as a whole, as a change to the board. It removes the
    // two middle matches, so t1 and t4 are left.
    CanvasDocument edited = p.board()->document();
    edited.removeNode("l1");
    edited.removeNode("g1");
    p.board()->apply(edited);
    // The stored index isn't corrected when the list shrinks. It stays 3, and only reading it
    // holds it to the last match, giving t4 and "2 of 2".
    EXPECT_EQ(p.pane->matchIndex(), 3);
    EXPECT_EQ(p.pane->focusedMatch(), "t4");
    EXPECT_EQ(p.board()->focusedMatch(), "t4");
    EXPECT_EQ(p.count(), "2 of 2");
    p.pressReturn();
    EXPECT_EQ(p.pane->matchIndex(), 0); // (3 + 1) mod 2
    EXPECT_EQ(p.count(), "1 of 2");
}

TEST(CanvasFindPanel, TheCurrentMatchIsRevealedAndMatchesFollowAReloadFromDisk)
{
    // Reduced motion lets the scroll reach its goal at once, so the position can be checked
    // without waiting. Declared before the pane, as the scroll view is given a pointer to it.
    SystemSettings still{FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 1u)};
    Pane p(Files{});
    CanvasScrollView *scroll = p.pane->surface()->scrollView();
    scroll->setSystemSettings(&still);
    scroll->setMagnification(1);
    p.pane->openFind();
    p.type("trip");
    p.pressReturn(); // l1, in the middle of the board
    // Card frames are in document coordinates, and the board's origin shifts them to those the
    // scroll view uses. l1 is centred at 1600, 1550, with more than half of the 800 by 600 view on
    // each side, so the edges of the board can't keep it from being centred.
    const QPointF centre = p.board()->document().node("l1")->frame().center() + p.board()->origin();
    EXPECT_NEAR(scroll->clipBounds().center().x(), centre.x(), 2);
    EXPECT_NEAR(scroll->clipBounds().center().y(), centre.y(), 2);

    p.vault.write("Board.canvas", R"({"nodes":[
        {"id":"n","type":"text","text":"a new trip","x":0,"y":0,"width":200,"height":100}],"edges":[]})");
    // Moves the file's time five seconds ahead, so it differs from the one already loaded even
    // where the file system keeps coarse times. The file must be open for its time to be set, and
    // ReadWrite opens it without emptying it.
    QFile file(p.vault.path("Board.canvas"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    p.vault.store->reloadNotes();
    // The old query is still in force and is run again on the new contents, so "n" is found
    // without any typing.
    EXPECT_EQ(p.pane->matches(), QStringList{"n"});
    EXPECT_EQ(p.board()->searchMatches(), set({"n"}));
    EXPECT_EQ(p.board()->focusedMatch(), "n");
    EXPECT_EQ(p.count(), "1 of 1");
}

TEST(CanvasFindPanel, ClosingByButtonOrEscapeClearsEverythingAndLeavesTheView)
{
    SystemSettings still{FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 1u)};
    // A new pane is built for each way of closing, so the second pass can't succeed on what the
    // first one cleared.
    for (const bool byEscape : {false, true}) {
        Pane p(Files{});
        CanvasScrollView *scroll = p.pane->surface()->scrollView();
        scroll->setSystemSettings(&still);
        p.pane->openFind();
        p.type("trip");
        p.pressReturn();
        // Taken after the step to l1, so the view is away from where it started. Closing must
        // leave it there.
        const QRectF view = scroll->clipBounds();
        if (byEscape)
            QTest::keyClick(p.field(), Qt::Key_Escape);
        else
            p.panel()->closeButton()->click();
        EXPECT_FALSE(p.pane->isFinding()) << byEscape;
        // The reduced-motion settings were given to the scroll view only, so the panel's fade may
        // still be running. Setting its time to the end finishes it without a wait.
        if (QPropertyAnimation *fade = p.pane->findPanelFade(); fade->state() == QAbstractAnimation::Running)
            fade->setCurrentTime(fade->totalDuration());
        EXPECT_FALSE(p.pane->findPanelSlot()->isVisible());
        EXPECT_TRUE(p.pane->findQuery().isEmpty());
        EXPECT_EQ(p.pane->matchIndex(), 0);
        EXPECT_TRUE(p.field()->text().isEmpty());
        EXPECT_TRUE(p.board()->searchMatches().isEmpty());
        EXPECT_EQ(p.board()->focusedMatch(), std::nullopt);
        EXPECT_EQ(scroll->clipBounds(), view);
    }
}

// The fade is driven by setting the animation's time, so no timing on the machine matters. Opacity
// values alone wouldn't show that the panel is really drawn with them, so the same small area is
// also grabbed while invisible, when shown and after closing, and the pictures are compared.
TEST(CanvasFindPanel, ThePanelFadesInAndOutAndAtOnceUnderReduceMotion)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        // Set before the pane is built, so the preference is in force from the start and stays so
        // until the pane has gone.
        ScopedReduceMotion motion(reduce);
        Pane p(Files{});
        QWidget *slot = p.pane->findPanelSlot();
        QPropertyAnimation *fade = p.pane->findPanelFade();
        const auto finish = [&] { fade->setCurrentTime(fade->totalDuration()); };

        p.pane->openFind();
        EXPECT_TRUE(p.field()->hasFocus());
        // The field's end of the panel, over the board and clear of the view rail.
        const QRect field(slot->pos() + QPoint(12, 12), QSize(140, 20));
        const auto drawn = [&] { return p.pane->grab(field).toImage(); };
        QImage invisible;
        if (reduce) {
            EXPECT_NE(fade->state(), QAbstractAnimation::Running);
        } else {
            ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
            fade->setCurrentTime(0);
            EXPECT_EQ(p.pane->findPanelOpacity(), 0.0);
            // Grabbed at opacity 0 and compared at the end with the finished panel. If the panel
            // were painted in full at the start of the fade, the two pictures would be equal.
            invisible = drawn();
            fade->setCurrentTime(fade->totalDuration() / 2);
            EXPECT_GT(p.pane->findPanelOpacity(), 0.0);
            EXPECT_LT(p.pane->findPanelOpacity(), 1.0);
            finish();
        }
        EXPECT_EQ(p.pane->findPanelOpacity(), 1.0);
        EXPECT_TRUE(slot->isVisible());
        const QImage shown = drawn();

        p.pane->closeFind();
        if (!reduce) {
            // Still drawn while it fades, but the search it ended takes no more typing.
            ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
            EXPECT_TRUE(slot->isVisible());
            fade->setCurrentTime(fade->totalDuration() / 2);
            const qreal midway = p.pane->findPanelOpacity();
            EXPECT_GT(midway, 0.0);
            EXPECT_LT(midway, 1.0);
            p.type("x"); // in l1's address
            p.pressReturn();
            EXPECT_TRUE(p.pane->findQuery().isEmpty());
            EXPECT_TRUE(p.board()->searchMatches().isEmpty());

            // Opened again midway, it turns round from where it was and stays.
            p.pane->openFind();
            // Starting from the present opacity avoids a jump: beginning again at 0 would make a
            // half-visible panel blink. The end value of 1 and the visible slot show that the
            // earlier close no longer hides it.
            EXPECT_EQ(fade->startValue().toReal(), midway);
            EXPECT_EQ(fade->endValue().toReal(), 1.0);
            finish();
            EXPECT_TRUE(slot->isVisible());
            p.pane->closeFind();
            finish();
        }
        EXPECT_FALSE(slot->isVisible());
        EXPECT_EQ(p.pane->findPanelOpacity(), 0.0);
        const QImage board = drawn();
        EXPECT_NE(shown, board);
        if (!reduce) {
            EXPECT_NE(invisible, shown) << "the fade starts from a panel not yet drawn";
        }
    }
}

// -- Opening cards

TEST(CanvasOpening, CardsOpenNotesBesideFilesInTheirApplicationAndFindMovedNotesByName)
{
    Desk desk;
    Pane p(Files{{"Projects/Plan.md", "plan"}, {"attachments/pic.png", pngBytes()}, {"Other.md", "x"}});
    VaultStore &store = *p.vault.store;
    // Calls the board's callback directly with the path a card would carry, so nothing depends on
    // mouse handling.
    const auto open = [&](const QString &path) { p.board()->onOpenFile(path); };

    open("Projects/Plan.md");
    EXPECT_TRUE(store.isSplit());
    EXPECT_EQ(store.splitNoteID(), "Projects/Plan.md");

    // The card gives only a file name, and the picture is found in the attachments folder. Once it
    // has been deleted, the same card opens nothing and reports no error, unlike a missing note.
    open("pic.png");
    EXPECT_EQ(desk.workspace.opened, QStringList{p.vault.path("attachments/pic.png")});
    QFile::remove(p.vault.path("attachments/pic.png"));
    open("pic.png");
    EXPECT_EQ(desk.workspace.opened.size(), 1);
    EXPECT_EQ(store.errorMessage(), std::nullopt);

    open("Old/Gone.md");
    EXPECT_EQ(store.errorMessage(), QStringLiteral("\u201CGone\u201D is no longer in the vault. It may have been "
                                                   "moved, renamed or deleted."));
    // Cleared so that the later check for no message can only pass if the second attempt succeeds.
    store.setErrorMessage(std::nullopt);
    // The note turns up in another folder. After the load and the rebuild it is found by its name,
    // although the card still says Old. It becomes the selected note in a tab that isn't the
    // preview tab.
    p.vault.write("Archive/Gone.md", "still here");
    p.vault.load();
    store.rebuildDerivedIndexes();
    open("Old/Gone.md");
    EXPECT_EQ(store.errorMessage(), std::nullopt);
    EXPECT_EQ(store.selectedNoteID(), "Archive/Gone.md");
    EXPECT_TRUE(store.openTabs().contains("Archive/Gone.md"));
    EXPECT_NE(store.previewTabID(), "Archive/Gone.md");
}

TEST(CanvasOpening, AbsolutePathsOutsideTheVaultGoThroughTheGrantedFolders)
{
    Desk desk;
    Pane p(Files{{"Other.md", "x"}});
    VaultStore &store = *p.vault.store;
    // The folder lies beside the vault in the harness's folder, so its files exist on disk without
    // being notes or attachments of the vault.
    const QString outside = p.vault.harness.folder.filePath("Elsewhere");
    QDir().mkpath(outside);
    for (const char *name : {"report.pdf", "photo.png"}) {
        QFile file(outside + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(name) == "photo.png" ? pngBytes() : QByteArray("%PDF-1.4\n"));
    }

    p.board()->onOpenFile(outside + "/report.pdf");
    EXPECT_EQ(desk.workspace.opened, QStringList{outside + "/report.pdf"});

    // A picture's path meets the picture rule first: not in the vault, so nothing happens.
    p.board()->onOpenFile(outside + "/photo.png");
    EXPECT_EQ(desk.workspace.opened.size(), 1);
    EXPECT_EQ(store.errorMessage(), std::nullopt);

    // Unreadable, and the user grants nothing: the access store's sentence, unchanged.
    desk.workspace.unreadable.insert(QDir::cleanPath(outside + "/report.pdf"));
    p.board()->onOpenFile(outside + "/report.pdf");
    // The sentence names the folder, since access is granted to folders and not to single files.
    // The count stays at 1, so the refused file was not opened.
    EXPECT_EQ(store.errorMessage(), TovelExternalAccess::permissionMessage("Elsewhere"));
    EXPECT_EQ(desk.workspace.opened.size(), 1);
}

// Neither the extension nor the execute permission decides alone. A desktop entry is refused
// without the permission, a script and an unrecognised file are refused with it, and a picture
// opens in spite of it. The spreadsheet, which has no execute permission, opens as usual.
TEST(CanvasOpening, FilesThatOpeningCouldRunAreRefusedWithOurOwnSentence)
{
    Desk desk;
    Pane p(Files{{"tools/run.sh", "#!/bin/sh\necho hi\n"},
            {"Launch.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c true\n"},
            {"data.bin", QByteArray("\x01\x02\x03 payload", 11)},
            {"attachments/shot.png", pngBytes()},
            {"Sheet.ods", "PK"}});
    // The permission is added to those the file already has, so it stays readable and only this
    // one property changes.
    const auto executable = [&](const QString &name) {
        QFile::setPermissions(p.vault.path(name), QFile::permissions(p.vault.path(name)) | QFile::ExeOwner);
    };
    for (const char *name : {"tools/run.sh", "data.bin", "attachments/shot.png"})
        executable(name);
    struct Case {
        QString card;
        bool opens;
    };
    for (const Case &c : {Case{"tools/run.sh", false}, Case{"Launch.desktop", false}, Case{"data.bin", false},
                          Case{"shot.png", true}, Case{"Sheet.ods", true}}) {
        // Cleared for each card, so a count of 1 or 0 and any message belong to that card alone.
        desk.workspace.opened.clear();
        p.vault.store->setErrorMessage(std::nullopt);
        p.board()->onOpenFile(c.card);
        EXPECT_EQ(desk.workspace.opened.size(), c.opens ? 1 : 0) << c.card.toStdString();
        if (!c.opens) {
            EXPECT_EQ(p.vault.store->errorMessage(),
                      CanvasVaultLookups::runnableMessage(QFileInfo(c.card).fileName()));
        }
    }
    // The loop compares messages with the same function that makes them, so only this check fixes
    // the wording. It takes the bare file name, not the path on the card.
    EXPECT_EQ(CanvasVaultLookups::runnableMessage("run.sh"),
              QStringLiteral("\u201Crun.sh\u201D wasn\u2019t opened: it is a program or a script, and opening it "
                             "from a board could run it."));
}

// -- Vault lookups

TEST(CanvasLookups, DroppedTextNotesAndPreviewsNeverNameABoard)
{
    Pane p(Files{{"Ideas.canvas", "{}"}, {"Ideas.md", "some ideas"}, {"Empty.md", ""}, {"b/Zeta.md", "z"}});
    CanvasBoardView *board = p.board();
    struct Case {
        QString text;
        std::optional<QString> id;
    };
    // Surrounding white space is dropped, and the name without its extension is enough even for a
    // note in a folder, so "Zeta" gives b/Zeta.md. Case counts, so "ideas" finds nothing, and
    // "Board" finds nothing because only a board has that name.
    for (const Case &c : {Case{" \n Ideas \n", "Ideas.md"}, Case{"ideas", std::nullopt},
                          Case{"b/Zeta.md", "b/Zeta.md"}, Case{"Board", std::nullopt},
                          Case{"Zeta", "b/Zeta.md"}})
        EXPECT_EQ(board->resolveNote(c.text), c.id) << c.text.toStdString();

    const QList<std::pair<QString, QString>> notes = board->vaultNotes();
    // Pairs of title and id, in order of title. Neither Ideas.canvas nor the open board is listed.
    EXPECT_EQ(notes, (QList<std::pair<QString, QString>>{{"Empty", "Empty.md"}, {"Ideas", "Ideas.md"}, {"Zeta", "b/Zeta.md"}}));

    // An empty note still gives a preview, with wording in place of its text, while an id that
    // isn't in the vault gives none at all.
    EXPECT_EQ(board->notePreview("Empty.md"), std::pair(QString("Empty"), QString("Empty note")));
    const auto ideas = board->notePreview("Ideas.md");
    ASSERT_TRUE(ideas);
    EXPECT_EQ(ideas->first, "Ideas");
    EXPECT_TRUE(ideas->second.contains("some ideas"));
    EXPECT_FALSE(board->notePreview("Missing.md"));
}
