/*
 * Checks how edits and pointer gestures on a board change its document, selection and undo
 * history. The commit tests mostly call the view's methods directly, while the pointer tests send
 * presses, moves and releases through the fixture, with the view turning them into clicks, moves,
 * resizes, connections, marquees or pans. Each test builds its own board, so no undo steps or
 * selection carry over. Undo names and counts are checked closely because they show which changes
 * were grouped into one step.
 */
#include "CanvasBoardEditFixture.h"

#include "Shared/CanvasBoardKit/CanvasBoardGeometry.h"
#include "Shared/CanvasKit/CanvasConnectionTarget.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Three cards in a row, 100 apart.
const char *kRow = R"({"nodes":[
    {"id":"a","type":"text","text":"A","x":0,"y":0,"width":100,"height":80},
    {"id":"b","type":"text","text":"B","x":200,"y":0,"width":100,"height":80},
    {"id":"c","type":"text","text":"C","x":400,"y":0,"width":100,"height":80}]})";

// The dot on a card's side as the board draws it.
QPointF dot(const EditBoard &s, const QString &id, CanvasDocument::Side side)
{
    // Asks the view for the rectangles, so the dots match its current zoom. A side that is not
    // found gives the point (0, 0) and no failure, which would start a drag in the wrong place.
    for (const auto &[each, rect] : s.view->sideHandleRects(s.card(id), CanvasShape::rectangle))
        if (each == side)
            return rect.center();
    return {};
}

} // namespace

// MARK: - Commits

TEST(CanvasBoardCommits, CreateCardFindsAFreePlaceSelectsAndOpensIt)
{
    EditBoard s(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":300,"height":200},
                             {"id":"b","type":"text","x":300,"y":0,"width":300,"height":200}]})");
    // The requested point is the corner where both cards meet, so the new card cannot stay there.
    s.view->createCard(s.card("a").bottomRight());
    const QString id = s.document().nodes().last().id();
    const QRectF frame = s.node(id).frame();
    EXPECT_EQ(frame.size(), QSizeF(260, 160));
    // The two cards cover (0, 0) to (600, 200). This rectangle is that area grown by 24 on each
    // side, so the new card has to keep a gap of 24 from both.
    EXPECT_FALSE(frame.intersects(QRectF(-24, -24, 648, 248)));
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{id});
    ASSERT_NE(s.editor(), nullptr);
    // Creating a card opens its editor. Editing has to end before the undo history is read, and
    // ending it without typing leaves the creation as the latest step.
    s.view->endEditing(true);
    EXPECT_EQ(s.undo().undoActionName(), "New Card");
    s.undo().undo();
    EXPECT_EQ(s.document().nodes().size(), 2);
}

TEST(CanvasBoardCommits, ConnectedCardJoinsOppositeSidesAndUndoesInOneStep)
{
    EditBoard s(kRow);
    // The side on the new card is the one facing back: leaving through the right means arriving at
    // the left. The card and its edge form one step, so a single undo has to remove both.
    s.view->createConnectedCard("a", CanvasDocument::Side::right, QPointF(800, 500));
    ASSERT_EQ(s.document().edges().size(), 1);
    const CanvasDocument::Edge edge = s.document().edges().first();
    EXPECT_EQ(edge.fromNode(), "a");
    EXPECT_EQ(edge.fromSide(), CanvasDocument::Side::right);
    EXPECT_EQ(edge.toSide(), CanvasDocument::Side::left);
    s.view->endEditing(true);
    EXPECT_EQ(s.undo().undoActionName(), "New Connected Card");
    s.undo().undo();
    EXPECT_EQ(s.document().nodes().size(), 3);
    EXPECT_TRUE(s.document().edges().isEmpty());
}

