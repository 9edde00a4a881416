/*
 * Checks the board's geometry, hit testing, hover and wheel zoom, and the controller that
 * publishes the zoom and sums up the selection. Most board tests run in a real 400 × 300 scroll
 * view. A view point is a canvas point plus the board's origin, and the magnification then scales
 * it to the screen, so reaches given in screen points grow in view points as the board is zoomed
 * out. Controller tests use a manual scheduler: a noted magnification is published only when
 * runDue() is called.
 */
#include "Themes/FakeSettingsPortal.h"
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/Themes/SettingsPortal.h"
#include "Shared/Themes/SystemSettings.h"
#include "TovelCore/Support/Scheduler.h"

#include <QApplication>
#include <QJsonObject>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <cmath>

namespace {

CanvasDocument board(const char *json)
{
    return CanvasDocument(QByteArray(json));
}


// Two far-apart cards, so the board is larger than the 400 × 300 viewport at magnification 1.
const char *kWideBoard = R"({"nodes":[
    {"id":"a","type":"text","text":"A","x":0,"y":0,"width":200,"height":100},
    {"id":"b","type":"text","text":"B","x":1000,"y":1000,"width":200,"height":100},
    {"id":"g","type":"group","x":500,"y":500,"width":300,"height":300}]})";

// A board in a real scroll view of 400 × 300 (no scroll bars), shown and active.
struct Scrolled {
    // Declared before the scroll view, which is given a pointer to it, so that it is destroyed
    // after the scroll view.
    SystemSettings settings;
    CanvasScrollView scroll;
    CanvasBoardView *view;

    // Reduced motion is on by default, so scrolling lands at once and a test can check the
    // position straight after the call. Pass false to get a running animation.
    explicit Scrolled(const CanvasDocument &document, bool reduceMotion = true, double m = 1)
        : settings(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), reduceMotion ? 1u : 0u)), view(new CanvasBoardView(document))
    {
        scroll.setSystemSettings(&settings);
        // The range is set before the magnification, and the tests rely on both of its limits.
        scroll.setMagnificationRange(0.1, 3);
        // Without scroll bars the viewport keeps the full 400 × 300, which the expected numbers
        // are worked out from.
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setBoard(view);
        scroll.resize(400, 300);
        scroll.show();
        scroll.activateWindow();
        QApplication::setActiveWindow(&scroll);
        scroll.setMagnification(m, QPointF(0, 0));
        // Comes last because the smallest board size depends on the viewport and the
        // magnification, both of which are settled only now.
        view->applyBounds();
    }

    // The widget position of a view point.
    QPointF at(QPointF viewPoint) const { return view->toWidget(viewPoint); }

    void move(QPointF viewPoint)
    {
        // No button is held, so the board sees a hover and not a drag.
        QMouseEvent event(QEvent::MouseMove, at(viewPoint), view->mapToGlobal(at(viewPoint)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    // A wheel turn over the board; the event goes through the scroll view as a real one does.
    bool wheel(QPointF viewPoint, QPoint angle, QPoint pixels, Qt::KeyboardModifiers modifiers)
    {
        // Qt takes the pixel delta before the angle delta, the reverse of this helper's own
        // parameters. Swapping them would turn an ordinary wheel turn into a precise one.
        QWheelEvent event(at(viewPoint), view->mapToGlobal(at(viewPoint)), pixels, angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
        return event.isAccepted();
    }
};

} // namespace

TEST(CanvasBoardBounds, AnEmptyBoardFillsAtLeastTheVisibleArea)
{
    // Outside a scroll view there is no visible area to fill, and an empty board falls back to 800
    // × 600.
    CanvasBoardView alone{CanvasDocument()};
    EXPECT_EQ(alone.origin(), QPointF(0, 0));
    EXPECT_EQ(alone.frameSize(), QSizeF(800, 600));

    Scrolled zoomedOut(CanvasDocument(), true, 0.25);
    EXPECT_EQ(zoomedOut.view->origin(), QPointF(0, 0));
    // 400 × 300 seen at a quarter: 1600 × 1200 view points.
    EXPECT_EQ(zoomedOut.view->frameSize(), QSizeF(1600, 1200));
}

// The origin is how far the canvas is shifted to keep a margin of 120 to the left of and above the
// topmost and leftmost content. When it grows, each view point moves by the same amount, so the
// scroll position has to follow or the cards would jump on screen.
TEST(CanvasBoardBounds, GrowingLeftScrollsByTheSameAmountAndOtherCommitsLeaveTheViewport)
{
    Scrolled s(board(kWideBoard));
    EXPECT_EQ(s.view->origin(), QPointF(120, 120));
    s.scroll.setClipOrigin(QPointF(100, 80));
    const CanvasDocument::Node a = *s.view->document().node("a");
    const QPointF before = s.at(s.view->viewRect(a).topLeft());

    CanvasDocument moved = s.view->document();
    moved.updateNodeFrame("b", QRectF(1100, 900, 200, 100)); // grows right, not left or up
    s.view->apply(moved);
    EXPECT_EQ(s.scroll.clipBounds().topLeft(), QPointF(100, 80));

    CanvasDocument left = moved;
    left.addTextNode("L", QRectF(-300, 10, 100, 50));
    s.view->apply(left);
    // The new card starts at -300, so the origin becomes 300 + 120 = 420. That is 300 more than
    // before, and the clip moves from 100 to 400. Nothing grew upwards, so both y values stay.
    EXPECT_EQ(s.view->origin(), QPointF(420, 120));
    EXPECT_EQ(s.scroll.clipBounds().topLeft(), QPointF(400, 80));
    EXPECT_EQ(s.at(s.view->viewRect(a).topLeft()), before); // nothing jumped
}

TEST(CanvasBoardView, ApplyReportsLastWithBoundsAndCachesAlreadySettled)
{
    Scrolled s(board(kWideBoard));
    // Puts something in the cache, so that finding it empty in the hook shows that the commit
    // cleared it.
    s.view->cacheImage("x.png", QImage(2, 2, QImage::Format_ARGB32));
    s.view->setSelection({"a"});
    std::optional<QPointF> originSeen;
    bool cacheEmpty = false;
    // The hook copies the state as it is during the call. A host that reads the board from
    // onCommit relies on the origin and the cache being up to date by then.
    s.view->onCommit = [&](const CanvasDocument &) {
        originSeen = s.view->origin();
        cacheEmpty = s.view->imageCache().isEmpty();
    };
    CanvasDocument left = s.view->document();
    left.updateNodeFrame("a", QRectF(-50, 0, 200, 100));
    s.view->apply(left);
    // The card's left edge at -50 plus the margin of 120 gives 170.
    EXPECT_EQ(originSeen, QPointF(170, 120));
    EXPECT_TRUE(cacheEmpty);
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"a"}); // the selection is the command's business
}

