/*
 * Checks how flowchart text becomes a graph of nodes, edges and subgraphs. The parse helper puts a
 * header in front of the body, and the ids and pairs helpers turn the result into plain lists that
 * are easy to compare. Separate tests call the two text helpers, clean and splitStatements,
 * directly. The last tests cover the caps on nodes and edges and a search that would otherwise run
 * too long; in these cases the reader drops something and goes on with the lines that follow.
 */
#include "Shared/MermaidReading/MermaidFlowchart.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Direction = MermaidGraph::Direction;
using EndMark = MermaidScene::Line::EndMark;
using Shape = MermaidScene::Shape;

// The default header keeps the direction out of tests that are not about it. Those that are pass
// their own.
std::optional<MermaidGraph> parse(const QString &body, const QString &header = QStringLiteral("graph TD"))
{
    QStringList lines{header};
    lines.append(body.split(u'\n'));
    return MermaidFlowchart::parse(lines);
}

// The order is that of the first mention in the text, which several tests rely on.
QStringList ids(const MermaidGraph &graph)
{
    QStringList result;
    for (const MermaidGraph::Node &node : graph.nodes)
        result.append(node.id);
    return result;
}

// Ids are joined with a hyphen, so an edge between ids that hold hyphens themselves reads
// "node-1-node-2".
QStringList pairs(const MermaidGraph &graph)
{
    QStringList result;
    for (const MermaidGraph::Edge &edge : graph.edges)
        result.append(edge.from + u'-' + edge.to);
    return result;
}

TEST(MermaidFlowchart, ArrowsSetStrokeAndMarks)
{
    // Dots make an edge dashed, equals signs thick and tildes invisible. The mark stays an arrow
    // even when neither end shows one, as for "A---B", so the atEnd and atStart flags have to be
    // read along with it.
    const struct {
        const char *text;
        bool dashed, thick, invisible, atEnd, atStart;
        EndMark mark;
    } cases[] = {
        {"A-->B", false, false, false, true, false, EndMark::arrow()},
        {"A---B", false, false, false, false, false, EndMark::arrow()},
        {"A-.->B", true, false, false, true, false, EndMark::arrow()},
        {"A==>B", false, true, false, true, false, EndMark::arrow()},
        {"A~~~B", false, false, true, false, false, EndMark::arrow()},
        {"A--oB", false, false, false, true, false, EndMark::circle()},
        {"A--xB", false, false, false, true, false, EndMark::cross()},
        {"A<-->B", false, false, false, true, true, EndMark::arrow()},
        {"A o--o B", false, false, false, true, true, EndMark::circle()},
        {"A x--x B", false, false, false, true, true, EndMark::cross()},
        {"A <-- B", false, false, false, false, true, EndMark::arrow()},
        {"A-. x .-B", true, false, false, false, false, EndMark::arrow()},
    };
    for (const auto &c : cases) {
        const auto graph = parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(graph) << c.text;
        // The ids also show that a mark is not taken for part of a name: "A--oB" must give B, not
        // "oB".
        EXPECT_EQ(ids(*graph), (QStringList{"A", "B"})) << c.text;
        ASSERT_EQ(graph->edges.size(), 1) << c.text;
        const MermaidGraph::Edge &edge = graph->edges.first();
        EXPECT_EQ(edge.from, QStringLiteral("A"));
        EXPECT_EQ(edge.to, QStringLiteral("B"));
        EXPECT_EQ(edge.dashed, c.dashed) << c.text;
        EXPECT_EQ(edge.thick, c.thick) << c.text;
        EXPECT_EQ(edge.invisible, c.invisible) << c.text;
        EXPECT_EQ(edge.arrowAtEnd, c.atEnd) << c.text;
        EXPECT_EQ(edge.arrowAtStart, c.atStart) << c.text;
        EXPECT_EQ(edge.endMark, c.mark) << c.text;
        // An edge with marks at both ends sets arrowAtStart but leaves startMark empty; the kind
        // of mark is in endMark alone.
        EXPECT_FALSE(edge.startMark || edge.startLabel || edge.endLabel) << c.text;
    }
    // The "o" right after a letter belongs to the id.
    const auto glued = parse(QStringLiteral("Ao--oB"));
    ASSERT_TRUE(glued);
    EXPECT_EQ(ids(*glued), (QStringList{"Ao", "B"}));
    EXPECT_EQ(glued->edges.first().endMark, EndMark::circle());
    EXPECT_FALSE(glued->edges.first().arrowAtStart);
}

