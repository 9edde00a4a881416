/*
 * Checks how a flowchart graph becomes placed boxes, lines and labels. Diagram text goes through
 * graphOf and the parser into a graph, the layout helpers run that graph with the shared test
 * style, and frameOf finds boxes in the resulting scene by label so that the distances between
 * them can be compared. Other tests build or change a graph by hand, or call the packing, sizing,
 * clipping, fitting and cycle-breaking steps directly. Text-dependent sizes are worked out from
 * font13 and measured text, so they follow the system font instead of fixed widths.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "Shared/MermaidReading/MermaidLayout.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

using Shape = MermaidScene::Shape;

// The font is built on the first call and kept in a static, so the returned reference stays valid
// for the whole run.
const Font &font13()
{
    static const Font font = MermaidText::systemFont(13);
    return font;
}

// The header becomes the first line and the body is split at newlines behind it. The parse result
// is dereferenced without a check, so the text passed in must parse.
MermaidGraph graphOf(const QString &body, const QString &header = QStringLiteral("graph TD"))
{
    QStringList lines{header};
    lines.append(body.split(u'\n'));
    return *MermaidFlowchart::parse(lines);
}

// A refused layout is recorded as a failure, and an empty scene is returned in its place so that
// the calling test can go on.
MermaidScene layout(const MermaidGraph &graph)
{
    const auto scene = MermaidLayout::scene(graph, MermaidTestSupport::style());
    EXPECT_TRUE(scene);
    return scene.value_or(MermaidScene());
}

MermaidScene layout(const QString &body, const QString &header = QStringLiteral("graph TD"))
{
    return layout(graphOf(body, header));
}

// The frame of the node box with this label.
QRectF frameOf(const MermaidScene &scene, const QString &label)
{
    // Group boxes are passed over because a subgraph title could equal a node label. The first
    // match wins, so node labels within one test diagram need to differ.
    for (const MermaidScene::Box &box : scene.boxes)
        if (!box.isGroup && box.label == label)
            return box.frame;
    // ADD_FAILURE does not leave the function, so the caller goes on with the null rectangle
    // returned below.
    ADD_FAILURE() << "no box " << label.toStdString();
    return {};
}

TEST(MermaidLayout, SingleNodeSitsInsideTheMargin)
{
    const MermaidScene scene = layout(QStringLiteral("A[Hello world]"));
    ASSERT_EQ(scene.boxes.size(), 1);
    const QSizeF size = MermaidLayout::nodeSize({"A", "Hello world", Shape::rectangle}, font13());
    EXPECT_EQ(scene.boxes[0].frame, QRectF(QPointF(16, 16), size));
    // The 32 is the margin of 16 on both sides, and the sum is rounded up to a whole number.
    EXPECT_EQ(scene.size, QSizeF(std::ceil(size.width() + 32), std::ceil(size.height() + 32)));
    EXPECT_TRUE(scene.lines.isEmpty() && scene.labels.isEmpty());
}

TEST(MermaidLayout, UnconnectedNodesShareRankZeroWithTheNodeGap)
{
    // With no edge between them, A and B share a rank. Ranks run across the flow, so the two sit
    // side by side 28 apart in TD but are stacked 22 apart in LR.
    const MermaidScene down = layout(QStringLiteral("A\nB"));
    EXPECT_EQ(frameOf(down, "A").top(), frameOf(down, "B").top());
    EXPECT_EQ(frameOf(down, "B").left() - frameOf(down, "A").right(), 28);
    const MermaidScene across = layout(QStringLiteral("A\nB"), QStringLiteral("graph LR"));
    EXPECT_EQ(frameOf(across, "A").left(), frameOf(across, "B").left());
    EXPECT_EQ(frameOf(across, "B").top() - frameOf(across, "A").bottom(), 22);
}

TEST(MermaidLayout, CycleIsBrokenButItsLineStillRunsToItsTarget)
{
    const MermaidScene scene = layout(QStringLiteral("A --> B --> C --> A"));
    const QRectF a = frameOf(scene, "A"), b = frameOf(scene, "B"), c = frameOf(scene, "C");
    EXPECT_LT(a.bottom(), b.top());
    EXPECT_LT(b.bottom(), c.top());
    ASSERT_EQ(scene.lines.size(), 3);
    const MermaidScene::Line &back = scene.lines[2];
    // C to A spans two ranks, so the line has its two ends and one point in between, on B's rank.
    ASSERT_EQ(back.points.size(), 3);
    // The edge is turned round for ranking, which keeps A at the top, but its points still run
    // from C's upper side to A's lower side. Without turning them back, the arrow would land on C.
    EXPECT_NEAR(back.points.first().y(), c.top(), 0.01);
    EXPECT_NEAR(back.points.last().y(), a.bottom(), 0.01);
    // The dummy point crosses B's rank.
    EXPECT_EQ(back.points[1].y(), b.center().y());
    EXPECT_TRUE(back.arrowAtEnd);
}

TEST(MermaidLayout, OppositeEdgesAreSpreadAsParallels)
{
    const MermaidScene scene = layout(QStringLiteral("A --> B\nB --> A"));
    ASSERT_EQ(scene.lines.size(), 2);
    const qreal centre = frameOf(scene, "A").center().x();
    ASSERT_EQ(scene.lines[0].points.size(), 3);
    ASSERT_EQ(scene.lines[1].points.size(), 3);
    // Two parallels without labels lie 30 apart around the shared centre line, so their middle
    // points are at -15 and +15 in edge order.
    EXPECT_EQ(scene.lines[0].points[1].x() - centre, -15);
    EXPECT_EQ(scene.lines[1].points[1].x() - centre, 15);
    // Each runs from its own source.
    EXPECT_LT(scene.lines[0].points.first().y(), scene.lines[0].points.last().y());
    EXPECT_GT(scene.lines[1].points.first().y(), scene.lines[1].points.last().y());

    // A label widens the spread to its width + 14.
    const MermaidScene labelled = layout(QStringLiteral("A --> B\nB -->|a long label| A"));
    const qreal spread = MermaidText::size(QStringLiteral("a long label"), font13()).width() + 14;
    EXPECT_EQ(labelled.lines[1].points[1].x() - labelled.lines[0].points[1].x(), spread);
}

TEST(MermaidLayout, InvisibleEdgesRankButDrawNothing)
{
    const MermaidScene hidden = layout(QStringLiteral("A ~~~ B"));
    EXPECT_LT(frameOf(hidden, "A").bottom(), frameOf(hidden, "B").top());
    EXPECT_TRUE(hidden.lines.isEmpty());
    // The hidden edge takes no place among the parallels. The visible one stays straight with two
    // points, where a spread pair would have three.
    const MermaidScene mixed = layout(QStringLiteral("A ~~~ B\nA --> B"));
    ASSERT_EQ(mixed.lines.size(), 1);
    EXPECT_EQ(mixed.lines[0].points.size(), 2);
}

TEST(MermaidLayout, EdgesToUnknownNodesAreLeftOut)
{
    // The stray edges are added after parsing, directly to the graph. One has a single unknown
    // end, the other is a loop on an unknown node. Comparing whole scenes shows that neither
    // shifts a rank, a box or the drawing's size.
    MermaidGraph graph = graphOf(QStringLiteral("A --> B"));
    const MermaidScene plain = layout(graph);
    graph.edges.append(MermaidGraph::Edge{"A", "nowhere"});
    graph.edges.append(MermaidGraph::Edge{"ghost", "ghost"});
    EXPECT_EQ(layout(graph), plain);
}

TEST(MermaidLayout, SelfLoopOnTheRightOfItsNode)
{
    const MermaidScene scene = layout(QStringLiteral("A -.->|again| A"));
    ASSERT_EQ(scene.lines.size(), 1);
    const QRectF f = frameOf(scene, "A");
    const qreal x = f.right(), y = f.center().y();
    const MermaidScene::Line &loop = scene.lines[0];
    // The loop leaves the right side 6 above the centre, reaches out 22 and comes back 6 below it.
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(loop.points, (QList<QPointF>{{x, y - 6}, {x + 22, y - 14}, {x + 22, y + 14}, {x, y + 6}}));
    EXPECT_TRUE(loop.dashed && loop.arrowAtEnd && loop.smooth);
    EXPECT_EQ(loop.label, QStringLiteral("again"));
    // The bound lies 8 beyond the loop's reach of 22 plus the margin of 16, so a width measured
    // from the node alone would fail.
    EXPECT_GE(scene.size.width(), x + 46);

    // The loop always ends in an arrow, and an invisible loop draws nothing.
    EXPECT_TRUE(layout(QStringLiteral("A --- A")).lines[0].arrowAtEnd);
    EXPECT_TRUE(layout(QStringLiteral("A ~~~ A")).lines.isEmpty());
}

TEST(MermaidLayout, DirectionsPutTheSourceWhereTheFlowStarts)
{
    // Each predicate receives the frame of the source A first and the target B second, and is true
    // when A lies wholly before B in the flow.
    const struct {
        const char *header;
        std::function<bool(QRectF, QRectF)> sourceFirst;
    } cases[] = {
        {"graph TD", [](QRectF a, QRectF b) { return a.bottom() < b.top(); }},
        {"graph BT", [](QRectF a, QRectF b) { return a.top() > b.bottom(); }},
        {"graph LR", [](QRectF a, QRectF b) { return a.right() < b.left(); }},
        {"graph RL", [](QRectF a, QRectF b) { return a.left() > b.right(); }},
    };
    for (const auto &c : cases) {
        const MermaidScene scene = layout(QStringLiteral("A --> B"), QString::fromUtf8(c.header));
        EXPECT_TRUE(c.sourceFirst(frameOf(scene, "A"), frameOf(scene, "B"))) << c.header;
        // In BT the target is the upper box, so the smaller of the two tops is compared with the
        // margin. A mirrored layout left at negative coordinates would fail here.
        EXPECT_GE(std::min(frameOf(scene, "A").top(), frameOf(scene, "B").top()), 16) << c.header;
    }
}

TEST(MermaidLayout, AnyEdgeLabelWidensEveryRankGap)
{
    const auto gap = [](const MermaidScene &scene) { return frameOf(scene, "B").top() - frameOf(scene, "A").bottom(); };
    EXPECT_EQ(gap(layout(QStringLiteral("A --> B"))), 46);
    // The label belongs to an invisible edge between two other nodes, yet the gap between A and B
    // grows by one text line plus 6.
    EXPECT_EQ(gap(layout(QStringLiteral("A --> B\nC ~~~|hidden| D"))), 46 + MermaidText::pitch(font13()) + 6);
    // In LR the plain gap is 56, and the one-letter label adds 40 to it.
    const MermaidScene across = layout(QStringLiteral("A --> B\nC -->|x| D"), QStringLiteral("graph LR"));
    EXPECT_EQ(frameOf(across, "B").left() - frameOf(across, "A").right(), 56 + 40);
}

TEST(MermaidLayout, GroupBoxesHoldTheirMembersAndTitle)
{
    const MermaidScene scene = layout(QStringLiteral("subgraph one [M]\nA --> B\nend\nsubgraph two [A title far wider than its only member]\nC\nend"));
    ASSERT_GE(scene.boxes.size(), 2);
    const Font semibold = MermaidText::systemFont(13, true);
    // The title band at the top of a group is one line of the semibold font plus 4.
    const qreal band = MermaidText::pitch(semibold) + 4;
    // Groups come before nodes in the box list, so indexes 0 and 1 are the two subgraphs and index
    // 2 is the first node.
    const MermaidScene::Box &one = scene.boxes[0];
    EXPECT_TRUE(one.isGroup);
    EXPECT_EQ(one.shape, Shape::rounded);
    EXPECT_EQ(one.label, QStringLiteral("M"));
    const QRectF a = frameOf(scene, "A"), b = frameOf(scene, "B"), c = frameOf(scene, "C");
    // The frame is the members' union padded by 14 at the sides and 12 above and below, with the
    // title band added at the top alone.
    EXPECT_EQ(one.frame, a.united(b).adjusted(-14, -12 - band, 14, 12));
    const MermaidScene::Box &two = scene.boxes[1];
    const qreal title = MermaidText::size(two.label, semibold).width();
    EXPECT_EQ(two.frame.left(), c.left() - 14);
    // The title needs more room than C does, so it sets the width. The left edge keeps its 14 from
    // C, which means that the extra width goes to the right.
    EXPECT_EQ(two.frame.width(), title + 20);
    EXPECT_FALSE(scene.boxes[2].isGroup);
}

TEST(MermaidLayout, EndLabelsSitAlongTheLineAndAside)
{
    MermaidGraph graph = graphOf(QStringLiteral("A\nB"));
    MermaidGraph::Edge edge{"A", "B"};
    edge.startLabel = QStringLiteral("1");
    edge.endLabel = QStringLiteral("many");
    graph.edges.append(edge);
    const MermaidScene scene = layout(graph);
    ASSERT_EQ(scene.lines.size(), 1);
    ASSERT_EQ(scene.labels.size(), 2);
    const Font small = MermaidText::systemFont(11);
    // The line is straight, so its first and last points also give the direction along which the
    // 24 is measured.
    const QPointF top = scene.lines[0].points.first();
    const QPointF bottom = scene.lines[0].points.last();
    const QSizeF one = MermaidText::size(QStringLiteral("1"), small);
    const QSizeF many = MermaidText::size(QStringLiteral("many"), small);
    // Straight down: 24 below the start, shifted left by half its width + 6; the end label
    // mirrored.
    EXPECT_EQ(scene.labels[0].origin, QPointF(top.x() - (one.width() / 2 + 6), top.y() + 24 - one.height() / 2));
    EXPECT_EQ(scene.labels[1].origin, QPointF(bottom.x() + (many.width() / 2 + 6), bottom.y() - 24 - many.height() / 2));
    EXPECT_TRUE(scene.labels[0].small && scene.labels[0].secondary);
    EXPECT_EQ(scene.labels[0].alignment, MermaidScene::Alignment::center);
}

TEST(MermaidLayout, PackKeepsTheGapAndCentresTheSqueeze)
{
    // Neighbouring centres must be at least half of each extent plus the gap apart. Two extents of
    // 10 need 5 + 28 + 5 = 38, so equal wishes at 0 become -19 and 19, while 0 and 100 stay put.
    // In the last row the order is kept although the wishes are the other way round: the distance
    // is 10 + 28 + 5 = 43 around their mean of 5, giving -16.5 and 26.5.
    const struct {
        QList<qreal> desired;
        QList<qreal> extents;
        QList<qreal> packed;
    } cases[] = {
        {{0, 0}, {10, 10}, {-19, 19}},
        {{5}, {10}, {5}},
        {{}, {}, {}},
        {{0, 100}, {10, 10}, {0, 100}},
        {{0, 0, 0}, {10, 10, 10}, {-38, 0, 38}},
        {{10, 0}, {20, 10}, {-16.5, 26.5}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MermaidLayout::pack(c.desired, c.extents, 28), c.packed) << c.desired.size();
}

TEST(MermaidLayout, NodeSizesByShape)
{
    const Font &font = font13();
    const QSizeF t = MermaidText::size(QStringLiteral("x"), font);
    const qreal w = t.width(), h = t.height();
    const QSizeF wide = MermaidText::size(QStringLiteral("a much wider label"), font);
    // The diamond's width is worked out first because its height depends on it: at least 0.62 of
    // the width, or the text height plus 28 if that is more.
    const qreal diamond = std::max(56.0, w + h + 28);
    // Several shapes have a smallest size that a one-letter label does not exceed, which is why
    // the rectangle, cylinder and subroutine rows all expect 56 by 36. The wide label tests growth
    // past that minimum.
    const struct {
        Shape shape;
        QString label;
        QSizeF size;
    } cases[] = {
        {Shape::stadium, "x", {std::max(60.0, w + h + 20), h + 16}},
        {Shape::circle, "x", {std::max(w, h) + 24, std::max(w, h) + 24}},
        {Shape::diamond, "x", {diamond, std::max(0.62 * diamond, h + 28)}},
        {Shape::hexagon, "x", {std::max(70.0, w + h + 34), h + 18}},
        {Shape::rectangle, "x", {56, 36}},
        {Shape::rounded, "a much wider label", {wide.width() + 26, std::max(36.0, wide.height() + 18)}},
        {Shape::cylinder, "x", {56, 36}},
        {Shape::subroutine, "x", {56, 36}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MermaidLayout::nodeSize({"n", c.label, c.shape}, font), c.size) << int(c.shape);
    MermaidGraph::Node dot{"n", "a long label", Shape::diamond};
    // A dot is 14 by 14 whatever its label and shape, so this node has both a long label and a
    // diamond shape to be ignored.
    dot.isDot = true;
    EXPECT_EQ(MermaidLayout::nodeSize(dot, font), QSizeF(14, 14));
}

TEST(MermaidLayout, ClipMeetsTheOutline)
{
    const QRectF r(0, 0, 40, 20);
    // The frame's centre is (20, 10). The diamond target (30, 15) already lies on the outline, as
    // 10/20 + 5/10 = 1, and comes back unchanged. The hexagon meets its bounding frame: the
    // direction (40, 10) is halved to reach the right side, giving (40, 15). In the last two rows
    // the target is the centre itself, which has no direction, so the centre is returned.
    const struct {
        Shape shape;
        bool dot;
        QPointF toward;
        QPointF clipped;
    } cases[] = {
        {Shape::circle, false, {100, 10}, {40, 10}},
        {Shape::circle, false, {20, -50}, {20, 0}},
        {Shape::rounded, true, {20, 60}, {20, 20}},
        {Shape::diamond, false, {30, 15}, {30, 15}},
        {Shape::diamond, false, {60, 10}, {40, 10}},
        {Shape::rectangle, false, {100, 10}, {40, 10}},
        {Shape::hexagon, false, {60, 20}, {40, 15}},
        {Shape::rectangle, false, {20, 10}, {20, 10}},
        {Shape::circle, false, {20, 10}, {20, 10}},
    };
    for (const auto &c : cases) {
        const QPointF p = MermaidLayout::clip(r, c.shape, c.dot, c.toward);
        EXPECT_NEAR(p.x(), c.clipped.x(), 1e-9) << int(c.shape) << " " << c.toward.x();
        EXPECT_NEAR(p.y(), c.clipped.y(), 1e-9) << int(c.shape) << " " << c.toward.x();
    }
}

TEST(MermaidLayout, FittedMovesEverythingInsideTheMargin)
{
    const Font &font = font13();
    const MermaidScene empty(QSizeF(5, 7));
    // A scene without content keeps its size as given, with no margin added.
    EXPECT_EQ(MermaidLayout::fitted(empty, font), empty);

    MermaidScene scene(QSizeF(10, 10));
    MermaidScene::Box box{QRectF(-10, -5, 20, 10), Shape::rectangle, QString()};
    // Dividers are heights in scene coordinates, not offsets within the box, so they have to move
    // with it: 0 becomes 21.
    box.dividers = {0};
    scene.boxes.append(box);
    scene.lines.append(MermaidScene::Line{{QPointF(0, 0), QPointF(30, 0)}});
    const MermaidScene fitted = MermaidLayout::fitted(scene, font);
    // The box starts at (-10, -5), so the whole scene moves by 26 and 21 to bring that corner to
    // (16, 16).
    EXPECT_EQ(fitted.boxes[0].frame, QRectF(16, 16, 20, 10));
    EXPECT_EQ(fitted.boxes[0].dividers, QList<qreal>{21});
    EXPECT_EQ(fitted.lines[0].points, (QList<QPointF>{{26, 21}, {56, 21}}));
    // The line's end at x 56 sets the width and the box's bottom at 26 sets the height, each with
    // a margin of 16 added.
    EXPECT_EQ(fitted.size, QSizeF(56 + 16, 26 + 16));

    // Right-aligned and centred labels reach left of their origin; a scene already inside only grows.
    MermaidScene labels(QSizeF(500, 10));
    labels.labels.append(MermaidScene::Label{QStringLiteral("wide text"), QPointF(20, 20)});
    MermaidScene::Label right{QStringLiteral("right"), QPointF(30, 40)};
    right.alignment = MermaidScene::Alignment::right;
    labels.labels.append(right);
    const qreal half = MermaidText::size(QStringLiteral("wide text"), font).width() / 2;
    const qreal rightWidth = MermaidText::size(QStringLiteral("right"), font).width();
    const MermaidScene moved = MermaidLayout::fitted(labels, font);
    // The first label is centred and reaches half its width to the left of x 20, the second
    // reaches its full width to the left of x 30. The one further out decides the shift, and the
    // heights stay because 20 is already inside the margin.
    const qreal dx = 16 - std::min(20 - half, 30 - rightWidth);
    EXPECT_EQ(moved.labels[0].origin, QPointF(20 + dx, 20));
    EXPECT_EQ(moved.size.width(), 500 + dx);
    // The given height of 10 is too small here. A label's origin is at its top, so the lower one
    // ends one text line below 40.
    EXPECT_EQ(moved.size.height(), std::ceil(40 + MermaidText::pitch(font) + 16));
}

// The plain recursive search, for comparison.
void visit(qsizetype node, const QList<QList<qsizetype>> &outgoing, const QList<std::pair<qsizetype, qsizetype>> &edges,
           QList<int> &marks, QList<bool> &reversed)
{
    // 0 means not reached yet, 1 means on the path from the current root, and 2 means finished.
    marks[node] = 1;
    for (qsizetype e : outgoing[node]) {
        const qsizetype target = edges[e].second;
        // An edge to a node still on the path closes a cycle and is the one to turn. An edge to a
        // finished node closes none and is left alone.
        if (marks[target] == 0)
            visit(target, outgoing, edges, marks, reversed);
        else if (marks[target] == 1)
            reversed[e] = true;
    }
    marks[node] = 2;
}

TEST(MermaidLayout, CycleBreakingMatchesTheRecursiveSearch)
{
    // The fixed seed gives the same 300 graphs on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(87);
    for (int round = 0; round < 300; ++round) {
        const qsizetype nodes = 1 + random() % 12;
        QList<std::pair<qsizetype, qsizetype>> edges;
        const int edgeCount = int(random() % 30);
        for (int e = 0; e < edgeCount; ++e) {
            const qsizetype from = random() % nodes;
            qsizetype to = random() % nodes;
            // Self-loops are kept out by moving the target on to the next node.
            if (to == from)
                to = (to + 1) % nodes;
            // With a single node the step above lands on that same node again, so such a graph
            // gets no edges.
            if (to != from)
                edges.append({from, to});
        }
        // Which edges turn depends on the order of the search. Outgoing edges are listed by rising
        // index and roots are tried by rising node number, and reversedEdges has to follow the
        // same order to match.
        QList<QList<qsizetype>> outgoing(nodes);
        for (qsizetype e = 0; e < edges.size(); ++e)
            outgoing[edges[e].first].append(e);
        QList<int> marks(nodes, 0);
        QList<bool> expected(edges.size(), false);
        for (qsizetype n = 0; n < nodes; ++n)
            if (marks[n] == 0)
                visit(n, outgoing, edges, marks, expected);
        ASSERT_EQ(MermaidLayout::reversedEdges(nodes, edges), expected) << round;
    }
}

TEST(MermaidLayout, DeepChainsNeedNoDeepStack)
{
    // 100,000 nodes in one chain closed into a cycle: only the closing edge turns.
    const qsizetype n = 100000;
    QList<std::pair<qsizetype, qsizetype>> edges;
    // The remainder turns the target of the last edge into node 0, which closes the chain. A
    // recursive search would be 100,000 calls deep by then.
    for (qsizetype i = 0; i < n; ++i)
        edges.append({i, (i + 1) % n});
    const QList<bool> reversed = MermaidLayout::reversedEdges(n, edges);
    EXPECT_EQ(reversed.count(true), 1);
    EXPECT_TRUE(reversed.last());
}

TEST(MermaidLayout, DrawingsPastTheItemCapAreRefused)
{
    // A chain of 1,000 nodes with an edge from its first node to every later one: about half a
    // million dummy points.
    MermaidGraph graph;
    for (int i = 0; i < 1000; ++i)
        graph.append({QStringLiteral("N%1").arg(i), QStringLiteral("N%1").arg(i)});
    // The edge from N0 to node i passes i - 1 ranks and needs a dummy point on each, 998 * 999 / 2
    // = 498,501 in all. For i = 1 both edges join N0 and N1, so the graph also holds one parallel
    // pair.
    for (int i = 1; i < 1000; ++i) {
        graph.edges.append(MermaidGraph::Edge{QStringLiteral("N%1").arg(i - 1), QStringLiteral("N%1").arg(i)});
        graph.edges.append(MermaidGraph::Edge{QStringLiteral("N0"), QStringLiteral("N%1").arg(i)});
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(MermaidLayout::scene(graph, MermaidTestSupport::style()));
    // The time limit makes sure that the refusal comes early instead of after long work on the
    // oversized graph.
    EXPECT_LT(timer.elapsed(), 5000);

    // The same shape, short enough to stay under the cap, is drawn.
    graph.nodes.resize(300);
    // Edges were added in pairs for each i, so the first 598 name no node beyond N299. They need
    // 298 * 299 / 2 = 44,551 dummy points.
    graph.edges.resize(2 * 299);
    const auto drawn = MermaidLayout::scene(graph, MermaidTestSupport::style());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->lines.size(), 2 * 299);
}

TEST(MermaidLayout, TablesDrawThemselves)
{
    MermaidGraph graph;
    MermaidTable table;
    table.title = QStringLiteral("Shape");
    table.annotation = QStringLiteral("«interface»");
    // Two sections: one with two rows and one that is empty.
    table.sections = {{{QStringLiteral("+x")}, {QStringLiteral("+y")}}, {}};
    table.keepsEmptySections = true;
    MermaidGraph::Node node{"S", "S"};
    node.table = table;
    graph.append(node);
    const MermaidScene scene = layout(graph);
    ASSERT_EQ(scene.boxes.size(), 1);
    // The frame takes the table's own measured size instead of one worked out from the node's
    // label.
    EXPECT_EQ(scene.boxes[0].frame.size(), table.size(MermaidTestSupport::style()));
    // There are as many dividers as sections, so the empty section counts too. The four labels are
    // the title, the annotation and the two rows.
    EXPECT_EQ(scene.boxes[0].dividers.size(), 2);
    EXPECT_EQ(scene.labels.size(), 4);
}

} // namespace
