/*
 * Checks how the search colours are worked out and then used. Tokens go into a SearchPalette,
 * which mixes a surface and adjusts the text colours until they can be read; SearchSnippetStyle
 * then turns the palette's roles into styled runs and finally into text layout formats.
 * Hand-picked tokens keep the expected figures predictable, and SearchPalette::tokens() is called
 * where the live theme and desktop palette matter. One test installs a theme override, which is
 * shared state, and has to take it off again.
 */
#include "Tovel/Overlay/SearchPalette.h"
#include "Tovel/Overlay/SearchSnippetStyle.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

using RGB = SearchPalette::RGB;

const RGB white{1, 1, 1};
const RGB black{0, 0, 0};

// Turns a colour into text that SCOPED_TRACE and a failing expectation can stream.
std::string str(const RGB &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b).toStdString();
}

// Builds tokens that depend on neither the theme nor the desktop. Window and canvas differ in both
// appearances, so a surface mixed from the wrong one gives a different result.
SearchPalette::Tokens tokens(bool isDark, bool stock)
{
    SearchPalette::Tokens t;
    t.isDark = isDark;
    t.isStockPalette = stock;
    t.window = isDark ? RGB{0.12, 0.12, 0.12} : RGB{0.96, 0.96, 0.97};
    t.canvas = isDark ? RGB{0.02, 0.03, 0.04} : RGB{0.99, 0.97, 0.92};
    // Deliberately weak text colours, so that every text role has to be pushed.
    t.textPrimary = isDark ? RGB{0.55, 0.55, 0.55} : RGB{0.5, 0.5, 0.5};
    t.textSecondary = RGB{0.5, 0.5, 0.52};
    t.accent = RGB{0.3, 0.6, 1.0};
    // Too pale to carry white text at 4.5, so the palette cannot use it unchanged as the
    // highlight. The last check of EveryTextRoleReadsOnWhatItIsDrawnOn relies on that.
    t.systemSelection = RGB{0.7, 0.82, 1.0};
    return t;
}

} // namespace

TEST(SearchPalette, LegibleKeepsPushesOrGivesUp)
{
    const RGB ink{0.1, 0.2, 0.3};
    // Already legible (or nothing to read it against): the very same components.
    EXPECT_EQ(SearchPalette::legible(ink, {white, RGB{0.9, 0.95, 1}}, 4.5), ink);
    // The extra parentheses around the expected RGB are needed because the preprocessor splits
    // macro arguments at commas inside braces, but not inside parentheses.
    EXPECT_EQ(SearchPalette::legible(RGB{0.5, 0.5, 0.5}, {}, 4.5), (RGB{0.5, 0.5, 0.5}));
    // Neither black nor white reaches 4.5 on both: the better of the two, black on a tie.
    EXPECT_EQ(SearchPalette::legible(ink, {white, black}, 4.5), black);
    EXPECT_EQ(SearchPalette::legible(ink, {black, RGB{0.6, 0.6, 0.6}}, 4.5), white);

    // Pushed toward black just far enough: on the line to black, at the minimum and barely past it.
    const RGB grey{0.6, 0.5, 0.4};
    const RGB pushed = SearchPalette::legible(grey, {white}, 4.5);
    SCOPED_TRACE(str(pushed));
    EXPECT_GE(SearchPalette::contrast(pushed, white), 4.5);
    // The upper bound is what shows the push is minimal; jumping straight to black would pass the
    // check before it.
    EXPECT_LT(SearchPalette::contrast(pushed, white), 4.5 + 1e-4);
    // Moving toward black multiplies each channel by the same factor, so equal ratios for red and
    // blue mean the colour got darker without changing its hue.
    EXPECT_NEAR(pushed.r / grey.r, pushed.b / grey.b, 1e-9);
    // And toward white on a dark background.
    const RGB lifted = SearchPalette::legible(grey, {RGB{0.15, 0.15, 0.15}}, 4.5);
    EXPECT_GT(lifted.r, grey.r);
    EXPECT_GE(SearchPalette::contrast(lifted, RGB{0.15, 0.15, 0.15}), 4.5);
}

