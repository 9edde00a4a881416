/*
 * Checks how entity-relationship sources become a graph, and that the shared entry point draws
 * that graph. Most tests hand a body to the local parse helper, which puts the header line in
 * front, splits the rest into lines and calls MermaidER::parse. They then look at the nodes, edges
 * and attribute tables of the result. The last test goes through Mermaid::scene instead, so it
 * covers the choice of reader by header as well as the layout.
 */
#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidER.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using EndMark = MermaidScene::Line::EndMark;

// An empty body still yields one empty line after the header, because split keeps empty parts.
std::optional<MermaidGraph> parse(const QString &body)
{
    QStringList lines{QStringLiteral("erDiagram")};
    lines.append(body.split(u'\n'));
    return MermaidER::parse(lines);
}

QStringList ids(const MermaidGraph &graph)
{
    QStringList result;
    for (const MermaidGraph::Node &node : graph.nodes)
        result.append(node.id);
    return result;
}

TEST(MermaidER, Relationships)
{
    // The first flag means "many" and the second "zero is allowed", so "o{" is (true, true) and
    // "||" is (false, false).
    const EndMark one = EndMark::crowsFoot(false, false);
    const EndMark zeroOrOne = EndMark::crowsFoot(false, true);
    const EndMark oneOrMany = EndMark::crowsFoot(true, false);
    const EndMark zeroOrMany = EndMark::crowsFoot(true, true);
    // The start mark belongs to the left entity and the end mark to the right one. A dot in the
    // line makes it dashed, even in the mixed "-.", and so does "optionally to" in the worded
    // form. Worded cardinalities are read in upper case too. An empty quoted label counts as no
    // label.
    const struct {
        const char *line;
        const char *from, *to;
        bool dashed;
        EndMark start, end;
        std::optional<QString> label;
    } cases[] = {
        {"CUSTOMER ||--o{ ORDER : places", "CUSTOMER", "ORDER", false, one, zeroOrMany, QStringLiteral("places")},
        {"ORDER }|..|{ LINE-ITEM : contains", "ORDER", "LINE-ITEM", true, oneOrMany, oneOrMany,
         QStringLiteral("contains")},
        {"A |o--o| B", "A", "B", false, zeroOrOne, zeroOrOne, std::nullopt},
        {"A }o-.o{ B : \"\"", "A", "B", true, zeroOrMany, zeroOrMany, std::nullopt},
        {"CUSTOMER only one to zero or more ORDER : places", "CUSTOMER", "ORDER", false, one, zeroOrMany,
         QStringLiteral("places")},
        {"CUSTOMER ONLY ONE TO ZERO OR MORE ORDER : places", "CUSTOMER", "ORDER", false, one, zeroOrMany,
         QStringLiteral("places")},
        {"A one or more optionally to 0+ B", "A", "B", true, oneOrMany, zeroOrMany, std::nullopt},
        {"A zero or one to many(1) B", "A", "B", false, zeroOrOne, oneOrMany, std::nullopt},
        {"\"Big Customer\" ||--|| B : has", "Big Customer", "B", false, one, one, QStringLiteral("has")},
    };
    for (const auto &c : cases) {
        const auto graph = parse(QString::fromUtf8(c.line));
        ASSERT_TRUE(graph) << c.line;
        ASSERT_EQ(graph->edges.size(), 1) << c.line;
        const MermaidGraph::Edge &edge = graph->edges[0];
        EXPECT_EQ(edge.from, QString::fromUtf8(c.from)) << c.line;
        EXPECT_EQ(edge.to, QString::fromUtf8(c.to)) << c.line;
        EXPECT_EQ(edge.dashed, c.dashed) << c.line;
        // Both ends carry a mark whatever the cardinality, so these flags are set even for
        // "||--||".
        EXPECT_TRUE(edge.arrowAtStart && edge.arrowAtEnd) << c.line;
        EXPECT_EQ(edge.startMark, c.start) << c.line;
        EXPECT_EQ(edge.endMark, c.end) << c.line;
        EXPECT_EQ(edge.label, c.label) << c.line;
    }
}