TEST(CanvasBoardCommits, FramesReconnectionAndTheirUndo)
{
    EditBoard s(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":100,"height":80},
                             {"id":"b","type":"text","x":200,"y":0,"width":100,"height":80},
                             {"id":"c","type":"text","x":400,"y":0,"width":100,"height":80}],
                   "edges":[{"id":"e","fromNode":"a","toNode":"b"}]})");
    // The frame equals the current one, so nothing changes and no undo step may appear. Otherwise
    // a user would have to undo a move that did nothing.
    s.view->commitFrames({{"a", QRectF(0, 0, 100, 80)}}, "Move Card");
    EXPECT_FALSE(s.undo().canUndo());
    // Both frames go in with one call and make one step, so one undo puts both cards back.
    s.view->commitFrames({{"a", QRectF(10, 20, 100, 80)}, {"b", QRectF(210, 20, 100, 80)}}, "Move Cards");
    s.undo().undo();
    EXPECT_EQ(s.node("b").frame(), QRectF(200, 0, 100, 80));
    EXPECT_EQ(s.undo().redoActionName(), "Move Cards");
    s.undo().redo();
    EXPECT_EQ(s.node("b").frame(), QRectF(210, 20, 100, 80));

    s.view->commitReconnect("e", CanvasDocument::Endpoint::to, "c", CanvasDocument::Side::left);
    EXPECT_EQ(s.document().edges().first().toNode(), "c");
    EXPECT_EQ(s.undo().undoActionName(), "Reconnect Edge");
    s.undo().undo();
    EXPECT_EQ(s.document().edges().first().toNode(), "b");
    // The edge was loaded without a side. Undo has to bring back that absence, not a concrete
    // side, because an edge without one floats.
    EXPECT_EQ(s.document().edges().first().toSide(), std::nullopt);
}

TEST(CanvasBoardCommits, DuplicateCopiesTheCardsAndOnlyTheEdgesBetweenThem)
{
    EditBoard s(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":100,"height":80,"custom":1},
                             {"id":"b","type":"text","x":200,"y":0,"width":100,"height":80},
                             {"id":"c","type":"text","x":400,"y":0,"width":100,"height":80}],
                   "edges":[{"id":"ab","fromNode":"a","toNode":"b","label":"x"},{"id":"bc","fromNode":"b","toNode":"c"}]})");
    // The result maps each original id to the id of its copy. The edge "ab" has both ends among
    // the copied cards and is copied with its label, while "bc" would need a copy of "c" and is
    // left out, giving 2 + 1 = 3 edges.
    const std::optional<QHash<QString, QString>> copies = s.view->duplicateForDrag({"a", "b"});
    ASSERT_TRUE(copies && copies->size() == 2);
    EXPECT_EQ(s.document().nodes().size(), 5);
    // A key that the board does not know must survive in the copy.
    EXPECT_EQ(s.node(copies->value("a")).raw()["custom"], 1);
    ASSERT_EQ(s.document().edges().size(), 3);
    const CanvasDocument::Edge copy = s.document().edges().last();
    EXPECT_EQ(copy.fromNode(), copies->value("a"));
    EXPECT_EQ(copy.toNode(), copies->value("b"));
    EXPECT_EQ(copy.label(), "x");
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>(copies->cbegin(), copies->cend()));
    EXPECT_EQ(s.undo().undoActionName(), "Duplicate");
    s.undo().undo();
    EXPECT_EQ(s.nodeIds(), (QList<QString>{"a", "b", "c"}));
    EXPECT_EQ(s.edgeIds(), (QList<QString>{"ab", "bc"}));
    EXPECT_EQ(s.view->selectedIDs(), (QSet<QString>{"a", "b"}));
    // Undoing a duplicate made for a drag leaves nothing to redo, unlike the frame commits above,
    // which can be redone.
    EXPECT_FALSE(s.undo().canRedo());
}