TEST(SearchPalette, SurfaceFollowsTheAppearanceAndTheOverride)
{
    struct Case {
        bool dark, stock;
        RGB expected;
    };
    const SearchPalette::Tokens light = tokens(false, true);
    const SearchPalette::Tokens dark = tokens(true, true);
    // A light surface starts from the window and takes in 35 % of the canvas, or is the bare
    // canvas under an override. A dark one is lifted by 8 % of the text colour, taken from the raw
    // token and not from the corrected primary: 0.12 + (0.55 - 0.12) × 0.08 = 0.1544. The expected
    // values come from mix() itself, which is why they can be compared exactly.
    for (const Case &c : {
             Case{false, true, SearchPalette::mix(light.window, light.canvas, 0.35)},
             Case{false, false, light.canvas},
             Case{true, true, SearchPalette::mix(dark.window, dark.textPrimary, 0.08)},
             Case{true, false, SearchPalette::mix(dark.canvas, dark.textPrimary, 0.08)},
         }) {
        SCOPED_TRACE(testing::Message() << "dark " << c.dark << " stock " << c.stock);
        const SearchPalette palette(tokens(c.dark, c.stock));
        EXPECT_EQ(palette.isDark, c.dark);
        EXPECT_EQ(palette.surface, c.expected);
    }
    // The figures of the light stock surface, worked by hand: 0.96 + (0.99 - 0.96) × 0.35.
    EXPECT_NEAR(SearchPalette(light).surface.r, 0.9705, 1e-12);
}

TEST(SearchPalette, EveryTextRoleReadsOnWhatItIsDrawnOn)
{
    const auto check = [](const SearchPalette &p) {
        // Pairs each text role with the backgrounds it must be readable on. A role that gets drawn
        // on a further background needs that background added to its row, or the check will not
        // cover it.
        const QList<std::tuple<const char *, RGB, QList<RGB>>> roles = {
            {"primary", p.primary, {p.surface, p.selection, p.wash}},
            {"secondary", p.secondary, {p.surface, p.selection}},
            {"selectedSecondary", p.selectedSecondary, {p.selection}},
            {"accentText", p.accentText, {p.surface, p.selection}},
            {"controlText", p.controlText, {p.surface, p.selection}},
            {"onHighlight", p.onHighlight, {p.highlight}},
            {"onHighlightSecondary", p.onHighlightSecondary, {p.highlight}},
        };
        // A pushed colour stops barely past the minimum, so the comparison leaves 1e-9 for
        // rounding.
        for (const auto &[name, ink, backgrounds] : roles)
            for (const RGB &background : backgrounds)
                EXPECT_GE(SearchPalette::contrast(ink, background), 4.5 - 1e-9) << name << " on " << str(background);
        // Text on the highlight has to stay pure white. When the two clash it is therefore the
        // highlight that gives way, not the text.
        EXPECT_EQ(p.onHighlight, white);
    };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        check(SearchPalette(tokens(dark, true)));
        // Repeats the checks with the tokens of the running theme and desktop, where the set
        // before it forces corrections with weak colours.
        check(SearchPalette(SearchPalette::tokens(dark)));
    }
    // A selection colour dark enough for white text is used as it is.
    SearchPalette::Tokens deep = tokens(false, true);
    deep.systemSelection = RGB{0.0, 0.3, 0.6};
    EXPECT_EQ(SearchPalette(deep).highlight, deep.systemSelection);
    EXPECT_NE(SearchPalette(tokens(false, true)).highlight, tokens(false, true).systemSelection);
}

TEST(SearchPalette, TokensResolveTheThemeForTheAskedAppearance)
{
    // The comparisons below are exact, so this passes on QColor's own components without rounding
    // them.
    const auto rgb = [](const QColor &c) { return RGB{c.redF(), c.greenF(), c.blueF()}; };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The current appearance is the other one: the argument decides.
        Color::DrawingAppearance drawing(!dark);
        const SearchPalette::Tokens t = SearchPalette::tokens(dark);
        EXPECT_TRUE(t.isStockPalette);
        EXPECT_EQ(t.window, rgb(*ZanthTheme::baseWindowBg().toSrgb(dark ? Appearance::dark : Appearance::light)));
        EXPECT_EQ(t.textPrimary, rgb(*ZanthTheme::textPrimary().toSrgb(dark ? Appearance::dark : Appearance::light)));
        // The desktop's control accent, not the theme's.
        EXPECT_EQ(t.accent, rgb(*SystemColors::controlAccent().toSrgb(dark ? Appearance::dark : Appearance::light)));
        EXPECT_EQ(t.systemSelection, rgb(QGuiApplication::palette().color(QPalette::Highlight)));
    }

    ZanthTheme::PaletteOverride override;
    override.windowBg = QColor(10, 20, 30);
    override.canvasBg = QColor(250, 240, 230);
    override.textPrimary = QColor(1, 2, 3);
    override.textSecondary = QColor(4, 5, 6);
    override.dividerColor = QColor(7, 8, 9);
    override.accent = QColor(200, 0, 0);
    override.accentLight = QColor(220, 0, 0);
    // The override stays in force until it is cleared. The tokens are read while it is set, and it
    // is removed before the checks so that later tests see the stock palette again.
    ZanthTheme::setPaletteOverride(override);
    const SearchPalette::Tokens t = SearchPalette::tokens(false);
    ZanthTheme::setPaletteOverride(std::nullopt);
    EXPECT_FALSE(t.isStockPalette);
    EXPECT_EQ(t.window, rgb(QColor(10, 20, 30)));
    EXPECT_EQ(t.canvas, rgb(QColor(250, 240, 230)));
    // The override's accent does not reach these tokens, although its window and canvas do.
    EXPECT_NE(t.accent, rgb(QColor(200, 0, 0)));
}

