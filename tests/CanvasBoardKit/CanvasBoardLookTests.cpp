/*
 * Checks the colour side of the canvas board: the default look, the light and dark palettes, the
 * contrast search for strokes and the small dot image. The palettes are read through the theme,
 * whose override is shared static state, so a test that sets one holds it in a scope object that
 * clears it again. Some colours are built without an sRGB value to drive the fallback paths.
 * Expected values are mostly fractions of 255 or contrast ratios, compared within small
 * tolerances.
 */
#include "Shared/CanvasBoardKit/CanvasBoardLook.h"
#include "Shared/CanvasBoardKit/CanvasPalette.h"
#include "Shared/CanvasBoardKit/CanvasStrokeColour.h"
#include "Shared/CanvasBoardKit/ColourDot.h"
#include "Shared/Themes/ColorExtensions.h"
#include "Shared/Themes/ZanthTheme.h"

#include <gtest/gtest.h>

namespace {

// Alpha has to be 1 as well, so a translucent colour with the right channels still fails. The
// default tolerance is below one 8-bit step (1/255 is about 0.0039), so a channel one step off is
// caught.
void expectRgb(const QColor &colour, double red, double green, double blue, double tolerance = 1e-3)
{
    EXPECT_NEAR(colour.redF(), red, tolerance);
    EXPECT_NEAR(colour.greenF(), green, tolerance);
    EXPECT_NEAR(colour.blueF(), blue, tolerance);
    EXPECT_NEAR(colour.alphaF(), 1, tolerance);
}

QColor rgb255(int red, int green, int blue)
{
    // The f suffix keeps the division out of integers, where 250 / 255 would give 0.
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f);
}

// Restores the theme's built-in colours however a test ends.
struct OverrideScope {
    explicit OverrideScope(ZanthTheme::PaletteOverride override) { ZanthTheme::setPaletteOverride(override); }
    // Clears the override rather than putting back an earlier one, so two scopes must not overlap;
    // the tests below give each its own block.
    ~OverrideScope() { ZanthTheme::setPaletteOverride(std::nullopt); }
};

ZanthTheme::PaletteOverride overrideWith(const Color &canvas, const Color &accent)
{
    // Filled by position: canvas is the second entry and accent the sixth, so a reordered struct
    // would swap colours here without a compile error.
    return {Color(Qt::gray), canvas, Color(Qt::black), Color(Qt::darkGray), Color(Qt::lightGray), accent,
            Color(Qt::cyan), std::nullopt};
}

} // namespace

TEST(CanvasBoardLook, DefaultsAreTheBoardsOwn)
{
    const CanvasBoardLook look;
    // One set member makes the whole expression true, so a failure does not say which default
    // changed.
    EXPECT_FALSE(look.dot || look.accent || look.edge || look.edgeHalo || look.pillFill || look.pillStroke
                 || look.pillText || look.pillCornerRadius || look.groupTint || look.groupLabelColor
                 || look.cardCornerRadius || look.cardHeaderHeight || look.selectionRingWidth);
    EXPECT_EQ(look.edgeEndGap, 0);
    EXPECT_EQ(look.labelClearance, 0);
    EXPECT_EQ(look.pillFontSize, 11);
    EXPECT_EQ(look.pillWeight, QFont::Medium);
    EXPECT_EQ(look.pillPadding, QSizeF(8, 4));
    EXPECT_EQ(look.groupRadius, 12);
    EXPECT_DOUBLE_EQ(look.groupFillAlpha, 0.028);
    EXPECT_DOUBLE_EQ(look.groupStrokeAlpha, 0.55);
    EXPECT_DOUBLE_EQ(look.groupLineWidth, 1.5);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(look.groupDash, (QList<qreal>{6, 5}));
    EXPECT_FALSE(look.groupLabelInside);
    EXPECT_EQ(look.groupLabelInset, 15);
    EXPECT_DOUBLE_EQ(look.groupLabelFont.pointSize(), 12);
    EXPECT_EQ(look.groupLabelFont.weight(), QFont::DemiBold);
    EXPECT_EQ(look.cardRadius, 8);
    EXPECT_FALSE(look.labelsAboveCards || look.pinsToRingedConnector || look.straightLinksOverCards
                 || look.alwaysShowsDotGrid);
    EXPECT_EQ(look.dotPitch, 24);
    EXPECT_EQ(look, CanvasBoardLook());
}

