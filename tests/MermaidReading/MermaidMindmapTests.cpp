/*
 * Checks the path from indented mindmap text to a drawn tree. Single lines are tested for the
 * label and shape their brackets give, whole texts for the parent and child links that indentation
 * builds, and finished scenes for the side, colour and connecting lines of each branch. Parsed
 * nodes, drawn boxes and lines all follow the order of the text, and the tests rely on that when
 * they look things up by index. The two helpers put the header line in front of the body, as the
 * parser and the scene builder both take the complete list of lines.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidMindmap.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Shape = MermaidScene::Shape;

QStringList lines(const QString &body)
{
    return QStringList{QStringLiteral("mindmap")} + body.split(u'\n');
}

// The optional is handed on as it is, so that tests can also expect a refusal.
std::optional<MermaidScene> scene(const QString &body)
{
    return MermaidMindmap::scene(lines(body), MermaidTestSupport::style());
}

TEST(MermaidMindmap, LabelsAndShapesFromBrackets)
{
    // An id is dropped when brackets follow it, but not when it contains a space: "my id(Text)"
    // stays whole and gets the rounded shape of plain text. Class and icon suffixes, quotes and
    // Markdown marks are removed from the label. Cloud and hexagon brackets both give a hexagon,
    // and "a)(" shows that an empty label is accepted.
    const struct {
        const char *line;
        const char *label;
        Shape shape;
    } cases[] = {
        {"root((Central))", "Central", Shape::circle},
        {"a))Bang((", "Bang", Shape::stadium},
        {"b)Cloud(", "Cloud", Shape::hexagon},
        {"c{{Hex}}", "Hex", Shape::hexagon},
        {"d(Rounded)", "Rounded", Shape::rounded},
        {"e[Square]", "Square", Shape::rectangle},
        {"Just text", "Just text", Shape::rounded},
        {"my id(Text)", "my id(Text)", Shape::rounded},
        {"x[Label]:::urgent", "Label", Shape::rectangle},
        {"x[Label] ::icon(fa fa-book)", "Label", Shape::rectangle},
        {"`**bold** idea`", "bold idea", Shape::rounded},
        {"*note*", "note", Shape::rounded},
        {"[\"quoted\"]", "quoted", Shape::rectangle},
        {"a)(", "", Shape::hexagon},
    };
    for (const auto &c : cases) {
        const auto [label, shape] = MermaidMindmap::label(QString::fromUtf8(c.line));
        EXPECT_EQ(label, QString::fromUtf8(c.label)) << c.line;
        EXPECT_EQ(shape, c.shape) << c.line;
    }
}

TEST(MermaidMindmap, IndentationBuildsTheTree)
{
    // The icon, class and blank lines add no node and do not disturb the nesting, so a2 still
    // joins a. Lines c and d are indented no deeper than the root, yet they become its children
    // because a mindmap has a single root.
    const auto nodes = MermaidMindmap::parse(lines(QStringLiteral("  root\n"
                                                                   "    a\n"
                                                                   "      a1\n"
                                                                   "    ::icon(fa fa-book)\n"
                                                                   "    :::urgent\n"
                                                                   "\n"
                                                                   "      a2\n"
                                                                   "    b\n"
                                                                   "  c\n"
                                                                   "d")));
    ASSERT_TRUE(nodes);
    QStringList texts;
    for (const auto &node : *nodes)
        texts.append(node.text);
    EXPECT_EQ(texts, (QStringList{"root", "a", "a1", "a2", "b", "c", "d"}));
    EXPECT_FALSE(nodes->at(0).parent);
    // Parents and children are indexes into the node list, which is in text order: root 0, a 1, a1
    // 2, a2 3, b 4, c 5, d 6.
    EXPECT_EQ(nodes->at(0).children, (QList<qsizetype>{1, 4, 5, 6}));
    EXPECT_EQ(nodes->at(1).children, (QList<qsizetype>{2, 3}));
    EXPECT_EQ(nodes->at(5).parent, 0);

    EXPECT_FALSE(MermaidMindmap::parse({QStringLiteral("mindmap")}));
    // Comment and icon lines alone leave no root, so there is nothing to draw.
    EXPECT_FALSE(scene(QStringLiteral("%% nothing\n::icon(x)")));
}

TEST(MermaidMindmap, NodeAndDepthLimits)
{
    QStringList body{QStringLiteral("root")};
    for (int i = 0; i < 1200; ++i)
        body.append(QStringLiteral(" n%1").arg(i));
    auto nodes = MermaidMindmap::parse(lines(body.join(u'\n')));
    EXPECT_EQ(nodes->size(), MermaidMindmap::maximumNodes);
    // The root takes one of the 1,000 places, which leaves 999 for n0 to n998. The remaining lines
    // are dropped without an error.
    EXPECT_EQ(nodes->last().text, QStringLiteral("n998"));

    QStringList deep;
    for (int level = 0; level <= 62; ++level)
        deep.append(QString(level, u' ') + QStringLiteral("L%1").arg(level));
    // One space puts this line deeper than L0 but level with L1, so its parent is the root.
    deep.append(QStringLiteral(" after"));
    nodes = MermaidMindmap::parse(lines(deep.join(u'\n')));
    // Levels 0 to 60 are kept; 61 and 62 are skipped; the next line still joins the root.
    EXPECT_EQ(nodes->size(), 61 + 1);
    EXPECT_EQ(nodes->at(60).text, QStringLiteral("L60"));
    EXPECT_EQ(nodes->last().text, QStringLiteral("after"));
    EXPECT_EQ(nodes->last().parent, 0);
    EXPECT_TRUE(scene(deep.join(u'\n')));
}

TEST(MermaidMindmap, BranchesAlternateSidesAndKeepTheirColour)
{
    // Boxes come in text order: root 0, a 1, a1 2, a2 3, b 4, c 5.
    const auto drawn = scene(QStringLiteral("root\n  a\n    a1\n    a2\n  b\n  c"));
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->boxes.size(), 6);
    const MermaidScene::Box &root = drawn->boxes[0];
    EXPECT_TRUE(root.labelBold);
    EXPECT_FALSE(root.tint);
    const auto box = [&](int i) { return drawn->boxes[i]; };
    // a (taller, with two children) goes right; b then goes left; c left too since the right is taller.
    EXPECT_GT(box(1).frame.left(), root.frame.right());
    EXPECT_LT(box(4).frame.right(), root.frame.left());
    EXPECT_LT(box(5).frame.right(), root.frame.left());
    // The tint is the number of the top-level branch, and its descendants take it over, so a1 and
    // a2 share 0 with a.
    EXPECT_EQ(box(1).tint, 0);
    EXPECT_EQ(box(2).tint, 0);
    EXPECT_EQ(box(3).tint, 0);
    EXPECT_EQ(box(4).tint, 1);
    EXPECT_EQ(box(5).tint, 2);
    EXPECT_GT(box(2).frame.left(), box(1).frame.right());
    EXPECT_EQ(box(2).frame.left() - box(1).frame.right(), 40);
    for (const MermaidScene::Line &line : drawn->lines)
        EXPECT_FALSE(line.arrowAtEnd);
    // Lines in node order, each in its branch's colour; a child level with its parent gets a
    // straight line, the others an elbow.
    ASSERT_EQ(drawn->lines.size(), 5);
    // The root has no line of its own, so line i leads to box i + 1 and lines[3] is the one to b.
    EXPECT_EQ(drawn->lines[0].colourIndex, 0);
    EXPECT_EQ(drawn->lines[3].colourIndex, 1);
    EXPECT_EQ(drawn->lines[0].points.size(), 2);
    EXPECT_EQ(drawn->lines[1].points.size(), 4);
    // The elbow bends halfway across the gap between parent and child.
    EXPECT_EQ(drawn->lines[1].points[1].x(), (box(1).frame.right() + box(2).frame.left()) / 2);
    // On the left side the line runs the other way, from the root's left edge to the child's right
    // edge.
    EXPECT_EQ(drawn->lines[3].points.first().x(), root.frame.left());
    EXPECT_EQ(drawn->lines[3].points.last().x(), box(4).frame.right());

    // Equal children: right, left, right.
    const auto three = scene(QStringLiteral("root\n  a\n  b\n  c"));
    // The first child goes right, which leaves the left side shorter for the second. That evens
    // the sides, and a tie goes right again.
    const qreal middle = three->boxes[0].frame.center().x();
    EXPECT_GT(three->boxes[1].frame.left(), middle);
    EXPECT_LT(three->boxes[2].frame.right(), middle);
    EXPECT_GT(three->boxes[3].frame.left(), middle);
    // Everything inside the margin.
    EXPECT_EQ(three->boxes[2].frame.left(), 16);
}

TEST(MermaidMindmap, TheDispatcherDrawsMindmaps)
{
    EXPECT_TRUE(Mermaid::scene(QStringLiteral("mindmap\n  root((x))\n    child"), MermaidTestSupport::style()));
    // The header is recognised, but without a root the dispatcher returns no scene either.
    EXPECT_FALSE(Mermaid::scene(QStringLiteral("mindmap"), MermaidTestSupport::style()));
}

} // namespace
