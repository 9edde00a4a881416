/*
 * Pins the theme's colour roles with and without a palette override, the parsing of hex colours,
 * the reading of colour components, and the font tokens. The role tests call reader functions, so
 * a colour is looked up at the moment of the check and reflects the override installed then. That
 * override is state shared by the whole theme, which is why the built-in table first asserts that
 * none is present. Most expectations are "r,g,b,a" text in sRGB bytes, with tolerances where
 * fractions are compared.
 */
#include "Shared/Themes/ColorExtensions.h"
#include "Shared/Themes/ZanthTheme.h"
#include "ThemeTestSupport.h"
#include "TovelText/SystemFonts.h"

#include <gtest/gtest.h>

namespace {

using namespace ZanthTheme;

// Pairs a reader with the key under which its colours are stored and looked up in the override
// test.
struct Role {
    const char *name;
    Color (*read)();
};

// Holds functions and not colours, so that the same entry can be read before and after an override
// is installed.
const Role kAllRoles[] = {
    {"windowBg", windowBg}, {"canvasBg", canvasBg}, {"textPrimary", textPrimary},
    {"textSecondary", textSecondary}, {"dividerColor", dividerColor}, {"tovelAccent", tovelAccent},
    {"tovelAccentLight", tovelAccentLight}, {"onAccent", onAccent}, {"baseWindowBg", baseWindowBg},
    {"baseCanvasBg", baseCanvasBg}, {"baseTovelAccent", baseTovelAccent}, {"zanthAccent", zanthAccent},
    {"onZanthAccent", onZanthAccent}, {"accentBlue", accentBlue}, {"caution", caution}, {"paperBg", paperBg},
};

TEST(ZanthThemeColours, BuiltInPairsMatchTheirTable)
{
    // An override still installed here would make the built-in values below fail for an unrelated
    // reason.
    ASSERT_FALSE(paletteOverride().has_value());
    const struct {
        Color (*read)();
        const char *light, *dark;
    } cases[] = {
        {windowBg, "245,245,247,255", "30,30,30,255"},     {canvasBg, "255,255,255,255", "0,0,0,255"},
        {textPrimary, "29,29,31,255", "245,245,247,255"},  {textSecondary, "110,110,115,255", "161,161,166,255"},
        {dividerColor, "210,210,215,255", "56,56,58,255"}, {tovelAccent, "86,113,149,255", "136,157,186,255"},
        {tovelAccentLight, "123,147,179,255", "165,181,203,255"}, {onAccent, "255,255,255,255", "30,30,30,255"},
        {zanthAccent, "86,113,149,255", "136,157,186,255"}, {onZanthAccent, "255,255,255,255", "14,21,32,255"},
        {accentBlue, "0,122,255,255", "10,132,255,255"},   {caution, "138,90,59,255", "198,139,94,255"},
        {paperBg, "247,241,229,255", "247,241,229,255"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rgba(c.read().resolved(Appearance::light)), c.light);
        EXPECT_EQ(rgba(c.read().resolved(Appearance::dark)), c.dark);
    }
}

TEST(ZanthThemeColours, WithoutOverrideTheRolesEqualTheirBaseVariants)
{
    // These roles have a base variant that an override leaves alone, so the two may differ only
    // while one is installed.
    const std::pair<Color (*)(), Color (*)()> pairs[] = {
        {windowBg, baseWindowBg}, {canvasBg, baseCanvasBg}, {tovelAccent, baseTovelAccent}};
    for (const auto &[role, base] : pairs) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark})
            EXPECT_EQ(role().resolved(appearance), base().resolved(appearance));
    }
}

TEST(ZanthThemeColours, OverrideReplacesItsRolesAndNothingElse)
{
    // Has to be filled before the override is installed, otherwise it would record the replaced
    // colours and the comparison would prove nothing.
    QHash<QString, QPair<QColor, QColor>> before;
    for (const Role &role : kAllRoles)
        before.insert(role.name, {role.read().resolved(Appearance::light), role.read().resolved(Appearance::dark)});

    const ScopedPaletteOverride installed(sampleOverride());
    // The override's seven mandatory fields. A role missing from this table, such as baseWindowBg
    // or caution, is expected to keep its colour from the snapshot.
    const QHash<QString, QColor> replaced{
        {"windowBg", QColor(1, 1, 1)},     {"canvasBg", QColor(2, 2, 2)},      {"textPrimary", QColor(3, 3, 3)},
        {"textSecondary", QColor(4, 4, 4)}, {"dividerColor", QColor(5, 5, 5)}, {"tovelAccent", QColor(6, 6, 6)},
        {"tovelAccentLight", QColor(7, 7, 7)}};
    for (const Role &role : kAllRoles) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            // A replaced role has one value for both appearances, while an untouched one keeps its
            // separate light and dark values.
            const QColor expected = replaced.contains(role.name)
                ? replaced.value(role.name)
                : (appearance == Appearance::dark ? before[role.name].second : before[role.name].first);
            EXPECT_EQ(rgba(role.read().resolved(appearance)), rgba(expected)) << role.name;
        }
    }
    // No onAccent in the override: the built-in pair stays.
    EXPECT_EQ(rgba(onAccent().resolved(Appearance::light)), "255,255,255,255");
    EXPECT_EQ(rgba(onAccent().resolved(Appearance::dark)), "30,30,30,255");
}

