/*
 * Checks how stored canvas colour values, the preset digits "1" to "6" and hex strings, become
 * concrete colours for light and dark appearance, and how the custom colour wheel makes hex values
 * that read back. Two routes are compared: `resolved` gives a fixed QColor for one appearance,
 * while `color` gives a Color that is resolved later, when drawn. They agree until a palette
 * override changes the accent, which only the second route follows for preset "4". The override is
 * global to ZanthTheme, so a test that installs one has to clear it again.
 */
#include "Shared/CanvasBoardKit/CanvasColor.h"

#include "Shared/Themes/ZanthTheme.h"

#include <gtest/gtest.h>

namespace {

// Leaves alpha out, so comparisons made with it look at the three channels only: #a6685e reads
// "166,104,94".
QString rgbText(const QColor &color)
{
    return QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

// Removes whatever palette override a test installs.
struct OverrideReset {
    // A destructor also runs when an ASSERT returns early from the test, so the override cannot
    // reach later tests in the same process.
    ~OverrideReset() { ZanthTheme::setPaletteOverride(std::nullopt); }
};

} // namespace

TEST(CanvasColor, PresetsResolveToTheirPairsInOrder)
{
    struct Case {
        const char *value, *name;
        QRgb light, dark;
    } cases[] = {
        {"1", "Clay", 0xA6685E, 0xC98C81},  {"2", "Ochre", 0xA0813C, 0xC4A45E}, {"3", "Sage", 0x5E8463, 0x84AC89},
        {"4", "Steel", 0x567195, 0x889DBA}, {"5", "Plum", 0x7E6494, 0xA489B8},  {"6", "Slate", 0x6B7280, 0x9AA1AC},
    };
    // Fatal on purpose: the loop below indexes entries 0 to 5, so a shorter list must stop the
    // test here.
    ASSERT_EQ(CanvasColor::presets().size(), 6);
    for (int i = 0; i < 6; ++i) {
        const Case &item = cases[i];
        const QString value = QString::fromLatin1(item.value);
        EXPECT_EQ(CanvasColor::presets()[i].value, value);
        EXPECT_EQ(CanvasColor::presets()[i].name, QString::fromLatin1(item.name));
        // The table holds 24-bit values, while rgb() reports opaque alpha in the top byte:
        // 0xA6685E has to become 0xFFA6685E before they compare equal.
        EXPECT_EQ(CanvasColor::resolved(value, false)->rgb(), 0xFF000000 | item.light) << item.value;
        EXPECT_EQ(CanvasColor::resolved(value, true)->rgb(), 0xFF000000 | item.dark) << item.value;
        const std::optional<Color> display = CanvasColor::color(value);
        ASSERT_TRUE(display) << item.value;
        EXPECT_EQ(display->resolved(false).rgb(), 0xFF000000 | item.light) << item.value;
        EXPECT_EQ(display->resolved(true).rgb(), 0xFF000000 | item.dark) << item.value;
        // Presets resolve to a colour but do not count as custom; only hex values do.
        EXPECT_FALSE(CanvasColor::Custom::isCustom(value));
    }
}

TEST(CanvasColor, ValuesThatAreNoColourGiveNothing)
{
    // Several entries are six characters long, so a length check alone would let them through.
    // "+a6685" and "0xa668" would satisfy a general number parser, "a6 85e" has an inner space,
    // and the last holds Arabic-Indic digits, which are Unicode digits but not hex ones. The line
    // break must also fail, since only spaces and tabs are trimmed.
    const std::optional<QString> cases[] = {
        std::nullopt, QString(), QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("12"),
        QStringLiteral("#a6685g"), QStringLiteral("zzzzzz"), QStringLiteral("a6685e1"), QStringLiteral("#a6685"),
        QStringLiteral("a6685e\n"), QStringLiteral("#"), QStringLiteral("##a6685e"), QStringLiteral("+a6685"),
        QStringLiteral("0xa668"), QStringLiteral("a6 85e"), QStringLiteral("\u0661\u0662\u0663\u0664\u0665\u0666"),
    };
    for (const std::optional<QString> &value : cases) {
        const QString shown = value ? *value : QStringLiteral("<none>");
        EXPECT_FALSE(CanvasColor::color(value)) << qPrintable(shown);
        EXPECT_FALSE(CanvasColor::resolved(value, false)) << qPrintable(shown);
        EXPECT_FALSE(CanvasColor::resolved(value, true)) << qPrintable(shown);
        EXPECT_FALSE(CanvasColor::Custom::isCustom(value)) << qPrintable(shown);
    }
}

TEST(CanvasColor, HexValuesParseInEitherCaseWithSpacesAndTabsTrimmed)
{
    const char *cases[] = {"a6685e", "#a6685e", "#A6685E", "  a6685e ", "\t#a6685E\t "};
    for (const char *text : cases) {
        const QString value = QString::fromLatin1(text);
        ASSERT_TRUE(CanvasColor::platformHexColor(value)) << text;
        EXPECT_EQ(rgbText(*CanvasColor::platformHexColor(value)), QStringLiteral("166,104,94")) << text;
        EXPECT_EQ(rgbText(CanvasColor::color(value)->resolved(false)), QStringLiteral("166,104,94")) << text;
        EXPECT_EQ(rgbText(*CanvasColor::resolved(value, false)), QStringLiteral("166,104,94")) << text;
        EXPECT_TRUE(CanvasColor::Custom::isCustom(value)) << text;
    }
    EXPECT_TRUE(CanvasColor::Custom::isCustom(QStringLiteral("#00FF00")));
}

TEST(CanvasColor, DarkFormKeepsHueAndBoundsSaturationAndBrightness)
{
    // Saturation is multiplied by 0.88 and brightness is held between 0.7 and 0.92. So 0.5 and 0.5
    // give 0.44 and 0.7, while 1.0 and 1.0 give 0.88 and 0.92; a brightness of 0.8 is already in
    // range and stays.
    struct Case {
        QColor light;
        double saturation, brightness;
    } cases[] = {
        {QColor::fromHsvF(0.5f, 0.5f, 0.5f), 0.44, 0.7},
        {QColor::fromHsvF(0.25f, 1.0f, 1.0f), 0.88, 0.92},
        {QColor::fromHsvF(0.75f, 0.2f, 0.8f), 0.176, 0.8},
        {QColor(Qt::black), 0, 0.7},
    };
    for (const Case &item : cases) {
        // name() writes "#rrggbb", which rounds each channel to 8 bits; the 0.01 tolerances below
        // absorb that.
        const QString value = item.light.name();
        const QColor dark = *CanvasColor::resolved(value, true);
        EXPECT_NEAR(dark.hsvSaturationF(), item.saturation, 0.01) << qPrintable(value);
        EXPECT_NEAR(dark.valueF(), item.brightness, 0.01) << qPrintable(value);
        // Black has no hue to keep, so hue is compared only where there is saturation.
        if (item.saturation > 0) {
            EXPECT_NEAR(dark.hsvHueF(), item.light.hsvHueF(), 0.01) << qPrintable(value);
        }
        EXPECT_EQ(CanvasColor::color(value)->resolved(true), dark) << qPrintable(value);
    }
}

TEST(CanvasColor, AccentPresetFollowsAnOverrideOnlyInItsDisplayColour)
{
    OverrideReset reset;
    const std::optional<Color> before = CanvasColor::color(QStringLiteral("4"));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->resolved(false).rgb(), qRgb(0x56, 0x71, 0x95));
    EXPECT_EQ(before->resolved(true).rgb(), qRgb(0x88, 0x9D, 0xBA));

