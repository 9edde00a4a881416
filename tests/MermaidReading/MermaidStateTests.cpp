/*
 * Checks how the text of a state diagram becomes a graph of nodes, edges and groups. Most tests
 * pass a diagram body through one helper that adds the header line, then compare the node ids in
 * the order the parser met them, along with labels, edges and group members. Two tests go through
 * the full scene entry point instead, which covers the choice of parser by header and the boxes
 * that result. Input with nothing to draw must give an empty optional, not an empty graph.
 */
#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidState.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Direction = MermaidGraph::Direction;
using Shape = MermaidScene::Shape;

// The parser expects the header as the first line, so it is added here. Splitting keeps empty
// parts, so blank lines in the body reach the parser as well.
std::optional<MermaidGraph> parse(const QString &body)
{
    QStringList lines{QStringLiteral("stateDiagram-v2")};
    lines.append(body.split(u'\n'));
    return MermaidState::parse(lines);
}

QStringList ids(const MermaidGraph &graph)
{
    QStringList result;
    for (const MermaidGraph::Node &node : graph.nodes)
        result.append(node.id);
    return result;
}

QString label(const MermaidGraph &graph, const QString &id)
{
    return graph.node(id) ? graph.node(id)->label : QStringLiteral("<none>");
}

TEST(MermaidState, StartAndEndDotsAreSharedPerScope)
{
    const auto graph = parse(QStringLiteral("[*] --> Idle\nIdle --> Busy\nBusy --> [*]\n[*] --> Busy\nIdle --> [*]\n"
                                            "state Busy2 {\n  [*] --> Inner\n  Inner --> [*]\n}"));
    ASSERT_TRUE(graph);
    // Five top-level transitions name [*] four times yet make only two dots, one for starts and
    // one for ends. The dots inside the first group get its position, 0, as a suffix. Busy2 is
    // only a group here, so it has no node of its own.
    EXPECT_EQ(ids(*graph), (QStringList{"__start", "Idle", "Busy", "__end", "__start0", "Inner", "__end0"}));
    for (const QString dot : {"__start", "__end", "__start0", "__end0"}) {
        const auto node = graph->node(dot);
        EXPECT_TRUE(node->isDot) << dot.toStdString();
        EXPECT_EQ(node->shape, Shape::circle);
        EXPECT_TRUE(node->label.isEmpty());
    }
    EXPECT_EQ(graph->node("Idle")->shape, Shape::rounded);
    EXPECT_FALSE(graph->node("Idle")->isDot);
    ASSERT_EQ(graph->edges.size(), 7);
    EXPECT_EQ(graph->edges[3].from, "__start");
    EXPECT_EQ(graph->edges[3].to, "Busy");
    EXPECT_TRUE(graph->edges[0].arrowAtEnd);
    EXPECT_FALSE(graph->edges[0].arrowAtStart);
    ASSERT_EQ(graph->groups.size(), 1);
    EXPECT_EQ(graph->groups[0].members, (QStringList{"__start0", "Inner", "__end0"}));
}

TEST(MermaidState, NestedScopeKeysJoinGroupPositions)
{
    const auto graph = parse(QStringLiteral("state A {\n state B {\n }\n state C {\n  [*] --> X\n }\n}\n[*] --> A"));
    ASSERT_TRUE(graph);
    // The suffix uses positions in the flat list of groups, not a count within each parent. A is
    // 0, B is 1 and C is 2, so the start dot in C is __start0.2 and C is read back as groups[2].
    EXPECT_EQ(ids(*graph), (QStringList{"__start0.2", "X", "__start", "A"}));
    EXPECT_EQ(graph->groups[2].members, (QStringList{"__start0.2", "X"}));
}

TEST(MermaidState, TransitionLabels)
{
    // The short arrow works like the long one, spaces around the label are trimmed, and a colon
    // with nothing after it gives no label at all rather than an empty one.
    const struct {
        const char *line;
        std::optional<QString> label;
    } cases[] = {
        {"A --> B: go", QStringLiteral("go")},
        {"A -> B : go", QStringLiteral("go")},
        {"A --> B :", std::nullopt},
        {"A --> B : two words ", QStringLiteral("two words")},
    };
    for (const auto &c : cases) {
        const auto graph = parse(QString::fromUtf8(c.line));
        ASSERT_TRUE(graph) << c.line;
        ASSERT_EQ(graph->edges.size(), 1) << c.line;
        EXPECT_EQ(graph->edges[0].label, c.label) << c.line;
        EXPECT_EQ(ids(*graph), (QStringList{"A", "B"})) << c.line;
    }
}

