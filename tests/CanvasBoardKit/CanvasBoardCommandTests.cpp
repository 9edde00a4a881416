/*
 * Drives a canvas board through its editing commands and checks the document and the undo stack
 * after them. Each test builds its own EditBoard, so nothing carries over from one to the next,
 * and all but one start from the four cards and four edges of kFour. The usual path is to select,
 * commit, read the node back by id, then undo (often redo too) and read it again. Nodes are
 * fetched afresh after each step, because a node held from before shows the old values.
 */
#include "CanvasBoardEditFixture.h"

#include "Shared/CanvasBoardKit/CanvasBoardGeometry.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Card "a" has three edges; "c"–"d" one more, so restored edges must find their old places.
const char *kFour = R"({"nodes":[
    {"id":"a","type":"text","text":"A","x":0,"y":0,"width":200,"height":100},
    {"id":"b","type":"text","text":"B","x":300,"y":0,"width":200,"height":100,"color":"2"},
    {"id":"c","type":"text","text":"C","x":0,"y":300,"width":200,"height":100,
     "styleAttributes":{"shape":"circle"}},
    {"id":"d","type":"text","text":"D","x":300,"y":300,"width":200,"height":100}],
  "edges":[{"id":"e1","fromNode":"a","toNode":"b"},{"id":"e2","fromNode":"c","toNode":"d","color":"4"},
           {"id":"e3","fromNode":"a","toNode":"c","fromEnd":"none","toEnd":"arrow"},
           {"id":"e4","fromNode":"d","toNode":"a"}]})";

} // namespace

TEST(CanvasBoardCommands, RecolourRegistersOnlyAChangeAndUndoesIt)
{
    EditBoard s(kFour);
    s.view->setSelection({"b"});
    // "b" already has colour "2", so this commit changes nothing and must leave the undo stack
    // empty.
    s.view->commitColor(QStringLiteral("2"));
    EXPECT_FALSE(s.undo().canUndo());

    s.view->setSelection({"a", "b"});
    // One action covers both cards, yet undo returns each to its own former state: "a" to no
    // colour, "b" to "2".
    s.view->commitColor(QStringLiteral("5"));
    EXPECT_EQ(s.undo().undoActionName(), "Recolour");
    s.undo().undo();
    EXPECT_EQ(s.node("a").color(), std::nullopt);
    EXPECT_EQ(s.node("b").color(), "2");
    s.undo().redo();
    EXPECT_EQ(s.node("a").color(), "5");
    EXPECT_EQ(s.node("b").color(), "5");
}

TEST(CanvasBoardCommands, ShapeChangesStoreTheRawNameAndUndoRestoresShapeAndSize)
{
    EditBoard s(kFour);
    s.view->setSelection({"c"});
    s.view->commitShape(CanvasShape::rectangle);
    // A rectangle is stored as no shape at all; as the shape was the only attribute, the whole
    // styleAttributes object goes.
    EXPECT_FALSE(s.node("c").raw().contains("styleAttributes"));
    s.undo().undo();
    EXPECT_EQ(s.node("c").raw()["styleAttributes"].toObject()["shape"], "circle");

    // Rectangle to diamond grows a text card; one undo takes back both shape and size.
    const CanvasDocument::Node a = s.node("a");
    // Worked out from the card as it was before the change; the result is optional, so the
    // assertion has to come before it is dereferenced.
    const std::optional<QRectF> grown = CanvasBoardGeometry::grownFrame(a, CanvasShape::rectangle, CanvasShape::diamond);
    ASSERT_TRUE(grown);
    s.view->setSelection({"a"});
    s.view->commitShape(CanvasShape::diamond);
    EXPECT_EQ(s.node("a").raw()["styleAttributes"].toObject()["shape"], "diamond");
    EXPECT_EQ(s.node("a").frame(), *grown);
    EXPECT_EQ(s.undo().undoActionName(), "Change Shape");
    s.undo().undo();
    EXPECT_FALSE(s.node("a").raw().contains("styleAttributes"));
    EXPECT_EQ(s.node("a").frame(), a.frame());
    s.undo().redo();
    EXPECT_EQ(s.node("a").frame(), *grown);
    EXPECT_EQ(CanvasShape::of(s.node("a")), CanvasShape::diamond);
}

