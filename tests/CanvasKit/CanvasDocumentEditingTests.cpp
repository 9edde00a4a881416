/*
 * Exercises every kind of edit on a board: moving and resizing, shapes and texts, adding,
 * connecting, removing, restoring, ordering and inserting. Tests parse a small JSON board, apply
 * edits by id, and check both what the call returns and what the board then holds, often as the
 * exact text of one node or edge. The return value tells whether something changed or was
 * accepted, or carries a new id or the removed data. Refused edits must leave the document equal
 * to a fresh read of the same board. Position in the node list matters throughout, since the end
 * of the list is the front and its start is the back. Some tables run all their rows against one
 * document, so there the order of the rows is part of the test.
 */
#include "Shared/CanvasKit/CanvasDocument.h"
#include "Shared/CanvasKit/CanvasJsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Doc = CanvasDocument;

Doc read(const char *json) { return Doc(QByteArray(json)); }

// Text that does not parse gives an empty object, not an error, so a broken literal shows up only
// as a failed comparison later.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }

// An object as the board file writes it, on one line: integers and fractions keep their form.
QString written(const QJsonObject &raw)
{
    // Removes each line break with the indent after it. JSON strings hold a newline only in
    // escaped form, so no stored text is altered, and the spaces around colons stay, which is why
    // the expected texts have them.
    static const QRegularExpression lineBreak(QStringLiteral("\n *"));
    return QString::fromUtf8(CanvasJsonWriter::write(raw)).replace(lineBreak, QString());
}

// The index must exist, since at() does not check it in a way a test can recover from.
QString nodeText(const Doc &document, qsizetype index) { return written(document.nodes().at(index).raw()); }
QString edgeText(const Doc &document, qsizetype index) { return written(document.edges().at(index).raw()); }

QStringList nodeIds(const Doc &document)
{
    QStringList ids;
    for (const Doc::Node &node : document.nodes())
        ids << node.id();
    return ids;
}

QStringList edgeIds(const Doc &document)
{
    QStringList ids;
    for (const Doc::Edge &edge : document.edges())
        ids << edge.id();
    return ids;
}

// New ids are sixteen lowercase hex digits. An empty optional counts as no id, so this also checks
// that the call succeeded.
bool isNewId(const std::optional<QString> &id)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{16}$"));
    return id && form.match(*id).hasMatch();
}

// One card of each of three types, 100 square with gaps of 100 between them. The list order a, b,
// c is the stacking order, with c in front.
const char *threeCards = R"({"nodes": [
    {"id": "a", "type": "text", "text": "A", "x": 0, "y": 0, "width": 100, "height": 100},
    {"id": "b", "type": "file", "file": "B.md", "x": 200, "y": 0, "width": 100, "height": 100},
    {"id": "c", "type": "link", "url": "https://c.example", "x": 400, "y": 0, "width": 100, "height": 100}
]})";

constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

// MARK: - Frames

TEST(CanvasEditingFrames, StoresWholeNumbersRoundedHalfAwayFromZeroWithSizesAtLeastOne)
{
    // A true result means the stored node changed. The start node lacks y, width and height, so
    // the edit also has to create them, and the unrelated "keep" value has to come through with
    // its fraction intact.
    struct Case {
        QRectF frame;
        const char *stored;
    };
    // Halves go away from zero, so 20.5 becomes 21 and -2.5 becomes -3, while -0.4 is written as 0
    // without a sign. Sizes are raised to 1 after rounding: 0.3 and -7 both end as 1. The last row
    // shows that the lowest 64-bit integer is still accepted and that large numbers are written in
    // full digits, not with an exponent.
    const Case cases[] = {
        {QRectF(10.4, 20.5, 0.3, 119.5), R"({"height" : 120,"id" : "a","keep" : [1.5],"width" : 1,"x" : 10,"y" : 21})"},
        {QRectF(-2.5, -0.4, -7, 2.5), R"({"height" : 3,"id" : "a","keep" : [1.5],"width" : 1,"x" : -3,"y" : 0})"},
        {QRectF(-9223372036854775808.0, 0, 1e15, 1),
         R"({"height" : 1,"id" : "a","keep" : [1.5],"width" : 1000000000000000,"x" : -9223372036854775808,"y" : 0})"},
    };
    for (const Case &c : cases) {
        Doc document = read(R"({"nodes": [{"id": "a", "x": 1.5, "keep": [1.5]}]})");
        EXPECT_TRUE(document.updateNodeFrame(QStringLiteral("a"), c.frame));
        EXPECT_EQ(nodeText(document, 0), QString::fromUtf8(c.stored));
        // The comparison uses the rounded frame. Comparing 10.4 with the stored 10 directly would
        // report a change each time.
        EXPECT_FALSE(document.updateNodeFrame(QStringLiteral("a"), c.frame)) << "the same frame again";
    }
    Doc document = read(threeCards);
    // Ids are matched with their letter case, so "A" does not find "a".
    EXPECT_FALSE(document.updateNodeFrame(QStringLiteral("A"), QRectF(1, 2, 3, 4)));
}