TEST(CanvasBoardCommits, DraggingABuriedCardLiftsItFirst)
{
    EditBoard s(R"({"nodes":[{"id":"low","type":"text","x":0,"y":0,"width":100,"height":80},
                             {"id":"top","type":"text","x":50,"y":40,"width":100,"height":80},
                             {"id":"g","type":"group","x":-200,"y":-200,"width":600,"height":600},
                             {"id":"inGroup","type":"text","x":-150,"y":-150,"width":60,"height":40}]})");
    // Snapping would pull a moved card towards its neighbours, so tests that compare exact
    // positions turn it off.
    s.preferences.setValue(QStringLiteral("TovelCanvasSnap"), false);
    // Later nodes lie on top. "top" starts at (50, 40), so the press at (10, 10) lands on the part
    // of "low" that is still uncovered.
    s.drag(s.card("low").topLeft() + QPointF(10, 10), s.card("low").topLeft() + QPointF(30, 10));
    EXPECT_EQ(s.nodeIds(), (QList<QString>{"top", "g", "inGroup", "low"}));
    EXPECT_EQ(s.undo().undoActionName(), "Move Card");
    // The lift is a step of its own, recorded before the move. Undoing the move therefore leaves
    // the card on top, with the lift next in the history.
    s.undo().undo();
    EXPECT_EQ(s.undo().undoActionName(), "Bring Forward");

    // Clears the steps of the first drag so that the count below covers the second one alone.
    s.undo().removeAllActions();
    s.view->setSelection({});
    // Of the other nodes only the group overlaps this card, and it lies underneath. Lying inside a
    // group does not count as buried, so there is no lift and just one step.
    s.drag(s.card("inGroup").center(), s.card("inGroup").center() + QPointF(20, 0));
    EXPECT_EQ(s.undo().undoCount(), 1);
    EXPECT_EQ(s.undo().undoActionName(), "Move Card");
}

// MARK: - Pointer

TEST(CanvasBoardPointer, AClickCollapsesTheSelectionAndADragMovesAllOfIt)
{
    EditBoard s(kRow);
    s.preferences.setValue(QStringLiteral("TovelCanvasSnap"), false);
    s.view->setSelection({"a", "b", "c"});
    // A press on a selected card cannot reduce the selection at once, since a drag of the whole
    // selection may follow. The same press leads to both outcomes in this test.
    s.click(s.card("b").center());
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"b"});

    s.view->setSelection({"a", "b", "c"});
    const QRectF a = s.node("a").frame();
    // Three points are just enough to count as a drag, so all three cards move: "c" goes from 400
    // to 403.
    s.drag(s.card("b").center(), s.card("b").center() + QPointF(3, 0));
    EXPECT_EQ(s.node("a").frame(), a.translated(3, 0));
    EXPECT_EQ(s.node("c").frame().x(), 403);
    EXPECT_EQ(s.view->selectedIDs().size(), 3);
    EXPECT_EQ(s.undo().undoActionName(), "Move Group");
}

TEST(CanvasBoardPointer, TheDragThresholdIsThreeScreenPoints)
{
    // The threshold is measured on screen and the points here are in view units, hence the
    // division by the magnification. Three screen points are 6 view units at 0.5 but 1.5 at 2. Two
    // screen points stay a click at each zoom, and exactly three already drag.
    for (const double m : {0.5, 1.0, 2.0}) {
        for (const double screen : {2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << m << " " << screen);
            EditBoard s(kRow, m);
            s.preferences.setValue(QStringLiteral("TovelCanvasSnap"), false);
            const QPointF from = s.card("a").center();
            s.press(from);
            s.dragTo(from + QPointF(screen / m, 0));
            // Live frames exist only while cards are being dragged, so they are read before the
            // release. Below the threshold the release must not leave an undo step either.
            EXPECT_EQ(s.view->liveFrames().isEmpty(), screen < 3);
            s.release(from + QPointF(screen / m, 0));
            EXPECT_EQ(s.undo().canUndo(), screen >= 3);
        }
    }
}

