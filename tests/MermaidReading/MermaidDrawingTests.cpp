#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/MermaidText.h"
#include "TovelCore/Support/PictureCap.h"
#include "TovelText/SystemFonts.h"

#include <QFontDatabase>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace MermaidTestSupport;
using Box = MermaidScene::Box;
using Line = MermaidScene::Line;
using Label = MermaidScene::Label;
using Shape = MermaidScene::Shape;
using EndMark = Line::EndMark;

QColor series(int index)
{
    return MermaidStyle::seriesColour(index).toRgb();
}

QImage draw(const MermaidScene &scene, const MermaidStyle &s = style(), qreal scale = 1)
{
    return scene.image(s, scale).bitmap;
}

// The painted extent of the bitmap in pixels.
QRect inked(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(MermaidDrawing, PictureSizesAndTheirBitmaps)
{
    const struct {
        QSizeF size;
        qreal scale;
        QSize pixels;
    } cases[] = {
        {{100, 40}, 3, {300, 120}},
        {{0.2, 0.2}, 1, {1, 1}},
        {{0, 0}, 2, {1, 1}},
        {{10.5, 3.2}, 2, {21, 7}},
    };
    for (const auto &c : cases) {
        const MermaidPicture picture = MermaidScene(c.size).image(style(), c.scale);
        ASSERT_TRUE(picture.hasBitmap());
        EXPECT_EQ(picture.size, c.size);
        EXPECT_EQ(picture.bitmap.size(), c.pixels);
        EXPECT_EQ(picture.bitmap.devicePixelRatio(), c.scale);
        EXPECT_EQ(picture.bitmap.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(fullyTransparent(picture.bitmap));
    }
}

TEST(MermaidDrawing, HugeScenesAreCappedAndUnboundedOnesGetNoBitmap)
{
    const MermaidPicture huge = MermaidScene(QSizeF(40000, 40000)).image(style(), 3);
    ASSERT_TRUE(huge.hasBitmap());
    EXPECT_EQ(huge.size, QSizeF(40000, 40000));
    EXPECT_LE(huge.bitmap.width(), PictureCap::maxSide);
    EXPECT_LE(qint64(huge.bitmap.width()) * huge.bitmap.height(), PictureCap::maxPixels);
    EXPECT_GT(qint64(huge.bitmap.width()) * huge.bitmap.height(), PictureCap::maxPixels * 9 / 10);

    const qreal inf = std::numeric_limits<qreal>::infinity();
    const struct {
        QSizeF size;
        qreal scale;
    } none[] = {{{inf, 10}, 1}, {{10, std::nan("")}, 1}, {{10, 10}, inf}, {{10, 10}, 0}};
    for (const auto &c : none) {
        const MermaidScene scene(c.size);
        EXPECT_FALSE(scene.image(style(), c.scale).hasBitmap());
        EXPECT_FALSE(scene.png(style(), c.scale).has_value());
    }

    const struct {
        QSizeF size;
        qreal scale;
    } capped[] = {{{100000, 10}, 1}, {{10, 100000}, 2}, {{8000, 8000}, 1}, {{16384, 1}, 1}};
    for (const auto &c : capped) {
        const qreal scale = PictureCap::fittedScale(c.size, c.scale);
        const QSize pixels = PictureCap::pixelSize(c.size, scale);
        EXPECT_GT(scale, 0);
        EXPECT_LE(scale, c.scale);
        EXPECT_LE(pixels.width(), PictureCap::maxSide);
        EXPECT_LE(pixels.height(), PictureCap::maxSide);
        EXPECT_LE(qint64(pixels.width()) * pixels.height(), PictureCap::maxPixels);
    }
    EXPECT_EQ(PictureCap::fittedScale({16384, 1}, 1), 1);
}

TEST(MermaidDrawing, PassesPaintInOrder)
{
    MermaidScene scene(QSizeF(100, 100));
    // Listed front first: the pass, not the list, decides.
    Box front{{40, 40, 40, 40}, Shape::rectangle, {}};
    front.fillIndex = 3;
    Box group{{10, 10, 80, 80}, Shape::rectangle, {}};
    group.isGroup = true;
    group.fillIndex = 1;
    scene.boxes = {front, group};
    MermaidScene::Wedge wedge{{5, 5}, 30, 0, 2 * M_PI, 5};
    scene.wedges.append(wedge);
    Line under{{{20, 60}, {95, 60}}};
    under.colourIndex = 2;
    under.arrowAtEnd = false;
    Line over{{{60, 20}, {60, 95}}};
    over.colourIndex = 4;
    over.arrowAtEnd = false;
    over.onTop = true;
    scene.lines = {over, under};
    Label label{QStringLiteral("\u2588\u2588"), {45, 42}};
    label.alignment = MermaidScene::Alignment::left;
    label.inverse = true;
    scene.labels.append(label);

    const QImage image = draw(scene);
    EXPECT_TRUE(near(pixel(image, 2, 2), series(5))) << "wedge outside the group";
    EXPECT_TRUE(near(pixel(image, 15, 15), series(1))) << "group over the wedge";
    EXPECT_TRUE(near(pixel(image, 30, 60), series(2))) << "line over the group";
    EXPECT_TRUE(near(pixel(image, 70, 60), series(3))) << "front box over the line";
    EXPECT_TRUE(near(pixel(image, 60, 75), series(4))) << "top line over the front box";
    EXPECT_TRUE(near(pixel(image, 47, 48), QColor(255, 255, 255))) << "free label over everything";
    EXPECT_TRUE(near(pixel(image, 97, 97), QColor(0, 0, 0, 0)));
}

TEST(MermaidDrawing, DotsHaveNoOutlineAndNoLabel)
{
    MermaidScene scene(QSizeF(100, 40));
    Box dot{{40, 10, 20, 20}, Shape::rectangle, QStringLiteral("a label far wider than the dot")};
    dot.isDot = true;
    dot.strong = true;
    dot.tint = 2;
    scene.boxes.append(dot);
    const QImage image = draw(scene);
    EXPECT_TRUE(near(pixel(image, 50, 20), QColor(0, 0, 0)));
    EXPECT_EQ(pixel(image, 40, 10).alpha(), 0);
    EXPECT_TRUE(QRect(40, 10, 20, 20).contains(inked(image)));
}

TEST(MermaidDrawing, GroupWithFillIsSolidWithItsLabelTopLeft)
{
    MermaidScene scene(QSizeF(200, 80));
    Box group{{10, 10, 180, 60}, Shape::rectangle, QStringLiteral("\u2588\u2588\u2588")};
    group.isGroup = true;
    group.fillIndex = 6;
    scene.boxes.append(group);
    const QImage image = draw(scene);
    // No dashed outline: the edge is the fill.
    EXPECT_TRUE(near(pixel(image, 10, 40), series(6)));
    EXPECT_TRUE(near(pixel(image, 100, 10), series(6)));
    // The label in the secondary colour, semibold, at (minX + 8, minY + 5).
    const qreal pitch = MermaidText::pitch(MermaidText::systemFont(13, true));
    EXPECT_TRUE(near(pixel(image, 21, int(15 + pitch / 2)), QColor(0, 0, 255)));
    EXPECT_TRUE(near(pixel(image, 15, int(15 + pitch / 2)), series(6)));
    EXPECT_TRUE(near(pixel(image, 100, int(15 + pitch / 2)), series(6)));
}

TEST(MermaidDrawing, TintedStrongBoxHasPageBaseWashAndOpaqueOutline)
{
    MermaidScene scene(QSizeF(100, 60));
    Line beneath{{{0, 30}, {100, 30}}};
    beneath.thick = true;
    scene.lines.append(beneath);
    Box box{{10, 10, 80, 40}, Shape::rectangle, {}};
    box.tint = 2;
    box.strong = true;
    scene.boxes.append(box);
    Box plain{{10, 10, 80, 40}, Shape::rectangle, {}};
    MermaidScene plainScene(QSizeF(100, 60));
    plainScene.boxes.append(plain);

    const QImage image = draw(scene);
    const QColor green = series(2);
    const auto washed = [](int channel, int over) { return qRound(over * 0.22 + channel * 0.78); };
    const QColor wash(washed(255, green.red()), washed(255, green.green()), washed(255, green.blue()));
    EXPECT_TRUE(near(pixel(image, 50, 30), wash, 4)) << "the page base hides the line beneath";
    // A 2.2-point stroke centred on x = 10 covers the pixel from 9 to 10 whole; a 1.2-point one
    // would not.
    EXPECT_TRUE(near(pixel(image, 9, 20), green));
    EXPECT_LT(pixel(draw(plainScene), 9, 20).alpha(), 200);
}

TEST(MermaidDrawing, RulesOfSubroutinesAndCompartmentsAndBandWashes)
{
    MermaidScene scene(QSizeF(200, 100));
    Box compartments{{10.5, 10, 80, 60}, Shape::subroutine, {}};
    compartments.dividers = {30.5};
    scene.boxes.append(compartments);
    Box band{{110, 10, 80, 60}, Shape::rectangle, {}};
    band.band = true;
    band.tint = 4;
    scene.boxes.append(band);
    const QImage image = draw(scene);
    const QColor inside = pixel(image, 50, 45);
    // Ink at 55 % over the 5 % wash on white: a clear grey on the divider and the inner rule.
    EXPECT_LT(pixel(image, 50, 30).red(), inside.red() - 80);
    EXPECT_LT(pixel(image, 17, 45).red(), inside.red() - 80);
    EXPECT_LT(pixel(image, 83, 45).red(), inside.red() - 80);
    // A band is a wash alone: 8 % of its tint, no outline, no page base.
    EXPECT_NEAR(pixel(image, 150, 40).alpha(), 20, 1);
    EXPECT_NEAR(pixel(image, 110, 40).alpha(), 20, 1);
}

TEST(MermaidDrawing, StrokesHaveButtCapsMiterJoinsAndDashesInPoints)
{
    MermaidScene scene(QSizeF(100, 110));
    Line dashed{{{10, 20}, {90, 20}}};
    dashed.dashed = true;
    dashed.colourIndex = 3;
    Line butt{{{10, 50}, {90, 50}}};
    butt.colourIndex = 3;
    butt.arrowAtEnd = false;
    Line corner{{{10, 80}, {50, 80}, {50, 105}}};
    corner.colourIndex = 3;
    corner.smooth = false;
    corner.arrowAtEnd = false;
    scene.lines = {dashed, butt, corner};
    const QImage image = draw(scene);
    const QColor red = series(3);
    // 4 on, 3 off from x = 10: on 10–14, off 14–17, on 17–21.
    EXPECT_TRUE(near(pixel(image, 11, 19), red));
    EXPECT_EQ(pixel(image, 15, 19).alpha(), 0);
    EXPECT_TRUE(near(pixel(image, 18, 19), red));
    // The arrowhead of a dashed line is solid: 82.8 to 90 along the line, no gap.
    for (int x = 84; x < 90; ++x)
        EXPECT_EQ(pixel(image, x, 19).alpha(), 255) << x;
    // Butt caps end at the end point.
    EXPECT_TRUE(near(pixel(image, 89, 49), red));
    EXPECT_EQ(pixel(image, 90, 49).alpha(), 0);
    EXPECT_EQ(pixel(image, 9, 49).alpha(), 0);
    // A miter join fills the outer corner square.
    EXPECT_TRUE(near(pixel(image, 50, 79), red));
}

TEST(MermaidDrawing, EndMarksFollowThePoints)
{
    const auto withMarks = [](QList<QPointF> points, bool atEnd, bool atStart) {
        MermaidScene scene(QSizeF(100, 40));
        Line line{std::move(points)};
        line.endMark = EndMark::triangle();
        line.arrowAtEnd = atEnd;
        line.arrowAtStart = atStart;
        scene.lines.append(line);
        return draw(scene);
    };
    // Last two points together: no mark there.
    EXPECT_EQ(withMarks({{10, 20}, {50, 20}, {50, 20}}, true, false), withMarks({{10, 20}, {50, 20}, {50, 20}}, false, false));
    // A start without its own mark takes the end mark: a hollow page-filled triangle at (20, 20).
    const QImage both = withMarks({{20, 20}, {80, 20}}, true, true);
    EXPECT_TRUE(near(pixel(both, 28, 23), QColor(255, 255, 255)));
    EXPECT_TRUE(near(pixel(both, 71, 23), QColor(255, 255, 255)));
    EXPECT_EQ(pixel(withMarks({{20, 20}, {80, 20}}, true, false), 28, 23).alpha(), 0);
    // Fewer than two points: nothing at all, not even a label.
    MermaidScene single(QSizeF(40, 40));
    Line dot{{{20, 20}}};
    dot.label = QStringLiteral("x");
    single.lines.append(dot);
    EXPECT_TRUE(fullyTransparent(draw(single)));
}

TEST(MermaidDrawing, LineLabelsSitOnOnePlate)
{
    MermaidScene scene(QSizeF(200, 100));
    Line line{{{0, 50}, {200, 50}}};
    line.arrowAtEnd = false;
    line.label = QStringLiteral("A\nB");
    scene.lines.append(line);
    const QImage image = draw(scene);
    const Font font = MermaidText::systemFont(13);
    const QSizeF size = MermaidText::size(QStringLiteral("A\nB"), font);
    // A column inside the plate's left margin, clear of the text.
    const int column = int(100 - size.width() / 2 - 2);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += near(pixel(image, column, y), QColor(255, 255, 255)) ? 1 : 0;
    EXPECT_EQ(rows, 2 * MermaidText::pitch(font) + 2);
    EXPECT_TRUE(near(pixel(image, column, int(50 - size.height() / 2)), QColor(255, 255, 255)));
}

TEST(MermaidDrawing, FreeLabelsAlignOnTheirOrigin)
{
    const struct {
        MermaidScene::Alignment alignment;
        int left, right;
    } cases[] = {
        {MermaidScene::Alignment::right, -1, 0},
        {MermaidScene::Alignment::left, 0, 1},
        {MermaidScene::Alignment::natural, 0, 1},
        {MermaidScene::Alignment::center, -1, 1},
    };
    for (const auto &c : cases) {
        MermaidScene scene(QSizeF(300, 40));
        Label label{QStringLiteral("\u2588\u2588\u2588\u2588"), {150, 10}};
        label.alignment = c.alignment;
        scene.labels.append(label);
        const QRect bounds = inked(draw(scene));
        // Full blocks fill their advance, so the ink spans the measured width.
        const qreal width = MermaidText::metrics(MermaidText::systemFont(13)).horizontalAdvance(QStringLiteral("\u2588\u2588\u2588\u2588"));
        if (c.right == 0) {
            EXPECT_NEAR(bounds.right() + 1, 150, 1) << int(c.alignment);
        }
        if (c.left == 0) {
            EXPECT_NEAR(bounds.left(), 150, 1) << int(c.alignment);
        }
        if (c.left == -1 && c.right == 1) {
            EXPECT_NEAR(bounds.center().x(), 150, 1.5);
        }
        EXPECT_NEAR(bounds.width(), width, 3) << int(c.alignment);
    }
}

TEST(MermaidDrawing, LabelFlagsThatLoseToOthers)
{
    const auto drawn = [](Label label, const MermaidStyle &s) {
        MermaidScene scene(QSizeF(200, 40));
        label.text = QStringLiteral("Diagram label");
        label.origin = {100, 10};
        scene.labels.append(label);
        return draw(scene, s);
    };
    Label smallBold;
    smallBold.small = true;
    smallBold.bold = true;
    Label small;
    small.small = true;
    EXPECT_EQ(drawn(smallBold, style()), drawn(small, style()));
    EXPECT_NE(drawn(small, style()), drawn(Label{}, style()));

    MermaidStyle coloured = style();
    coloured.page = QColor(0, 160, 0);
    Label inverse;
    inverse.inverse = true;
    inverse.secondary = true;
    const QImage image = drawn(inverse, coloured);
    int seen = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255) {
                ++seen;
                EXPECT_TRUE(near(image.pixelColor(x, y), coloured.page));
            }
    EXPECT_GT(seen, 0);
}

MermaidScene busyScene()
{
    MermaidScene scene(QSizeF(160, 120));
    Box box{{10, 10, 60, 30}, Shape::cylinder, QStringLiteral("Store\nrows")};
    box.labelBold = true;
    scene.boxes.append(box);
    Box classBox{{90, 10, 60, 60}, Shape::subroutine, QStringLiteral("Class")};
    classBox.dividers = {30, 50};
    scene.boxes.append(classBox);
    Line line{{{40, 40}, {40, 90}, {120, 90}, {120, 70}}};
    line.label = QStringLiteral("reads");
    line.arrowAtStart = true;
    line.startMark = EndMark::crowsFoot(true, true);
    scene.lines.append(line);
    scene.labels.append(Label{QStringLiteral("Title"), {80, 100}});
    scene.wedges.append({{20, 100}, 15, 1, 4, 2});
    return scene;
}

TEST(MermaidDrawing, DrawLeavesThePainterAsItFoundIt)
{
    QImage target(50, 50, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::red, 3, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::green);
    painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 20));
    painter.setOpacity(0.5);
    painter.translate(3, 4);
    busyScene().draw(painter, style());
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(painter.pen(), QPen(Qt::red, 3, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    EXPECT_EQ(painter.brush(), QBrush(Qt::green));
    EXPECT_EQ(painter.font(), QFont(QStringLiteral("DejaVu Serif"), 20));
    EXPECT_EQ(painter.opacity(), 0.5);
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(3, 4));
}

