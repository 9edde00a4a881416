// Boards as a user works them in the window: the board takes the keyboard once clicked, its keys
// reach the file on disk, find opens from it, and the pointer acts where things are drawn.
#include "JourneyBoards.h"
#include "JourneySizes.h"

#include "Shared/CanvasBoardKit/CanvasCardEditor.h"
#include "Tovel/Canvas/CanvasFindPanel.h"
#include "Tovel/Canvas/CanvasSelectionToolbar.h"
#include "Tovel/Canvas/CanvasShortcutSheet.h"
#include "Tovel/Canvas/CanvasViewRail.h"
#include "Tovel/TabStrip/TabStripView.h"
#include "Tovel/Canvas/ChromeIconButton.h"
#include "Tovel/TovelApp.h"
#include "TovelStore/VaultStore.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>
#include <cmath>
#include <gtest/gtest.h>

using namespace JourneyBoards;

namespace {

const QString boardPath = QStringLiteral("Board.canvas");

// Two text cards side by side, a note card and a link card under them: a board larger than the
// window, so that fitting it zooms out.
const QByteArray boardFile = R"({
  "nodes": [
    {"id": "a", "type": "text", "text": "Alpha plan", "x": 0, "y": 0, "width": 260, "height": 160},
    {"id": "b", "type": "text", "text": "Beta launch", "x": 900, "y": 0, "width": 260, "height": 160},
    {"id": "f", "type": "file", "file": "Alpha.md", "x": 0, "y": 700, "width": 260, "height": 160},
    {"id": "l", "type": "link", "url": "https://example.com/page", "x": 900, "y": 700, "width": 260, "height": 140}
  ],
  "edges": []
})";

const Journey::Files vault{
    {QStringLiteral("Alpha.md"), "# Alpha\n\nThe first note.\n"},
    {boardPath, boardFile},
};

// A point of the board (board units) where it is drawn in the board widget.
QPoint drawnPoint(const CanvasBoardView &shown, QPointF boardPoint)
{
    return shown.toWidget(boardPoint + shown.origin()).toPoint();
}

// Opens the board and clicks on its empty space between the cards, as a user starting on it does.
void openAndFocus(Journey &journey)
{
    JourneyBoards::open(journey, boardPath);
    CanvasBoardView *shown = board(journey);
    ASSERT_NE(shown, nullptr);
    journey.click(shown, drawnPoint(*shown, QPointF(330, 230)));
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == shown; }, 2000))
        << "a click on the board left the keyboard with " << (Journey::focusWidget() ? Journey::focusWidget()->metaObject()->className() : "nothing");
}

// The window on the test's vault with the board open and the keyboard on it.
void startOnTheBoard(Journey &journey)
{
    journey.writeFiles(vault);
    journey.startInVault();
    openAndFocus(journey);
}

bool editingInPlace()
{
    return qobject_cast<CanvasCardEditor *>(Journey::focusWidget()) != nullptr;
}

double number(const QJsonObject &card, const char *key)
{
    return card.value(QLatin1String(key)).toDouble(-1);
}

} // namespace

