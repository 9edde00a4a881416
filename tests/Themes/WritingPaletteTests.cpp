/*
 * Pins the writing palettes as plain values and as the theme override that each one can be turned
 * into. Colours are resolved for an appearance and compared as "r,g,b,a" text, or palette fields
 * are compared with each other directly. Two tests sweep the table of names and reader functions,
 * and one installs an override first because the theme's own tokens answer from whatever is
 * installed.
 */
#include "Shared/Themes/ZanthWritingPalette.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Named {
    // Also steers the tests: the dark list is built from it and the "halvo" prefix selects the
    // navy family, so a rename changes what is checked.
    const char *name;
    ZanthWritingPalette (*read)();
};

// The order counts, because the list of dark palettes below is compared in table order.
const Named kPalettes[] = {
    {"paper", ZanthWritingPalettes::paper},           {"white", ZanthWritingPalettes::white},
    {"grey", ZanthWritingPalettes::grey},             {"ink", ZanthWritingPalettes::ink},
    {"halvoPaper", ZanthWritingPalettes::halvoPaper}, {"halvoWhite", ZanthWritingPalettes::halvoWhite},
    {"halvoGrey", ZanthWritingPalettes::halvoGrey},   {"halvoInk", ZanthWritingPalettes::halvoInk},
    {"halvoContrastPaper", ZanthWritingPalettes::halvoContrastPaper},
    {"halvoContrastInk", ZanthWritingPalettes::halvoContrastInk},
};

TEST(WritingPalettes, OverrideTakesTheFieldsInTheirPlaces)
{
    const ZanthTheme::PaletteOverride override = ZanthWritingPalettes::paper().override();
    // The seven colours all differ, so two fields swapped inside override() would fail here.
    const std::pair<Color, const char *> fields[] = {
        {override.windowBg, "239,232,216,255"},    {override.canvasBg, "247,241,229,255"},
        {override.textPrimary, "42,36,24,255"},    {override.textSecondary, "110,100,80,255"},
        {override.dividerColor, "226,217,196,255"}, {override.accent, "138,90,59,255"},
        {override.accentLight, "176,138,100,255"},
    };
    for (const auto &[colour, expected] : fields)
        EXPECT_EQ(rgba(colour.resolved(Appearance::light)), expected);
    // Stops the test before an empty optional is dereferenced on the next line.
    ASSERT_TRUE(override.onAccent.has_value());
    EXPECT_EQ(rgba(override.onAccent->resolved(Appearance::light)), "247,241,229,255");
}

TEST(WritingPalettes, InkOnAccentWinsInBothAppearances)
{
    const ZanthTheme::PaletteOverride override = ZanthWritingPalettes::ink().override();
    ASSERT_TRUE(override.onAccent.has_value());
    // Must stand before the reads below, since onAccent() consults the installed override.
    const ScopedPaletteOverride installed(override);
    EXPECT_EQ(rgba(ZanthTheme::onAccent().resolved(Appearance::light)), "14,21,32,255");
    EXPECT_EQ(rgba(ZanthTheme::onAccent().resolved(Appearance::dark)), "14,21,32,255");
    // The paper token is the paper page whatever is installed.
    EXPECT_EQ(rgba(ZanthTheme::paperBg().resolved(Appearance::dark)), "247,241,229,255");
}

TEST(WritingPalettes, PaperPageIsThePaperToken)
{
    const Color page = ZanthWritingPalettes::paper().override().canvasBg;
    EXPECT_EQ(rgba(page.resolved(Appearance::light)), "247,241,229,255");
    EXPECT_EQ(page, ZanthTheme::paperBg());
}

TEST(WritingPalettes, StableAndOnlyTheInksPreferDark)
{
    QStringList dark;
    for (const Named &palette : kPalettes) {
        EXPECT_EQ(palette.read(), palette.read()) << palette.name;
        if (palette.read().prefersDarkAppearance)
            dark << QString::fromLatin1(palette.name);
    }
    // Entries appear in table order, and a light palette that turned dark would show up as an
    // extra name.
    EXPECT_EQ(dark, (QStringList{"ink", "halvoInk", "halvoContrastInk"}));
}

TEST(WritingPalettes, NavyFamilyAccentIsItsInk)
{
    for (const Named &palette : kPalettes) {
        if (QByteArray(palette.name).startsWith("halvo"))
            EXPECT_EQ(palette.read().accent, palette.read().ink) << palette.name;
    }
    const ZanthWritingPalette grey = ZanthWritingPalettes::halvoGrey();
    EXPECT_EQ(grey.window, grey.page);
    EXPECT_EQ(grey.onAccent, grey.page);
}

} // namespace