TEST(CanvasEditingFrames, AStoredFractionIsComparedByItsWholePart)
{
    const char *board = R"({"nodes": [{"id": "a", "x": 10.7, "y": -3.9, "width": 100, "height": 50}]})";
    Doc document = read(board);
    // x 10.7 and y -3.9 are shown as 10 and -3: a frame that rounds to them changes nothing.
    EXPECT_FALSE(document.updateNodeFrame(QStringLiteral("a"), QRectF(10.2, -3.4, 100, 50)));
    // The fractions are still in the document: an edit that changes nothing must not tidy them up
    // on the way.
    EXPECT_EQ(document, read(board));
    EXPECT_TRUE(document.updateNodeFrame(QStringLiteral("a"), QRectF(11, -3, 100, 50)));
    // Only x differs as shown, yet y is written too and -3.9 becomes -3. Once one value differs,
    // the whole frame is stored.
    EXPECT_EQ(nodeText(document, 0), QStringLiteral(R"({"height" : 50,"id" : "a","width" : 100,"x" : 11,"y" : -3})"));

    // A value that is no number, or a missing one, is always written.
    for (const char *json : {R"({"nodes": [{"id": "a", "x": "0", "y": 0, "width": 100, "height": 50}]})",
                             R"({"nodes": [{"id": "a", "y": 0, "width": 100, "height": 50}]})"}) {
        // Both boards would compare equal if an unusable x were simply taken as 0, the value asked
        // for. Reporting a change here ensures a real number ends up in the file.
        Doc other = read(json);
        EXPECT_TRUE(other.updateNodeFrame(QStringLiteral("a"), QRectF(0, 0, 100, 50))) << json;
    }
    // A huge stored value compares without overflowing.
    Doc huge = read(R"({"nodes": [{"id": "a", "x": 1e300, "y": -1e300, "width": 100, "height": 50}]})");
    EXPECT_TRUE(huge.updateNodeFrame(QStringLiteral("a"), QRectF(0, 0, 100, 50)));
    EXPECT_EQ(huge.nodes().at(0).frame(), QRectF(0, 0, 100, 50));
}

TEST(CanvasEditingFrames, AValueThatIsNotAWholeNumberIsRefusedAndNothingChanges)
{
    const double nan = std::nan("");
    // The limits are those of a signed 64-bit integer. The literal 9223372036854775807.0 has no
    // exact double and becomes 2^63, one too many, and -9.3e18 lies below -2^63. The infinite
    // negative width shows that raising sizes to 1 does not rescue a value that is not finite.
    const QRectF refused[] = {
        QRectF(nan, 0, 10, 10), QRectF(0, infinity, 10, 10), QRectF(0, 0, -infinity, 10), QRectF(0, 0, 10, 1e300),
        QRectF(1e300 + 10, 0, 10, 10), QRectF(9223372036854775807.0, 0, 10, 10), QRectF(-9.3e18, 0, 10, 10),
    };
    // A board file may hold 1e300; a card moved from there has no place the file can store.
    const char *board = R"({"nodes": [{"id": "a", "x": 1e300, "y": 0, "width": 10, "height": 10}]})";
    for (const QRectF &frame : refused) {
        // A new document for each frame, so a refusal that leaves something behind is caught with
        // the frame that caused it.
        Doc document = read(board);
        EXPECT_FALSE(document.updateNodeFrame(QStringLiteral("a"), frame)) << frame.x() << " " << frame.width();
        EXPECT_FALSE(document.addTextNode(QStringLiteral("t"), frame));
        EXPECT_FALSE(document.addFileNode(QStringLiteral("f.md"), frame));
        EXPECT_FALSE(document.addLinkNode(QStringLiteral("https://x.example"), frame));
        // One unusable rectangle is enough to refuse the group, even next to a good one.
        EXPECT_FALSE(document.addGroup(std::nullopt, {QRectF(0, 0, 10, 10), frame}, 0));
        EXPECT_EQ(document, read(board));
    }
    Doc document = read(board);
    // The padding is checked as well: here the rectangle is fine and only the enlarged frame
    // cannot be stored.
    EXPECT_FALSE(document.addGroup(std::nullopt, {QRectF(0, 0, 10, 10)}, infinity));
    EXPECT_EQ(document, read(board));
}

// MARK: - Shapes and optional texts