// Every key of the board, pressed on the focused board, as the list of shortcuts names them; what
// each does is read back from the board file on disk where it edits, else from what is drawn.
TEST(JourneysBoards, TheFocusedBoardTakesItsKeys)
{
    Journey journey;
    startOnTheBoard(journey);
    CanvasBoardView *shown = board(journey);
    ASSERT_NE(shown, nullptr);
    const auto card = [&](const char *id) { return cardOnDisk(journey, boardPath, QString::fromLatin1(id)); };
    const auto selected = [&](QSet<QString> ids) { return shown->selectedIDs() == ids; };
    const auto m = [&] { return shown->enclosingScrollView()->magnification(); };
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.001; };
    double fit = 0;

    struct Step {
        const char *what;
        QKeySequence keys;
        QString typed; // typed after the keys, a key at a time
        std::function<bool()> holds;
    };
    const QList<Step> steps{
        {"Tab selects the first card", QKeySequence(Qt::Key_Tab), {}, [&] { return selected({"a"}); }},
        {"Tab walks to the next card", QKeySequence(Qt::Key_Tab), {}, [&] { return selected({"b"}); }},
        {"Shift+Tab walks back", QKeySequence(Qt::SHIFT | Qt::Key_Tab), {}, [&] { return selected({"a"}); }},
        {"Right moves the card by 8", QKeySequence(Qt::Key_Right), {}, [&] { return number(card("a"), "x") == 8; }},
        {"Alt+Left moves it by 1", QKeySequence(Qt::ALT | Qt::Key_Left), {}, [&] { return number(card("a"), "x") == 7; }},
        {"Shift+Down makes it taller", QKeySequence(Qt::SHIFT | Qt::Key_Down), {}, [&] { return number(card("a"), "height") == 168; }},
        {"Return edits the card's text", QKeySequence(Qt::Key_Return), QStringLiteral(" revised"), [&] { return editingInPlace(); }},
        {"Escape ends the editing, keeping the text", QKeySequence(Qt::Key_Escape), {},
         [&] { return card("a").value(QStringLiteral("text")).toString() == u"Alpha plan revised" && Journey::focusWidget() == shown; }},
        {"Escape hides the toolbar, then clears the selection", QKeySequence(Qt::Key_Escape, Qt::Key_Escape), {},
         [&] { return selected({}); }},
        {"N makes a card and edits it", QKeySequence(Qt::Key_N), QStringLiteral("Fresh"), [&] { return editingInPlace(); }},
        {"Escape keeps the new card's text", QKeySequence(Qt::Key_Escape), {},
         [&] { return idsOnDisk(journey, boardPath).size() == 5 && shown->selectedIDs().size() == 1; }},
        {"Delete removes the new card", QKeySequence(Qt::Key_Delete), {}, [&] { return idsOnDisk(journey, boardPath) == QStringList({"a", "b", "f", "l"}); }},
        {"Ctrl+A selects every card", QKeySequence(Qt::CTRL | Qt::Key_A), {}, [&] { return selected({"a", "b", "f", "l"}); }},
        {"Ctrl+G groups them, typing names the group", QKeySequence(Qt::CTRL | Qt::Key_G), QStringLiteral("Launch plan"),
         [&] { return editingInPlace() && idsOnDisk(journey, boardPath).size() == 5; }},
        {"Escape keeps the group's name", QKeySequence(Qt::Key_Escape), {},
         [&] {
             const QJsonArray nodes = onDisk(journey, boardPath).value(QStringLiteral("nodes")).toArray();
             return std::any_of(nodes.begin(), nodes.end(), [](const QJsonValue &n) {
                 return n.toObject().value(QStringLiteral("label")).toString() == u"Launch plan";
             });
         }},
        {"Backspace deletes the selected group", QKeySequence(Qt::Key_Backspace), {},
         [&] { return idsOnDisk(journey, boardPath) == QStringList({"a", "b", "f", "l"}); }},
        {"Ctrl+1 shows the board at actual size", QKeySequence(Qt::CTRL | Qt::Key_1), {}, [&] { return near(m(), 1); }},
        {"Ctrl+= zooms in", QKeySequence(Qt::CTRL | Qt::Key_Equal), {}, [&] { return near(m(), 1.15); }},
        {"Ctrl+- zooms out", QKeySequence(Qt::CTRL | Qt::Key_Minus), {}, [&] { return near(m(), 1); }},
        {"Shift+1 zooms to fit", QKeySequence(Qt::SHIFT | Qt::Key_1), {}, [&] { fit = m(); return !near(fit, 1); }},
        {"Ctrl+= zooms in again", QKeySequence(Qt::CTRL | Qt::Key_Equal), {}, [&] { return near(m(), std::min(fit * 1.15, 4.0)); }},
        {"Ctrl+0 zooms to fit", QKeySequence(Qt::CTRL | Qt::Key_0), {}, [&] { return near(m(), fit); }},
        {"Tab selects a card to zoom to", QKeySequence(Qt::Key_Tab), {}, [&] { return selected({"a"}); }},
        {"Shift+2 zooms to the selection", QKeySequence(Qt::SHIFT | Qt::Key_2), {}, [&] { return !near(m(), fit); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        journey.press(step.keys);
        if (!step.typed.isEmpty()) {
            ASSERT_TRUE(Journey::waitUntil(editingInPlace, 2000)) << "no in-place editor took the keyboard";
            journey.type(step.typed);
        }
        EXPECT_TRUE(Journey::waitUntil(step.holds, 3000)) << "focus: "
            << (Journey::focusWidget() ? Journey::focusWidget()->metaObject()->className() : "none");
    }
}

// Ctrl+F on the focused board opens find in canvas (not the note's find), with the keyboard in
// its field; typing highlights the matching cards, Return steps, Escape closes.
TEST(JourneysBoards, FindInCanvasOpensFromTheBoard)
{
    Journey journey;
    startOnTheBoard(journey);
    CanvasView *view = pane(journey);
    CanvasBoardView *shown = board(journey);

    journey.press(QKeySequence(Qt::CTRL | Qt::Key_F));
    ASSERT_TRUE(Journey::waitUntil([&] { return view->findPanelSlot()->isVisible(); }, 2000)) << "Ctrl+F showed no find panel";
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == view->findPanel()->field(); }, 2000))
        << "the find field has no keyboard";
    journey.type(QStringLiteral("alpha"));
    Journey::settle(50);
    // In a text card and in the name of the note a card holds.
    EXPECT_EQ(view->findPanel()->countLabel()->text(), QStringLiteral("1 of 2"));
    EXPECT_EQ(shown->searchMatches(), QSet<QString>({"a", "f"}));
    EXPECT_EQ(shown->focusedMatch(), std::optional<QString>(QStringLiteral("a")));
    journey.press(Qt::Key_Return);
    EXPECT_EQ(view->findPanel()->countLabel()->text(), QStringLiteral("2 of 2"));
    EXPECT_EQ(shown->focusedMatch(), std::optional<QString>(QStringLiteral("f")));
    journey.press(Qt::Key_Escape);
    EXPECT_TRUE(Journey::waitUntil([&] { return !view->isFinding() && shown->searchMatches().isEmpty(); }, 2000));
    // The board file is untouched by finding.
    EXPECT_EQ(idsOnDisk(journey, boardPath), QStringList({"a", "b", "f", "l"}));
}