TEST(MermaidDrawing, PngDecodesToThePicturesPixels)
{
    const MermaidScene scene = busyScene();
    const MermaidPicture picture = scene.image(style(), 2);
    const std::optional<QByteArray> png = scene.png(style(), 2);
    ASSERT_TRUE(png.has_value());
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    const QImage decoded = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(decoded.size(), QSize(320, 240));
    EXPECT_EQ(decoded, picture.bitmap.convertToFormat(QImage::Format_ARGB32));
    EXPECT_FALSE(inked(picture.bitmap).isEmpty());
}

TEST(MermaidDrawing, AWorkerThreadDrawsTheSamePixels)
{
    const MermaidScene scene = busyScene();
    const QImage here = scene.image(style(), 2).bitmap;
    QImage there;
    QThread *worker = QThread::create([&] { there = scene.image(style(), 2).bitmap; });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(here, there);
}

// A large picture is painted in bands on two threads; its pixels must be those of a single pass,
// seams included (a fractional scale paints one band): boxes, dashed and smooth lines with end marks and label plates,
// wedges and free labels lie across the seam at the middle row.
TEST(MermaidDrawing, BandsPaintTheSamePixelsAsOnePass)
{
    MermaidScene scene(QSizeF(1000, 760));
    for (int i = 0; i < 132; ++i) {
        const qreal x = 12 + (i % 12) * 82;
        const qreal y = 9 + (i / 12) * 68.5;
        Box box{{x, y, 60, 24}, Shape(i % 8), i % 5 == 0 ? QStringLiteral("Node %1\nsecond").arg(i) : QStringLiteral("N%1").arg(i)};
        box.tint = i % 3 == 0 ? std::optional<int>(i) : std::nullopt;
        box.strong = i % 7 == 0;
        scene.boxes.append(box);
        Line line{{{x + 30, y + 24}, {x + 30, y + 47}, {x + 112, y + 47}, {x + 112, y + 24}}};
        line.label = QStringLiteral("edge %1").arg(i);
        line.arrowAtStart = i % 2 == 0;
        line.startMark = EndMark::diamond();
        line.dashed = i % 4 == 0;
        line.smooth = i % 3 != 0;
        line.onTop = i % 9 == 0;
        scene.lines.append(line);
    }
    scene.wedges.append(MermaidScene::Wedge{{500, 380}, 60, 0.3, 4, 2});
    scene.labels.append(Label(QStringLiteral("Across the seam\nand below it"), QPointF(400, 372)));
    for (const qreal scale : {2.0, 3.0, 1.7}) {
        const MermaidPicture picture = scene.image(style(), scale);
        ASSERT_TRUE(picture.hasBitmap());
        QImage single(picture.bitmap.size(), QImage::Format_ARGB32_Premultiplied);
        single.setDotsPerMeterX(picture.bitmap.dotsPerMeterX());
        single.setDotsPerMeterY(picture.bitmap.dotsPerMeterY());
        single.setDevicePixelRatio(picture.bitmap.devicePixelRatio());
        single.fill(Qt::transparent);
        {
            QPainter painter(&single);
            scene.draw(painter, style());
        }
        EXPECT_EQ(picture.bitmap, single) << "scale " << scale;
    }
}