TEST(CanvasEditingShapes, StoresOnlyShapesOtherThanTheDefaultAndKeepsOtherStyleKeys)
{
    // The four nodes cover no style at all, a shape beside another key, only another key, and a
    // style value that is not an object.
    Doc document = read(R"({"nodes": [{"id": "a"}, {"id": "b", "styleAttributes": {"shape": "pill", "border": "dashed"}},
        {"id": "c", "styleAttributes": {"border": "dashed"}}, {"id": "d", "styleAttributes": "odd"}]})");
    const QString a = QStringLiteral("a");
    struct Step {
        QString id;
        std::optional<QString> shape;
        bool changed;
        const char *node;
    };
    // The rows run in order on one document, so each expected node is the starting point of the
    // next row for that id. The name "rectangle", an empty string and no value all ask for the
    // default, which is stored by leaving the key out. When the shape was the only key the style
    // object goes as well, but b keeps its border. For d, clearing leaves the odd value alone,
    // while setting a shape replaces it.
    const Step steps[] = {
        {a, QStringLiteral("rectangle"), false, R"({"id" : "a"})"},
        {a, QString(), false, R"({"id" : "a"})"},
        {a, std::nullopt, false, R"({"id" : "a"})"},
        {a, QStringLiteral("pill"), true, R"({"id" : "a","styleAttributes" : {"shape" : "pill"}})"},
        {a, QStringLiteral("pill"), false, R"({"id" : "a","styleAttributes" : {"shape" : "pill"}})"},
        {a, QStringLiteral("diamond"), true, R"({"id" : "a","styleAttributes" : {"shape" : "diamond"}})"},
        {a, std::nullopt, true, R"({"id" : "a"})"},
        {QStringLiteral("b"), QStringLiteral("rectangle"), true, R"({"id" : "b","styleAttributes" : {"border" : "dashed"}})"},
        {QStringLiteral("c"), std::nullopt, false, R"({"id" : "c","styleAttributes" : {"border" : "dashed"}})"},
        {QStringLiteral("c"), QStringLiteral("pill"), true,
         R"({"id" : "c","styleAttributes" : {"border" : "dashed","shape" : "pill"}})"},
        {QStringLiteral("d"), std::nullopt, false, R"({"id" : "d","styleAttributes" : "odd"})"},
        {QStringLiteral("d"), QStringLiteral("pill"), true, R"({"id" : "d","styleAttributes" : {"shape" : "pill"}})"},
        {QStringLiteral("missing"), QStringLiteral("pill"), false, nullptr},
    };
    for (const Step &step : steps) {
        // This is -1 for the id that does not exist. Such a row has no expected node, so the index
        // is not used.
        const qsizetype index = nodeIds(document).indexOf(step.id);
        EXPECT_EQ(document.updateNodeShape(step.id, step.shape), step.changed)
            << step.id.toStdString() << " " << step.shape.value_or(QStringLiteral("(none)")).toStdString();
        if (step.node) {
            EXPECT_EQ(nodeText(document, index), QString::fromUtf8(step.node));
        }
    }
}