namespace {

// One small card: the board is smaller than the window at every zoom the window allows.
const QByteArray smallBoardFile = R"({
  "nodes": [
    {"id": "s", "type": "text", "text": "Seed", "x": 0, "y": 0, "width": 200, "height": 100}
  ],
  "edges": []
})";

// The ids of the cards on disk that are not in `before`.
QStringList added(const QStringList &before, const QStringList &now)
{
    QStringList fresh;
    for (const QString &id : now)
        if (!before.contains(id))
            fresh.append(id);
    return fresh;
}

} // namespace

// A double-click on empty board makes a card centred where the user clicked, on screen and in the
// file, also where the new card widens the board to the left or top (the board being smaller than
// the window, it cannot scroll to make up for it).
TEST(JourneysBoards, ADoubleClickedCardAppearsWhereClicked)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Small.canvas"), smallBoardFile}, {QStringLiteral("Empty.canvas"), R"({"nodes": [], "edges": []})"}});
    journey.startInVault();

    struct Case {
        const char *where;
        QString file;
        std::optional<QPointF> boardPoint; // board units; none: the middle of the board's widget
    };
    const QList<Case> cases{
        {"the middle of an empty board", QStringLiteral("Empty.canvas"), std::nullopt},
        {"left of and below the only card", QStringLiteral("Small.canvas"), QPointF(-60, 280)},
        {"above and right of the cards", QStringLiteral("Small.canvas"), QPointF(420, -70)},
        {"right of and below the cards", QStringLiteral("Small.canvas"), QPointF(560, 300)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        if (!board(journey) || pane(journey)->note().relativePath != c.file)
            JourneyBoards::open(journey, c.file);
        CanvasBoardView *shown = board(journey);
        ASSERT_NE(shown, nullptr);
        const QPoint at = c.boardPoint ? drawnPoint(*shown, *c.boardPoint) : shown->rect().center();
        ASSERT_TRUE(shown->rect().adjusted(20, 20, -20, -20).contains(at)) << "the window is too small for the case";
        const QPointF boardPoint = shown->toView(at) - shown->origin();
        const QStringList before = idsOnDisk(journey, c.file);
        const QRectF seedBefore = drawnRect(*shown, QStringLiteral("s"));
        doubleClick(shown, at);
        ASSERT_TRUE(Journey::waitUntil(editingInPlace, 2000)) << "a double-click on empty board made no card to type in";
        journey.type(QStringLiteral("Here"));
        journey.press(Qt::Key_Escape);
        // The board reaches the file in the background, the new card first and its text after.
        QStringList fresh;
        ASSERT_TRUE(Journey::waitUntil([&] {
            fresh = added(before, idsOnDisk(journey, c.file));
            return fresh.size() == 1
                && cardOnDisk(journey, c.file, fresh.first()).value(QStringLiteral("text")).toString() == u"Here";
        })) << "the new card and its text never reached the file";
        // Drawn centred on the click, and nothing else moved on screen.
        const QPointF drawn = drawnRect(*shown, fresh.first()).center();
        EXPECT_NEAR(drawn.x(), at.x(), 2);
        EXPECT_NEAR(drawn.y(), at.y(), 2);
        EXPECT_EQ(drawnRect(*shown, QStringLiteral("s")), seedBefore);
        // Stored there: the board point under the click is the card's centre.
        const QJsonObject card = cardOnDisk(journey, c.file, fresh.first());
        EXPECT_NEAR(number(card, "x") + number(card, "width") / 2, boardPoint.x(), 2);
        EXPECT_NEAR(number(card, "y") + number(card, "height") / 2, boardPoint.y(), 2);
        EXPECT_EQ(card.value(QStringLiteral("text")).toString(), QStringLiteral("Here"));
        journey.press(Qt::Key_Escape);
        journey.press(Qt::Key_Escape);
    }
}