TEST(CanvasBoardPointer, ShiftTogglesOnClickAndKeepsToOneAxis)
{
    EditBoard s(kRow);
    s.preferences.setValue(QStringLiteral("TovelCanvasSnap"), false);
    s.view->setSelection({"a", "b"});
    // A click with Shift on a selected card takes it out of the selection and leaves the rest.
    s.click(s.card("b").center(), Qt::ShiftModifier);
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"a"});

    // From a selected card: the selection moves, nothing toggles.
    s.view->setSelection({"a", "b"});
    // The larger part of the movement picks the axis: of (30, 10) only the 30 across is kept.
    s.drag(s.card("b").center(), s.card("b").center() + QPointF(30, 10), Qt::ShiftModifier);
    EXPECT_EQ(s.node("a").frame().topLeft(), QPointF(30, 0));
    EXPECT_EQ(s.node("b").frame().topLeft(), QPointF(230, 0));
    EXPECT_EQ(s.view->selectedIDs(), (QSet<QString>{"a", "b"}));

    // From an unselected card: it moves along, unselected.
    s.view->setSelection({"a"});
    // With equal parts the vertical axis wins, so (10, 10) becomes (0, 10). "a" goes on from (30,
    // 0), where the previous drag left it.
    s.drag(s.card("c").center(), s.card("c").center() + QPointF(10, 10), Qt::ShiftModifier);
    EXPECT_EQ(s.node("a").frame().topLeft(), QPointF(30, 10));
    EXPECT_EQ(s.node("c").frame().topLeft(), QPointF(400, 10));
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"a"});
}

TEST(CanvasBoardPointer, MovingAGroupCarriesWhatLiesInsideIt)
{
    EditBoard s(R"({"nodes":[{"id":"g","type":"group","x":0,"y":0,"width":400,"height":300},
                             {"id":"in","type":"text","x":50,"y":50,"width":100,"height":80},
                             {"id":"out","type":"text","x":350,"y":250,"width":100,"height":80}]})");
    s.preferences.setValue(QStringLiteral("TovelCanvasSnap"), false);
    // The group is grabbed 3 points below its top edge. A drag from its empty inside draws a
    // marquee instead, as the marquee test shows.
    const QPointF rim = s.card("g").topLeft() + QPointF(150, 3);
    s.drag(rim, rim + QPointF(20, 30));
    EXPECT_EQ(s.node("g").frame().topLeft(), QPointF(20, 30));
    EXPECT_EQ(s.node("in").frame().topLeft(), QPointF(70, 80));
    // This card reaches to (450, 330), past the group's corner at (400, 300). Overlapping is not
    // enough to be carried along; "in" lies wholly inside and moves by the same (20, 30).
    EXPECT_EQ(s.node("out").frame().topLeft(), QPointF(350, 250));
    EXPECT_EQ(s.undo().undoActionName(), "Move Group");
}

TEST(CanvasBoardPointer, ResizingKeepsTheMinimumAndTheAspectRules)
{
    EditBoard s(R"({"nodes":[{"id":"t","type":"text","x":0,"y":0,"width":200,"height":100},
                             {"id":"i","type":"file","file":"p.png","x":400,"y":0,"width":200,"height":100}]})");
    s.view->setSelection({"t"});
    // The drag goes far past the opposite corner. The bottom right at (200, 100) stays fixed and
    // the size stops at 60 x 40, so the frame starts at (200 - 60, 100 - 40) = (140, 60) and does
    // not flip over.
    s.drag(s.card("t").topLeft(), s.card("t").topLeft() + QPointF(500, 500));
    EXPECT_EQ(s.node("t").frame(), QRectF(140, 60, 60, 40));
    EXPECT_EQ(s.undo().undoActionName(), "Resize Card");

    struct Case {
        const char *id;
        Qt::KeyboardModifiers modifiers;
        bool keepsAspect;
    };
    // Shift reverses the default: an image keeps its proportions unless Shift is held, and a text
    // card keeps them only with Shift.
    for (const Case &test : {Case{"i", {}, true}, Case{"i", Qt::ShiftModifier, false},
                             Case{"t", Qt::ShiftModifier, true}, Case{"t", {}, false}}) {
        SCOPED_TRACE(testing::Message() << test.id << " " << int(test.modifiers));
        EditBoard r(R"({"nodes":[{"id":"t","type":"text","x":0,"y":0,"width":200,"height":100},
                                 {"id":"i","type":"file","file":"p.png","x":400,"y":0,"width":200,"height":100}]})");
        r.view->setSelection({test.id});
        const QPointF corner = r.card(test.id).bottomRight();
        // Both cards are 200 x 100. This drag proposes 300 x 110, and with locked proportions the
        // factor 1.5 of the width wins over 1.1 and gives 300 x 150, which is again 2 to 1.
        r.drag(corner, corner + QPointF(100, 10), test.modifiers);
        const QRectF frame = r.node(test.id).frame();
        EXPECT_EQ(frame.width() == 2 * frame.height(), test.keepsAspect) << frame.width() << "x" << frame.height();
    }
}

