/*
 * Builds small scenes by hand, writes them as whole SVG documents and compares the text with what
 * is expected. A test fills the lists of a MermaidScene, svg() writes it with the shared test
 * style, and body() cuts the result into one string per element, which tests then pick by index.
 * Those indices rest on the paint order: wedges, groups with their titles, ordinary lines, other
 * boxes with their labels, lines marked onTop, free labels. Expected text positions are worked out
 * from font metrics at run time, because they vary with the system font.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/MermaidSVG.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QLocale>
#include <QRegularExpression>
#include <clocale>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using Box = MermaidScene::Box;
using Line = MermaidScene::Line;
using Label = MermaidScene::Label;
using EndMark = Line::EndMark;
using Shape = MermaidScene::Shape;

// Ends in a newline, so body() can drop the root tag as one line. The size and the font size are
// part of the text, so a scene compared against it must be 32 by 32 and its style must use 13.
const QString root = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\" "
    "font-family=\"-apple-system, BlinkMacSystemFont, 'Helvetica Neue', sans-serif\" font-size=\"13\" "
    "style=\"max-width:100%;height:auto\">\n");

// The elements of a document between its root tags, one a line.
QStringList body(const QString &svg)
{
    QStringList lines = svg.split(u'\n');
    lines.removeFirst();
    // The closing tag has no newline after it, so the last piece is the tag itself and not an
    // empty string.
    lines.removeLast();
    return lines;
}

QString series(int index)
{
    // Asks the palette for the colour instead of spelling it out, so these tests check which index
    // is used and not what colour it stands for.
    return MermaidSVG::hex(MermaidStyle::seriesColour(index));
}

QString svg(const MermaidScene &scene)
{
    return scene.svg(MermaidTestSupport::style());
}

// The y attribute of every text element, in order.
QList<qreal> textYs(const QStringList &elements)
{
    // Anchored at the start, with y directly after x as the writer puts them, so elements other
    // than text do not match and are skipped.
    static const QRegularExpression y(QStringLiteral("^<text x=\"[^\"]*\" y=\"([^\"]*)\""));
    QList<qreal> result;
    for (const QString &element : elements)
        if (const auto match = y.match(element); match.hasMatch())
            result.append(match.captured(1).toDouble());
    return result;
}

// SVG places text by its baseline, while the scene gives the top of a label. The baseline is that
// top, plus one pitch for each line above, plus the ascent and 1. Lines count from 0, so the
// second line of a label passes 1.
qreal baseline(qreal top, int line, const Font &font)
{
    const QFontMetricsF metrics = MermaidText::metrics(font);
    return top + line * MermaidText::pitch(metrics) + metrics.ascent() + 1;
}

TEST(MermaidSVGDocument, EmptySceneIsTheRootAlone)
{
    EXPECT_EQ(svg(MermaidScene(QSizeF(32, 32))), root + QStringLiteral("</svg>"));
}

// Compared character for character, so attribute order and number format count as much as the
// geometry. The boxes have no labels, because text positions would depend on the font.
TEST(MermaidSVGDocument, GeometryGolden)
{
    MermaidScene scene(QSizeF(32, 32));
    // Angles are in radians and grow clockwise, since y points down. The arc starts at (16 + 10,
    // 16) = (26, 16) and ends three quarters of a turn on at (16, 6). That is more than half a
    // turn, hence the large-arc flag 1 in the expected path.
    scene.wedges.append({QPointF(16, 16), 10, 0, std::numbers::pi * 1.5, 2});
    Box group(QRectF(0, 0, 30, 30), Shape::rectangle, QString());
    group.isGroup = true;
    scene.boxes.append(group);
    Box node(QRectF(2, 4, 10, 8), Shape::rounded, QString());
    // Dividers are in scene coordinates, not measured from the top of the box. The box spans y 4
    // to 12, so 8 is its middle, and the rule runs from edge to edge, x 2 to 12.
    node.dividers = {8};
    scene.boxes.append(node);
    Box filled(QRectF(20, 4, 6, 6), Shape::diamond, QString());
    // A box with a fill index becomes one solid shape in the series colour, without the backing
    // and outline pair that the plain node gets.
    filled.fillIndex = 1;
    scene.boxes.append(filled);
    Line line({{0, 0}, {10, 0}});
    // Lines have an arrow at the end by default, which would add a polygon after the path.
    line.arrowAtEnd = false;
    line.dashed = true;
    scene.lines.append(line);
    // The call of arg binds to the second literal alone, so the root is left as it is; %1 is the
    // wedge and %2 the diamond. The line is expected between the group and the nodes because the
    // layer decides the order.
    const QString expected =
        root
        + QStringLiteral(
            "<path d=\"M16,16 L26,16 A10,10 0 1 1 16,6 Z\" fill=\"%1\" stroke=\"#FFFFFF\" stroke-width=\"1.5\"/>\n"
            "<rect x=\"0\" y=\"0\" width=\"30\" height=\"30\" fill=\"#000000\" fill-opacity=\"0.025\" "
            "stroke=\"#000000\" stroke-opacity=\"0.3\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n"
            "<path d=\"M0,0 L10,0\" fill=\"none\" stroke=\"#000000\" stroke-opacity=\"0.70\" stroke-width=\"1.2\" "
            "stroke-dasharray=\"4 3\"/>\n"
            "<rect x=\"2\" y=\"4\" width=\"10\" height=\"8\" rx=\"4\" fill=\"#FFFFFF\" stroke=\"none\"/>\n"
            "<rect x=\"2\" y=\"4\" width=\"10\" height=\"8\" rx=\"4\" fill=\"#000000\" fill-opacity=\"0.05\" "
            "stroke=\"#000000\" stroke-opacity=\"0.55\" stroke-width=\"1.2\"/>\n"
            "<line x1=\"2\" y1=\"8\" x2=\"12\" y2=\"8\" stroke=\"#000000\" stroke-opacity=\"0.55\" "
            "stroke-width=\"1\"/>\n"
            "<polygon points=\"23,4 26,7 23,10 20,7\" fill=\"%2\" stroke=\"none\"/>\n"
            "</svg>")
              .arg(series(2), series(1));
    EXPECT_EQ(svg(scene), expected);
}

// Text is taken as plain characters. An entity already in the input is escaped like the rest, so
// its ampersand turns into another entity and a viewer shows what was typed. The apostrophe needs
// no escape in text content and stays.
TEST(MermaidSVGDocument, TextIsEscapedOnceAndNeverMarkup)
{
    MermaidScene scene(QSizeF(100, 40));
    scene.labels.append(Label(QStringLiteral("a<b & \"c\" it's &amp;"), QPointF(10, 10)));
    scene.labels.append(Label(QStringLiteral("<script>alert(1)</script>"), QPointF(10, 20)));
    const QString written = svg(scene);
    EXPECT_TRUE(written.contains(QStringLiteral(">a&lt;b &amp; &quot;c&quot; it's &amp;amp;</text>")));
    EXPECT_FALSE(written.contains(QStringLiteral("<script")));
    EXPECT_TRUE(written.contains(QStringLiteral(">&lt;script&gt;alert(1)&lt;/script&gt;</text>")));
}

TEST(MermaidSVGDocument, TwoLineBoxLabelIsCentred)
{
    MermaidScene scene(QSizeF(200, 100));
    scene.boxes.append(Box(QRectF(10, 10, 100, 60), Shape::rectangle, QStringLiteral("one\ntwo")));
    const QStringList elements = body(svg(scene));
    // The backing, the outline, then one text element for each line of the label.
    ASSERT_EQ(elements.size(), 4);
    const Font font = MermaidText::systemFont(13);
    const qreal pitch = MermaidText::pitch(font);
    // The box spans y 10 to 70, so its middle is 40. Two lines take two pitches, one above the
    // middle and one below.
    const qreal top = 40 - pitch;
    EXPECT_TRUE(elements[2].startsWith(QStringLiteral("<text x=\"60\" y=\"%1\" text-anchor=\"middle\" fill=\"#000000\">one<")
                                           .arg(MermaidSVG::number(baseline(top, 0, font)))));
    EXPECT_TRUE(elements[3].startsWith(QStringLiteral("<text x=\"60\" y=\"%1\" text-anchor=\"middle\" fill=\"#000000\">two<")
                                           .arg(MermaidSVG::number(baseline(top, 1, font)))));
    const QList<qreal> ys = textYs(elements);
    // Both values were rounded to one decimal, each by up to 0.05, so their difference can miss
    // the pitch by 0.1. The tolerance lies just above that.
    EXPECT_NEAR(ys[1] - ys[0], pitch, 0.11);
}

// The scene is filled from front to back, the reverse of the expected order, so writing things in
// the order they were added would fail.
TEST(MermaidSVGDocument, LayersPaintInOrder)
{
    MermaidScene scene(QSizeF(200, 200));
    scene.labels.append(Label(QStringLiteral("free"), QPointF(5, 5)));
    Line above({{0, 0}, {50, 0}});
    above.onTop = true;
    above.arrowAtEnd = false;
    above.colourIndex = 5;
    scene.lines.append(above);
    Line below({{0, 10}, {50, 10}});
    below.arrowAtEnd = false;
    below.faint = true;
    scene.lines.append(below);
    scene.boxes.append(Box(QRectF(0, 0, 20, 20), Shape::circle, QStringLiteral("node")));
    Box group(QRectF(0, 0, 100, 100), Shape::rectangle, QStringLiteral("grp"));
    group.isGroup = true;
    scene.boxes.append(group);
    const QStringList elements = body(svg(scene));
    QStringList kinds;
    // Reduces an element to its tag, the part before the first space, plus a suffix for the three
    // known texts. The node shows up as two ellipses, its backing and its outline.
    for (const QString &element : elements)
        kinds.append(element.section(u' ', 0, 0) + (element.contains(QStringLiteral(">free<"))   ? "=free"
                                                     : element.contains(QStringLiteral(">grp<"))  ? "=grp"
                                                     : element.contains(QStringLiteral(">node<")) ? "=node"
                                                                                                  : ""));
    EXPECT_EQ(kinds, (QStringList{"<rect", "<text=grp", "<path", "<ellipse", "<ellipse", "<text=node", "<path",
                                  "<text=free"}));
    // The group title: semibold, secondary, at the top left.
    EXPECT_TRUE(elements[1].startsWith(QStringLiteral("<text x=\"8\" y=\"%1\" text-anchor=\"start\" fill=\"#0000FF\" font-weight=\"600\">")
                                           .arg(MermaidSVG::number(baseline(5, 0, MermaidText::systemFont(13, true))))));
    // A faint line drops to opacity 0.30 and width 1. A line with a series colour goes the other
    // way, to full opacity and width 2.
    EXPECT_TRUE(elements[2].contains(QStringLiteral("stroke-opacity=\"0.30\" stroke-width=\"1\"")));
    EXPECT_TRUE(elements[6].contains(QStringLiteral("stroke=\"%1\" stroke-opacity=\"1.00\" stroke-width=\"2\"").arg(series(5))));
}

TEST(MermaidSVGDocument, BoxKinds)
{
    // One box alone in a scene, so what comes back belongs to that box.
    const auto single = [](const Box &box) {
        MermaidScene scene(QSizeF(100, 100));
        scene.boxes.append(box);
        return body(svg(scene));
    };
    Box band(QRectF(0, 0, 50, 20), Shape::rectangle, QString());
    // A band has neither backing nor outline. Without a tint it is a very light wash of the main
    // colour; a tint swaps in the series colour and raises the opacity from 0.035 to 0.08.
    band.band = true;
    EXPECT_EQ(single(band), (QStringList{"<rect x=\"0\" y=\"0\" width=\"50\" height=\"20\" fill=\"#000000\" "
                                         "fill-opacity=\"0.035\" stroke=\"none\"/>"}));
    band.tint = 3;
    EXPECT_EQ(single(band), (QStringList{QStringLiteral("<rect x=\"0\" y=\"0\" width=\"50\" height=\"20\" fill=\"%1\" "
                                                        "fill-opacity=\"0.08\" stroke=\"none\"/>")
                                             .arg(series(3))}));

    Box dot(QRectF(10, 10, 8, 6), Shape::circle, QStringLiteral("hidden"));
    // A dot is a single filled ellipse. It gets a label and a divider here to show that neither is
    // written.
    dot.isDot = true;
    dot.dividers = {12};
    EXPECT_EQ(single(dot), (QStringList{"<ellipse cx=\"14\" cy=\"13\" rx=\"4\" ry=\"3\" fill=\"#000000\"/>"}));

    Box tinted(QRectF(0, 0, 40, 20), Shape::rectangle, QString());
    tinted.tint = 1;
    // %1 stands twice and arg replaces both, so fill and stroke share the colour. The strong flag
    // changes the stroke width and nothing else.
    const QString outline = QStringLiteral("<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"%1\" "
                                           "fill-opacity=\"0.22\" stroke=\"%1\" stroke-opacity=\"1\" stroke-width=\"%2\"/>");
    const QString backing = QStringLiteral("<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"#FFFFFF\" stroke=\"none\"/>");
    EXPECT_EQ(single(tinted), (QStringList{backing, outline.arg(series(1), "1.2")}));
    tinted.strong = true;
    EXPECT_EQ(single(tinted), (QStringList{backing, outline.arg(series(1), "2.2")}));

    Box subroutine(QRectF(10, 0, 60, 20), Shape::subroutine, QString());
    subroutine.dividers = {5, 15};
    const QStringList elements = single(subroutine);
    // Backing, outline, two uprights and two dividers. The uprights stand 7 in from the sides, at
    // 10 + 7 = 17 and 70 - 7 = 63, while the dividers run the full width from 10 to 70.
    ASSERT_EQ(elements.size(), 6);
    EXPECT_TRUE(elements[0].startsWith(QStringLiteral("<rect x=\"10\"")));
    EXPECT_TRUE(elements[1].startsWith(QStringLiteral("<rect x=\"10\"")));
    EXPECT_TRUE(elements[2].startsWith(QStringLiteral("<line x1=\"17\" y1=\"0\" x2=\"17\" y2=\"20\" stroke=\"#000000\" "
                                                      "stroke-opacity=\"0.55\" stroke-width=\"1.2\"")));
    EXPECT_TRUE(elements[3].startsWith(QStringLiteral("<line x1=\"63\" y1=\"0\" x2=\"63\" y2=\"20\"")));
    EXPECT_TRUE(elements[4].startsWith(QStringLiteral("<line x1=\"10\" y1=\"5\" x2=\"70\" y2=\"5\"")));
    EXPECT_TRUE(elements[5].contains(QStringLiteral("y1=\"15\"")));

    Box bold(QRectF(0, 0, 40, 40), Shape::rectangle, QStringLiteral("B"));
    bold.labelBold = true;
    EXPECT_TRUE(single(bold).last().contains(QStringLiteral("fill=\"#000000\" font-weight=\"600\">B</text>")));
}

TEST(MermaidSVGDocument, LinesAndTheirMarks)
{
    const auto single = [](const Line &line) {
        MermaidScene scene(QSizeF(100, 100));
        scene.lines.append(line);
        return body(svg(scene));
    };
    // One point has no length to draw, and the label goes with the line.
    Line lonely({{5, 5}});
    lonely.label = QStringLiteral("never");
    EXPECT_TRUE(single(lonely).isEmpty());

    Line straight({{0, 0}, {10, 0}, {20, 0}});
    straight.arrowAtEnd = false;
    // The stroke is #000000, with no A among its digits, so the letter could only come from an arc
    // command in the path data.
    EXPECT_FALSE(single(straight).first().contains(u'A'));

    // No start mark is set, so the start takes the mark of the end. The end mark is written first.
    Line both({{0, 50}, {80, 50}});
    both.arrowAtStart = true;
    both.endMark = EndMark::triangle();
    const QStringList marks = single(both);
    ASSERT_EQ(marks.size(), 3);
    EXPECT_TRUE(marks[1].startsWith(QStringLiteral("<polygon")));
    // Splitting at the quotes puts the points in field 1 and the remaining attributes from field 2
    // on. The two marks must agree in style and differ in position.
    EXPECT_EQ(marks[2].section(u'"', 2), marks[1].section(u'"', 2));
    EXPECT_NE(marks[2].section(u'"', 1, 1), marks[1].section(u'"', 1, 1));

    Line labelled({{0, 20}, {60, 20}});
    labelled.arrowAtEnd = false;
    labelled.label = QStringLiteral("go");
    const QStringList withLabel = single(labelled);
    // The path, a plate in the background colour, then the text. The plate has to come between
    // them, or the line would run through the words.
    ASSERT_EQ(withLabel.size(), 3);
    EXPECT_TRUE(withLabel[1].startsWith(QStringLiteral("<rect")));
    EXPECT_TRUE(withLabel[1].endsWith(QStringLiteral("fill=\"#FFFFFF\"/>")));
    EXPECT_TRUE(withLabel[2].contains(QStringLiteral("x=\"30\"")));
    EXPECT_TRUE(withLabel[2].contains(QStringLiteral("text-anchor=\"middle\" fill=\"#0000FF\">go</text>")));
}

TEST(MermaidSVGDocument, WedgeLargeArcFlag)
{
    const auto flag = [](qreal end) {
        MermaidScene scene(QSizeF(100, 100));
        scene.wedges.append({QPointF(50, 50), 20, 0, end, 0});
        // Field 5 of the path, split at spaces, is the large-arc flag: tag, move, line, radii and
        // rotation come before it.
        return body(svg(scene)).first().section(u' ', 5, 5);
    };
    // 0.9 pi is 162 degrees and 1.1 pi is 198. SVG needs the flag to choose between the two arcs
    // that join the same points.
    EXPECT_EQ(flag(std::numbers::pi * 0.9), "0");
    EXPECT_EQ(flag(std::numbers::pi * 1.1), "1");
}

// The origin of a label is the top of its text, and its alignment says which part of the text sits
// at x: left gives start, right gives end, and the default is the middle.
TEST(MermaidSVGDocument, LabelFontsAndColours)
{
    MermaidScene scene(QSizeF(100, 100));
    Label small(QStringLiteral("s"), QPointF(10, 10));
    small.small = true;
    small.alignment = MermaidScene::Alignment::left;
    Label inverse(QStringLiteral("i"), QPointF(10, 30));
    inverse.inverse = true;
    // Both colour flags are set to show that inverse wins over secondary.
    inverse.secondary = true;
    inverse.alignment = MermaidScene::Alignment::right;
    Label bold(QStringLiteral("b"), QPointF(10, 50));
    bold.bold = true;
    bold.secondary = true;
    scene.labels = {small, inverse, bold};
    const QStringList elements = body(svg(scene));
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements[0], QStringLiteral("<text x=\"10\" y=\"%1\" text-anchor=\"start\" fill=\"#000000\" font-size=\"11\">s</text>")
                               .arg(MermaidSVG::number(baseline(10, 0, MermaidText::systemFont(11)))));
    EXPECT_TRUE(elements[1].contains(QStringLiteral("text-anchor=\"end\" fill=\"#FFFFFF\">i<")));
    EXPECT_TRUE(elements[2].contains(QStringLiteral("text-anchor=\"middle\" fill=\"#0000FF\" font-weight=\"600\">b<")));

    MermaidStyle tiny = MermaidTestSupport::style();
    // The small size is not a fixed step below the main one: 13 gives 11, but 10 gives 9.
    tiny.fontSize = 10;
    EXPECT_TRUE(scene.svg(tiny).contains(QStringLiteral("font-size=\"9\">s<")));
}

// SVG needs a decimal point whatever the user's locale. The fractions below reach the size, a box,
// a corner, a label and the font size, so a comma in one of these would show.
TEST(MermaidSVGDocument, DecimalCommaLocaleChangesNothing)
{
    MermaidScene scene(QSizeF(40.25, 30.5));
    Box box(QRectF(1.25, 2.5, 10.5, 8), Shape::hexagon, QStringLiteral("x"));
    box.tint = 2;
    scene.boxes.append(box);
    Line line({{0.5, 0.5}, {20.25, 0.5}, {20.25, 20}});
    line.faint = true;
    line.label = QStringLiteral("l");
    scene.lines.append(line);
    MermaidStyle style = MermaidTestSupport::style();
    style.fontSize = 12.5;
    const QString expected = scene.svg(style);
    const QLocale previous;
    // Copied into a string at once, because a later call of setlocale may overwrite the buffer it
    // returns.
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Qt and the C library keep separate locales, so both are switched. Where this one is not
    // installed, setlocale returns null and changes nothing.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const QString written = scene.svg(style);
    // Both locales are process-wide and are put back before the checks, so later tests do not
    // inherit them.
    std::setlocale(LC_ALL, previousC.c_str());
    QLocale::setDefault(previous);
    EXPECT_EQ(written, expected);
    // Equality alone would also hold if both texts were wrong in the same way, so a few numbers
    // are checked literally. 40.25 rounds up to 40.3.
    EXPECT_TRUE(written.contains(QStringLiteral("viewBox=\"0 0 40.3 30.5\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("font-size=\"12.5\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("stroke-opacity=\"0.30\"")));
}

} // namespace