TEST(SearchSnippetStyle, MatchedTermsStandOutOnAndOffTheHighlightedRow)
{
    const SearchPalette p(tokens(false, true));
    const QList<SnippetMarkup::Run> runs = {{QStringLiteral("the "), false}, {QStringLiteral("plan"), true}, {QStringLiteral(" now"), false}};
    using Run = SearchSnippetStyle::StyledRun;
    const QColor base = p.secondary.color();
    const QColor onRowBase = p.onHighlightSecondary.color();
    EXPECT_EQ(SearchSnippetStyle::styled(runs, 11.5, p, false),
              (QList<Run>{{QStringLiteral("the "), base, std::nullopt, QFont::Normal, 11.5},
                          {QStringLiteral("plan"), p.primary.color(), p.wash.color(), QFont::DemiBold, 11.5},
                          {QStringLiteral(" now"), base, std::nullopt, QFont::Normal, 11.5}}));
    // The highlighted row drops the wash behind a matched term, leaving the text colour and the
    // heavier weight to mark it.
    EXPECT_EQ(SearchSnippetStyle::styled(runs, 12.5, p, true),
              (QList<Run>{{QStringLiteral("the "), onRowBase, std::nullopt, QFont::Normal, 12.5},
                          {QStringLiteral("plan"), p.onHighlight.color(), std::nullopt, QFont::DemiBold, 12.5},
                          {QStringLiteral(" now"), onRowBase, std::nullopt, QFont::Normal, 12.5}}));
    // No matched term: the base colour, regular weight, throughout.
    for (bool selected : {false, true})
        for (const Run &run : SearchSnippetStyle::styled(SnippetMarkup::attributed(QStringLiteral("plain   words")), 11.5, p, selected)) {
            EXPECT_EQ(run.color, selected ? onRowBase : base);
            EXPECT_EQ(run.weight, QFont::Normal);
            EXPECT_EQ(run.background, std::nullopt);
        }
}

TEST(SearchSnippetStyle, FormatsCoverTheJoinedTextRunByRun)
{
    const SearchPalette p(tokens(true, true));
    // \x01 and \x02 enclose the matched term. The literal is split after \x01 because a hex escape
    // takes in every hex digit that follows, and the "fa" of "far" would be read as part of it.
    const auto styled = SearchSnippetStyle::styled(SnippetMarkup::attributed(QStringLiteral("go \x01" "far\x02 away")), 11.5, p, false);
    EXPECT_EQ(SearchSnippetStyle::text(styled), QStringLiteral("go far away"));
    const QList<QTextLayout::FormatRange> formats = SearchSnippetStyle::formats(styled);
    // The lines below index into the list, so a wrong size has to stop the test here.
    ASSERT_EQ(formats.size(), 3);
    EXPECT_EQ(formats[1].start, 3);
    EXPECT_EQ(formats[1].length, 3);
    EXPECT_EQ(formats[1].format.background().color(), p.wash.color());
    EXPECT_EQ(formats[1].format.fontWeight(), QFont::DemiBold);
    // The lengths 3, 3 and 5 add up to 11, the length of "go far away", so the last range ends
    // exactly where the text does.
    EXPECT_EQ(formats[2].start + formats[2].length, 11);
    // An unmatched run leaves the background property unset instead of carrying an empty brush.
    EXPECT_FALSE(formats[0].format.hasProperty(QTextFormat::BackgroundBrush));
}