TEST(CanvasBoardPointer, ConnectionsToEmptyBoardTheSourceAndNearADot)
{
    using Side = CanvasDocument::Side;
    {
        EditBoard s(kRow);
        const QPointF start = dot(s, "a", Side::bottom);
        // Letting go over empty board creates a card of the default size there and joins it
        // through its facing side. The card opens for editing, and once that has ended a single
        // undo removes card and edge together.
        s.drag(start, start + QPointF(0, 300));
        ASSERT_EQ(s.document().nodes().size(), 4);
        const CanvasDocument::Edge edge = s.document().edges().first();
        EXPECT_EQ(edge.fromSide(), Side::bottom);
        EXPECT_EQ(edge.toSide(), Side::top);
        EXPECT_EQ(s.node(edge.toNode()).frame().size(), QSizeF(260, 160));
        ASSERT_NE(s.editor(), nullptr);
        s.view->endEditing(true);
        s.undo().undo();
        EXPECT_EQ(s.document().nodes().size(), 3);
        EXPECT_TRUE(s.document().edges().isEmpty());
    }
    {
        EditBoard s(kRow);
        const QPointF start = dot(s, "a", Side::right);
        // A connection dropped on the card it came from is discarded: no edge, no new card and no
        // undo step.
        s.drag(start, s.card("a").center());
        EXPECT_EQ(s.document().nodes().size(), 3);
        EXPECT_FALSE(s.undo().canUndo());
    }
    // 20 screen points short of the dot the edge would float to anyway: no side; 10: pinned.
    for (const auto &[away, side] : {std::pair{20.0, std::optional<Side>()}, std::pair{10.0, std::optional(Side::left)}}) {
        SCOPED_TRACE(away);
        EditBoard s(kRow, 2);
        const QPointF start = dot(s, "a", Side::right);
        // At magnification 2 the screen distance halves in view units, so 20 becomes 10 and the
        // drop is at x = 190. That is outside "b", which starts at 200, yet the edge still
        // attaches to "b": a card can be hit slightly beyond its frame, and the distance to the
        // dot only decides whether the side is pinned.
        s.drag(start, dot(s, "b", Side::left) - QPointF(away / 2, 0));
        ASSERT_EQ(s.document().edges().size(), 1);
        EXPECT_EQ(s.document().edges().first().toNode(), "b");
        EXPECT_EQ(s.document().edges().first().toSide(), side);
        EXPECT_EQ(s.undo().undoActionName(), "Connect Cards");
    }
}