TEST(CanvasBoardView, AnEqualUpdateAndARepeatedSelectionCallNoHook)
{
    CanvasBoardView view(board(kWideBoard));
    int calls = 0;
    view.onSelectionChange = [&](const QSet<QString> &) { ++calls; };
    view.onCommit = [&](const CanvasDocument &) { ++calls; };
    // The unknown id is dropped before the sets are compared. The stored selection is just "a", so
    // selecting "a" again is no change and calls no hook.
    view.setSelection({"a", "ghost"});
    EXPECT_EQ(calls, 1);
    view.setSelection({"a"});
    // The document equals the current one, so no commit is reported either.
    view.update(view.document());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view.selectedIDs(), QSet<QString>{"a"});
}

TEST(CanvasBoardView, RevealCentresTheCardOnceAndOnlyInAScrollView)
{
    {
        Scrolled s(board(kWideBoard));
        // The card's centre is (1100, 1050) on the canvas and (1220, 1170) in view points, so
        // centring it in 400 × 300 puts the clip origin at (1020, 1020).
        const QPointF centre = s.view->viewRect(*s.view->document().node("b")).center();
        s.view->setFocusedMatch(QStringLiteral("b"));
        EXPECT_EQ(s.scroll.clipBounds().center(), centre); // Reduce Motion: at once
        // Scrolls away by hand, so that a second reveal of the same match would be noticed.
        s.scroll.setClipOrigin(QPointF(0, 0));
        s.view->setFocusedMatch(QStringLiteral("b")); // the same match: no second reveal
        EXPECT_EQ(s.scroll.clipBounds().topLeft(), QPointF(0, 0));
        s.view->reveal(QStringLiteral("nobody"));
        EXPECT_EQ(s.scroll.clipBounds().topLeft(), QPointF(0, 0));
        // The clip at (0, 0) minus the origin of 120 gives canvas coordinates.
        EXPECT_EQ(s.view->visibleCanvasRect(), QRectF(-120, -120, 400, 300));
    }
    {
        Scrolled s(board(kWideBoard), false);
        const QPointF centre = s.view->viewRect(*s.view->document().node("b")).center();
        s.view->reveal(QStringLiteral("b"));
        QVariantAnimation *animation = s.scroll.runningAnimation();
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->duration(), 300);
        // The animation exists but has not moved the clip yet. Setting its time to the full
        // duration jumps to the end without waiting for real time.
        EXPECT_EQ(s.scroll.clipBounds().topLeft(), QPointF(0, 0));
        animation->setCurrentTime(300);
        EXPECT_EQ(s.scroll.clipBounds().center(), centre);
    }
    // With no scroll view around it, reveal has nothing to scroll and the visible rectangle is
    // empty.
    CanvasBoardView alone(board(kWideBoard));
    alone.reveal(QStringLiteral("b"));
    EXPECT_FALSE(alone.visibleCanvasRect());
}