TEST(CanvasPalette, StandardAndCardFill)
{
    const CanvasPalette light = CanvasPalette::standard(false);
    expectRgb(light.canvas, 1, 1, 1);
    expectRgb(light.card, 1, 1, 1);
    expectRgb(light.accent, 86 / 255.0, 113 / 255.0, 149 / 255.0);
    const CanvasPalette dark = CanvasPalette::standard(true);
    expectRgb(dark.canvas, 0, 0, 0);
    expectRgb(dark.card, 30 / 255.0, 30 / 255.0, 30 / 255.0);
    expectRgb(dark.accent, 136 / 255.0, 157 / 255.0, 186 / 255.0);

    const QColor grey = QColor::fromRgbF(0.5, 0.5, 0.5);
    // For mid grey, light goes from 0.5 to 0.8, three fifths of the way to white, while dark adds
    // just 0.059, about 12 percent of the way.
    expectRgb(CanvasPalette::cardFill(grey, false), 0.8, 0.8, 0.8);
    expectRgb(CanvasPalette::cardFill(grey, true), 0.559, 0.559, 0.559);
    // A canvas without sRGB value falls back to the appearance's own fill.
    expectRgb(CanvasPalette::cardFill(Color::withoutSrgb(Qt::red), true), 30 / 255.0, 30 / 255.0, 30 / 255.0);
    expectRgb(CanvasPalette::cardFill(Color::withoutSrgb(Qt::red), false), 1, 1, 1);
}

TEST(CanvasPalette, ResolveFollowsTheThemeForTheAppearance)
{
    // Holds while no override is set, so it also relies on earlier tests having cleared theirs.
    EXPECT_EQ(CanvasPalette::resolve(false), CanvasPalette::standard(false));
    EXPECT_EQ(CanvasPalette::resolve(true), CanvasPalette::standard(true));
    {
        OverrideScope scope(overrideWith(Color(rgb255(250, 240, 230), rgb255(20, 30, 40)),
                                         Color(rgb255(200, 10, 10), rgb255(10, 200, 10))));
        const CanvasPalette dark = CanvasPalette::resolve(true);
        expectRgb(dark.canvas, 20 / 255.0, 30 / 255.0, 40 / 255.0);
        // The card is not part of the override: it is derived from the canvas colour of the same
        // appearance, here the dark half of the pair.
        EXPECT_EQ(dark.card, CanvasPalette::cardFill(rgb255(20, 30, 40), true));
        expectRgb(dark.accent, 10 / 255.0, 200 / 255.0, 10 / 255.0);
        expectRgb(CanvasPalette::resolve(false).canvas, 250 / 255.0, 240 / 255.0, 230 / 255.0);
    }
    {
        // A theme colour that cannot be measured keeps the whole standard palette.
        OverrideScope scope(overrideWith(Color(Qt::blue), Color::withoutSrgb(Qt::red)));
        EXPECT_EQ(CanvasPalette::resolve(false), CanvasPalette::standard(false));
    }
}

TEST(CanvasStrokeColour, ContrastIsTheLowestRatio)
{
    const Color black(Qt::black), white(Qt::white);
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so white and black
    // give 1.05 / 0.05 = 21.
    EXPECT_NEAR(CanvasStrokeColour::contrast(black, {white}), 21, 1e-6);
    // With no background to measure against, the result is the legibility limit itself, exactly 3.
    EXPECT_NEAR(CanvasStrokeColour::contrast(black, {}), 3, 0);
    EXPECT_NEAR(CanvasStrokeColour::contrast(black, {white, black}), 1, 1e-6);
    const Color pattern = Color::withoutSrgb(Qt::gray);
    EXPECT_EQ(CanvasStrokeColour::contrast(pattern, {white}), 3);
    EXPECT_EQ(CanvasStrokeColour::contrast(pattern, {black, white}), 3);
    // Against an unmeasurable background only that background counts as 3.
    EXPECT_EQ(CanvasStrokeColour::contrast(white, {pattern, white}), 1);
}