TEST(CanvasBoardPointer, MarqueeSelection)
{
    EditBoard s(R"({"nodes":[{"id":"g","type":"group","x":0,"y":0,"width":400,"height":300},
                             {"id":"in","type":"text","x":50,"y":50,"width":100,"height":80}]})");
    s.view->setSelection({"in"});
    const QPointF empty = s.card("in").bottomRight() + QPointF(20, 20);
    // The diagonal of (2, 2) is about 2.8 points long, below the drag threshold. It counts as a
    // click on an empty spot inside the group and clears the selection.
    s.drag(empty, empty + QPointF(2, 2));
    EXPECT_TRUE(s.view->selectedIDs().isEmpty());

    // The marquee runs from outside the group to its centre at (200, 150). It encloses "in", which
    // ends at (150, 130), but covers the group just partly, so the group is not selected.
    s.drag(s.card("g").topLeft() - QPointF(10, 10), s.card("g").center());
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"in"});
}

TEST(CanvasBoardPointer, AltDragMovesCopies)
{
    EditBoard s(kRow);
    s.preferences.setValue(QStringLiteral("TovelCanvasSnap"), false);
    s.drag(s.card("a").center(), s.card("a").center() + QPointF(0, 150), Qt::AltModifier);
    EXPECT_EQ(s.node("a").frame().topLeft(), QPointF(0, 0));
    ASSERT_EQ(s.document().nodes().size(), 4);
    // Copies are appended to the end of the node list, so the last node is the one that moved
    // while "a" stayed at its place.
    EXPECT_EQ(s.document().nodes().last().frame().topLeft(), QPointF(0, 150));
    // Copying and moving are two steps. The first undo puts the copy back exactly over "a", and
    // the second removes it and selects the original again.
    s.undo().undo();
    EXPECT_EQ(s.document().nodes().last().frame().topLeft(), QPointF(0, 0));
    EXPECT_EQ(s.undo().undoActionName(), "Duplicate");
    s.undo().undo();
    EXPECT_EQ(s.nodeIds(), (QList<QString>{"a", "b", "c"}));
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"a"});
}

TEST(CanvasBoardPointer, SnappingOffOrSpaceHeldFollowsThePointerExactly)
{
    // 4 points off lining up with "b"'s top: snapping would take it.
    for (const int setup : {0, 1, 2}) {
        // Setup 0 leaves snapping on, 1 turns it off in the preferences and 2 holds Space during
        // the drag.
        SCOPED_TRACE(setup);
        EditBoard s(kRow);
        if (setup == 1)
            s.preferences.setValue(QStringLiteral("TovelCanvasSnap"), false);
        const QPointF from = s.card("a").center();
        s.press(from);
        // Space goes down after the press, because a press made while it is held pans the board
        // instead of taking the card.
        if (setup == 2)
            s.view->setSpaceHeld(true);
        s.dragTo(from + QPointF(0, 4));
        EXPECT_EQ(s.view->activeGuides().isEmpty(), setup != 0);
        // With snapping on, the move of 4 is pulled back to 0 so that the tops line up, and a
        // guide is shown. In the other setups the offset stays 4 without guides. Both are read
        // before the release, while the drag is live.
        EXPECT_EQ(s.view->liveFrames().value("a").top() - s.card("b").top(), setup == 0 ? 0 : 4);
        s.release(from + QPointF(0, 4));
    }
}

TEST(CanvasBoardPointer, DoubleClicksOnEdgesImagesAndPdfButtons)
{
    EditBoard s(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":100,"height":80},
                             {"id":"b","type":"text","x":400,"y":0,"width":100,"height":80},
                             {"id":"i","type":"file","file":"p.png","x":0,"y":200,"width":100,"height":80},
                             {"id":"p","type":"file","file":"doc.pdf","x":200,"y":200,"width":200,"height":150}],
                   "edges":[{"id":"e","fromNode":"a","toNode":"b","fromSide":"right","toSide":"left"}]})");
    QList<QString> opened;
    s.view->onOpenFile = [&](const QString &file) { opened.append(file); };
    // The gap between the cards runs from 100 to 400, so 150 past "a" is the middle of the edge. A
    // double click there selects the edge and opens its label for editing.
    s.doubleClick(QPointF(s.card("a").right() + 150, s.card("a").center().y()));
    EXPECT_EQ(s.view->selectedEdge(), "e");
    ASSERT_NE(s.editor(), nullptr);
    EXPECT_EQ(s.view->editing()->kind, CanvasBoardView::EditTarget::Kind::edgeLabel);
    // Closes the label editor before the next clicks go to the cards.
    s.view->endEditing(true);

    s.doubleClick(s.card("i").center());
    // The open button where the card draws it, in its content (the frame inset by 12 and 13).
    const QRectF pdf = s.card("p").adjusted(12, 13, -12, -13);
    // The button sits 19 in from the right and 18 down from the top of the content, and one click
    // is enough. The list below also shows that the double click on the image opened it once, not
    // twice.
    s.click(QPointF(pdf.right() - 19, pdf.top() + 18));
    EXPECT_EQ(opened, (QList<QString>{"p.png", "doc.pdf"}));
}