// A right-click on a card selects it and brings the floating toolbar to it, so the toolbar's
// Delete removes the card the user right-clicked, not the one selected before.
TEST(JourneysBoards, TheToolbarFollowsARightClickedCard)
{
    Journey journey;
    journey.writeFiles(vault);
    journey.startInVault();
    JourneyBoards::open(journey, boardPath);
    CanvasView *view = pane(journey);
    CanvasBoardView *shown = board(journey);

    journey.click(shown, drawnCentre(*shown, QStringLiteral("a")));
    ASSERT_TRUE(Journey::waitUntil([&] { return view->selectionToolbarSlot()->isVisible(); }, 2000)) << "no toolbar over the selected card";

    // While the card's menu shows, and after it closed, the toolbar is over the right-clicked
    // card: its middle lies across the card's width.
    const QRectF b = drawnRect(*shown, QStringLiteral("b"));
    const QPointF bInPane = shown->mapTo(view, b.center().toPoint());
    std::optional<QRect> toolbarWithMenu;
    rightClick(shown, drawnCentre(*shown, QStringLiteral("b")), [&] {
        if (view->selectionToolbarSlot()->isVisible())
            toolbarWithMenu = view->selectionToolbarTarget();
    });
    EXPECT_EQ(shown->selectedIDs(), QSet<QString>({"b"}));
    ASSERT_TRUE(toolbarWithMenu) << "no toolbar while the menu showed";
    EXPECT_LT(std::abs(toolbarWithMenu->center().x() - bInPane.x()), b.width() / 2)
        << "toolbar at " << toolbarWithMenu->center().x() << ", card b at " << bInPane.x();
    ASSERT_TRUE(Journey::waitUntil([&] { return view->selectionToolbarSlot()->isVisible(); }, 2000)) << "the toolbar went away";
    Journey::settle(CanvasView::toolbarMotionMilliseconds + 100);
    const QPoint middle = view->selectionToolbarSlot()->geometry().center();
    EXPECT_LT(std::abs(middle.x() - bInPane.x()), b.width() / 2) << "toolbar at " << middle.x() << ", card b at " << bInPane.x();

    ChromeIconButton *trash = view->selectionToolbar()->actionButton(QStringLiteral("trash"));
    ASSERT_NE(trash, nullptr);
    journey.click(trash);
    EXPECT_TRUE(Journey::waitUntil([&] { return idsOnDisk(journey, boardPath) == QStringList({"a", "f", "l"}); }, 2000))
        << qPrintable(idsOnDisk(journey, boardPath).join(u' '));
}