TEST(CanvasBoardView, CentredFrameAvoidsCardsButNotGroups)
{
    CanvasBoardView view(board(kWideBoard));
    const QRectF a = view.viewRect(*view.document().node("a"));
    const QRectF onA = view.centredFrame(a.center());
    EXPECT_EQ(onA.size(), QSizeF(260, 160));
    // A frame asked for on top of a card is moved until it clears the card by a gap of 24 on each
    // side; its size stays 260 × 160.
    EXPECT_FALSE(onA.intersects(a.adjusted(-24, -24, 24, 24)));
    // Inside the group, away from cards: centred on the point, at the asked height.
    const QPointF inGroup = view.viewRect(*view.document().node("g")).center();
    EXPECT_EQ(view.centredFrame(inGroup, 100), QRectF(inGroup.x() - 130, inGroup.y() - 50, 260, 100));
}

// The click that activates the window must not also act on a card under the pointer. The point (5,
// 5) lies in the empty margin, and a click with no known position counts as being off the cards.
TEST(CanvasBoardView, OnlyAClickOffTheCardsActsWhileTheWindowActivates)
{
    CanvasBoardView view(board(kWideBoard));
    EXPECT_FALSE(view.acceptsFirstMouse(view.viewRect(*view.document().node("a")).center()));
    EXPECT_TRUE(view.acceptsFirstMouse(QPointF(5, 5)));
    EXPECT_TRUE(view.acceptsFirstMouse(std::nullopt));
}

// -- The controller