    ZanthTheme::PaletteOverride palette;
    palette.accent = Color(QColor(200, 10, 20), QColor(220, 30, 40));
    ZanthTheme::setPaletteOverride(palette);

    // The colour handed out before the override reads the accent when drawn.
    EXPECT_EQ(before->resolved(false), QColor(200, 10, 20));
    EXPECT_EQ(CanvasColor::color(QStringLiteral("4"))->resolved(true), QColor(220, 30, 40));
    // The fixed route keeps the preset's own pair even while the override is active.
    EXPECT_EQ(CanvasColor::resolved(QStringLiteral("4"), false)->rgb(), qRgb(0x56, 0x71, 0x95));
    EXPECT_EQ(CanvasColor::resolved(QStringLiteral("4"), true)->rgb(), qRgb(0x88, 0x9D, 0xBA));
}

TEST(CanvasColor, WheelStepsWrapBothWays)
{
    // Steps count twelfths of the wheel modulo 12, with a result that is never negative: 13 is
    // step 1, and -13 is step 11, although -13 % 12 is -1 in C++.
    struct Case {
        int step;
        double hue;
        const char *name;
    } cases[] = {
        {0, 0, "Scarlet"}, {13, 1.0 / 12, "Flame"}, {-1, 11.0 / 12, "Cerise"}, {12, 0, "Scarlet"},
        {-13, 11.0 / 12, "Cerise"}, {7, 7.0 / 12, "Azure"}, {-24, 0, "Scarlet"},
    };
    for (const Case &item : cases) {
        EXPECT_DOUBLE_EQ(CanvasColor::Custom::hue(item.step), item.hue) << item.step;
        EXPECT_EQ(CanvasColor::Custom::name(item.step), QString::fromLatin1(item.name)) << item.step;
    }
}

TEST(CanvasColor, WheelHexIsUpperCaseAndReadsBack)
{
    EXPECT_EQ(CanvasColor::Custom::hexForHue(0), QStringLiteral("#D13636"));
    EXPECT_EQ(CanvasColor::Custom::hex(12), QStringLiteral("#D13636"));
    for (int step = 0; step < CanvasColor::Custom::steps; ++step) {
        const QString hex = CanvasColor::Custom::hex(step);
        EXPECT_EQ(hex.size(), 7) << qPrintable(hex);
        EXPECT_EQ(hex, hex.toUpper());
        EXPECT_TRUE(CanvasColor::Custom::isCustom(hex)) << qPrintable(hex);
        const QColor back = *CanvasColor::platformHexColor(hex);
        // A plain difference is enough at step 0 too: #D13636 has equal green and blue, so its hue
        // reads back as 0 and not as a value just under 1.
        EXPECT_NEAR(back.hsvHueF(), CanvasColor::Custom::hue(step), 0.01) << qPrintable(hex);
        EXPECT_NEAR(back.valueF(), CanvasColor::Custom::brightness, 0.01) << qPrintable(hex);
    }
}