namespace {

// Takes the web addresses the application hands to the desktop, instead of a browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    LinkCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~LinkCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// The centre of the open mark (↗) as the card draws it: the top-trailing corner of its header
// inside the card's content.
QPoint drawnOpenMark(const CanvasBoardView &shown, const QString &id)
{
    const CanvasDocument::Node card = *shown.document().node(id);
    const QRectF content = shown.contentRect(card, shown.viewRect(card));
    const double header = shown.look().cardHeaderHeight.value_or(36);
    const double side = header >= 36 ? 14 : 12;
    const QPointF centre(content.right() - 12 - side / 2, content.top() + header / 2);
    return shown.toWidget(centre).toPoint();
}

} // namespace

// The open mark of note and link cards opens them where it is drawn, with the hand over it.
TEST(JourneysBoards, TheOpenMarkOpensWhereItIsDrawn)
{
    LinkCatcher links;
    Journey journey;
    journey.writeFiles(vault);
    journey.startInVault();
    JourneyBoards::open(journey, boardPath);
    CanvasBoardView *shown = board(journey);
    QWindow *window = shown->window()->windowHandle();

    for (const char *id : {"l", "f"}) {
        SCOPED_TRACE(id);
        const QPoint mark = drawnOpenMark(*shown, QString::fromLatin1(id));
        QTest::mouseMove(window, window->mapFromGlobal(shown->mapToGlobal(mark)));
        Journey::settle(50);
        EXPECT_EQ(shown->cursor().shape(), Qt::PointingHandCursor);
    }

    journey.click(shown, drawnOpenMark(*shown, QStringLiteral("l")));
    EXPECT_EQ(links.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.com/page"))}));

    // The note opens beside the board.
    journey.click(shown, drawnOpenMark(*shown, QStringLiteral("f")));
    EXPECT_TRUE(Journey::waitUntil([&] { return journey.app().store().splitNoteID() == QStringLiteral("Alpha.md"); }, 3000))
        << "the note card's open mark did not open the note";
}

// The list of shortcuts, opened from its button on the board, shows each row's keys on one line.
TEST(JourneysBoards, TheShortcutListShowsEachKeyOnOneLine)
{
    Journey journey;
    journey.writeFiles(vault);
    journey.startInVault();
    JourneyBoards::open(journey, boardPath);
    CanvasView *view = pane(journey);
    journey.click(view->viewRail()->buttons().last());
    ASSERT_TRUE(Journey::waitUntil([&] { return view->shortcutSheet() && view->shortcutSheet()->isVisible(); }, 2000));
    CanvasShortcutSheet *sheet = view->shortcutSheet();
    giveBackTheKeyboard(sheet);
    Journey::settle(100);
    const int descriptionsAt = sheet->descriptionLabels().first()->x();
    for (QLabel *key : sheet->keyLabels()) {
        SCOPED_TRACE(key->text().toStdString());
        const QFontMetrics metrics(key->font());
        EXPECT_LE(metrics.horizontalAdvance(key->text()), key->contentsRect().width());
        EXPECT_LT(key->height(), 2 * metrics.lineSpacing());
    }
    for (QLabel *description : sheet->descriptionLabels())
        EXPECT_EQ(description->x(), descriptionsAt) << description->text().toStdString();
    journey.press(Qt::Key_Return);
    EXPECT_TRUE(Journey::waitUntil([&] { return !view->shortcutSheet(); }, 2000));
    giveBackTheKeyboard(&journey.mainWindow());
}

// The pointer's rows of the list of shortcuts: dragging empty space selects, dragging from a
// card's edge connects, Space with a drag pans, and Space pressed during a drag stops snapping.
TEST(JourneysBoards, TheBoardsDragsDoWhatTheShortcutListSays)
{
    Journey journey;
    startOnTheBoard(journey);
    CanvasBoardView *shown = board(journey);
    CanvasScrollView *scroll = shown->enclosingScrollView();
    const auto at = [&](double x, double y) { return drawnPoint(*shown, QPointF(x, y)); };

    // Dragging empty space from above-left of the top cards to below-right of them selects them.
    drag(shown, at(-60, -60), {at(-40, -40), at(600, 100), at(1200, 200)});
    EXPECT_EQ(shown->selectedIDs(), QSet<QString>({"a", "b"}));

    // From the middle of a card's right edge onto another card: an edge between them on disk.
    drag(shown, at(260, 80), {at(270, 80), at(600, 80), at(1030, 80)});
    // The board is written in the background: the edge reaches the file a moment after the drop.
    QJsonArray edges;
    Journey::waitUntil([&] { return (edges = onDisk(journey, boardPath).value(QStringLiteral("edges")).toArray()).size() == 1; }, 3000);
    ASSERT_EQ(edges.size(), 1);
    EXPECT_EQ(edges.first().toObject().value(QStringLiteral("fromNode")).toString(), QStringLiteral("a"));
    EXPECT_EQ(edges.first().toObject().value(QStringLiteral("toNode")).toString(), QStringLiteral("b"));

    // A card carried 4 points down from its neighbour's top line snaps back to it; with Space
    // pressed during the drag it stays where it is let go.
    struct Carry {
        const char *how;
        bool space;
        double y;
    };
    for (const Carry &carry : {Carry{"snapping", false, 0}, Carry{"Space held: no snapping", true, 5}}) {
        SCOPED_TRACE(carry.how);
        // A click on empty board first, so that the card is carried alone.
        journey.click(shown, at(330, 230));
        const double m = scroll->magnification();
        const QPoint centre = drawnCentre(*shown, QStringLiteral("a"));
        const auto down = [&](double units) { return centre + QPoint(0, int(std::lround(units * m))); };
        drag(shown, centre, {down(1), down(4), down(5)}, [&] {
            if (carry.space)
                holdKey(Qt::Key_Space, QStringLiteral(" "));
        });
        if (carry.space)
            holdKey(Qt::Key_Space, QStringLiteral(" "), false);
        EXPECT_NEAR(number(cardOnDisk(journey, boardPath, QStringLiteral("a")), "y"), carry.y, 0.6);
    }

    // Space with a drag pans: at actual size the board is larger than the window, and the view
    // follows the pointer.
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_1));
    ASSERT_TRUE(Journey::waitUntil([&] { return scroll->magnification() == 1; }, 2000)) << "Ctrl+1 did not show actual size";
    Journey::settle(200);
    const QPointF before = scroll->clipBounds().topLeft();
    const QPoint start = shown->rect().center();
    QWindow *window = shown->window()->windowHandle();
    QTest::mouseMove(window, window->mapFromGlobal(shown->mapToGlobal(start)));
    Journey::settle(20);
    holdKey(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(shown->cursor().shape(), Qt::OpenHandCursor);
    drag(shown, start, {start + QPoint(-20, -10), start + QPoint(-60, -40)});
    holdKey(Qt::Key_Space, QStringLiteral(" "), false);
    const QPointF moved = scroll->clipBounds().topLeft() - before;
    EXPECT_NEAR(moved.x(), 60 / scroll->magnification(), 1);
    EXPECT_NEAR(moved.y(), 40 / scroll->magnification(), 1);
    // Panning leaves the file alone.
    EXPECT_EQ(idsOnDisk(journey, boardPath), QStringList({"a", "b", "f", "l"}));
}