TEST(MermaidFlowchart, EdgeLabelsInEveryWriting)
{
    // An empty label and no label are different results: "A-->||B" gives an empty string, "A-->B"
    // gives nothing. Comparing the optionals keeps the two apart.
    const struct {
        const char *text;
        std::optional<QString> label;
    } cases[] = {
        {"A-- text -->B", "text"},  {"A -- text --> B", "text"}, {"A== text ==>B", "text"},
        {"A-. text .->B", "text"},  {"A-->|text|B", "text"},     {"A-->| two words |B", "two words"},
        {"A-->||B", QString()},     {"A-->B", std::nullopt},     {"A-- a<br>b -->B", "a\nb"},
    };
    for (const auto &c : cases) {
        const auto graph = parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(graph) << c.text;
        ASSERT_EQ(graph->edges.size(), 1) << c.text;
        EXPECT_EQ(graph->edges.first().label, c.label) << c.text;
    }
    // Without spaces around it the text is a node between two edges.
    const auto three = parse(QStringLiteral("A--text-->B"));
    EXPECT_EQ(ids(*three), (QStringList{"A", "text", "B"}));
    ASSERT_EQ(three->edges.size(), 2);
    // The two dashes after A are read as a line without a head, so the first edge has no arrow and
    // the second has one.
    EXPECT_FALSE(three->edges[0].arrowAtEnd);
    EXPECT_TRUE(three->edges[1].arrowAtEnd);
    EXPECT_EQ(pairs(*three), (QStringList{"A-text", "text-B"}));
}

TEST(MermaidFlowchart, NodeListsAndChainsMakeOneEdgePerPair)
{
    // The sources form the outer loop and the targets the inner one, which fixes the order A-C,
    // A-D, B-C, B-D.
    EXPECT_EQ(pairs(*parse(QStringLiteral("A & B --> C & D"))), (QStringList{"A-C", "A-D", "B-C", "B-D"}));
    EXPECT_EQ(pairs(*parse(QStringLiteral("A --> B --> C"))), (QStringList{"A-B", "B-C"}));
    // An arrow without a target is dropped, and what cannot be read ends the statement.
    const auto cut = parse(QStringLiteral("A --> B --> \nC --> D ??? --> E"));
    EXPECT_EQ(pairs(*cut), (QStringList{"A-B", "C-D"}));
    EXPECT_EQ(ids(*cut), (QStringList{"A", "B", "C", "D"}));
}

TEST(MermaidFlowchart, ShapesFromTheirBrackets)
{
    // Several brackets begin alike, as "(", "((", "(((" and "([" do, so the longer ones have to be
    // recognised first or the label would keep a bracket. The slanted forms and the flag form are
    // accepted but become plain rectangles.
    const struct {
        const char *text;
        Shape shape;
    } cases[] = {
        {"A((x))", Shape::circle},      {"A(((x)))", Shape::circle},  {"A([x])", Shape::stadium},
        {"A[(x)]", Shape::cylinder},    {"A[[x]]", Shape::subroutine}, {"A{{x}}", Shape::hexagon},
        {"A{x}", Shape::diamond},       {"A(x)", Shape::rounded},      {"A[/x/]", Shape::rectangle},
        {"A[/x\\]", Shape::rectangle},  {"A[\\x\\]", Shape::rectangle}, {"A[\\x/]", Shape::rectangle},
        {"A>x]", Shape::rectangle},     {"A[x]", Shape::rectangle},
    };
    for (const auto &c : cases) {
        const auto graph = parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(graph) << c.text;
        ASSERT_EQ(graph->nodes.size(), 1) << c.text;
        EXPECT_EQ(graph->nodes.first().shape, c.shape) << c.text;
        EXPECT_EQ(graph->nodes.first().label, QStringLiteral("x")) << c.text;
    }
}

