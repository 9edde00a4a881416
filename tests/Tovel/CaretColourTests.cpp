/*
 * Checks how stored preference strings become caret and selection colours, tones and a caret
 * style. A stored name is mapped to a choice, and the choice to a colour that is resolved per
 * appearance; some tests keep one colour object across a theme change to show that it then
 * resolves differently. Tones are computed from an accent by turning its hue while its luminance
 * is kept and its saturation bounded, which the CaretTone tests check without any preferences.
 */
#include "Shared/Themes/ColorExtensions.h"
#include "Shared/Themes/SystemColors.h"
#include "ThemePreferencesFixture.h"
#include "Tovel/Theme/TovelCaret.h"
#include "Tovel/Theme/TovelSelection.h"
#include "Tovel/Theme/TovelTone.h"

#include <cmath>

namespace {

using TovelCaret::Colour;
using CaretColours = ThemePreferencesTest;

qreal hueDegrees(const Color &colour)
{
    return zanthHSB(colour).hue * 360;
}

TEST(CaretColour, StoredNamesAndFallbacks)
{
    // A missing, empty or unknown name gives accent, and case matters: "Ink" is not ink. Names
    // such as amber are accepted as aliases of the tones.
    const std::pair<std::optional<QString>, Colour> cases[] = {
        {std::nullopt, Colour::accent},          {QStringLiteral("accent"), Colour::accent},
        {QStringLiteral("ink"), Colour::ink},    {QStringLiteral("toneC"), Colour::toneC},
        {QStringLiteral("custom"), Colour::custom}, {QStringLiteral("amber"), Colour::toneA},
        {QStringLiteral("green"), Colour::toneB}, {QStringLiteral("blue"), Colour::toneC},
        {QStringLiteral("red"), Colour::toneD},  {QStringLiteral("purple"), Colour::accent},
        {QStringLiteral("Ink"), Colour::accent}, {QString(), Colour::accent},
    };
    for (const auto &[stored, expected] : cases)
        EXPECT_EQ(Colour::stored(stored), expected) << stored.value_or("(missing)").toStdString();
    // stored() understands the aliases, while the raw-value lookup rejects them.
    EXPECT_FALSE(Colour::fromRawValue(QStringLiteral("amber")).has_value());
    EXPECT_EQ(Colour::presets().size(), 6);
    EXPECT_FALSE(Colour::presets().contains(Colour::custom));
}

TEST_F(CaretColours, ChoicesComeFromThePreferences)
{
    EXPECT_EQ(TovelCaret::colourChoice(), Colour::accent);
    set("TovelCaretColour", QStringLiteral("amber"));
    EXPECT_EQ(TovelCaret::colourChoice(), Colour::toneA);
    set("TovelCaretColour", QStringLiteral("purple"));
    EXPECT_EQ(TovelCaret::colourChoice(), Colour::accent);
    EXPECT_EQ(TovelCaret::colour(), SystemColors::controlAccent());

    set("TovelCaretColour", QStringLiteral("custom"));
    set("TovelCaretCustom", QStringLiteral("#FF0000"));
    EXPECT_EQ(rgba(TovelCaret::colour().light()), "255,0,0,255");
    set("TovelCaretCustom", QStringLiteral("FF00"));
    // Four hex digits do not make a colour here, so the accent stands in.
    EXPECT_EQ(TovelCaret::colour(), SystemColors::controlAccent());
}

TEST_F(CaretColours, SelectionIsTheChoiceAtTwentyEightPerCent)
{
    set("TovelSelectionColour", QStringLiteral("custom"));
    // No custom colour is stored yet, so the choice falls back to the control accent.
    const Color background = TovelSelection::background();
    const auto expected = [](Appearance appearance) {
        QColor colour = SystemColors::controlAccent().resolved(appearance);
        colour.setAlphaF(0.28f);
        return rgba(colour);
    };
    EXPECT_EQ(rgba(background.resolved(Appearance::light)), expected(Appearance::light));
    EXPECT_EQ(rgba(background.resolved(Appearance::dark)), expected(Appearance::dark));

    set("TovelSelectionCustom", QStringLiteral("00FF00"));
    // An alpha of 0.28 is 0.28 * 255 = 71.4, read back as 71.
    EXPECT_EQ(rgba(TovelSelection::background().resolved(Appearance::dark)), "0,255,0,71");
    // Ink follows the theme's text colour when drawn.
    const Color ink = TovelSelection::background(Colour::ink, std::nullopt);
    EXPECT_EQ(rgba(ink.resolved(Appearance::dark)), "245,245,247,71");
    TovelThemeManager::apply(QStringLiteral("paper"));
    EXPECT_EQ(rgba(ink.resolved(Appearance::dark)), "42,36,24,71");
}

TEST_F(CaretColours, ToneColoursFollowTheThemeAccent)
{
    const Color toneA = Colour(Colour::toneA).nsColor(std::nullopt);
    TovelThemeManager::apply(QStringLiteral("black"));
    // Computed from the black theme's accent, this stays a fixed reference while toneA, made
    // before either theme was applied, moves on to paper's accent.
    const Color expected = TovelTone::tone(0, TovelThemeManager::themeAccentNSColor(), Appearance::dark);
    EXPECT_EQ(rgba(toneA.resolved(Appearance::dark)), rgba(expected.resolved(Appearance::dark)));
    TovelThemeManager::apply(QStringLiteral("paper"));
    EXPECT_NE(rgba(toneA.resolved(Appearance::dark)), rgba(expected.resolved(Appearance::dark)));
}

TEST(CaretTone, TonesKeepTheAccentsLuminanceAtOtherHues)
{
    const Color accent = ZanthTheme::baseTovelAccent();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const Color resolved = TovelTone::resolved(accent, appearance);
        const qreal target = TovelTone::luminance(resolved);
        for (int index = 0; index < 4; ++index) {
            const Color tone = TovelTone::tone(index, accent, appearance);
            EXPECT_NEAR(TovelTone::luminance(tone), target, 1e-3) << index;
            // The hue difference can be negative; adding 720 and taking the remainder brings it
            // into 0 to 360. With an accent at 211 and a tone at 66, -145 + 720 = 575, which
            // leaves 215.
            const qreal distance = std::fmod(hueDegrees(tone) - hueDegrees(resolved) + 720, 360);
            EXPECT_NEAR(distance, TovelTone::hueOffsets[std::size_t(index)], 0.5) << index;
        }
    }
    // Out-of-range indices are clamped.
    EXPECT_EQ(TovelTone::tone(7, accent, Appearance::light), TovelTone::tone(3, accent, Appearance::light));
}

