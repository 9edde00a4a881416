/*
 * Checks the plain data behind a drawing: the colours of a style, the values that scene records
 * take when fields are left out, and the equality of line end marks. No layout or parsing takes
 * part. Code that builds boxes, lines and labels from a few leading values depends on these
 * defaults, so changing one here changes what such records mean elsewhere.
 */
#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidSVG.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <gtest/gtest.h>

namespace {

TEST(MermaidStyle, SeriesColoursWrapOverEveryInteger)
{
    // In C++ the remainder of -9 and 8 is -1, which is no valid position, so negative indexes have
    // to be lifted by 8 to land on 7. Positive ones wrap directly, as 17 does to 1.
    const struct {
        int index;
        int colour;
    } cases[] = {{0, 0}, {7, 7}, {8, 0}, {9, 1}, {-1, 7}, {-9, 7}, {-8, 0}, {17, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(MermaidStyle::seriesColour(c.index), MermaidStyle::series().at(c.colour)) << c.index;
    EXPECT_EQ(MermaidStyle::series().size(), 8);
    EXPECT_EQ(MermaidSVG::hex(MermaidStyle::series().at(1)), QStringLiteral("#CC8540"));
}

TEST(MermaidStyle, PrintStyleIsBlackOnWhiteWithSlateAccent)
{
    const MermaidStyle &print = MermaidStyle::print();
    EXPECT_EQ(MermaidSVG::hex(print.ink), QStringLiteral("#000000"));
    EXPECT_EQ(MermaidSVG::hex(print.secondary), QStringLiteral("#555555"));
    EXPECT_EQ(MermaidSVG::hex(print.page), QStringLiteral("#FFFFFF"));
    // QColor stores its components as rounded integers, so a fraction such as 0.34 does not come
    // back exactly and needs a tolerance.
    EXPECT_NEAR(print.accent.redF(), 0.34, 1e-4);
    EXPECT_NEAR(print.accent.greenF(), 0.44, 1e-4);
    EXPECT_NEAR(print.accent.blueF(), 0.58, 1e-4);
    EXPECT_EQ(print.accent.alphaF(), 1.0f);
    EXPECT_EQ(print.fontSize, 13);
    EXPECT_EQ(print.accent, MermaidStyle::seriesColour(0));
    // Equal addresses show that repeated calls return the same shared object.
    EXPECT_EQ(&print, &MermaidStyle::print());
}

TEST(MermaidScene, RecordsBuiltWithoutNamingAFieldTakeTheSharedDefaults)
{
    const MermaidScene scene(QSizeF(10, 20));
    EXPECT_EQ(scene.size, QSizeF(10, 20));
    EXPECT_TRUE(scene.boxes.isEmpty() && scene.lines.isEmpty() && scene.labels.isEmpty() && scene.wedges.isEmpty());

    const MermaidScene::Box box{QRectF(0, 0, 10, 10), MermaidScene::Shape::rounded, QStringLiteral("a")};
    EXPECT_FALSE(box.isGroup || box.isDot || box.band || box.strong || box.labelBold);
    // Index 0 is a real colour, so "no colour" has to be an empty optional and not 0.
    EXPECT_FALSE(box.fillIndex.has_value() || box.tint.has_value());
    EXPECT_TRUE(box.dividers.isEmpty());

    const MermaidScene::Line line{{QPointF(0, 0), QPointF(1, 1)}};
    // A line built from its points alone is smooth and ends in an arrow. Callers that want a plain
    // line must switch the arrow off.
    EXPECT_TRUE(line.arrowAtEnd);
    EXPECT_TRUE(line.smooth);
    EXPECT_EQ(line.endMark, MermaidScene::Line::EndMark::arrow());
    EXPECT_FALSE(line.dashed || line.thick || line.arrowAtStart || line.faint || line.onTop);
    EXPECT_FALSE(line.label.has_value() || line.startMark.has_value() || line.colourIndex.has_value());

    const MermaidScene::Label label{QStringLiteral("t"), QPointF(1, 2)};
    EXPECT_EQ(label.alignment, MermaidScene::Alignment::center);
    EXPECT_FALSE(label.bold || label.secondary || label.small || label.inverse);
}

TEST(MermaidScene, EndMarksAreEqualByCaseAndCrowsFootFlags)
{
    using EndMark = MermaidScene::Line::EndMark;
    EXPECT_EQ(EndMark::crowsFoot(true, false), EndMark::crowsFoot(true, false));
    // Two crow's feet are equal only if both flags agree.
    EXPECT_NE(EndMark::crowsFoot(true, false), EndMark::crowsFoot(true, true));
    EXPECT_NE(EndMark::diamond(), EndMark::diamondFilled());
    // Flags mean nothing outside a crow's foot.
    EXPECT_EQ(EndMark::arrow(), (EndMark{EndMark::Kind::arrow, true, true}));
}

} // namespace