TEST(CanvasBoardCommands, DeletingCardsPutsThemAndTheirEdgesBackInPlace)
{
    EditBoard s(kFour);
    const QList<QString> nodes = s.nodeIds();
    const QList<QString> edges = s.edgeIds();
    s.view->deleteNode("a");
    // "a" is an end of e1, e3 and e4, so only e2, from "c" to "d", survives.
    EXPECT_EQ(s.edgeIds(), QList<QString>{"e2"});
    s.undo().undo();
    // List equality includes order, so a card put back at the end instead of in its old place
    // would fail here.
    EXPECT_EQ(s.nodeIds(), nodes);
    EXPECT_EQ(s.edgeIds(), edges);
    s.undo().redo();
    EXPECT_FALSE(s.document().node("a"));
    EXPECT_EQ(s.undo().undoActionName(), "Delete Card");
    s.undo().undo();

    s.view->setSelection({"a", "b", "d"});
    // These three cards touch all four edges, e2 through "d", so the undo below has every edge to
    // restore.
    s.view->deleteNodes({"a", "b", "d"});
    EXPECT_EQ(s.nodeIds(), QList<QString>{"c"});
    EXPECT_TRUE(s.view->selectedIDs().isEmpty());
    EXPECT_EQ(s.undo().undoActionName(), "Delete Cards");
    s.undo().undo();
    EXPECT_EQ(s.nodeIds(), nodes);
    EXPECT_EQ(s.edgeIds(), edges);
}

TEST(CanvasBoardCommands, DeletingTheCardBeingEditedDropsItsText)
{
    EditBoard s(kFour);
    s.view->beginEditing("a");
    s.type("typed");
    // Deleting must close the editor without committing "typed"; otherwise the undo below would
    // not bring back the text "A".
    s.view->deleteNode("a");
    EXPECT_EQ(s.editor(), nullptr);
    s.undo().undo();
    EXPECT_EQ(s.node("a").text(), "A");
}

TEST(CanvasBoardCommands, GroupingWrapsTheSelectionAndOpensTheLabel)
{
    EditBoard s(kFour);
    // With nothing selected there is nothing to wrap, so no group is made and no action
    // registered.
    s.view->createGroup();
    EXPECT_FALSE(s.undo().canUndo());

    s.view->setSelection({"a", "b"});
    s.view->createGroup();
    // The new group goes to the start of the node list, before the cards it wraps.
    const CanvasDocument::Node group = s.document().nodes().first();
    EXPECT_EQ(group.type(), CanvasDocument::NodeType::group);
    // The two cards span 0 to 500 by 0 to 100; a margin of 28 on every side gives 500 + 56 = 556
    // by 100 + 56 = 156.
    EXPECT_EQ(group.frame(), QRectF(-28, -28, 556, 156));
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{group.id()});
    ASSERT_NE(s.editor(), nullptr);
    EXPECT_EQ(s.editor()->string(), "Group");
    // The label closes with its text unchanged, so the grouping is still the newest action to
    // undo.
    s.view->endEditing(true);
    EXPECT_EQ(s.undo().undoActionName(), "Group Cards");
    s.undo().undo();
    EXPECT_FALSE(s.document().node(group.id()));
    EXPECT_EQ(s.node("a").frame(), QRectF(0, 0, 200, 100));
}

TEST(CanvasBoardCommands, ReorderingUndoesButCannotBeRedone)
{
    EditBoard s(kFour);
    // "d" is already last in the list, which is the front, so nothing moves and nothing is
    // registered.
    s.view->reorder({"d"}, true, "Bring to Front");
    EXPECT_FALSE(s.undo().canUndo());
    s.view->reorder({"c", "d"}, false, "Send to Back");
    // The moved cards keep their order among themselves: "c" still comes before "d".
    EXPECT_EQ(s.nodeIds(), (QList<QString>{"c", "d", "a", "b"}));
    EXPECT_EQ(s.undo().undoActionName(), "Send to Back");
    s.undo().undo();
    EXPECT_EQ(s.nodeIds(), (QList<QString>{"a", "b", "c", "d"}));
    EXPECT_FALSE(s.undo().canRedo());
}