TEST(CaretTone, SaturationIsHeldBetweenBounds)
{
    // One accent above the range, one below and one inside: 0.9 comes down to 0.52, grey's 0 is
    // raised to 0.28 and 0.4 is kept.
    const std::pair<QColor, qreal> cases[] = {
        {QColor::fromHsvF(0.6f, 0.9f, 0.7f), 0.52}, {QColor(128, 128, 128), 0.28}, {QColor::fromHsvF(0.1f, 0.4f, 0.6f), 0.4}};
    for (const auto &[accent, saturation] : cases) {
        for (int index = 0; index < 4; ++index)
            EXPECT_NEAR(zanthHSB(TovelTone::tone(index, Color(accent), Appearance::light)).saturation, saturation, 2e-3);
    }
}

TEST(CaretTone, HueBands)
{
    // A band includes its lower edge and ends just before the next: 11.99 is Rose and 12 is Clay.
    // Rose runs across zero, from 345 up to 12, and a negative angle is not wrapped, so -1 gives
    // Mauve.
    const std::pair<qreal, const char *> cases[] = {
        {0, "Rose"},    {11.99, "Rose"}, {12, "Clay"},    {39.9, "Clay"},  {40, "Ochre"},  {65, "Olive"},
        {95, "Sage"},   {160, "Teal"},   {195, "Slate"},  {235, "Indigo"}, {265, "Plum"},  {299.99, "Plum"},
        {300, "Mauve"}, {344.9, "Mauve"}, {345, "Rose"},  {359.9, "Rose"}, {-1, "Mauve"},
    };
    for (const auto &[degrees, name] : cases)
        EXPECT_EQ(TovelTone::hueName(degrees), name) << degrees;
}

TEST_F(CaretColours, LabelsNameTheTonesOfTheSystemAccent)
{
    QStringList labels;
    for (const Colour choice : Colour::allCases())
        labels << choice.label();
    // The control accent's hue is about 211 degrees: tones at 266, 351, 66 and 151.
    EXPECT_EQ(labels, (QStringList{"Theme", "Ink", "Plum", "Rose", "Olive", "Sage", "Custom"}));
    // A tone whose hue lands on a band's edge takes that band.
    const Color accent(QColor::fromHsvF(317 / 360.0f, 0.45f, 0.6f));
    // The first tone lies 55 degrees past the accent (211 to 266 above), so 317 + 55 = 372 wraps
    // to 12, where Clay begins; a hair less would read Rose.
    EXPECT_EQ(TovelTone::name(0, accent, Appearance::light), "Clay");
}

TEST_F(CaretColours, CaretStyleFromThePreferences)
{
    EXPECT_EQ(TovelCaret::style(), EditorCaretStyle{});
    set("TovelCaretWeight", QStringLiteral("thick"));
    set("TovelCaretShape", QStringLiteral("Block"));
    set("TovelCaretBlink", QStringLiteral("smooth"));
    // Each setting is read on its own: "Block" with a capital is not recognised and leaves the
    // bar, while weight and blink still apply.
    const EditorCaretStyle style = TovelCaret::style();
    EXPECT_EQ(style.weight, EditorCaretStyle::Weight::thick);
    EXPECT_EQ(style.shape, EditorCaretStyle::Shape::bar);
    EXPECT_EQ(style.blink, EditorCaretStyle::Blink::smooth);
}

} // namespace