TEST(CanvasStrokeColour, LegibleStepsUntilThree)
{
    // Already legible: the very colour comes back, pair and all.
    const Color pair(QColor(40, 40, 40), QColor(118, 118, 118));
    EXPECT_EQ(CanvasStrokeColour::legible(pair, {Color(Qt::white)}, false), pair);
    const Color pattern = Color::withoutSrgb(Qt::white);
    // An unmeasurable colour counts as contrast 3, which already meets the limit, so it is
    // returned without any stepping.
    EXPECT_EQ(CanvasStrokeColour::legible(pattern, {Color(Qt::white)}, false), pattern);

    // Black on black in dark: brightness rises in steps of 0.02 to the first step at 3 (0.36).
    const Color raised = CanvasStrokeColour::legible(Color(Qt::black), {Color(Qt::black)}, true);
    const HsbComponents hsb = zanthHSB(raised);
    // That is 18 steps. Grey at 0.34 reaches a ratio of about 2.89 against black and 0.36 about
    // 3.13, so 0.36 is the first to pass.
    EXPECT_NEAR(hsb.brightness, 0.36, 1e-3);
    EXPECT_NEAR(hsb.saturation, 0, 1e-6);
    EXPECT_GE(CanvasStrokeColour::contrast(raised, {Color(Qt::black)}), 3);
    EXPECT_LT(CanvasStrokeColour::contrast(Color(QColor::fromHsvF(0, 0, 0.34f)), {Color(Qt::black)}), 3);

    // A saturated red on black in light gets only darker, keeping hue and saturation.
    const Color red(QColor::fromHsvF(0, 0.8f, 0.5f));
    // Against pure red the starting colour has a ratio of about 2.5, below 3, so the search has to
    // move it.
    const HsbComponents darker = zanthHSB(CanvasStrokeColour::legible(red, {Color(Qt::red)}, false));
    EXPECT_NEAR(darker.saturation, 0.8, 1e-3);
    EXPECT_LT(darker.brightness, 0.5);

    // White on white in dark: only the saturation may move, and white has none: 60 steps, still 1.
    const Color whiteOnWhite = CanvasStrokeColour::legible(Color(Qt::white), {Color(Qt::white)}, true);
    const HsbComponents white = zanthHSB(whiteOnWhite);
    EXPECT_NEAR(white.brightness, 1, 1e-6);
    EXPECT_NEAR(white.saturation, 0, 1e-6);
    // The search is bounded, so a caller cannot count on a ratio of 3 in the returned colour.
    EXPECT_LT(CanvasStrokeColour::contrast(whiteOnWhite, {Color(Qt::white)}), 3);
}

TEST(ColourDot, ImageIsAnOutlinedOvalTwoPointsLarger)
{
    using namespace CanvasBoardKit;
    const QImage dot = ColourDot::image(Color(Qt::red));
    EXPECT_EQ(dot.deviceIndependentSize(), QSizeF(14, 14));
    EXPECT_EQ(ColourDot::image(Color(Qt::red), 20).deviceIndependentSize(), QSizeF(22, 22));
    const qreal ratio = dot.devicePixelRatio();
    // Takes points and scales them to device pixels, so the checks hold at any pixel ratio.
    const auto at = [&](double x, double y) { return dot.pixelColor(int(x * ratio), int(y * ratio)); };
    EXPECT_EQ(at(7, 7), QColor(Qt::red));
    EXPECT_EQ(at(0.2, 0.2).alpha(), 0);
    EXPECT_LT(at(0.2, 7).alpha(), 40); // the oval is inset by 1: at most the outline's soft edge
    // The outline darkens the edge of the fill a little.
    const QColor rim = at(1.2, 7);
    EXPECT_GT(rim.alpha(), 0);
    EXPECT_NE(rim, QColor(Qt::red));

    const ColourDot::Label label = ColourDot::label(QStringLiteral("Red"), Color(Qt::red));
    EXPECT_EQ(label.title, QStringLiteral("Red"));
    ASSERT_FALSE(label.icon.isNull());
    // A mask icon may be tinted by the platform, which would lose the dot's own colour.
    EXPECT_FALSE(label.icon.isMask());
}
