/*
 * Copies, cuts and pastes cards on a test board whose pasteboard lives in memory and whose beeps
 * are counted. Each test selects cards or writes the pasteboard directly, runs the view's command,
 * and then looks at the document, the pasteboard and the undo stack. Pasted cards are expected at
 * the end of the node list, so a test notes the node count before a paste and reads the new cards
 * from there.
 */
#include "CanvasBoardEditFixture.h"

#include "Shared/CanvasBoardKit/CanvasClipboard.h"
#include "TovelText/Pasteboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A group around a and b (joined), c joined to d outside the selection.
const char *kBoard = R"({"nodes":[
    {"id":"g","type":"group","label":"G","x":-20,"y":-20,"width":340,"height":140},
    {"id":"a","type":"text","text":"Alpha","x":0,"y":0,"width":100,"height":80},
    {"id":"b","type":"text","text":"Beta","x":200,"y":0,"width":100,"height":80},
    {"id":"c","type":"text","text":"Gamma","x":400,"y":0,"width":100,"height":80},
    {"id":"d","type":"text","text":"Delta","x":400,"y":300,"width":100,"height":80}],
  "edges":[{"id":"ab","fromNode":"a","toNode":"b"},{"id":"cd","fromNode":"c","toNode":"d"},
           {"id":"bc","fromNode":"b","toNode":"c"}]})";

// The view keeps using the pasteboard by pointer and the beep callback captures this, so the
// object must not be moved after construction.
struct ClipBoard : EditBoard {
    MemoryPasteboard pasteboard;
    int beeps = 0;
    explicit ClipBoard(const char *json = kBoard) : EditBoard(json)
    {
        view->setPasteboard(&pasteboard);
        view->systemBeep = [this] { ++beeps; };
    }
    // Takes the node count from before a paste and returns the cards appended since.
    QList<CanvasDocument::Node> added(qsizetype from) const { return document().nodes().mid(from); }
};

QPointF topLeftOf(const QList<CanvasDocument::Node> &nodes)
{
    QRectF united;
    for (const CanvasDocument::Node &node : nodes)
        united = united.isNull() ? node.frame() : united.united(node.frame());
    return united.topLeft();
}

} // namespace

TEST(CanvasClipboard, CopyWritesSortedCompactJsonAndTheDigest)
{
    ClipBoard s;
    // Selecting the group brings in a and b, which lie inside it. With c that makes four nodes.
    // Edges ab and bc have both ends among them, while cd loses its end at d.
    s.view->setSelection({"g", "c"});
    s.view->copy();
    const QByteArray json = s.pasteboard.data(CanvasClipboard::pasteboardType());
    EXPECT_TRUE(CanvasClipboard::pasteboardType().endsWith("canvas-cards"));
    // Keys in sorted order without spaces make the output predictable enough to compare its
    // beginning as plain bytes.
    EXPECT_TRUE(json.startsWith(R"({"edges":[{"fromNode":"a","id":"ab","toNode":"b"},{"fromNode":"b","id":"bc","toNode":"c"}],"nodes":[{"height":140,"id":"g",)"));
    const QJsonArray nodes = QJsonDocument::fromJson(json).object().value("nodes").toArray();
    EXPECT_EQ(nodes.size(), 4);
    // The edge to the unselected card stays behind.
    const QString digest = s.pasteboard.string();
    EXPECT_TRUE(digest.contains("Alpha") && digest.contains("Gamma") && !digest.contains("Delta")) << digest.toStdString();

    // Nothing chosen: a beep and the pasteboard as it was.
    s.view->setSelection({});
    s.view->copy();
    s.view->cut();
    // One beep for each refused command. The earlier cards stay on the pasteboard, which is why
    // paste remains enabled below.
    EXPECT_EQ(s.beeps, 2);
    EXPECT_EQ(s.pasteboard.data(CanvasClipboard::pasteboardType()), json);
    EXPECT_FALSE(s.view->validateCommand("copy:"));
    EXPECT_FALSE(s.view->validateCommand("cut:"));
    EXPECT_TRUE(s.view->validateCommand("paste:"));
    s.view->setSelection({"a"});
    EXPECT_TRUE(s.view->validateCommand("cut:"));
}