TEST(CanvasBoardCommands, EdgeMarksAndColour)
{
    using End = CanvasDocument::EndShape;
    EditBoard s(kFour);
    // e3, the third edge, already has an arrow at its "to" end, so only the "from" end changes.
    s.view->commitEdgeEnds(End::arrow, End::arrow, "e3");
    EXPECT_EQ(s.document().edges()[2].fromEnd(), End::arrow);
    EXPECT_EQ(s.undo().undoActionName(), "Edge Direction");
    s.undo().undo();
    EXPECT_EQ(s.document().edges()[2].fromEnd(), End::none);
    EXPECT_EQ(s.document().edges()[2].toEnd(), End::arrow);

    // Starts from an empty stack, so that canUndo() below answers for the colour commit alone.
    s.undo().removeAllActions();
    s.view->commitEdgeColour(QStringLiteral("4"), "e2");
    EXPECT_FALSE(s.undo().canUndo());
    s.view->commitEdgeColour(QStringLiteral("1"), "e2");
    s.undo().undo();
    EXPECT_EQ(s.document().edges()[1].color(), "4");
}

TEST(CanvasBoardCommands, AddingANoteOrLinkFindsAFreePlaceNearTheCentre)
{
    // Cards cover the visible area's centre.
    EditBoard s(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":400,"height":300},
                             {"id":"g","type":"group","x":-500,"y":-500,"width":2000,"height":2000}]})");
    s.scroll.setClipOrigin(s.card("a").topLeft());
    s.view->addNote("Notes/Plan.md");
    ASSERT_EQ(s.view->selectedIDs().size(), 1);
    const QString id = *s.view->selectedIDs().cbegin();
    const CanvasDocument::Node note = s.node(id);
    EXPECT_EQ(note.file(), "Notes/Plan.md");
    EXPECT_EQ(note.frame().size(), QSizeF(260, 160));
    // The rectangle is card "a" grown by 24 on every side (400 + 48 by 300 + 48), so the note must
    // keep that gap as well as miss the card.
    EXPECT_FALSE(note.frame().intersects(QRectF(-24, -24, 448, 348)));
    EXPECT_EQ(s.undo().undoActionName(), "Add Note to Canvas");
    s.undo().undo();
    EXPECT_FALSE(s.document().node(id));

    s.view->addLink("javascript:alert(1)");
    const CanvasDocument::Node link = s.node(*s.view->selectedIDs().cbegin());
    EXPECT_EQ(link.url(), "javascript:alert(1)");
    EXPECT_EQ(link.frame().size(), QSizeF(260, 140));
    EXPECT_EQ(s.undo().undoActionName(), "Add Link Card");
}

TEST(CanvasBoardCommands, UndoAfterAnOutsideReplacementEditsTheNewDocument)
{
    EditBoard s(kFour);
    s.view->setSelection({"a", "b"});
    s.view->commitColor(QStringLiteral("6"));
    // The file changed on disk: "b" is gone and "a" moved.
    CanvasDocument outside = s.document();
    outside.removeNode("b");
    outside.updateNodeFrame("a", QRectF(40, 40, 200, 100));
    s.view->update(outside);
    // Undo finds cards by id in the present document: "a" loses its colour but keeps its outside
    // frame, and the missing "b" is passed over.
    s.undo().undo();
    EXPECT_EQ(s.node("a").color(), std::nullopt);
    EXPECT_EQ(s.node("a").frame(), QRectF(40, 40, 200, 100));
    EXPECT_FALSE(s.document().node("b"));

    // Undoing a deletion of a card the outside document holds again adds no second copy.
    s.view->deleteNode("d");
    s.view->update(CanvasDocument(QByteArray(kFour)));
    s.undo().undo();
    EXPECT_EQ(s.nodeIds(), (QList<QString>{"a", "b", "c", "d"}));
    // The deletion took e2 and e4 with "d"; the replacement holds both already, so the count stays
    // at four.
    EXPECT_EQ(s.edgeIds().size(), 4);
}