// A large picture's memory is reused by the next one once the first is let go, and cleared on the
// painting threads: the next picture shows none of the last, in any band.
TEST(MermaidDrawing, APictureShowsNothingOfTheOneBefore)
{
    MermaidScene full(QSizeF(1200, 900));
    Box box{{0, 0, 1200, 900}, Shape::rectangle, QString()};
    box.fillIndex = 1;
    full.boxes.append(box);
    const MermaidScene empty(full.size);
    for (const qreal scale : {2.0, 1.7}) {
        (void)full.image(style(), scale);
        const QImage next = empty.image(style(), scale).bitmap;
        ASSERT_FALSE(next.isNull());
        EXPECT_TRUE(inked(next).isEmpty()) << "scale " << scale << " inked " << inked(next).y();
    }
}

} // namespace

namespace {

// Paints the scene directly, every shape rasterised where it stands: a clip covering the whole
// image turns shape reuse off.
QImage drawnDirectly(const MermaidScene &scene, qreal scale)
{
    QImage image(PictureCap::pixelSize(scene.size, scale), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setClipRect(QRectF(QPointF(0, 0), scene.size));
    scene.draw(painter, style());
    return image;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (const int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff)));
    }
    return largest;
}

} // namespace

// Shapes that recur are rasterised once and blended where they recur; the picture must match
// painting each where it stands, at whole and fractional scales and fractional positions, with
// shapes overlapping what was painted before them, up to rounding in the blend.
TEST(MermaidDrawing, ReusedShapesMatchShapesPaintedWhereTheyStand)
{
    MermaidScene scene(QSizeF(420, 300));
    for (int i = 0; i < 24; ++i) {
        // Steps that are whole pixels at every scale below, from fractional starts: shapes recur.
        const qreal x = 10.25 + (i % 6) * 66;
        const qreal y = 12.5 + (i / 6) * 70;
        Box box{{x, y, 50, 24}, Shape(i % 4 == 3 ? 7 : i % 4), QString()};
        box.tint = i % 3 == 0 ? std::optional<int>(i % 2) : std::nullopt;
        box.strong = i % 5 == 0;
        if (i % 4 == 3)
            box.dividers = {y + 12};
        scene.boxes.append(box);
        Line line{{{x + 25, y + 24}, {x + 25, y + 40}, {x + 91, y + 40}, {x + 91, y + 10}}};
        line.label = QStringLiteral("to %1").arg(i % 3);
        line.startMark = i % 2 ? EndMark::crowsFoot(true, true) : EndMark::diamondFilled();
        line.arrowAtStart = true;
        line.dashed = i % 4 == 0;
        line.onTop = i % 6 == 0;
        scene.lines.append(line);
    }
    for (const qreal scale : {1.0, 2.0, 1.5, 3.0}) {
        const QImage stamped = scene.image(style(), scale).bitmap;
        const QImage direct = drawnDirectly(scene, scale);
        ASSERT_EQ(stamped.size(), direct.size());
        EXPECT_LE(largestDifference(stamped, direct), 2) << "scale " << scale;
        EXPECT_FALSE(inked(stamped).isEmpty());
    }
}