// The rules differ by field. A caption of nothing but white space clears it, a label or colour is
// cleared only by an empty value, and a node's text is never cleared: the empty text is stored as
// such.
TEST(CanvasEditingTexts, EachOptionalTextHasItsOwnTestForEmpty)
{
    using Edit = std::function<bool(Doc &)>;
    const QString n = QStringLiteral("n");
    const QString e = QStringLiteral("e");
    struct Case {
        const char *what;
        const char *node; // the node (or the edge) before
        Edit edit;
        bool changed;
        const char *after;
    };
    // Clearing removes the key and does not write an empty string. It acts only on stored text, so
    // the number 5 survives a clear but is replaced when a real colour is set. The caption rows
    // show that trimming serves the test for emptiness alone: "  word  " is kept with its spaces.
    const Case cases[] = {
        {"spaces clear a caption", R"({"id": "n", "caption": "old"})",
         [&](Doc &d) { return d.updateNodeCaption(n, QStringLiteral(" \n\t ")); }, true, R"({"id" : "n"})"},
        {"a caption is stored untrimmed", R"({"id": "n"})",
         [&](Doc &d) { return d.updateNodeCaption(n, QStringLiteral("  word  ")); }, true,
         R"({"caption" : "  word  ","id" : "n"})"},
        {"spaces on no caption", R"({"id": "n"})",
         [&](Doc &d) { return d.updateNodeCaption(n, QStringLiteral("   ")); }, false, R"({"id" : "n"})"},
        {"a label of one space is a label", R"({"id": "n", "label": "old"})",
         [&](Doc &d) { return d.updateNodeLabel(n, QStringLiteral(" ")); }, true, R"({"id" : "n","label" : " "})"},
        {"the same label", R"({"id": "n", "label": "old"})",
         [&](Doc &d) { return d.updateNodeLabel(n, QStringLiteral("old")); }, false, R"({"id" : "n","label" : "old"})"},
        {"an empty colour on no colour", R"({"id": "n"})",
         [&](Doc &d) { return d.updateNodeColor(n, QString()); }, false, R"({"id" : "n"})"},
        {"no colour clears it", R"({"id": "n", "color": "1"})",
         [&](Doc &d) { return d.updateNodeColor(n, std::nullopt); }, true, R"({"id" : "n"})"},
        {"a clear leaves a value that is no text", R"({"id": "n", "color": 5})",
         [&](Doc &d) { return d.updateNodeColor(n, QString()); }, false, R"({"color" : 5,"id" : "n"})"},
        {"a colour replaces a value that is no text", R"({"id": "n", "color": 5})",
         [&](Doc &d) { return d.updateNodeColor(n, QStringLiteral("#00ff00")); }, true,
         R"({"color" : "#00ff00","id" : "n"})"},
        {"the empty text is written", R"({"id": "n", "type": "file"})",
         [&](Doc &d) { return d.updateNodeText(n, QString()); }, true, R"({"id" : "n","text" : "","type" : "file"})"},
        {"the same text", R"({"id": "n", "text": ""})",
         [&](Doc &d) { return d.updateNodeText(n, QString()); }, false, R"({"id" : "n","text" : ""})"},
        {"an empty edge label clears it", R"({"id": "e", "label": "old"})",
         [&](Doc &d) { return d.updateEdgeLabel(e, QString()); }, true, R"({"id" : "e"})"},
        {"an edge colour", R"({"id": "e", "color": "2"})",
         [&](Doc &d) { return d.updateEdgeColor(e, QStringLiteral("3")); }, true, R"({"color" : "3","id" : "e"})"},
        {"an empty edge colour", R"({"id": "e", "color": "2"})",
         [&](Doc &d) { return d.updateEdgeColor(e, QString()); }, true, R"({"id" : "e"})"},
        {"an id nothing has", R"({"id": "n"})",
         [&](Doc &d) { return d.updateNodeLabel(QStringLiteral("N"), QStringLiteral("x")); }, false, R"({"id" : "n"})"},
    };
    for (const Case &c : cases) {
        const QJsonObject item = object(c.node);
        // The id in the row decides which list the object goes into: "e" makes it an edge,
        // anything else a node.
        const bool isEdge = item.value(QStringLiteral("id")) == QStringLiteral("e");
        QJsonObject root{{isEdge ? QStringLiteral("edges") : QStringLiteral("nodes"), QJsonArray{item}}};
        // The row goes through JSON text and the parser, as a board file would, instead of being
        // handed over as an object.
        Doc document(QJsonDocument(root).toJson());
        EXPECT_EQ(c.edit(document), c.changed) << c.what;
        EXPECT_EQ(isEdge ? edgeText(document, 0) : nodeText(document, 0), QString::fromUtf8(c.after)) << c.what;
    }
}

// MARK: - Adding

TEST(CanvasEditingAdding, CardsGoOnTopWithTheirOwnKeysAndFreshIds)
{
    Doc document = read(threeCards);
    // An empty text still gives a card with a text key, and the x of 0.5 is stored as 1 by the
    // same rounding as when a card is moved.
    const auto text = document.addTextNode(QStringLiteral(""), QRectF(0.5, 1, 200, 120), QStringLiteral("4"));
    // An empty colour leaves the key out, as the expected text for index 4 shows.
    const auto plain = document.addTextNode(QStringLiteral("Plain"), QRectF(0, 0, 10, 10), QString());
    const auto file = document.addFileNode(QStringLiteral("Notes/Plan.md"), QRectF(0, 0, 10, 10));
    const auto link = document.addLinkNode(QStringLiteral("https://example.org"), QRectF(0, 0, 10, 10));
    for (const auto &id : {text, plain, file, link})
        EXPECT_TRUE(isNewId(id));
    // New cards go to the end of the list in the order they were added, which puts each in front
    // of those before it.
    EXPECT_EQ(nodeIds(document), QStringList({"a", "b", "c", *text, *plain, *file, *link}));

    // The id differs from run to run, so it is taken out of a copy before the texts are compared.
    auto withoutId = [&](qsizetype index) {
        QJsonObject raw = document.nodes().at(index).raw();
        raw.remove(QStringLiteral("id"));
        return written(raw);
    };
    EXPECT_EQ(withoutId(3), QStringLiteral(R"({"color" : "4","height" : 120,"text" : "","type" : "text","width" : 200,"x" : 1,"y" : 1})"));
    EXPECT_EQ(withoutId(4), QStringLiteral(R"({"height" : 10,"text" : "Plain","type" : "text","width" : 10,"x" : 0,"y" : 0})"));
    EXPECT_EQ(withoutId(5), QStringLiteral(R"({"file" : "Notes\/Plan.md","height" : 10,"type" : "file","width" : 10,"x" : 0,"y" : 0})"));
    EXPECT_EQ(withoutId(6), QStringLiteral(R"({"height" : 10,"type" : "link","url" : "https:\/\/example.org","width" : 10,"x" : 0,"y" : 0})"));
}

TEST(CanvasEditingAdding, AGroupEnclosesItsRectanglesWithPaddingBehindEverything)
{
    Doc document = read(threeCards);
    // With no rectangles there is nothing to enclose, so the result is empty and the board stays
    // as it was.
    EXPECT_FALSE(document.addGroup(QStringLiteral("Empty"), {}, 24));
    EXPECT_EQ(document, read(threeCards));

    const auto group = document.addGroup(QString(), {QRectF(0, 0, 100, 100), QRectF(200, 0, 100, 100)}, 24);
    // The id is dereferenced next, so the test cannot go on without one.
    ASSERT_TRUE(isNewId(group));
    EXPECT_EQ(document.nodes().at(0).id(), *group);
    EXPECT_EQ(document.nodes().at(0).type(), Doc::NodeType::group);
    // The two cards span (0, 0) to (300, 100). Adding 24 on each side gives an origin of -24 and a
    // size of 300 + 48 by 100 + 48.
    EXPECT_EQ(document.nodes().at(0).frame(), QRectF(-24, -24, 348, 148));
    EXPECT_FALSE(document.nodes().at(0).raw().contains(QStringLiteral("label")));

    // A negative padding shrinks; a rectangle of no size still counts.
    const auto labelled = document.addGroup(QStringLiteral("Plans"), {QRectF(0, 0, 100, 100), QRectF(300, 200, 0, 0)}, -10);
    // The newer group goes to the very start of the list, behind the earlier group too.
    EXPECT_EQ(document.nodes().at(0).id(), *labelled);
    EXPECT_EQ(document.nodes().at(0).frame(), QRectF(10, 10, 280, 180));
    EXPECT_EQ(document.nodes().at(0).label(), QStringLiteral("Plans"));
}

// MARK: - Edges

TEST(CanvasEditingEdges, AddingJoinsTwoDifferentExistingNodesWithoutMarks)
{
    Doc document = read(threeCards);
    // An edge needs two different nodes, both on the board. Each refusal leaves the edge list
    // empty.
    EXPECT_FALSE(document.addEdge(QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_FALSE(document.addEdge(QStringLiteral("a"), QStringLiteral("gone")));
    EXPECT_FALSE(document.addEdge(QStringLiteral("gone"), QStringLiteral("a")));
    EXPECT_TRUE(document.edges().isEmpty());

    const auto first = document.addEdge(QStringLiteral("a"), QStringLiteral("b"));
    // A second edge between the same two nodes in the same direction is allowed and gets an id of
    // its own.
    const auto second = document.addEdge(QStringLiteral("a"), QStringLiteral("b"), Doc::Side::right, Doc::Side::left);
    ASSERT_TRUE(isNewId(first) && isNewId(second));
    EXPECT_NE(*first, *second);
    EXPECT_EQ(edgeIds(document), QStringList({*first, *second}));
    QJsonObject raw = document.edges().at(0).raw();
    raw.remove(QStringLiteral("id"));
    EXPECT_EQ(written(raw), QStringLiteral(R"({"fromNode" : "a","toNode" : "b"})"));
    raw = document.edges().at(1).raw();
    raw.remove(QStringLiteral("id"));
    EXPECT_EQ(written(raw), QStringLiteral(R"({"fromNode" : "a","fromSide" : "right","toNode" : "b","toSide" : "left"})"));
    // The stored edge has no keys for its ends, as the text above shows. Reading it still gives a
    // plain start and an arrow at the target, because those are the defaults for absent keys.
    EXPECT_EQ(document.edges().at(0).fromEnd(), Doc::EndShape::none);
    EXPECT_EQ(document.edges().at(0).toEnd(), Doc::EndShape::arrow);
}

TEST(CanvasEditingEdges, ReconnectingAnEnd)
{
    Doc document = read(R"({"nodes": [{"id": "a"}, {"id": "b"}, {"id": "c"}],
        "edges": [{"id": "e", "fromNode": "a", "fromSide": "right", "toNode": "b", "toSide": "top", "keep": 1}]})");
    const QString e = QStringLiteral("e");
    using End = Doc::Endpoint;
    struct Step {
        End end;
        const char *node;
        std::optional<Doc::Side> side;
        bool changed;
        const char *edge;
    };
    // All rows act on the same edge, one after another. Moving the start to b is refused in row
    // two because the edge still ends there, and is accepted in the last row because the end has
    // since moved to c. An edge to itself, an unknown node and an unchanged end all return false.
    // Giving no side removes the stored side instead of keeping it, so the last row also loses
    // "fromSide". The "keep" value stays through every step.
    const Step steps[] = {
        {End::to, "a", std::nullopt, false, R"({"fromNode" : "a","fromSide" : "right","id" : "e","keep" : 1,"toNode" : "b","toSide" : "top"})"},
        {End::from, "b", Doc::Side::left, false, R"({"fromNode" : "a","fromSide" : "right","id" : "e","keep" : 1,"toNode" : "b","toSide" : "top"})"},
        {End::to, "gone", std::nullopt, false, R"({"fromNode" : "a","fromSide" : "right","id" : "e","keep" : 1,"toNode" : "b","toSide" : "top"})"},
        {End::to, "b", Doc::Side::top, false, R"({"fromNode" : "a","fromSide" : "right","id" : "e","keep" : 1,"toNode" : "b","toSide" : "top"})"},
        {End::to, "b", Doc::Side::left, true, R"({"fromNode" : "a","fromSide" : "right","id" : "e","keep" : 1,"toNode" : "b","toSide" : "left"})"},
        {End::to, "b", std::nullopt, true, R"({"fromNode" : "a","fromSide" : "right","id" : "e","keep" : 1,"toNode" : "b"})"},
        {End::to, "b", std::nullopt, false, R"({"fromNode" : "a","fromSide" : "right","id" : "e","keep" : 1,"toNode" : "b"})"},
        {End::to, "c", Doc::Side::bottom, true, R"({"fromNode" : "a","fromSide" : "right","id" : "e","keep" : 1,"toNode" : "c","toSide" : "bottom"})"},
        {End::from, "b", std::nullopt, true, R"({"fromNode" : "b","id" : "e","keep" : 1,"toNode" : "c","toSide" : "bottom"})"},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(document.updateEdge(e, step.end, QString::fromUtf8(step.node), step.side), step.changed) << step.edge;
        EXPECT_EQ(edgeText(document, 0), QString::fromUtf8(step.edge));
    }
    // The node named here exists, so only the edge id, in the wrong letter case, can cause the
    // refusal.
    EXPECT_FALSE(document.updateEdge(QStringLiteral("E"), End::to, QStringLiteral("a"), std::nullopt));
}

TEST(CanvasEditingEdges, EndMarksStoreTheirDefaultsByAbsence)
{
    using Shape = Doc::EndShape;
    struct Case {
        const char *edge;
        Shape fromEnd, toEnd;
        bool changed;
        const char *after;
    };
    // The defaults are none at the start and arrow at the target, and a default is stored by
    // removing its key. Marks are compared as they are read, and a name in capitals reads as the
    // default. So "NONE" at the target counts as an arrow: asking for an arrow changes nothing,
    // while asking for none is a change and writes the lowercase name.
    const Case cases[] = {
        {R"({"id": "e"})", Shape::none, Shape::arrow, false, R"({"id" : "e"})"},
        {R"({"id": "e"})", Shape::arrow, Shape::none, true, R"({"fromEnd" : "arrow","id" : "e","toEnd" : "none"})"},
        {R"({"id": "e", "fromEnd": "arrow", "toEnd": "none"})", Shape::none, Shape::arrow, true, R"({"id" : "e"})"},
        // Read as the defaults already: left as they are.
        {R"({"id": "e", "fromEnd": "ARROW", "toEnd": "NONE"})", Shape::none, Shape::arrow, false,
         R"({"fromEnd" : "ARROW","id" : "e","toEnd" : "NONE"})"},
        {R"({"id": "e", "toEnd": "NONE"})", Shape::none, Shape::none, true, R"({"id" : "e","toEnd" : "none"})"},
    };
    for (const Case &c : cases) {
        // The board has no nodes, which does not hinder the edit: changing the marks works on the
        // edge alone.
        Doc document(QJsonDocument(QJsonObject{{QStringLiteral("edges"), QJsonArray{object(c.edge)}}}).toJson());
        EXPECT_EQ(document.updateEdgeEnds(QStringLiteral("e"), c.fromEnd, c.toEnd), c.changed) << c.edge;
        EXPECT_EQ(edgeText(document, 0), QString::fromUtf8(c.after));
    }
    Doc document = read(R"({"edges": [{"id": "e"}]})");
    EXPECT_FALSE(document.updateEdgeEnds(QStringLiteral("f"), Shape::arrow, Shape::none));
}

TEST(CanvasEditingEdges, TakingAndRemovingFindTheFirstEdgeWithTheId)
{
    // Two edges share the id "e" and are told apart by n.
    Doc document = read(R"({"edges": [{"id": "e", "n": 1}, {"id": "f"}, {"id": "e", "n": 2}]})");
    const auto taken = document.takeEdge(QStringLiteral("e"));
    ASSERT_TRUE(taken);
    // The pair holds the whole stored object and the position it had, which is just what inserting
    // it again needs.
    EXPECT_EQ(taken->first, object(R"({"id": "e", "n": 1})"));
    EXPECT_EQ(taken->second, 0);
    // Taking the first edge leaves f at 0 and the second "e" at 1.
    EXPECT_EQ(document.edges().at(1).raw().value(QStringLiteral("n")).toInt(), 2);

    EXPECT_TRUE(document.removeEdge(QStringLiteral("e")));
    EXPECT_EQ(edgeIds(document), QStringList({"f"}));
    EXPECT_FALSE(document.removeEdge(QStringLiteral("e")));
    EXPECT_FALSE(document.takeEdge(QStringLiteral("e")));

    // This works only because both edges called "e" are gone by now; inserting refuses an id that
    // is already in the list.
    EXPECT_EQ(document.insertEdge(taken->first, taken->second), QStringLiteral("e"));
    EXPECT_EQ(edgeIds(document), QStringList({"e", "f"}));
}

// MARK: - Removing and restoring

TEST(CanvasEditingRemoval, RemovingANodeTakesItsEdgesAndRestoringPutsEverythingBack)
{
    // Edges 1 and 3 touch the node a, one leaving it and one arriving. They lie between others, so
    // putting them back at the wrong place would show in the order.
    const char *board = R"({"nodes": [{"id": "x"}, {"id": "a", "keep": {"k": [1]}}, {"id": "b"}],
        "edges": [{"id": "0", "fromNode": "x", "toNode": "b"}, {"id": "1", "fromNode": "a", "toNode": "b"},
                  {"id": "2", "fromNode": "b", "toNode": "x"}, {"id": "3", "fromNode": "b", "toNode": "a"},
                  {"id": "4", "fromNode": "x", "toNode": "b"}]})";
    const Doc original = read(board);
    Doc document = original;
    const auto removed = document.removeNode(QStringLiteral("a"));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->index, 1);
    EXPECT_EQ(removed->raw, original.nodes().at(1).raw());
    ASSERT_EQ(removed->edges.size(), 2);
    // The positions are those before anything was removed. Edge 3 is recorded at 3, although it
    // would be at 2 once edge 1 is gone.
    EXPECT_EQ(removed->edges.at(0), qMakePair(original.edges().at(1).raw(), qsizetype(1)));
    EXPECT_EQ(removed->edges.at(1), qMakePair(original.edges().at(3).raw(), qsizetype(3)));
    EXPECT_EQ(nodeIds(document), QStringList({"x", "b"}));
    EXPECT_EQ(edgeIds(document), QStringList({"0", "2", "4"}));

    // Putting the edges back in ascending order makes the recorded positions right again: 0, 2, 4
    // becomes 0, 1, 2, 4 and then 0, 1, 2, 3, 4. In the reverse order, edge 3 would be appended
    // behind 4.
    document.restore(*removed);
    EXPECT_EQ(document, original);
    // The written text is compared as well as the value, so a restored board also saves exactly as
    // it did before.
    EXPECT_EQ(document.serialised(), original.serialised());
    EXPECT_FALSE(document.removeNode(QStringLiteral("gone")));
}