TEST(CanvasController, PublishesTheRoundedPercentageOnALaterTurn)
{
    struct Case {
        double magnification;
        int published;
    };
    // Halves round up: 0.125 is 12.5 percent and gives 13, and 0.995 is 99.5 and gives 100. The
    // value 1.004 gives 100.4 and rounds down.
    for (const Case &c : {Case{0.125, 13}, Case{0.995, 100}, Case{1.0, 100}, Case{1.004, 100}, Case{0.5, 50}}) {
        VirtualClock clock;
        ManualScheduler scheduler(clock);
        CanvasController controller;
        controller.setScheduler(&scheduler);
        controller.noteMagnification(0.5); // away from 100 first, so that every case is a change
        scheduler.runDue();
        controller.noteMagnification(c.magnification);
        EXPECT_EQ(controller.zoomPercent(), 50) << c.magnification; // never within the call
        scheduler.runDue();
        EXPECT_EQ(controller.zoomPercent(), c.published) << c.magnification;
    }
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    CanvasController controller;
    controller.setScheduler(&scheduler);
    for (double m : {1.0, 1.001, 1.004})
        controller.noteMagnification(m);
    // All three values round to 100, which the controller starts with, so not even a step is
    // queued.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(CanvasController, QueuedChangesEndAtTheLastPercentage)
{
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    CanvasController controller;
    controller.setScheduler(&scheduler);
    QList<int> published;
    QObject::connect(&controller, &CanvasController::zoomPercentChanged, [&](int p) { published.append(p); });
    for (double m : {0.5, 0.75, 2.0})
        controller.noteMagnification(m);
    scheduler.runDue();
    EXPECT_EQ(controller.zoomPercent(), 200);
    // Out and straight back within one turn ends where it started.
    controller.noteMagnification(0.5);
    controller.noteMagnification(2.0);
    scheduler.runDue();
    EXPECT_EQ(controller.zoomPercent(), 200);
    EXPECT_EQ(published, (QList<int>{50, 75, 200, 50, 200}));

    // The controller is deleted while its step is still queued, so the step must not touch it when
    // it runs.
    auto *gone = new CanvasController;
    gone->setScheduler(&scheduler);
    gone->noteMagnification(0.3);
    delete gone;
    scheduler.runDue(); // its step finds nothing to do
}

TEST(CanvasController, BindingTwiceChangesNothingAndTheBoardPublishesItsZoom)
{
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    CanvasController controller;
    controller.setScheduler(&scheduler);
    // Declared after the controller and so destroyed before it, since the board refers back to the
    // controller as its chrome.
    Scrolled s(board(kWideBoard));
    controller.bind(s.view);
    controller.bind(s.view);
    EXPECT_EQ(controller.board(), s.view);
    EXPECT_EQ(s.view->chrome(), &controller);
    s.scroll.setMagnification(0.5);
    scheduler.runDue();
    EXPECT_EQ(controller.zoomPercent(), 50);
}

// The three cases fit three fixed buttons plus one for each flag that is set: 3 + 4 = 7, 3 + 2 = 5
// and 3 + 1 = 4.
TEST(CanvasController, ButtonCountFollowsTheSummary)
{
    CanvasController::Selection text;
    text.canReshape = text.canEdit = text.canConnect = text.canGroup = true;
    CanvasController::Selection group;
    group.canEdit = group.isGroup = true;
    CanvasController::Selection two;
    two.canGroup = true;
    EXPECT_EQ(text.buttonCount(), 7);
    EXPECT_EQ(group.buttonCount(), 5);
    EXPECT_EQ(two.buttonCount(), 4);
}

// -- Hit testing, hover and the wheel

namespace {

// At magnification 0.5 (origin (120, 120)): a group with a card inside, a circle, two overlapping
// cards and an edge between two cards with no stored sides.
const char *kHitBoard = R"({"nodes":[
    {"id":"G","type":"group","x":0,"y":0,"width":400,"height":300},
    {"id":"in","type":"text","text":"in","x":100,"y":100,"width":100,"height":60},
    {"id":"c","type":"text","text":"c","x":600,"y":0,"width":100,"height":100,"styleAttributes":{"shape":"circle"}},
    {"id":"u","type":"text","text":"u","x":600,"y":300,"width":100,"height":100},
    {"id":"v","type":"text","text":"v","x":650,"y":320,"width":100,"height":100},
    {"id":"x","type":"text","text":"x","x":0,"y":500,"width":100,"height":60},
    {"id":"y","type":"text","text":"y","x":400,"y":700,"width":100,"height":60}],
  "edges":[{"id":"e","fromNode":"x","toNode":"y"}]})";

// Reduces a hit to its id, so that a hit and a miss can be compared with the same optional.
std::optional<QString> nodeId(const CanvasBoardView &view, QPointF p)
{
    const std::optional<CanvasDocument::Node> n = view.node(p);
    return n ? std::optional(n->id()) : std::nullopt;
}

std::optional<QString> edgeId(const CanvasBoardView &view, QPointF p)
{
    const std::optional<CanvasDocument::Edge> e = view.edge(p);
    return e ? std::optional(e->id()) : std::nullopt;
}

} // namespace