// Label lines are drawn from glyphs shaped once; they must land where drawing the text puts it,
// including lines that need a fallback font, right-to-left text and separators, at several scales.
TEST(MermaidDrawing, RememberedGlyphsDrawAsTheTextDoes)
{
    const QStringList texts = {QStringLiteral("Node 1234"), QStringLiteral("Àçcénts, quotes \u201cand\u201d dashes \u2013"),
                               QStringLiteral("mixed \u4e2d\u6587 text"), QStringLiteral("tab\tinside"), QString(),
                               QStringLiteral("abc \u05e9\u05dc\u05d5\u05dd 123"), QStringLiteral("\u05e9\u05dc\u05d5\u05dd"),
                               QStringLiteral("one\u2028two")};
    for (const bool bold : {false, true})
        for (const qreal scale : {1.0, 2.0, 3.0}) {
            MermaidScene scene(QSizeF(320, 30 * texts.size()));
            for (qsizetype i = 0; i < texts.size(); ++i) {
                Label label(texts[i], QPointF(10.5, 5 + 30 * i));
                label.alignment = MermaidScene::Alignment::left;
                label.bold = bold;
                scene.labels.append(label);
            }
            const QImage picture = scene.image(style(), scale).bitmap;
            QImage text(picture.size(), QImage::Format_ARGB32_Premultiplied);
            text.setDotsPerMeterX(3780);
            text.setDotsPerMeterY(3780);
            text.setDevicePixelRatio(scale);
            text.fill(Qt::transparent);
            {
                QPainter painter(&text);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::TextAntialiasing);
                const Font font = MermaidText::systemFont(13, bold);
                painter.setFont(font.qfont());
                painter.setPen(QColor(0, 0, 0));
                const qreal ascent = MermaidText::metrics(font).ascent();
                for (qsizetype i = 0; i < texts.size(); ++i)
                    painter.drawText(QPointF(10.5, 5 + 30 * i + ascent), texts[i]);
            }
            EXPECT_EQ(picture, text) << "scale " << scale << " bold " << bold;
        }
}