TEST(CanvasEditingRemoval, RestoringIntoShorterListsOrFromNegativePositionsAppends)
{
    Doc document = read(R"({"nodes": [{"id": "x"}], "edges": [{"id": "0"}]})");
    Doc::RemovedNode removed;
    removed.raw = object(R"({"id": "a"})");
    removed.index = 5;
    // The edges go in one by one, starting from a list with only "0". Position -1 appends and
    // gives 0, 1; position 0 gives 2, 0, 1; position 9 is past the end and appends 3.
    removed.edges = {{object(R"({"id": "1"})"), -1}, {object(R"({"id": "2"})"), 0}, {object(R"({"id": "3"})"), 9}};
    document.restore(removed);
    EXPECT_EQ(nodeIds(document), QStringList({"x", "a"}));
    EXPECT_EQ(edgeIds(document), QStringList({"2", "0", "1", "3"}));

    removed.index = -3;
    removed.edges.clear();
    // The second restore adds another node called "a". Restoring does not look for an id already
    // in use and takes a negative position as the end, whereas inserting refuses both.
    document.restore(removed);
    EXPECT_EQ(nodeIds(document), QStringList({"x", "a", "a"}));
}

// MARK: - Order

TEST(CanvasEditingOrder, MovingNodesToTheFrontOrBack)
{
    struct Case {
        QStringList ids;
        bool toFront;
        bool changed;
        QStringList order;
    };
    // Moving to the front means to the end of the list. The moved nodes keep the order they have
    // on the board, whatever order they are named in: c and a go to the front as a, c. Unknown ids
    // are ignored, and a move that leaves the order as it was returns false, also for several
    // nodes already in place.
    const Case cases[] = {
        {{"c"}, true, false, {"a", "b", "c"}},
        {{"a"}, false, false, {"a", "b", "c"}},
        {{"b", "c"}, true, false, {"a", "b", "c"}},
        {{"gone"}, true, false, {"a", "b", "c"}},
        {{"a"}, true, true, {"b", "c", "a"}},
        {{"c", "a", "gone"}, true, true, {"b", "a", "c"}},
        {{"c", "b"}, false, true, {"b", "c", "a"}},
    };
    for (const Case &c : cases) {
        Doc document = read(threeCards);
        // The ids go in as a set, so the caller has no way to ask for a particular order among
        // them.
        EXPECT_EQ(document.moveNodes(QSet<QString>(c.ids.cbegin(), c.ids.cend()), c.toFront), c.changed)
            << c.ids.join(',').toStdString();
        EXPECT_EQ(nodeIds(document), c.order);
    }
}

