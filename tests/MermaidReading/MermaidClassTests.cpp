/*
 * Feeds class diagram source to MermaidClass::parse and checks the graph that comes out: its
 * nodes, edges and groups, and the table of compartments attached to each class. Further tests
 * call the member formatters directly, measure and draw a MermaidTable into a scene, and finally
 * run a whole diagram through Mermaid::scene. Parsing gives no graph when the source declares
 * nothing, so the tests assert that a graph exists before they look into it.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidClass.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using EndMark = MermaidScene::Line::EndMark;
using Shape = MermaidScene::Shape;

// Puts the header line in front, so the bodies in the tests start with the first real statement.
// The lines go straight to the class parser without the cleaning done for whole sources.
std::optional<MermaidGraph> parse(const QString &body)
{
    QStringList lines{QStringLiteral("classDiagram")};
    lines.append(body.split(u'\n'));
    return MermaidClass::parse(lines);
}

// Keeps the order of the nodes in the graph, which is the order in which the classes first appear,
// so comparisons with it check order as well as content.
QStringList ids(const MermaidGraph &graph)
{
    QStringList result;
    for (const MermaidGraph::Node &node : graph.nodes)
        result.append(node.id);
    return result;
}

// Neither pointer is checked: the id must name a class in the graph, and that class must carry a
// table.
MermaidTable table(const MermaidGraph &graph, const QString &id)
{
    return *graph.node(id)->table;
}

// Joins the cells of a row with a bar, so a section can be compared as a plain list; a class
// member has a single cell and appears unchanged.
QStringList cells(const MermaidTable::Section &section)
{
    QStringList result;
    for (const MermaidTable::Row &row : section)
        result.append(row.join(u'|'));
    return result;
}

TEST(MermaidClass, RelationMarks)
{
    const struct {
        const char *line;
        bool dashed, atStart, atEnd;
        // A missing start mark is an empty optional, but the end mark always has a value. It stays
        // an arrow even for "A -- B", so whether anything is drawn at the end is decided by
        // arrowAtEnd alone.
        std::optional<EndMark> startMark;
        EndMark endMark;
    } cases[] = {
        {"Animal <|-- Duck", false, true, false, EndMark::triangle(), EndMark::arrow()},
        {"A ..|> B", true, false, true, std::nullopt, EndMark::triangle()},
        {"A *-- B", false, true, false, EndMark::diamondFilled(), EndMark::arrow()},
        {"A o-- B", false, true, false, EndMark::diamond(), EndMark::arrow()},
        {"A --> B", false, false, true, std::nullopt, EndMark::arrow()},
        {"A <--> B", false, true, true, EndMark::arrow(), EndMark::arrow()},
        {"A --* B", false, false, true, std::nullopt, EndMark::diamondFilled()},
        {"A -- B", false, false, false, std::nullopt, EndMark::arrow()},
        {"A .. B", true, false, false, std::nullopt, EndMark::arrow()},
    };
    for (const auto &c : cases) {
        const auto graph = parse(QString::fromUtf8(c.line));
        ASSERT_TRUE(graph) << c.line;
        ASSERT_EQ(graph->edges.size(), 1) << c.line;
        const MermaidGraph::Edge &edge = graph->edges[0];
        // The edge runs in the order of writing and not in the direction of the arrow: "Animal
        // <|-- Duck" goes from Animal to Duck and carries its triangle at the start.
        EXPECT_EQ(edge.from, graph->nodes[0].id) << c.line;
        EXPECT_EQ(edge.to, graph->nodes[1].id) << c.line;
        EXPECT_EQ(edge.dashed, c.dashed) << c.line;
        EXPECT_EQ(edge.arrowAtStart, c.atStart) << c.line;
        EXPECT_EQ(edge.arrowAtEnd, c.atEnd) << c.line;
        EXPECT_EQ(edge.startMark, c.startMark) << c.line;
        EXPECT_EQ(edge.endMark, c.endMark) << c.line;
        EXPECT_FALSE(edge.label) << c.line;
    }
}

TEST(MermaidClass, CardinalitiesAndLabel)
{
    const auto graph = parse(QStringLiteral("Customer \"1\" --> \"*\" Ticket : buys"));
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->edges.size(), 1);
    const MermaidGraph::Edge &edge = graph->edges[0];
    // The quoted cardinalities must not become part of the class names; they end up as the labels
    // at the two ends, without their quotes.
    EXPECT_EQ(ids(*graph), (QStringList{"Customer", "Ticket"}));
    EXPECT_EQ(edge.startLabel, QStringLiteral("1"));
    EXPECT_EQ(edge.endLabel, QStringLiteral("*"));
    EXPECT_TRUE(edge.arrowAtEnd);
    EXPECT_FALSE(edge.arrowAtStart);
    EXPECT_EQ(edge.label, QStringLiteral("buys"));
}

TEST(MermaidClass, ClassNames)
{
    // The id is the bare name by which other lines refer to the class, the label is what is shown.
    // Type parameters between tildes belong to the label alone, a bracketed text replaces it, and
    // the part after ::: appears in neither.
    const struct {
        const char *line;
        const char *id;
        const char *label;
    } cases[] = {
        {"class Shape~T~", "Shape", "Shape<T>"},
        {"class `Big Class`", "Big Class", "Big Class"},
        {"class C[\"Shown\"]", "C", "Shown"},
        {"class C:::hot", "C", "C"},
        {"Plain", "Plain", "Plain"},
        {"class Map~K, V~", "Map", "Map<K, V>"},
    };
    for (const auto &c : cases) {
        const auto graph = parse(QString::fromUtf8(c.line));
        ASSERT_TRUE(graph) << c.line;
        ASSERT_EQ(graph->nodes.size(), 1) << c.line;
        EXPECT_EQ(graph->nodes[0].id, QString::fromUtf8(c.id)) << c.line;
        EXPECT_EQ(graph->nodes[0].label, QString::fromUtf8(c.label)) << c.line;
        EXPECT_EQ(graph->nodes[0].table->title, QString::fromUtf8(c.label)) << c.line;
        EXPECT_EQ(graph->nodes[0].shape, Shape::rectangle);
    }
}

TEST(MermaidClass, MemberFormatting)
{
    // Text after the closing parenthesis is the return type and gets " : " in front, unless the
    // source already has it. The markers $ and * are dropped on either side of that type, and a
    // method without a closing parenthesis is left as written.
    const struct {
        const char *text;
        const char *shown;
    } methods[] = {
        {"+run(int n) bool", "+run(int n) : bool"},
        {"+run()$", "+run()"},
        {"+area()* double", "+area() : double"},
        {"+make() : Shape", "+make() : Shape"},
        {"+items() List~int~", "+items() : List<int>"},
        {"+noClose(", "+noClose("},
    };
    for (const auto &c : methods)
        EXPECT_EQ(MermaidClass::method(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
    // One trailing marker is removed and no more, so "a$$" keeps its first $.
    const struct {
        const char *text;
        const char *shown;
    } attributes[] = {{"+List~int~ items", "+List<int> items"}, {"count$", "count"}, {" -name* ", "-name"},
                      {"a$$", "a$"}};
    for (const auto &c : attributes)
        EXPECT_EQ(MermaidClass::attribute(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

TEST(MermaidClass, BodiesOnOneLineAndOverSeveral)
{
    // Mixes the ways to give a class members: a body on one line split at semicolons, a body over
    // several lines, and single lines with a colon. "Big Shape : x" adds nothing, because a name
    // with a space needs backquotes.
    const auto graph = parse(QStringLiteral("class A { +x; +run() }\nclass B {\n  +y\n  <<interface>>\n"
                                            "  A --> B\n  +go() int\n}\nB : +extra\nShape : +area() double\n"
                                            "Big Shape : x\n<<service>> C"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"A", "B", "Shape", "C"}));
    // The line "A --> B" stands inside the body of B, so it is a member text there and must not
    // create a relation.
    EXPECT_TRUE(graph->edges.isEmpty());
    const MermaidTable a = table(*graph, "A");
    // Members with parentheses go to the second section and the others to the first, whatever
    // their order in the source.
    EXPECT_EQ(cells(a.sections[0]), (QStringList{"+x"}));
    EXPECT_EQ(cells(a.sections[1]), (QStringList{"+run()"}));
    const MermaidTable b = table(*graph, "B");
    EXPECT_EQ(b.annotation, QStringLiteral("«interface»"));
    // "+extra" comes from a line after the closed body and is appended to the same class, so a
    // class may be described in several places.
    EXPECT_EQ(cells(b.sections[0]), (QStringList{"+y", "A --> B", "+extra"}));
    EXPECT_EQ(cells(b.sections[1]), (QStringList{"+go() : int"}));
    EXPECT_EQ(cells(table(*graph, "Shape").sections[1]), (QStringList{"+area() : double"}));
    EXPECT_EQ(table(*graph, "C").annotation, QStringLiteral("«service»"));
    EXPECT_TRUE(b.keepsEmptySections);
}

TEST(MermaidClass, FirstLabelWinsAndNamespacesGroup)
{
    const auto graph = parse(QStringLiteral("class A[\"First\"]\nclass A[\"Second\"]\nnamespace Geometry {\n"
                                            "  class Point\n  A --> Line\n}\nOutside"));
    ASSERT_TRUE(graph);
    // A later declaration of the same class does not replace a label that was already set.
    EXPECT_EQ(graph->node("A")->label, "First");
    ASSERT_EQ(graph->groups.size(), 1);
    EXPECT_EQ(graph->groups[0].title, "Geometry");
    // Line is declared only by the relation inside the namespace and still joins the group. A
    // appears in that relation too, but it existed before the namespace and stays out, as does
    // Outside, which follows the closing brace.
    EXPECT_EQ(graph->groups[0].members, (QStringList{"Point", "Line"}));
}

TEST(MermaidClass, IgnoredLines)
{
    // A name alone on a line normally declares a class, but "Notebook" starts like a note and is
    // dropped with the notes. The styling and click lines mention A without adding anything, and
    // "two words" is no valid name.
    const auto graph = parse(QStringLiteral("A\nnote \"x\"\nnote for A \"y\"\nNotebook\nstyle A fill:#f00\n"
                                            "cssClass \"A\" hot\nclick A call go()\ncallback A \"f\"\nlink A \"u\"\n"
                                            "classDef hot fill:red\ntwo words"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(ids(*graph), (QStringList{"A"}));
    // When only ignored lines remain, or nothing but the header, there is no graph at all instead
    // of an empty one.
    EXPECT_FALSE(parse(QStringLiteral("note only")));
    EXPECT_FALSE(MermaidClass::parse({QStringLiteral("classDiagram")}));
}

TEST(MermaidClass, LimitsDropNewClassesAndRelations)
{
    QStringList lines{QStringLiteral("classDiagram")};
    // Declares C0 to C600, one more than the limit of 600, so C599 is the last class kept.
    for (int i = 0; i < 601; ++i)
        lines.append(QStringLiteral("class C%1").arg(i));
    // The limit stops new classes, not new content: C0 already exists and still takes a member,
    // while the next two lines would each need a new class and are dropped.
    lines.append(QStringLiteral("C0 : +kept"));
    lines.append(QStringLiteral("Newcomer : +dropped"));
    lines.append(QStringLiteral("<<x>> Another"));
    auto graph = MermaidClass::parse(lines);
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->nodes.size(), 600);
    EXPECT_EQ(graph->nodes.last().id, "C599");
    EXPECT_EQ(cells(table(*graph, "C0").sections[0]), (QStringList{"+kept"}));
    EXPECT_FALSE(graph->contains("Newcomer"));
    EXPECT_FALSE(graph->contains("Another"));

    lines = {QStringLiteral("classDiagram")};
    // The names repeat in a ring of 40, from A0 --> A1 up to A39 --> A0, so the class limit is
    // never near and only the limit of 1500 relations can drop the last two.
    for (int i = 0; i < 1502; ++i)
        lines.append(QStringLiteral("A%1 --> A%2").arg(i % 40).arg((i + 1) % 40));
    graph = MermaidClass::parse(lines);
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->edges.size(), 1500);
}

TEST(MermaidClass, EmptyClassTableKeepsTwoCompartments)
{
    const auto graph = parse(QStringLiteral("I"));
    ASSERT_TRUE(graph);
    const MermaidTable t = table(*graph, "I");
    ASSERT_EQ(t.visibleSections().size(), 2);
    const MermaidStyle style = MermaidTestSupport::style();
    const QSizeF size = t.size(style);
    // An empty class keeps a minimum width of 90, and each of its two empty compartments is 9
    // high.
    EXPECT_GE(size.width(), 90);
    EXPECT_EQ(size.height(), t.headerHeight(style) + 9 + 9);

    MermaidScene scene(QSizeF(200, 200));
    // The frame starts at y = 20 so that the dividers are seen to be scene coordinates: the first
    // lies at 20 plus the header height, the second 9 lower, where the empty attribute compartment
    // ends.
    t.draw(QRectF(10, 20, size.width(), size.height()), style, scene);
    ASSERT_EQ(scene.boxes.size(), 1);
    EXPECT_EQ(scene.boxes[0].dividers, (QList<qreal>{20 + t.headerHeight(style), 20 + t.headerHeight(style) + 9}));
}

TEST(MermaidClass, TableDrawsSecondaryColumnsAndDividersAtSectionTops)
{
    MermaidTable t;
    t.title = QStringLiteral("Order");
    t.annotation = QStringLiteral("«entity»");
    t.sections = {{{"int", "id"}, {"string", "name"}}, {{"+total()", ""}}};
    // Column 0, which holds the types, is to be drawn in the secondary colour.
    t.secondaryColumns = {0};
    const MermaidStyle style = MermaidTestSupport::style();
    const QRectF frame(0, 0, 200, t.size(style).height());
    MermaidScene scene(QSizeF(200, 200));
    t.draw(frame, style, scene);
    ASSERT_EQ(scene.boxes.size(), 1);
    const qreal pitch = MermaidText::pitch(MermaidText::systemFont(style.fontSize));
    const qreal header = t.headerHeight(style);
    // A divider marks the top of each section. The first section holds two rows and 10 of padding,
    // so the second one starts at header + 2 * pitch + 10.
    EXPECT_EQ(scene.boxes[0].dividers, (QList<qreal>{header, header + 2 * pitch + 10}));
    EXPECT_EQ(header, MermaidText::pitch(MermaidText::systemFont(style.fontSize, true)) + 10
                          + MermaidText::pitch(MermaidText::systemFont(11)));
    // Annotation, title, four non-empty cells.
    ASSERT_EQ(scene.labels.size(), 7);
    // Labels come out from top to bottom, and within a row from left to right, so the indexes
    // below address the annotation, the title and then the cells.
    EXPECT_TRUE(scene.labels[0].small);
    EXPECT_TRUE(scene.labels[1].bold);
    EXPECT_TRUE(scene.labels[2].secondary);
    EXPECT_FALSE(scene.labels[3].secondary);
    EXPECT_EQ(scene.labels[2].origin.x(), 12);
    // The second column starts beyond the text of the first, so its origin has to lie well to the
    // right of the left inset of 12.
    EXPECT_GT(scene.labels[3].origin.x(), 12 + 14);
    EXPECT_EQ(scene.labels[6].text, "+total()");
    // The text sits 5 below the top of its section, half of the section's padding of 10.
    EXPECT_EQ(scene.labels[6].origin.y(), header + 2 * pitch + 10 + 5);
}

TEST(MermaidClass, DispatchDrawsCompartmentBoxes)
{
    // Goes through the public entry with the "-v2" header, which shows that this spelling reaches
    // the class parser as well and that tables and marks survive the layout.
    const auto scene = Mermaid::scene(QStringLiteral("classDiagram-v2\nAnimal <|-- Duck\nDuck : +swim()"),
                                      MermaidStyle::print());
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->boxes.size(), 2);
    for (const MermaidScene::Box &box : scene->boxes)
        EXPECT_EQ(box.dividers.size(), 2);
    ASSERT_EQ(scene->lines.size(), 1);
    EXPECT_TRUE(scene->lines[0].arrowAtStart);
    EXPECT_EQ(scene->lines[0].startMark, EndMark::triangle());
}

} // namespace