TEST(MermaidState, DescriptionsAddLines)
{
    // The first description replaces the id as the label and later ones add lines below it. The
    // last two lines must add no node: one has a space in its id, the other has no id.
    const auto graph = parse(QStringLiteral("Idle : waiting\nIdle : long\nIdle --> Run\nRun : going\n"
                                            "Bad id : x\n : nothing"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"Idle", "Run"}));
    EXPECT_EQ(label(*graph, "Idle"), "waiting\nlong");
    EXPECT_EQ(label(*graph, "Run"), "going");
}

TEST(MermaidState, StateStatements)
{
    // Without "as", a quoted name gets no special treatment: the first word, quote mark included,
    // becomes the id and the whole text the label.
    const auto graph = parse(QStringLiteral("state \"Long name\" as LN\nstate Short\n"
                                            "state \"Quoted words\" here"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"LN", "Short", "\"Quoted"}));
    EXPECT_EQ(label(*graph, "LN"), "Long name");
    EXPECT_EQ(label(*graph, "Short"), "Short");
    EXPECT_EQ(label(*graph, "\"Quoted"), "\"Quoted words\" here");

    // The marker needs a space before it to leave a readable id; fork2<<fork>> adds no node.
    const auto forks = parse(QStringLiteral("state fork1 <<fork>>\nstate fork2<<fork>>"));
    ASSERT_TRUE(forks);
    EXPECT_EQ(ids(*forks), (QStringList{"fork1"}));
    EXPECT_EQ(label(*forks, "fork1"), "fork1 <<fork>>");
}

TEST(MermaidState, CompositeGroupsItsFirstMetStates)
{
    // A state belongs to the group in which it is first met. B was already met at the top level,
    // so it stays out of Busy although a transition inside names it. The second closing brace has
    // no group left to close, so G is read at the top level.
    const auto graph = parse(QStringLiteral("A --> B\nstate Busy {\n  B --> C\n  D\n  state E\n  E : desc\n}\n"
                                            "F --> Busy\n}\nG"));
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->groups.size(), 1);
    EXPECT_EQ(graph->groups[0].title, "Busy");
    EXPECT_EQ(graph->groups[0].members, (QStringList{"C", "D", "E"}));
    EXPECT_TRUE(graph->node("Busy"));
    EXPECT_EQ(graph->node("Busy")->shape, Shape::rounded);
    EXPECT_FALSE(graph->groups[0].members.contains("Busy"));
    EXPECT_FALSE(graph->groups[0].members.contains("G"));
}

TEST(MermaidState, IgnoredLinesAddNothing)
{
    // A line between a note's opening and its end is read like any other, which is why Inside
    // becomes a node.
    const auto graph = parse(QStringLiteral("A\nnote right of A : x\nnote left of A\nInside\nend note\n--\n"
                                            "classDef x fill:red\nclass A x\nstyle A fill:red\naccTitle: t\n"
                                            "two words here"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"A", "Inside"}));
    EXPECT_TRUE(graph->edges.isEmpty());
}

TEST(MermaidState, LastDirectionWinsAnywhere)
{
    // There is one direction for the whole graph, so the BT inside G replaces the LR set outside
    // it. Without a direction line the graph runs down.
    const auto graph = parse(QStringLiteral("direction LR\nstate G {\n direction BT\n A\n}"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->direction, Direction::up);
    EXPECT_EQ(parse(QStringLiteral("A"))->direction, Direction::down);
}

TEST(MermaidState, NothingToDraw)
{
    EXPECT_FALSE(MermaidState::parse({QStringLiteral("stateDiagram")}));
    EXPECT_FALSE(parse(QStringLiteral("%% only a comment\n\nnote left of A")));
    EXPECT_FALSE(Mermaid::scene(QStringLiteral("stateDiagram-v2\n%% nothing"), MermaidStyle::print()));
}

TEST(MermaidState, DispatchDrawsDotsAndGroups)
{
    const auto scene = Mermaid::scene(QStringLiteral("stateDiagram-v2\n[*] --> Idle\nstate Busy {\n  Work\n}\n"
                                                     "Idle --> Work : start\nWork --> [*]"),
                                      MermaidStyle::print());
    ASSERT_TRUE(scene);
    // Each flag adds 0 or 1. Both transitions with [*] are at the top level, giving one start and
    // one end dot, and Busy gives the single group box.
    qsizetype dots = 0, groups = 0;
    for (const MermaidScene::Box &box : scene->boxes) {
        dots += box.isDot;
        groups += box.isGroup;
    }
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(groups, 1);
}

} // namespace