// An empty board says "Double-click anywhere, or press N.": opened from the sidebar, N makes the
// first card without another click.
TEST(JourneysBoards, AnEmptyBoardTakesTheKeyItsHintNames)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Empty.canvas"), R"({"nodes": [], "edges": []})"}});
    journey.startInVault();
    JourneyBoards::open(journey, QStringLiteral("Empty.canvas"));
    ASSERT_TRUE(pane(journey)->emptyHint()->isVisible());
    journey.press(Qt::Key_N);
    ASSERT_TRUE(Journey::waitUntil(editingInPlace, 2000)) << "N made no card; the keyboard is with "
        << (Journey::focusWidget() ? Journey::focusWidget()->metaObject()->className() : "nothing");
    journey.type(QStringLiteral("First"));
    journey.press(Qt::Key_Escape);
    EXPECT_TRUE(Journey::waitUntil([&] {
        const QJsonArray nodes = onDisk(journey, QStringLiteral("Empty.canvas")).value(QStringLiteral("nodes")).toArray();
        return nodes.size() == 1 && nodes.first().toObject().value(QStringLiteral("text")).toString() == u"First";
    })) << journey.readFile(QStringLiteral("Empty.canvas")).toStdString();
    EXPECT_FALSE(pane(journey)->emptyHint()->isVisible());
}