TEST(CanvasEditingOrder, ReorderingTakesOnlyAListNamingEveryNodeOnce)
{
    struct Case {
        QStringList ids;
        bool accepted;
        QStringList order;
    };
    // The result tells whether the list was accepted, not whether the order changed: naming the
    // nodes in their present order returns true, unlike a move that changes nothing. Unknown ids
    // are skipped, but a node left out or named twice rejects the whole list, even when every node
    // is named, as in the last row.
    const Case cases[] = {
        {{"a", "b", "c"}, true, {"a", "b", "c"}},
        {{"c", "gone", "a", "b"}, true, {"c", "a", "b"}},
        {{"c", "a"}, false, {"a", "b", "c"}},
        // Would take b twice and drop c at the next save.
        {{"b", "a", "b"}, false, {"a", "b", "c"}},
        {{"c", "b", "a", "a"}, false, {"a", "b", "c"}},
    };
    for (const Case &c : cases) {
        Doc document = read(threeCards);
        EXPECT_EQ(document.reorderNodes(c.ids), c.accepted) << c.ids.join(',').toStdString();
        EXPECT_EQ(nodeIds(document), c.order);
    }
}

// MARK: - Inserting

TEST(CanvasEditingInsert, PutsObjectsBackAtTheirIndexOrTheEnd)
{
    using Insert = std::function<std::optional<QString>(Doc &, const QJsonObject &, std::optional<qsizetype>)>;
    using Ids = std::function<QStringList(const Doc &)>;
    const char *board = R"({"nodes": [{"id": "a"}, {"id": "b"}, {"id": "c"}],
                            "edges": [{"id": "a"}, {"id": "b"}, {"id": "c"}]})";
    // Pairs the insert call with the function that lists the ids, so nodes and edges go through
    // the same table and must follow the same rules.
    struct List {
        const char *name;
        Insert insert;
        Ids ids;
    };
    const List lists[] = {
        {"nodes", [](Doc &d, const QJsonObject &o, std::optional<qsizetype> i) { return d.insertNode(o, i); }, nodeIds},
        {"edges", [](Doc &d, const QJsonObject &o, std::optional<qsizetype> i) { return d.insertEdge(o, i); }, edgeIds},
    };
    struct Case {
        const char *object;
        std::optional<qsizetype> index;
        std::optional<QString> result;
        QStringList order;
    };
    // No position, or one past the end, appends, but a negative one is refused. The object must
    // bring its own id, a string that is not empty and not yet in that list; otherwise the result
    // is empty and the order is unchanged. The nodes an edge names are not looked up here, so one
    // that starts at "gone" goes in, although adding an edge between nodes would refuse it.
    const Case cases[] = {
        {R"({"id": "n"})", 99, QStringLiteral("n"), {"a", "b", "c", "n"}},
        {R"({"id": "n"})", std::nullopt, QStringLiteral("n"), {"a", "b", "c", "n"}},
        {R"({"id": "n"})", 0, QStringLiteral("n"), {"n", "a", "b", "c"}},
        {R"({"id": "n", "fromNode": "gone"})", 2, QStringLiteral("n"), {"a", "b", "n", "c"}},
        {R"({"id": "n"})", -1, std::nullopt, {"a", "b", "c"}},
        {R"({"id": "b"})", 0, std::nullopt, {"a", "b", "c"}},
        {R"({"id": ""})", 0, std::nullopt, {"a", "b", "c"}},
        {R"({"id": 5})", 0, std::nullopt, {"a", "b", "c"}},
        {R"({"type": "text"})", 0, std::nullopt, {"a", "b", "c"}},
    };
    for (const List &list : lists) {
        for (const Case &c : cases) {
            // Each row gets a new board, since a successful insert would make the next "n" a
            // duplicate.
            Doc document = read(board);
            EXPECT_EQ(list.insert(document, object(c.object), c.index), c.result) << list.name << " " << c.object;
            EXPECT_EQ(list.ids(document), c.order) << list.name << " " << c.object;
        }
    }
}

// MARK: - Values

TEST(CanvasEditingValues, AnEditChangesOnlyTheCopyItIsMadeOn)
{
    const Doc original = read(threeCards);
    // A document behaves as a value: changing the copy must not reach the original, even if the
    // two share data until the first edit. That is what lets a caller keep the earlier state
    // simply by holding a copy.
    Doc copy = original;
    // One edit changes a node in place and the other shortens the list, so both ways of writing to
    // the copy are tried before the original is checked.
    EXPECT_TRUE(copy.updateNodeText(QStringLiteral("a"), QStringLiteral("changed")));
    EXPECT_TRUE(copy.removeNode(QStringLiteral("b")));
    EXPECT_EQ(original, read(threeCards));
    EXPECT_EQ(original.nodes().at(0).text(), QStringLiteral("A"));
}