TEST(ZanthThemeColours, OverrideOnAccentWinsWhenPresent)
{
    // The optional field is filled this time, and its single colour displaces both halves of the
    // built-in white and dark grey pair.
    const ScopedPaletteOverride installed(sampleOverride(Color(QColor(14, 21, 32))));
    EXPECT_EQ(rgba(onAccent().resolved(Appearance::light)), "14,21,32,255");
    EXPECT_EQ(rgba(onAccent().resolved(Appearance::dark)), "14,21,32,255");
}

TEST(ZanthThemeColours, UnmatchedAppearanceTakesEveryLightValue)
{
    for (const Role &role : kAllRoles)
        EXPECT_EQ(role.read().resolved(Appearance::unmatched), role.read().resolved(Appearance::light)) << role.name;
}

TEST(ZanthThemeColours, NewOverrideIsSeenAtTheNextRead)
{
    const ScopedPaletteOverride first(sampleOverride());
    EXPECT_EQ(rgba(windowBg().resolved(Appearance::dark)), "1,1,1,255");
    ZanthTheme::PaletteOverride second = sampleOverride();
    // Differs from the sample's 1,1,1, so a value kept from the earlier read would be noticed.
    second.windowBg = QColor(90, 90, 90);
    setPaletteOverride(second);
    EXPECT_EQ(rgba(windowBg().resolved(Appearance::dark)), "90,90,90,255");
    // Clearing the override brings back the built-in dark value, again without any other step
    // between the call and the read.
    setPaletteOverride(std::nullopt);
    EXPECT_EQ(rgba(windowBg().resolved(Appearance::dark)), "30,30,30,255");
}