TEST(MermaidER, AttributeBlockMakesTheTable)
{
    // Five attribute lines give three rows: "lonely" has a type but no name, and the lower-case
    // "pk" is not accepted as a key, so both lines are left out.
    const auto graph = parse(QStringLiteral("CUSTOMER {\n  string name PK\n  int id PK, FK \"the key\"\n"
                                            "  List~int~ tags\n  lonely\n  string code pk\n}\nCUSTOMER ||--o{ ORDER : places"));
    ASSERT_TRUE(graph);
    const MermaidTable table = *graph->node("CUSTOMER")->table;
    EXPECT_EQ(table.title, "CUSTOMER");
    EXPECT_FALSE(table.keepsEmptySections);
    ASSERT_EQ(table.sections.size(), 1);
    EXPECT_EQ(table.sections[0], (MermaidTable::Section{{"string", "name", "PK", ""},
                                                        {"int", "id", "PK, FK", "the key"},
                                                        {"List<int>", "tags", "", ""}}));
    // Columns 0 and 3 are the type and the comment. The indices count the columns that remain, so
    // they must be worked out after empty columns are removed.
    EXPECT_EQ(table.secondaryColumns, (QSet<int>{0, 3}));

    // Without keys or comments those columns go, and the comment's place moves with them.
    const auto plain = parse(QStringLiteral("A {\n  int id\n}\nB {\n  int id \"note\"\n}"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->node("A")->table->sections[0], (MermaidTable::Section{{"int", "id"}}));
    // B has a comment but no key, so the key column goes and the comment moves from place 3 to 2.
    EXPECT_EQ(plain->node("B")->table->sections[0], (MermaidTable::Section{{"int", "id", "note"}}));
    EXPECT_EQ(plain->node("B")->table->secondaryColumns, (QSet<int>{0, 2}));

    // ORDER appears in the relationship alone, yet it gets a table with a title and nothing to
    // show below it.
    const MermaidTable order = *graph->node("ORDER")->table;
    EXPECT_EQ(order.title, "ORDER");
    EXPECT_TRUE(order.visibleSections().isEmpty());
}

TEST(MermaidER, NamesAndAliases)
{
    // The alias of ORDER comes after the relationship that first names it, so a later line must
    // update the existing node and not add a second one.
    const auto graph = parse(QStringLiteral("\"Customer Account\"\nCUSTOMER[\"Client\"] {\n  string name\n}\n"
                                            "CUSTOMER ||--o{ ORDER : places\nORDER[Order Entry]"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"Customer Account", "CUSTOMER", "ORDER"}));
    EXPECT_EQ(graph->node("Customer Account")->label, "Customer Account");
    EXPECT_EQ(graph->node("CUSTOMER")->label, "Client");
    EXPECT_EQ(graph->node("CUSTOMER")->table->title, "Client");
    EXPECT_EQ(graph->node("ORDER")->label, "Order Entry");
    // Edges refer to ids, not to aliases: "CUSTOMER" here, although the label is "Client".
    EXPECT_EQ(graph->edges[0].from, "CUSTOMER");
}

TEST(MermaidER, IgnoredLines)
{
    const auto graph = parse(QStringLiteral("title Orders\nstyle CUSTOMER fill:#f9f\nclassDef x fill:red\n"
                                            "class A x\naccTitle: t\nA\nnot an entity line"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"A"}));
    // A source that names no entity gives no graph, rather than an empty one.
    EXPECT_FALSE(parse(QStringLiteral("title Orders")));
    EXPECT_FALSE(MermaidER::parse({QStringLiteral("erDiagram")}));
}

TEST(MermaidER, LimitsDropNewEntitiesAndTheirRelationships)
{
    // E0 to E598 make 599 entities, so E600TH is the 600th and still fits, while E601ST would be
    // the 601st.
    QStringList lines{QStringLiteral("erDiagram")};
    for (int i = 0; i < 599; ++i)
        lines.append(QStringLiteral("E%1").arg(i));
    lines.append(QStringLiteral("E0 ||--|| E600TH : ok"));
    lines.append(QStringLiteral("E1 ||--|| E601ST : dropped"));
    lines.append(QStringLiteral("E601ST"));
    const auto graph = MermaidER::parse(lines);
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->nodes.size(), 600);
    EXPECT_TRUE(graph->contains("E600TH"));
    EXPECT_FALSE(graph->contains("E601ST"));
    // The relationship to E601ST goes although E1 exists, since an edge must not point at an
    // entity that was refused.
    ASSERT_EQ(graph->edges.size(), 1);
    EXPECT_EQ(graph->edges[0].to, "E600TH");
}

TEST(MermaidER, DispatchDrawsTablesWithCrowsFeet)
{
    const auto scene = Mermaid::scene(
        QStringLiteral("erDiagram\nCUSTOMER ||--o{ ORDER : places\nCUSTOMER {\n string name PK\n}"),
        MermaidStyle::print());
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->boxes.size(), 2);
    // Adding up the dividers leaves the order of the boxes open: CUSTOMER has one above its
    // attributes and ORDER has none.
    EXPECT_EQ(scene->boxes[0].dividers.size() + scene->boxes[1].dividers.size(), 1);
    ASSERT_EQ(scene->lines.size(), 1);
    EXPECT_EQ(scene->lines[0].endMark, EndMark::crowsFoot(true, true));
}

} // namespace