TEST(CanvasBoardPointer, TheMiddleButtonPansWithoutCountingAPan)
{
    EditBoard s(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":2000,"height":2000}]})");
    // The card is far larger than the window, which leaves room to scroll from here in either
    // direction.
    s.scroll.setClipOrigin(QPointF(300, 300));
    const QPointF at = s.scroll.clipBounds().center();
    s.press(at, {}, Qt::MiddleButton);
    s.mouse(QEvent::MouseMove, at + QPointF(40, 30), Qt::NoButton, Qt::MiddleButton, {});
    s.release(at + QPointF(40, 30), {}, Qt::MiddleButton);
    // The content follows the pointer, so the visible origin moves the other way: 300 - 40 = 260
    // and 300 - 30 = 270.
    EXPECT_EQ(s.scroll.clipBounds().topLeft(), QPointF(260, 270));
    // A pan with Space held does raise this count, as the next test shows; one with the middle
    // button must not.
    EXPECT_EQ(s.view->panCount(), 0);
}

TEST(CanvasBoardPointer, AnArmedConnectionWaitsForThePressThatReachesIt)
{
    EditBoard s(kRow);
    s.view->armConnection("a");
    // While Space is held the click is used up by a pan. It must neither complete the armed
    // connection nor cancel it.
    s.view->setSpaceHeld(true);
    s.click(s.card("b").center());
    s.view->setSpaceHeld(false);
    EXPECT_EQ(s.view->panCount(), 1);
    EXPECT_EQ(s.view->connectingFrom(), "a");
    // With "c" selected, the press on its corner belongs to the resize handle, so the connection
    // stays armed once more.
    s.view->setSelection({"c"});
    s.press(s.card("c").bottomRight()); // a resize handle
    s.release(s.card("c").bottomRight());
    EXPECT_EQ(s.view->connectingFrom(), "a");

    // This is the first press that gets through to a card. It adds the edge, disarms the
    // connection and selects the target.
    s.click(s.card("b").center());
    EXPECT_EQ(s.view->connectingFrom(), std::nullopt);
    ASSERT_EQ(s.document().edges().size(), 1);
    EXPECT_EQ(s.document().edges().first().toNode(), "b");
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"b"});
    EXPECT_EQ(s.undo().undoActionName(), "Connect Cards");
}

TEST(CanvasBoardPointer, SelectingACardAnnouncesIt)
{
    // Records the spoken texts in order instead of passing them on, so the test can compare them
    // word for word.
    struct Fake : CanvasAnnouncer {
        QStringList said;
        void announce(QWidget *, const QString &text) override { said.append(text); }
    };
    EditBoard s(kRow);
    // Ownership is shared with the view, so the test can still read the list after the click.
    auto fake = std::make_shared<Fake>();
    s.view->setAnnouncer(fake);
    s.click(s.card("b").center());
    // The text is "Selected." followed by the card's spoken description. Comparing the whole list
    // also proves that one click announces the card just once.
    EXPECT_EQ(fake->said, QStringList{"Selected. Card. B"});
}