TEST(ColorHexString, ParsesLikeTheScanner)
{
    // Surrounding white space and a leading # are dropped, then the length must be six or eight.
    // Scanning stops at the first character that is no hex digit: "12ZZZZ" gives 0x12, which is 18
    // and lands in the blue byte. "0x1234" counts as six characters and gives 0x001234, so green
    // is 18 and blue is 52. In "80FF0000" the first byte is the alpha, 128.
    const struct {
        QString text;
        const char *expected; // nullptr: no colour
    } cases[] = {
        {QStringLiteral("  #1D1D1F\n"), "29,29,31,255"},
        {QStringLiteral("80FF0000"), "255,0,0,128"},
        {QStringLiteral("00FF0000"), "255,0,0,255"},
        {QStringLiteral("#FFF"), nullptr},
        {QStringLiteral("GGGGGG"), nullptr},
        {QStringLiteral("12ZZZZ"), "0,0,18,255"},
        {QStringLiteral("0x1234"), "0,18,52,255"},
        // A prefix with no digit after it is the digit 0 and a stop.
        {QStringLiteral("0xZZZZ"), "0,0,0,255"},
        {QStringLiteral("\u0661\u0662\u0663456"), nullptr},
        {QStringLiteral("#0X0000FF"), "0,0,255,0"},
        {QStringLiteral("ff8000"), "255,128,0,255"},
        {QStringLiteral(""), nullptr},
        {QStringLiteral("#"), nullptr},
        {QStringLiteral("1D1D1F1"), nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<Color> color = colorFromHexString(c.text);
        // A row without a colour ends here, because the checks further down dereference the
        // result.
        if (!c.expected) {
            EXPECT_FALSE(color.has_value()) << c.text.toStdString();
            continue;
        }
        ASSERT_TRUE(color.has_value()) << c.text.toStdString();
        EXPECT_EQ(rgba(color->resolved(Appearance::light)), c.expected) << c.text.toStdString();
        // A hex string yields one fixed colour, not a light and dark pair.
        EXPECT_FALSE(color->isDynamic());
    }
    // Opacity is the alpha byte over 255, not rounded to a coarser step.
    EXPECT_NEAR(colorFromHexString(QStringLiteral("80FF0000"))->resolved(Appearance::light).alphaF(), 128.0 / 255, 1e-4);
}

TEST(ColorComponents, ReadInSrgbWithFallbacksForColoursWithoutIt)
{
    // Stands for a colour that cannot be expressed in sRGB. Both readers then answer opaque black
    // and do not fail.
    const Color pattern = Color::withoutSrgb(Qt::red);
    EXPECT_EQ(zanthHSB(pattern), (HsbComponents{0, 0, 0, 1}));
    EXPECT_EQ(zanthRGB(pattern), (RgbComponents{0, 0, 0, 1}));

    // Greys have no hue of their own: read as 0.
    EXPECT_EQ(zanthHSB(Color(QColor(128, 128, 128))).hue, 0);
    // Pure blue sits at 240 of 360 degrees, hence the hue of 2/3. The tolerances absorb the
    // rounding of stored components.
    const HsbComponents blue = zanthHSB(zanthSRGB(0, 0, 1, 0.5));
    EXPECT_NEAR(blue.hue, 2.0 / 3, 1e-4);
    EXPECT_NEAR(blue.saturation, 1, 1e-4);
    EXPECT_NEAR(blue.brightness, 1, 1e-4);
    EXPECT_NEAR(blue.alpha, 0.5, 1e-4);

    // Read for the current drawing appearance.
    const Color pair(QColor(255, 0, 0), QColor(0, 255, 0));
    // Makes dark the current drawing appearance for the rest of the test, so the pair reads as its
    // second colour, green.
    const Color::DrawingAppearance dark(true);
    EXPECT_NEAR(zanthRGB(pair).green, 1, 1e-6);
    EXPECT_NEAR(zanthRGB(pair).red, 0, 1e-6);
}

TEST(ColorComponents, CalibratedWhiteIsAGammaTwoPointTwoGrey)
{
    // The white value is raised to 2.2 to get linear light and then encoded as sRGB. For 0.5 that
    // is about 0.2176 linear and 0.5039 encoded. For 0.03 the linear value is about 0.00045, which
    // falls in the straight part of the sRGB curve, so it is multiplied by 12.92 and gives 0.0058.
    const struct {
        qreal white, srgb;
    } cases[] = {{0, 0}, {0.03, 0.0058}, {0.5, 0.5039}, {1, 1}};
    for (const auto &c : cases) {
        const RgbComponents rgb = zanthRGB(zanthWhite(c.white, 0.25));
        EXPECT_NEAR(rgb.red, c.srgb, 2e-4) << c.white;
        // The channels must match exactly, without a tolerance, for the result to be a true grey.
        EXPECT_EQ(rgb.red, rgb.green);
        EXPECT_EQ(rgb.red, rgb.blue);
        EXPECT_NEAR(rgb.alpha, 0.25, 1e-4);
    }
}

TEST(ZanthThemeType, TokensHaveTheirSizesWeightsAndDesigns)
{
    const struct {
        // Bound by reference, which relies on the token functions returning objects that outlive
        // the table.
        const Font &font;
        qreal size;
        QFont::Weight weight;
        FontDesign design;
    } cases[] = {
        {headerFont(), 13, QFont::DemiBold, FontDesign::standard},
        {bodyFont(), 14, QFont::Normal, FontDesign::standard},
        {dataFont(), 12, QFont::Normal, FontDesign::rounded},
        {readingBodyFont(), 15, QFont::Normal, FontDesign::standard},
        {labelFont(), 11, QFont::Medium, FontDesign::standard},
        {monoFont(), 12, QFont::Normal, FontDesign::monospaced},
        {captionFont(), 11, QFont::Normal, FontDesign::standard},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(c.font.pointSize(), c.size, 1e-6);
        EXPECT_EQ(c.font.weight(), c.weight);
        // The family is compared with the one chosen for the design, so the test does not depend
        // on which fonts a machine has.
        EXPECT_EQ(c.font.family(), SystemFonts::family(c.design));
    }
    // Made once and kept.
    EXPECT_EQ(&headerFont(), &headerFont());
    // The two forms of the reading font must agree in size, whichever one a caller picks.
    EXPECT_NEAR(readingBodyNSFont().pointSize(), readingBodyFont().pointSize(), 1e-6);
    EXPECT_TRUE(italicised(bodyFont()).isItalic());
}

} // namespace
