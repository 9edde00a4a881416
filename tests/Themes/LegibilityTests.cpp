#include "Shared/Themes/ColorExtensions.h"
#include "Shared/Themes/Legibility.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Legibility;

const Color kWhite(QColor(255, 255, 255));
const Color kBlack(QColor(0, 0, 0));
const Color kPattern = Color::withoutSrgb(Qt::gray);

Color grey(qreal level)
{
    return zanthSRGB(level, level, level, 1);
}

Color hsb(qreal h, qreal s, qreal b)
{
    return Color(QColor::fromHsvF(float(h), float(s), float(b)));
}

TEST(Legibility, LuminanceAndContrastRunFromBlackToWhite)
{
    EXPECT_DOUBLE_EQ(*relativeLuminance(kWhite), 1);
    EXPECT_DOUBLE_EQ(*relativeLuminance(kBlack), 0);
    EXPECT_NEAR(*contrastRatio(kWhite, kBlack), 21, 1e-9);
    EXPECT_NEAR(*contrastRatio(kBlack, kWhite), 21, 1e-9);
    for (const Color &color : {kWhite, kBlack, Color(QColor(86, 113, 149)), zanthSRGB(1, 0, 0, 0.2)})
        EXPECT_DOUBLE_EQ(*contrastRatio(color, color), 1);
    // Alpha plays no part.
    EXPECT_DOUBLE_EQ(*relativeLuminance(zanthSRGB(1, 1, 1, 0)), 1);
    EXPECT_NEAR(*relativeLuminance(zanthSRGB(1, 0, 0, 1)), 0.2126, 1e-9);
}

TEST(Legibility, ChannelsAtTheThresholdAreDividedAboveItRaised)
{
    // 0.03928 (WCAG's threshold) and 0.04 (under the sRGB standard's 0.04045) take different
    // branches; the two formulas differ by about 1e-6 there.
    const struct {
        qreal level;
        bool divided;
    } cases[] = {{0.03928, true}, {0.0400, false}, {0.02, true}, {0.5, false}};
    for (const auto &c : cases) {
        const Color color = grey(c.level);
        const qreal stored = color.resolved(Appearance::light).redF();
        const qreal expected = c.divided ? stored / 12.92 : std::pow((stored + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(*relativeLuminance(color), expected, 1e-9) << c.level;
        const qreal other = c.divided ? std::pow((stored + 0.055) / 1.055, 2.4) : stored / 12.92;
        EXPECT_GT(std::abs(*relativeLuminance(color) - other), 1e-7) << c.level;
    }
}

TEST(Legibility, InksAreCalibratedGreys)
{
    // The dark ink is white level 0.03 on a gamma 2.2 scale: about 0.0058 in sRGB, not 0.03.
    const RgbComponents dark = zanthRGB(darkInk());
    EXPECT_NEAR(dark.red, 0.0058, 1e-4);
    EXPECT_EQ(dark.red, dark.blue);
    EXPECT_EQ(rgba(lightInk().resolved(Appearance::light)), "255,255,255,255");
    EXPECT_NEAR(*contrastRatio(darkInk(), lightInk()), 20.82, 0.01);
}

TEST(Legibility, AutomaticInkTakesTheHigherContrastAndDarkOnATie)
{
    EXPECT_EQ(automaticInk(kWhite), darkInk());
    EXPECT_EQ(automaticInk(kBlack), lightInk());
    EXPECT_EQ(automaticInk(kPattern), darkInk());
    // Around the grey where both inks contrast alike: 117 is nearer white's side, 118 past it.
    EXPECT_EQ(automaticInk(Color(QColor(117, 117, 117))), lightInk());
    EXPECT_EQ(automaticInk(Color(QColor(118, 118, 118))), darkInk());
}

TEST(Legibility, UnmeasurableColoursCountAsLegible)
{
    EXPECT_FALSE(contrastRatio(kPattern, kWhite).has_value());
    EXPECT_FALSE(relativeLuminance(kPattern).has_value());
    EXPECT_TRUE(isLegible(kPattern, kWhite));
    EXPECT_TRUE(isLegible(kWhite, kPattern));
    EXPECT_TRUE(isLegible(kBlack, kWhite));
    EXPECT_FALSE(isLegible(Color(QColor(200, 200, 200)), kWhite));
}

TEST(Legibility, GreyOrUnreadableInksGiveTheAutomaticInk)
{
    const struct {
        Color ink, background;
    } cases[] = {
        {grey(0.5), kBlack},
        {grey(0.5), kWhite},
        {hsb(0.6, 0.14, 0.5), kWhite},
        {kPattern, kBlack},
    };
    for (const auto &c : cases)
        EXPECT_EQ(legibleVariant(c.ink, c.background), automaticInk(c.background));
}

TEST(Legibility, SaturatedBlueOnBlackLightensThenDesaturatesAtFullBrightness)
{
    const Color blue = hsb(2.0 / 3, 1, 0.98);
    const Color result = legibleVariant(blue, kBlack);
    const HsbComponents got = zanthHSB(result);
    EXPECT_NEAR(got.hue, 2.0 / 3, 1e-3);
    EXPECT_NEAR(got.brightness, 1, 1e-6);
    // The first saturation step down from 1 that reaches 4.5, and the step before it does not.
    qreal expected = 1;
    while (*contrastRatio(hsb(2.0 / 3, expected, 1), kBlack) < 4.5)
        expected -= 0.05;
    EXPECT_LT(expected, 1);
    EXPECT_NEAR(got.saturation, expected, 1e-3);
    EXPECT_LT(*contrastRatio(hsb(2.0 / 3, got.saturation + 0.05, 1), kBlack), 4.5);
    EXPECT_GE(*contrastRatio(result, kBlack), 4.5);
}

TEST(Legibility, InkAlreadyLegibleStillMovesOneStep)
{
    // Dark blue on white is legible as it is; the variant is one step darker all the same.
    const Color ink = hsb(0.6, 0.8, 0.4);
    ASSERT_TRUE(isLegible(ink, kWhite));
    const HsbComponents got = zanthHSB(legibleVariant(ink, kWhite));
    EXPECT_NEAR(got.brightness, 0.35, 1e-3);
    EXPECT_NEAR(got.saturation, 0.8, 1e-3);
    EXPECT_NEAR(got.hue, 0.6, 1e-3);

    // A background without luminance lightens and takes the first candidate.
    EXPECT_NEAR(zanthHSB(legibleVariant(ink, kPattern)).brightness, 0.45, 1e-3);
}

TEST(Legibility, ColoursAreMeasuredInTheCurrentDrawingAppearance)
{
    const Color pair(QColor(255, 255, 255), QColor(0, 0, 0));
    EXPECT_EQ(automaticInk(pair), darkInk());
    const Color::DrawingAppearance dark(true);
    EXPECT_EQ(automaticInk(pair), lightInk());
}

} // namespace