namespace {

// Counts the paint events of the widgets a board's edit has no reason to draw: the sidebar's rows,
// the tab strip and the board pane's scroll bars. (The pane's floating controls lie over the board
// and are drawn with it.)
struct UntouchedPaints : QObject {
    QStringList painted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        for (QObject *o = watched; o; o = o->parent()) {
            if (qobject_cast<QTreeView *>(o) || qobject_cast<TabStripView *>(o) || qobject_cast<QScrollBar *>(o)) {
                painted << QString::fromLatin1(o->metaObject()->className());
                break;
            }
        }
        return false;
    }
};

// The bounding box of the pixels of `widget` the window shows that differ clearly from a whole
// fresh paint of it; empty when none do.
QRect staleArea(Journey &journey, QWidget &widget)
{
    const QImage shown = JourneySizes::shownPixels(widget);
    // Drawn from the window down, so that see-through widgets show what lies under them.
    QWidget *window = widget.window();
    const QImage whole =
        journey.grab(window, QRect(widget.mapTo(window, QPoint(0, 0)), widget.size())).convertToFormat(shown.format());
    if (shown.isNull() || shown.size() != whole.size())
        return QRect(0, 0, -2, -2);
    QRect stale;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y), q = whole.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 48)
                stale |= QRect(x, y, 1, 1);
        }
    return stale;
}

} // namespace

// A board's edit, saved in the background, draws the board and what floats over it, and nothing
// else of the window: the sidebar, the tabs and the pane's scroll bars show the same as before.
TEST(JourneysBoards, ABoardEditDrawsNothingButTheBoard)
{
    Journey journey;
    startOnTheBoard(journey);
    CanvasBoardView *shown = board(journey);
    ASSERT_NE(shown, nullptr);
    journey.press(Qt::Key_Tab);
    ASSERT_TRUE(Journey::waitUntil([&] { return shown->selectedIDs() == QSet<QString>{QStringLiteral("a")}; }, 2000));
    const auto card = [&](const char *id) { return cardOnDisk(journey, boardPath, QString::fromLatin1(id)); };
    // The first edit keeps the board's tab, which the tab strip shows.
    journey.press(Qt::Key_Left);
    ASSERT_TRUE(Journey::waitUntil([&] { return number(card("a"), "x") == -8; }, 3000));
    Journey::settle(1200);

    struct Edit {
        const char *what;
        QKeySequence keys;
        std::function<bool()> onDisk;
    };
    const QList<Edit> edits{
        {"Right moves the card", QKeySequence(Qt::Key_Right), [&] { return number(card("a"), "x") == 0; }},
        {"Shift+Down makes it taller", QKeySequence(Qt::SHIFT | Qt::Key_Down), [&] { return number(card("a"), "height") == 168; }},
        {"Delete removes it", QKeySequence(Qt::Key_Delete), [&] { return idsOnDisk(journey, boardPath) == QStringList({"b", "f", "l"}); }},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.what);
        UntouchedPaints watch;
        qApp->installEventFilter(&watch);
        journey.press(edit.keys);
        EXPECT_TRUE(Journey::waitUntil(edit.onDisk, 3000)) << "the edit never reached the file";
        // The store takes the write in, and the indexes built after it arrive.
        Journey::settle(1200);
        qApp->removeEventFilter(&watch);
        EXPECT_EQ(watch.painted.join(u' ').toStdString(), "");
        // What they show is still what a fresh paint shows.
        EXPECT_EQ(staleArea(journey, *journey.mainWindow().findChild<QTreeView *>()), QRect());
        EXPECT_EQ(staleArea(journey, *journey.mainWindow().findChild<TabStripView *>()), QRect());
    }
    journey.lookAt(shown, QStringLiteral("board-after-edits"));
}

#include "BoardJourneys.moc"