// Label glyphs are blended into the picture directly; over opaque colours that is Qt's
// gamma-corrected blending, over see-through ones its plain one. Labels over solid fills of several
// colours, across a fill's edge, on line plates, over a faint wash, over each other and cut by the
// picture's edges must come out
// as the painter draws them (a clip turns the direct path off), at whole and fractional scales.
TEST(MermaidDrawing, DirectGlyphsMatchThePaintersText)
{
    MermaidScene scene(QSizeF(360, 260));
    for (int i = 0; i < 4; ++i) {
        // Sizes that differ, so no fill is reused: only the text takes another path.
        Box fill{{10.0 + i * 85, 10, 80.0 + i, 150}, Shape::rectangle, QStringLiteral("Group %1").arg(i)};
        fill.isGroup = true;
        fill.fillIndex = i * 2 + 1;
        scene.boxes.append(fill);
    }
    Box wash{{10, 170, 340, 80}, Shape::rectangle, QString()};
    wash.isGroup = true;
    scene.boxes.append(wash);
    const QStringList texts = {QStringLiteral("Across the edge of a fill"), QStringLiteral("ffi Wave AVA 0123"),
                               QStringLiteral("overlapping text"), QStringLiteral("Àçcénts \u2013 dashes")};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Label label(texts[i], QPointF(60.3 + 17.7 * i, 40.25 + 23.4 * i));
        label.alignment = MermaidScene::Alignment::left;
        label.bold = i % 2 == 1;
        label.inverse = i == 1;
        label.secondary = i == 2;
        scene.labels.append(label);
        // The same text shifted by less than a glyph: ink over ink.
        Label over(texts[i], QPointF(63.9 + 17.7 * i, 44.6 + 23.4 * i));
        over.alignment = MermaidScene::Alignment::left;
        scene.labels.append(over);
    }
    // Glyphs cut by every edge of the picture.
    for (const QPointF origin : {QPointF(-9.4, 80.3), QPointF(300.2, 100.7), QPointF(120.6, -6.2), QPointF(200.3, 251.9)}) {
        Label cut(QStringLiteral("Cut Wy"), origin);
        cut.alignment = MermaidScene::Alignment::left;
        scene.labels.append(cut);
    }
    Label faint(QStringLiteral("On a faint wash"), QPointF(30.6, 190.2));
    faint.alignment = MermaidScene::Alignment::left;
    scene.labels.append(faint);
    Line line{{{40, 120.5}, {160.3, 120.5}, {300.7, 215}}};
    line.label = QStringLiteral("plate and\nsecond line");
    scene.lines.append(line);
    // DejaVu's glyphs are blended plainly; Qt blends those of fonts with CFF outlines, such as
    // Inter, in linear light.
    const SystemFonts::Faces kept = SystemFonts::faces();
    for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Inter")}) {
        if (!QFontDatabase::hasFamily(family))
            continue;
        SystemFonts::setFaces({family, kept.serif, kept.monospaced});
        for (const qreal scale : {1.0, 2.0, 1.5, 3.0}) {
            const QImage direct = scene.image(style(), scale).bitmap;
            EXPECT_EQ(direct, drawnDirectly(scene, scale)) << family.toStdString() << " scale " << scale;
        }
    }
    SystemFonts::setFaces(kept);
}