TEST(CanvasBoardHitTesting, CardsGroupsAndShapes)
{
    Scrolled s(board(kHitBoard), true, 0.5);
    // The points below are written for this origin; with another one they would all miss their
    // targets.
    ASSERT_EQ(s.view->origin(), QPointF(120, 120));
    struct Case {
        QPointF point;
        std::optional<QString> hit;
        const char *what;
    };
    const std::optional<QString> none;
    for (const Case &c : {
             // In view points the group spans (120, 120) to (520, 420). Its rim takes hits but its
             // interior does not, so x = 135 is on the rim and x = 145 is past it. The label tab
             // starts at 120 and is 240 wide, so it ends at 360. The circle has its centre at
             // (770, 170) and a radius of 50, and its bounding corner is about 68 away from there.
             Case{{135, 270}, "G", "15 inside the rim of 20 at 0.5"},
             Case{{145, 270}, none, "just past the rim: the interior falls through"},
             Case{{420, 370}, none, "the group's middle"},
             Case{{250, 240}, "in", "a card inside the group"},
             Case{{130, 110}, "G", "the label tab above the corner"},
             Case{{359, 110}, "G", "the tab's far end, 240 wide"},
             Case{{361, 110}, none, "past the tab"},
             Case{{722, 122}, none, "a circle's bounding corner"},
             Case{{770, 170}, "c", "a circle's middle"},
             Case{{790, 460}, "v", "the later of two overlapping cards"},
             Case{{730, 430}, "u", "the earlier one where only it lies"},
         })
        EXPECT_EQ(nodeId(*s.view, c.point), c.hit) << c.what;
    EXPECT_FALSE(CanvasBoardView(CanvasDocument()).node(QPointF(10, 10)));
}

TEST(CanvasBoardHitTesting, EdgesAlongTheirCurveOrSegmentWithinSixScreenPoints)
{
    // x's right side (220, 650) to y's left side (520, 850): the curve passes (370, 750) at its middle
    // and (305.4, 681.25) at a quarter, far from the straight line between the centres.
    Scrolled s(board(kHitBoard), true, 0.5);
    // The reach is fixed on screen, so it is 6 / 0.5 = 12 view points here and 6 at magnification
    // 1.
    EXPECT_EQ(edgeId(*s.view, {370, 750}), "e");
    EXPECT_EQ(edgeId(*s.view, {305.4, 681.25}), "e");
    EXPECT_EQ(edgeId(*s.view, {370, 761}), "e"); // 11 view points off: within 12 at 0.5
    s.scroll.setMagnification(1);
    EXPECT_EQ(edgeId(*s.view, {370, 761}), std::nullopt); // about 7 from the curve: not within 6 at 1
    EXPECT_EQ(edgeId(*s.view, {370, 750}), "e");

    // The floating sides follow a live frame: y moved below x makes the edge run straight down.
    EXPECT_EQ(edgeId(*s.view, {170, 800}), std::nullopt);
    // Live frames are in view points and stand in for the stored ones without changing the
    // document. Card "x" spans (120, 620) to (220, 680), so the edge now runs down x = 170 from
    // its bottom to the top of "y".
    s.view->setLiveFrames({{"y", QRectF(120, 920, 100, 60)}});
    EXPECT_EQ(edgeId(*s.view, {170, 800}), "e");
    s.view->setLiveFrames({});

    CanvasBoardLook straight = s.view->look();
    straight.straightLinksOverCards = true;
    s.view->setLook(straight);
    // The straight line between the centres (170, 650) and (570, 850) shares its middle with the
    // curve, so this point still hits. The curve's quarter point is about 33 away from the line
    // and misses.
    EXPECT_EQ(edgeId(*s.view, {370, 750}), "e");
    EXPECT_EQ(edgeId(*s.view, {305.4, 681.25}), std::nullopt);

    CanvasDocument dangling = s.view->document();
    dangling.removeNode("y");
    // The new edge names a card that is no longer there. It has no line to measure against, so it
    // is skipped and not hit.
    dangling.insertEdge(QJsonObject{{"id", "d"}, {"fromNode", "x"}, {"toNode", "y"}});
    s.view->update(dangling);
    EXPECT_EQ(edgeId(*s.view, {370, 750}), std::nullopt);
}

TEST(CanvasBoardHitTesting, ConnectorsReachThirteenScreenPoints)
{
    Scrolled s(board(kHitBoard), true, 0.5);
    // "in" spans (220, 220)–(320, 280); its top dot is (270, 220).
    using Grab = std::optional<std::pair<QString, CanvasDocument::Side>>;
    // At 0.5 the reach is 13 / 0.5 = 26 view points: 196 is 24 above the dot and 192 is 28. At
    // magnification 1 the limit is 13, with 11 inside it and 15 outside.
    EXPECT_EQ(s.view->nearestConnector({270, 196}), Grab(std::pair(QString("in"), CanvasDocument::Side::top)));
    EXPECT_EQ(s.view->nearestConnector({270, 192}), Grab());
    s.scroll.setMagnification(1);
    EXPECT_EQ(s.view->nearestConnector({270, 209}), Grab(std::pair(QString("in"), CanvasDocument::Side::top)));
    EXPECT_EQ(s.view->nearestConnector({270, 205}), Grab());
}

