/*
 * Checks the pieces an SVG document is made of, one function at a time: numbers, colours, path
 * data, box elements, escaped text and whole lines with marks and label. Small functions are
 * driven by tables of input and exact output. Lines are appended by writeLine to a string, using a
 * LineContext made from the style. The largest case writes two lines with twoLines() and compares
 * them with expectedTwoLines(), which builds the same text from font metrics; the locale test uses
 * the same pair again.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/MermaidSVG.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

namespace {

using Box = MermaidScene::Box;
using Line = MermaidScene::Line;
using EndMark = Line::EndMark;
using Shape = MermaidScene::Shape;

TEST(MermaidSVG, NumbersRoundToOneDecimalHalvesAwayFromZero)
{
    // 2.25 is exact in binary and so a true tie: it goes to 2.3, where rounding to even would give
    // 2.2, and -2.25 mirrors it. A whole result drops its decimal, -0.04 loses its sign with its
    // value, and large numbers get no grouping or exponent.
    const struct {
        qreal value;
        const char *text;
    } cases[] = {{12.04, "12"}, {12.05, "12.1"}, {-0.04, "0"}, {3, "3"}, {2.25, "2.3"},
                 {-2.25, "-2.3"}, {-3, "-3"}, {12.5, "12.5"}, {-0.3, "-0.3"}, {123456.78, "123456.8"}};
    for (const auto &c : cases)
        EXPECT_EQ(MermaidSVG::number(c.value), QLatin1String(c.text)) << c.value;
}

TEST(MermaidSVG, HexIsSixUpperCaseDigitsOfSrgb)
{
    EXPECT_EQ(MermaidSVG::hex(QColor(255, 255, 255)), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(MermaidSVG::hex(MermaidStyle::print().accent), QStringLiteral("#577094"));
    // Alpha is dropped, since opacity is written as an attribute of its own, and small components
    // are padded to two digits. Colours given as HSV or CMYK are converted to RGB first.
    EXPECT_EQ(MermaidSVG::hex(QColor(1, 2, 3, 40)), QStringLiteral("#010203"));
    EXPECT_EQ(MermaidSVG::hex(QColor::fromHsvF(0, 1, 1)), QStringLiteral("#FF0000"));
    EXPECT_EQ(MermaidSVG::hex(QColor::fromCmykF(0, 0, 0, 1)), QStringLiteral("#000000"));
}

TEST(MermaidSVG, PathDataRoundsOnlyRealCorners)
{
    // A corner is cut 10 before and after the point: (20, 0) between legs of 20 becomes an arc
    // from (10, 0) to (20, 10). The sweep flag is 1 for a turn to the right and 0 for one to the
    // left. Points in a straight line, a path that doubles back and a repeated point have no
    // corner to round and keep plain segments.
    const struct {
        QList<QPointF> points;
        bool smooth;
        const char *d;
    } cases[] = {
        {{}, true, ""},
        {{{1.25, 2}}, true, "M1.3,2"},
        {{{0, 0}, {20, 0}}, true, "M0,0 L20,0"},
        {{{0, 0}, {20, 0}, {20, 20}}, true, "M0,0 L10,0 A10,10 0 0 1 20,10 L20,20"},
        {{{0, 0}, {20, 0}, {20, -20}}, true, "M0,0 L10,0 A10,10 0 0 0 20,-10 L20,-20"},
        {{{0, 0}, {20, 0}, {20, 20}}, false, "M0,0 L20,0 L20,20"},
        {{{0, 0}, {10, 0}, {20, 0}}, true, "M0,0 L10,0 L20,0"},
        {{{0, 0}, {10, 0}, {0, 0}}, true, "M0,0 L10,0 L0,0"},
        {{{0, 0}, {0, 0}, {10, 0}}, true, "M0,0 L0,0 L10,0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MermaidSVG::pathData(c.points, c.smooth), QLatin1String(c.d)) << c.d;
}

TEST(MermaidSVG, BoxElementsCarryTheirOwnAttributesThenTheWritersVerbatim)
{
    const QString attrs = QStringLiteral("fill=\"#FFFFFF\" stroke-width=\"1.2\"");
    // The frame gives the numbers. The stadium's radius is half its height, 40 / 2 = 20, and so is
    // that of the low rounded box, 8 / 2 = 4. The circle fills its frame, with radii 50 and 20
    // here, and the hexagon's points reach in by 5. A subroutine is a plain rectangle at this
    // stage, without its uprights.
    const struct {
        Shape shape;
        QRectF frame;
        const char *element;
    } cases[] = {
        {Shape::rectangle, {10, 20, 100, 40}, "<rect x=\"10\" y=\"20\" width=\"100\" height=\"40\" "},
        {Shape::subroutine, {10, 20, 100, 40}, "<rect x=\"10\" y=\"20\" width=\"100\" height=\"40\" "},
        {Shape::rounded, {10, 20, 100, 8}, "<rect x=\"10\" y=\"20\" width=\"100\" height=\"8\" rx=\"4\" "},
        {Shape::stadium, {10, 20, 100, 40}, "<rect x=\"10\" y=\"20\" width=\"100\" height=\"40\" rx=\"20\" "},
        {Shape::cylinder, {10, 20, 100, 40}, "<rect x=\"10\" y=\"20\" width=\"100\" height=\"40\" rx=\"10\" ry=\"5\" "},
        {Shape::circle, {10, 20, 100, 40}, "<ellipse cx=\"60\" cy=\"40\" rx=\"50\" ry=\"20\" "},
        {Shape::diamond, {0, 0, 40, 20}, "<polygon points=\"20,0 40,10 20,20 0,10\" "},
        {Shape::hexagon, {0, 0, 100, 10}, "<polygon points=\"5,0 95,0 100,5 95,10 5,10 0,5\" "},
    };
    for (const auto &c : cases) {
        // The label must not appear in the element: shape() writes the outline, and text is
        // written elsewhere.
        const Box box{c.frame, c.shape, QStringLiteral("ignored")};
        EXPECT_EQ(MermaidSVG::shape(box, attrs), QLatin1String(c.element) + attrs + QStringLiteral("/>\n"))
            << int(c.shape);
    }
}

TEST(MermaidSVG, LineColourOpacityWidthAndDash)
{
    const auto context = MermaidSVG::LineContext::from(MermaidTestSupport::style());
    // The flags overlap, and the table fixes which one wins. A thick line keeps its width of 2.4
    // when it is also faint, but takes the faint opacity. A series colour sets opacity 1.00 and
    // width 2. Index 9 gives the same colour as index 1 does further down, so indices wrap round
    // the palette.
    const struct {
        bool faint, thick, dashed;
        std::optional<int> colour;
        const char *attributes;
    } cases[] = {
        {false, false, false, {}, "stroke=\"#000000\" stroke-opacity=\"0.70\" stroke-width=\"1.2\"/>"},
        {true, false, false, {}, "stroke=\"#000000\" stroke-opacity=\"0.30\" stroke-width=\"1\"/>"},
        {true, true, false, {}, "stroke=\"#000000\" stroke-opacity=\"0.30\" stroke-width=\"2.4\"/>"},
        {false, false, false, 9, "stroke=\"#CC8540\" stroke-opacity=\"1.00\" stroke-width=\"2\"/>"},
        {false, false, true, {}, "stroke-width=\"1.2\" stroke-dasharray=\"4 3\"/>"},
    };
    for (const auto &c : cases) {
        Line line{{{0, 0}, {50, 0}}};
        line.faint = c.faint;
        line.thick = c.thick;
        line.dashed = c.dashed;
        line.colourIndex = c.colour;
        // The path must be the last thing written for the check on the end of the output to see
        // its attributes, so the arrow is turned off.
        line.arrowAtEnd = false;
        QString out;
        MermaidSVG::writeLine(out, line, context);
        EXPECT_TRUE(out.startsWith(QStringLiteral("<path d=\"M0,0 L50,0\" fill=\"none\" ")));
        EXPECT_TRUE(out.endsWith(QLatin1String(c.attributes) + QStringLiteral("\n"))) << out.toStdString();
    }

    // The marks of a dashed line carry no dash array; a line of one point writes nothing.
    Line dashed{{{0, 0}, {50, 0}}};
    dashed.dashed = true;
    QString out;
    MermaidSVG::writeLine(out, dashed, context);
    EXPECT_EQ(out.count(QStringLiteral("stroke-dasharray")), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("<polygon")));
    QString nothing;
    MermaidSVG::writeLine(nothing, Line{{{0, 0}}}, context);
    EXPECT_TRUE(nothing.isEmpty());
}

TEST(MermaidSVG, LabelTextIsEscaped)
{
    EXPECT_EQ(MermaidSVG::escaped(QStringLiteral("<b>")), QStringLiteral("&lt;b&gt;"));
    EXPECT_EQ(MermaidSVG::escaped(QStringLiteral("a & \"b\"")), QStringLiteral("a &amp; &quot;b&quot;"));
    Line line{{{0, 0}, {100, 0}}};
    line.arrowAtEnd = false;
    // The %1 must come out unchanged. If the label were put in with one arg call and another
    // followed, the second would replace it.
    line.label = QStringLiteral("<b> %1");
    QString out;
    MermaidSVG::writeLine(out, line, MermaidSVG::LineContext::from(MermaidTestSupport::style()));
    EXPECT_TRUE(out.contains(QStringLiteral(">&lt;b&gt; %1</text>\n"))) << out.toStdString();
}

// Two labelled lines with marks at both ends, between them every kind of piece.
QString twoLines()
{
    // Straight and dashed, with a filled arrow at the end, a hollow triangle at the start and a
    // label of one line. The dashes must reach the path but neither mark.
    Line first{{{0, 0}, {100, 0}}};
    first.endMark = EndMark::arrow();
    first.arrowAtStart = true;
    first.startMark = EndMark::triangle();
    first.label = QStringLiteral("yes");
    first.dashed = true;
    // Legs of 60 and 60.25 make a corner and fractions that need rounding. The series colour must
    // carry over to both marks, and the label has two lines.
    Line second{{{0, 40}, {60, 40}, {60, 100.25}}};
    second.endMark = EndMark::circle();
    second.arrowAtStart = true;
    second.startMark = EndMark::open();
    second.label = QStringLiteral("a\nb");
    second.colourIndex = 1;
    QString out;
    const auto context = MermaidSVG::LineContext::from(MermaidTestSupport::style());
    MermaidSVG::writeLine(out, first, context);
    MermaidSVG::writeLine(out, second, context);
    return out;
}

QString expectedTwoLines()
{
    // Widths and heights of text are measured here with the same font size as the test style,
    // because they differ between systems. The rest is literal.
    const Font font = MermaidText::systemFont(13);
    const QFontMetricsF fm = MermaidText::metrics(font);
    const qreal pitch = MermaidText::pitch(fm);
    const qreal yesWidth = MermaidText::size(QStringLiteral("yes"), font).width();
    const qreal abWidth = MermaidText::size(QStringLiteral("a\nb"), font).width();
    const auto n = MermaidSVG::number;
    QString out;
    out += QStringLiteral("<path d=\"M0,0 L100,0\" fill=\"none\" stroke=\"#000000\" stroke-opacity=\"0.70\" "
                          "stroke-width=\"1.2\" stroke-dasharray=\"4 3\"/>\n");
    // The tip lies on the end point and the base 7.2 behind it, 3.5 to either side: 100 - 7.2 =
    // 92.8.
    out += QStringLiteral("<polygon points=\"100,0 92.8,3.5 92.8,-3.5\" fill=\"#000000\" fill-opacity=\"0.70\" "
                          "stroke=\"none\"/>\n");
    // The start mark points away from the line, so its base lies inside at x 12. It is filled with
    // the background colour to hide the line beneath it.
    out += QStringLiteral("<polygon points=\"0,0 12,-7 12,7\" fill=\"#FFFFFF\" stroke=\"#000000\" "
                          "stroke-opacity=\"0.70\" stroke-width=\"1.2\"/>\n");
    // The plate reaches 4 beyond the text at either side and 1 above and below, centred on the
    // middle of the line at (50, 0).
    out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#FFFFFF\"/>\n")
               .arg(n(50 - yesWidth / 2 - 4), n(-pitch / 2 - 1), n(yesWidth + 8), n(pitch + 2));
    out += QStringLiteral("<text x=\"50\" y=\"%1\" text-anchor=\"middle\" fill=\"#0000FF\">yes</text>\n")
               .arg(n(-pitch / 2 + fm.ascent() + 1));
    // The second line turns a corner; its midpoint is 60.125 along, just past the corner.
    out += QStringLiteral("<path d=\"M0,40 L50,40 A10,10 0 0 1 60,50 L60,100.3\" fill=\"none\" stroke=\"#CC8540\" "
                          "stroke-opacity=\"1.00\" stroke-width=\"2\"/>\n");
    // The circle touches the end point with its edge, so its centre lies one radius back: 100.25 -
    // 4 = 96.25, written as 96.3. Marks keep a stroke of 1.2 although the line itself is 2 wide.
    out += QStringLiteral("<circle cx=\"60\" cy=\"96.3\" r=\"4\" fill=\"#FFFFFF\" stroke=\"#CC8540\" "
                          "stroke-opacity=\"1.00\" stroke-width=\"1.2\"/>\n");
    out += QStringLiteral("<polyline points=\"7.2,36.5 0,40 7.2,43.5\" fill=\"none\" stroke=\"#CC8540\" "
                          "stroke-opacity=\"1.00\" stroke-width=\"1.2\"/>\n");
    // Half of 60 + 60.25 is 60.125, which is 0.125 down the second leg from (60, 40). The length
    // is taken along the square corner and not along the arc.
    const qreal my = 40.125;
    out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#FFFFFF\"/>\n")
               .arg(n(60 - abWidth / 2 - 4), n(my - pitch - 1), n(abWidth + 8), n(2 * pitch + 2));
    out += QStringLiteral("<text x=\"60\" y=\"%1\" text-anchor=\"middle\" fill=\"#0000FF\">a</text>\n")
               .arg(n(my - pitch + fm.ascent() + 1));
    out += QStringLiteral("<text x=\"60\" y=\"%1\" text-anchor=\"middle\" fill=\"#0000FF\">b</text>\n")
               .arg(n(my + fm.ascent() + 1));
    return out;
}

TEST(MermaidSVG, TwoLabelledLinesWithEveryKindOfPiece)
{
    EXPECT_EQ(twoLines(), expectedTwoLines());
}

TEST(MermaidSVG, NumbersIgnoreADecimalCommaLocale)
{
    const QLocale previous;
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    // Built before the switch, so the expected text comes from the usual locale and the other from
    // the German one.
    const QString expected = expectedTwoLines();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const QString written = twoLines();
    const QString number = MermaidSVG::number(12.5);
    // The C and Qt locales are shared by the whole process and must be restored for the tests that
    // follow.
    std::setlocale(LC_ALL, previousC.c_str());
    QLocale::setDefault(previous);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(number, QStringLiteral("12.5"));
}

} // namespace