TEST(CanvasClipboard, PastesRecreateTheArrangementAndStepAside)
{
    ClipBoard s;
    s.view->setSelection({"g"});
    s.view->copy();
    QList<QPointF> corners;
    for (int i = 0; i < 3; ++i) {
        const qsizetype before = s.document().nodes().size();
        s.view->paste();
        const QList<CanvasDocument::Node> pasted = s.added(before);
        ASSERT_EQ(pasted.size(), 3);
        // The board starts with three edges and each paste adds a copy of ab, giving 4, 5 and 6.
        // Edge bc is not copied because c is outside the group.
        EXPECT_EQ(s.document().edges().size(), 3 + i + 1);
        // Same arrangement: each card where it was relative to the group.
        EXPECT_EQ(pasted[1].frame().topLeft() - pasted[0].frame().topLeft(), QPointF(20, 20));
        // In the source, b is at (200, 0) and the group at (-20, -20), hence the offset (220, 20).
        EXPECT_EQ(pasted[2].frame().topLeft() - pasted[0].frame().topLeft(), QPointF(220, 20));
        corners.append(pasted[0].frame().topLeft());
        EXPECT_EQ(s.view->selectedIDs().size(), 3);
    }
    // Each further paste moves on by 24 in both directions, so repeated copies do not cover each
    // other.
    EXPECT_EQ(corners[1] - corners[0], QPointF(24, 24));
    EXPECT_EQ(corners[2] - corners[0], QPointF(48, 48));
    EXPECT_EQ(s.undo().undoActionName(), "Paste 3 Cards");

    // Undo removes exactly the last three cards and their edge; redo brings them back.
    const QList<QString> ids = s.nodeIds();
    s.undo().undo();
    // Three pastes brought the 5 cards to 14, and one undo goes back to 11, so each paste is its
    // own undo step.
    EXPECT_EQ(s.nodeIds(), ids.mid(0, ids.size() - 3));
    EXPECT_EQ(s.document().edges().size(), 5);
    s.undo().redo();
    EXPECT_EQ(s.nodeIds().size(), ids.size());
    EXPECT_EQ(s.document().edges().size(), 6);
}

TEST(CanvasClipboard, PasteCentresInTheVisibleAreaWithWholeNumbers)
{
    ClipBoard s;
    // Card p has a fractional position and no size. Card q has a position far beyond the whole
    // number range.
    s.pasteboard.write({{CanvasClipboard::pasteboardType(),
                         R"({"nodes":[{"id":"p","type":"text","x":10.4,"y":-3.6},
                                      {"id":"q","type":"text","x":1e300,"y":0,"width":50,"height":50}]})"}});
    s.scroll.setClipOrigin(s.scroll.clipBounds().topLeft() + QPointF(100, 60));
    // The clip rectangle is in the view's coordinates, and subtracting the view's origin turns its
    // centre into board coordinates.
    const QPointF centre = s.scroll.clipBounds().center() - s.view->origin();
    const qsizetype before = s.document().nodes().size();
    s.view->paste();
    const QList<CanvasDocument::Node> pasted = s.added(before);
    ASSERT_EQ(pasted.size(), 2);
    const QJsonObject p = pasted[0].raw();
    // The size assumed for centring must not be written into the pasted card.
    EXPECT_FALSE(p.contains("width") || p.contains("height"));
    // Centred as if 200 × 120, at whole numbers.
    EXPECT_EQ(QPointF(p.value("x").toDouble() + 100, p.value("y").toDouble() + 60), QPointF(std::round(centre.x()), std::round(centre.y())));
    EXPECT_EQ(p.value("x").toDouble(), std::round(p.value("x").toDouble()));
    EXPECT_EQ(QJsonDocument(p).toJson(QJsonDocument::Compact).contains(".4"), false);
    // A position too large for a whole number keeps its card at the paste centre.
    EXPECT_EQ(pasted[1].frame().center(), QPointF(std::round(centre.x() - 25) + 25, std::round(centre.y() - 25) + 25));
    EXPECT_EQ(s.undo().undoActionName(), "Paste 2 Cards");
}

TEST(CanvasClipboard, WithoutCardsThePlainTextIsPasted)
{
    ClipBoard s;
    // An empty card list counts as no cards, so paste falls back to the plain text. The single
    // beep expected at the end belongs to the emptied pasteboard.
    s.pasteboard.write({{CanvasClipboard::pasteboardType(), R"({"nodes":[],"edges":[]})"},
                        {Pasteboard::plainText, "just words"}});
    s.view->paste();
    EXPECT_EQ(s.document().nodes().last().text(), "just words");
    EXPECT_EQ(s.undo().undoActionName(), "Paste Card");

    s.pasteboard.clearContents();
    s.view->paste();
    EXPECT_EQ(s.beeps, 1);
}

TEST(CanvasClipboard, CutOfAGroupIsOneStepThatUndoRestores)
{
    ClipBoard s;
    s.view->setSelection({"g"});
    s.view->cut();
    // Cutting the group takes a and b with it, and one undo has to bring back the three cards in
    // their old order together with the edges ab and bc.
    EXPECT_EQ(s.nodeIds(), (QList<QString>{"c", "d"}));
    EXPECT_EQ(s.undo().undoActionName(), "Cut Cards");
    EXPECT_TRUE(CanvasClipboard::read(s.pasteboard));
    s.undo().undo();
    EXPECT_EQ(s.nodeIds(), (QList<QString>{"g", "a", "b", "c", "d"}));
    EXPECT_EQ(s.document().edges().size(), 3);
}