TEST(CanvasBoardHitTesting, HoverFollowsCardsDotsAndEdges)
{
    Scrolled s(board(kHitBoard), true, 0.5);
    ASSERT_TRUE(s.view->isActiveWindow());
    QList<std::optional<QString>> told;
    s.view->onHoverChange = [&](const std::optional<QString> &id) { told.append(id); };

    s.move({250, 240});
    EXPECT_EQ(s.view->hoveredNode(), "in");
    EXPECT_EQ(s.view->lastMousePoint(), QPointF(250, 240));
    // This is 15 view points above the dot, within its reach of 26, so the card stays hovered
    // while the pointer moves out to grab the connector.
    s.move({270, 205}); // off the card, onto its top dot
    EXPECT_EQ(s.view->hoveredNode(), "in");
    s.move({420, 370}); // the group's interior, away from everything
    EXPECT_EQ(s.view->hoveredNode(), std::nullopt);
    EXPECT_EQ(s.view->hoveredEdge(), std::nullopt);
    s.move({370, 750});
    EXPECT_EQ(s.view->hoveredEdge(), "e");
    s.move({371, 750});
    // Five moves give two reports: only a change of the hovered card is told, and hovering an edge
    // is not.
    EXPECT_EQ(told, (QList<std::optional<QString>>{"in", std::nullopt}));

    // Leaving with only the edge hovered tells nobody; with a card, once.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.view, &leave);
    EXPECT_EQ(s.view->hoveredEdge(), std::nullopt);
    s.move({250, 240});
    QApplication::sendEvent(s.view, &leave);
    EXPECT_EQ(told, (QList<std::optional<QString>>{"in", std::nullopt, "in", std::nullopt}));
}

TEST(CanvasBoardHitTesting, CtrlWheelZoomsAboutThePointerWithinRange)
{
    Scrolled s(board(kHitBoard), true, 0.5);
    const QPointF pointer(300, 300);
    const QPointF onScreen = s.at(pointer);
    s.wheel(pointer, QPoint(0, 120), QPoint(), Qt::ControlModifier); // turned away from the user
    // One wheel notch of 120 multiplies the magnification by 1.05. The point under the pointer
    // keeps its place on screen.
    EXPECT_DOUBLE_EQ(s.scroll.magnification(), 0.525);
    EXPECT_NEAR(s.at(pointer).x(), onScreen.x(), 1e-9);
    EXPECT_NEAR(s.at(pointer).y(), onScreen.y(), 1e-9);
    s.wheel(pointer, QPoint(0, 120), QPoint(0, -10), Qt::ControlModifier); // precise delta wins
    // A pixel delta of -10 gives a factor of 0.9, one percent for each pixel. The angle sent with
    // it would have zoomed in by 1.05 and is ignored.
    EXPECT_DOUBLE_EQ(s.scroll.magnification(), 0.525 * 0.9);

    s.scroll.setMagnification(2.9);
    // The first turn would already reach 2.9 × 1.05 = 3.045, so the rest show that the zoom stays
    // at the limit of 3.
    for (int i = 0; i < 5; ++i)
        s.wheel(pointer, QPoint(0, 120), QPoint(), Qt::ControlModifier);
    EXPECT_EQ(s.scroll.magnification(), 3);

    // Without Ctrl the scroll view pans and the magnification stays.
    s.scroll.setMagnification(1, QPointF(0, 0));
    const QPointF origin = s.scroll.clipBounds().topLeft();
    s.wheel(pointer, QPoint(0, 120), QPoint(), Qt::NoModifier);
    EXPECT_EQ(s.scroll.magnification(), 1);
    EXPECT_NE(s.scroll.clipBounds().topLeft(), origin);

    // Outside a scroll view the board lets the wheel go on.
    CanvasBoardView alone(board(kHitBoard));
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&alone, &event);
    EXPECT_FALSE(event.isAccepted());
}