TEST(MermaidFlowchart, LabelsKeepWhatTheirBracketsHold)
{
    // Semicolons inside quotes, including the one that ends "&quot;", must not split the
    // statement, and the inner parentheses must not close the label of B. The last semicolon
    // outside the brackets does split, which leaves a single edge.
    const auto graph = parse(QStringLiteral("A[\"a; b\"] --> B[a (b) c]; C[\"say &quot;hi&quot;\"]\nD[**bold** one<br/>two]"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(graph->node("A")->label, QStringLiteral("a; b"));
    EXPECT_EQ(graph->node("B")->label, QStringLiteral("a (b) c"));
    EXPECT_EQ(graph->node("C")->label, QStringLiteral("say \"hi\""));
    EXPECT_EQ(graph->node("D")->label, QStringLiteral("bold one\ntwo"));
    EXPECT_EQ(pairs(*graph), (QStringList{"A-B"}));
}

TEST(MermaidFlowchart, CleanNormalisesLabels)
{
    // Quotes come off before backticks, so text wrapped in both loses both. A lone quote has no
    // partner and stays. Line breaks are accepted as "<br>" and "<BR>" but not as "<Br>", and a
    // backslash followed by n, two characters in the source, becomes a line break too.
    const struct {
        const char *text;
        const char *cleaned;
    } cases[] = {
        {"  \"quoted\"\t", "quoted"},  {"\"", "\""},          {"`tick`", "tick"},       {"\"`both`\"", "both"},
        {"a<br>b<BR>c<br />d", "a\nb\nc\nd"}, {"a\\nb", "a\nb"}, {"**bold**", "bold"},     {"&quot;x&quot;", "\"x\""},
        {"#quot;y#quot;", "\"y\""},    {"a<Br>b", "a<Br>b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MermaidFlowchart::clean(QString::fromUtf8(c.text)), QString::fromUtf8(c.cleaned)) << c.text;
}

TEST(MermaidFlowchart, NodesMentionedAgain)
{
    // A later mention with brackets replaces the label and shape, so "one" becomes "two". The bare
    // A at the end changes neither, and no mention adds a second node.
    const auto graph = parse(QStringLiteral("A[one] --> B\nA --> C\nA(two)\nA"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(graph->node("A")->label, QStringLiteral("two"));
    EXPECT_EQ(graph->node("A")->shape, Shape::rounded);
    // The index gives the position of an id in the node list: A is 0, B is 1 and C is 2.
    EXPECT_EQ(graph->index.value("C"), 2);

    EXPECT_EQ(pairs(*parse(QStringLiteral("A:::hot --> B"))), (QStringList{"A-B"}));
    const auto classed = parse(QStringLiteral("A[x]:::hot --> B"));
    // A class suffix after a bare id is skipped, but after brackets it ends the statement, so B is
    // not read.
    EXPECT_EQ(ids(*classed), (QStringList{"A"}));
    const auto spaced = parse(QStringLiteral("A [x]"));
    // The bracket has to follow the id directly. After a space it is not a label, and the node
    // shows its id.
    EXPECT_EQ(spaced->node("A")->label, QStringLiteral("A"));
    EXPECT_EQ(pairs(*parse(QStringLiteral("node-1 --> node-2"))), (QStringList{"node-1-node-2"}));
    // Letters beyond ASCII belong to ids, and a single hyphen between letters does not start an
    // arrow.
    EXPECT_EQ(ids(*parse(QStringLiteral("é-ü --> ß"))), (QStringList{"é-ü", "ß"}));
}

TEST(MermaidFlowchart, SubgraphsCollectTheNodesFirstMentionedInside)
{
    // X is first mentioned outside, so "A --> X" does not bring it into the outer group. A belongs
    // to outer although inner mentions it again. The end of inner returns to outer, which then
    // gets C, and the surplus "end" has no effect.
    const auto graph = parse(QStringLiteral("X\n"
                                            "subgraph outer [Outer box]\n"
                                            "  A --> X\n"
                                            "  direction LR\n"
                                            "  subgraph inner\n"
                                            "    B --> A\n"
                                            "  end\n"
                                            "  C\n"
                                            "end\n"
                                            "end\n"
                                            "D"));
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->groups.size(), 2);
    EXPECT_EQ(graph->groups[0].title, QStringLiteral("Outer box"));
    EXPECT_EQ(graph->groups[0].members, (QStringList{"A", "C"}));
    EXPECT_EQ(graph->groups[1].title, QStringLiteral("inner"));
    EXPECT_EQ(graph->groups[1].members, (QStringList{"B"}));
    // The direction line stands inside a subgraph and must not turn the whole graph; outside one,
    // as in the next check, it does.
    EXPECT_EQ(graph->direction, Direction::down);

    EXPECT_EQ(parse(QStringLiteral("direction LR\nA"))->direction, Direction::right);
    // No space is needed after the keyword, so the whole line is a title and its arrow makes no
    // edge. The group has no "end" and is still kept, with A in it.
    const auto glued = parse(QStringLiteral("subgraphX --> Y\nA"));
    ASSERT_EQ(glued->groups.size(), 1);
    EXPECT_EQ(glued->groups[0].title, QStringLiteral("X --> Y"));
    EXPECT_EQ(glued->groups[0].members, (QStringList{"A"}));
    EXPECT_EQ(parse(QStringLiteral("subgraph \"Quoted title\"\nA"))->groups[0].title, QStringLiteral("Quoted title"));
}

TEST(MermaidFlowchart, StylingStatementsAddNothing)
{
    // A line that starts with a styling word is skipped even if an arrow follows, so "class --> B"
    // adds no node.
    EXPECT_EQ(ids(*parse(QStringLiteral("class --> B\nclassDef hot fill:#f00\nstyle A fill:#f00\nlinkStyle 0 x\n"
                                        "click A call\naccTitle: t\naccDescr: d\n%% c\nC"))),
              (QStringList{"C"}));
    // A source without nodes gives no graph, and neither does an empty list that lacks even the
    // header.
    EXPECT_FALSE(parse(QString()));
    EXPECT_FALSE(parse(QStringLiteral("classDef a x\nstyle B y")));
    EXPECT_FALSE(MermaidFlowchart::parse({}));
}

TEST(MermaidFlowchart, HeaderGivesDirectionAndMayHoldStatements)
{
    // Without a direction word the graph runs down. The word is read in lower case too.
    const struct {
        const char *header;
        Direction direction;
    } cases[] = {{"graph", Direction::down},   {"graph TD", Direction::down}, {"graph TB", Direction::down},
                 {"graph LR", Direction::right}, {"flowchart RL", Direction::left}, {"graph bt", Direction::up}};
    for (const auto &c : cases)
        EXPECT_EQ(parse(QStringLiteral("A"), QString::fromUtf8(c.header))->direction, c.direction) << c.header;

    // Text after a semicolon in the header is read like any other statement. The variable has an
    // underscore because inline is a keyword.
    const auto inline_ = MermaidFlowchart::parse({QStringLiteral("graph LR;A-->B")});
    ASSERT_TRUE(inline_);
    EXPECT_EQ(inline_->direction, Direction::right);
    EXPECT_EQ(pairs(*inline_), (QStringList{"A-B"}));
}

TEST(MermaidFlowchart, SplitStatementsOutsideQuotesAndBrackets)
{
    // A final semicolon leaves an empty last piece, and an empty line gives one empty piece.
    // Surplus closing brackets must not push the depth below zero, or the semicolon in "A]];B"
    // would no longer split. An open quote holds everything up to the end of the line.
    const struct {
        const char *line;
        QStringList pieces;
    } cases[] = {
        {"A-->B;", {"A-->B", ""}},
        {"", {""}},
        {"A[\"x;y\"];B", {"A[\"x;y\"]", "B"}},
        {"A[x;y];B(p;q)", {"A[x;y]", "B(p;q)"}},
        {"A]];B", {"A]]", "B"}},
        {"\"open;x", {"\"open;x"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MermaidFlowchart::splitStatements(QString::fromUtf8(c.line)), c.pieces) << c.line;
}

TEST(MermaidFlowchart, CapsDropNewNodesAndEdgesButKeepReading)
{
    // The line names X and 10,001 targets. X takes one of the 10,000 places, so N0 to N9998 fit
    // and two targets are dropped.
    QStringList targets;
    for (int i = 0; i <= 10000; ++i)
        targets.append(QStringLiteral("N%1").arg(i));
    const auto graph = parse(QStringLiteral("X --> ") + targets.join(QStringLiteral(" & ")) + QStringLiteral("\nN5 --> N7\nLate"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->nodes.size(), MermaidFlowchart::maximumNodes);
    EXPECT_EQ(graph->nodes.last().id, QStringLiteral("N9998"));
    EXPECT_FALSE(graph->contains(QStringLiteral("Late")));
    // The 9,999 edges from X are joined by N5-N7 from the next line: both nodes exist, so the full
    // node list does not stop it.
    EXPECT_EQ(graph->edges.size(), 9999 + 1);
    EXPECT_EQ(graph->edges.last().from + graph->edges.last().to, QStringLiteral("N5N7"));
    // Later code may look up the ends of an edge without checking, so a dropped node must not
    // leave an edge behind.
    for (const MermaidGraph::Edge &edge : graph->edges)
        ASSERT_TRUE(graph->contains(edge.from) && graph->contains(edge.to));

    // 150 sources times 150 targets would give 22,500 edges. The cap stops at 20,000: A0 to A132
    // take 133 * 150 = 19,950, and the remaining 50 end with A133-B49.
    QStringList left, right;
    for (int i = 0; i < 150; ++i) {
        left.append(QStringLiteral("A%1").arg(i));
        right.append(QStringLiteral("B%1").arg(i));
    }
    const auto dense =
        parse(left.join(u'&') + QStringLiteral("-->") + right.join(u'&') + QStringLiteral("\nB1-->C"));
    ASSERT_TRUE(dense);
    EXPECT_EQ(dense->edges.size(), MermaidFlowchart::maximumEdges);
    EXPECT_EQ(dense->edges.last().from + dense->edges.last().to, QStringLiteral("A133B49"));
    // The edge cap does not stop nodes from being added, so C exists although its edge was
    // dropped.
    EXPECT_TRUE(dense->contains(QStringLiteral("C")));
}

TEST(MermaidFlowchart, ArrowSearchThatRunsTooLongEndsTheStatement)
{
    // After "A--" the reader looks for an arrow that closes the label, and the long run of blanks
    // makes it give up. A was read before that and stays, x does not become a node, and the next
    // line is read as usual.
    const QString line = QStringLiteral("A-- ") + QString(40000, u' ') + QStringLiteral("x");
    const auto graph = parse(line + QStringLiteral("\nB-->C"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(pairs(*graph), (QStringList{"B-C"}));
}

} // namespace
