/*
 * Checks the colours a theme preview is drawn with and the miniature drawing made from them. The
 * palette tests get a palette by theme choice, resolve its colours for an appearance and compare
 * them as "red,green,blue,alpha" texts. The drawing tests hand a palette of easily told colours to
 * the widget, ask its layout for rectangles, paint it into an image and read single pixels at
 * places inside those rectangles. The palette override is static state that outlives a test, so it
 * is set through a scoped guard.
 */
#include "Tovel/Themes/ThemeMiniPreview.h"
#include "Tovel/Themes/ThemePreviewPalette.h"

#include "Shared/Themes/Legibility.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Clears the override whenever the scope ends, also when a failed ASSERT returns early, so later
// tests do not see it. It resets to no override and not to the earlier one: with two guards
// nested, the end of the inner one would switch off the outer one too.
struct ScopedOverride {
    explicit ScopedOverride(ZanthTheme::PaletteOverride value) { ZanthTheme::setPaletteOverride(value); }
    ~ScopedOverride() { ZanthTheme::setPaletteOverride(std::nullopt); }
};

// Seven colours apart from each other, so that each part of a drawing can be told by its colour.
ThemePreviewPalette distinctPalette()
{
    // Six colours are passed, in the order window, canvas, ink, secondary, divider, accent. The
    // palette's pillInk, the text colour on the accent, is not among them.
    CustomThemeColours colours{QColor(200, 10, 10), QColor(10, 200, 10), QColor(10, 10, 200),
                               QColor(120, 120, 0),  QColor(0, 120, 120), QColor(120, 0, 120)};
    return ThemePreviewPalette::custom(colours);
}

} // namespace

TEST(ThemePreviewPalette, customWithNothingStoredIsTheSystemPalette)
{
    // The first call leaves out the reader of stored colours, the second passes one that finds
    // nothing. Both must end at the system palette and not at a palette with empty fields.
    EXPECT_EQ(ThemePreviewPalette::of(ThemeChoice::custom), ThemePreviewPalette::system());
    EXPECT_EQ(ThemePreviewPalette::of(ThemeChoice::custom, [] { return std::optional<CustomThemeColours>(); }),
              ThemePreviewPalette::system());
    EXPECT_EQ(ThemePreviewPalette::of(ThemeChoice::system), ThemePreviewPalette::system());
}

TEST(ThemePreviewPalette, customFieldsThatDoNotParsePreviewAsTheSystemTextColour)
{
    // An empty optional stands for a field that did not parse. It is the sixth, so only the accent
    // has to fall back.
    CustomThemeColours stored{QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9), QColor(10, 11, 12),
                              QColor(13, 14, 15), std::nullopt};
    const ThemePreviewPalette palette = ThemePreviewPalette::of(ThemeChoice::custom, [stored] { return stored; });
    EXPECT_EQ(rgba(palette.window.light()), "1,2,3,255");
    EXPECT_EQ(rgba(palette.divider.light()), "13,14,15,255");
    // The fallback is made per field: the accent takes the system text colour while the window and
    // the divider, checked above, keep their stored values.
    EXPECT_EQ(palette.accent, SystemColors::text());
    // Black text in light, white in dark: the ink on it turns over with the appearance.
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Nothing reads this object; it is there for what its constructor and destructor do. It
        // needs a name, because an unnamed temporary would be gone before the comparison below
        // runs.
        const Color::DrawingAppearance drawing(appearance);
        EXPECT_EQ(rgba(palette.pillInk.resolved(appearance)),
                  rgba(Legibility::automaticInk(SystemColors::text()).resolved(appearance)));
    }
    // The loop compares two computed inks and would also pass if both were turned the wrong way.
    // These two lines fix the direction: light ink on black text colour in light, dark ink on
    // white in dark.
    EXPECT_EQ(rgba(palette.pillInk.resolved(Appearance::light)), rgba(Legibility::lightInk().light()));
    EXPECT_EQ(rgba(palette.pillInk.resolved(Appearance::dark)), rgba(Legibility::darkInk().dark()));
}

TEST(ThemePreviewPalette, systemAccentFollowsTheAppearanceAndItsChromeIgnoresAnInstalledPalette)
{
    const ThemePreviewPalette &system = ThemePreviewPalette::system();
    EXPECT_EQ(rgba(system.accent.resolved(Appearance::light)), "86,113,149,255");
    // An appearance that matches neither light nor dark gets the light value.
    EXPECT_EQ(rgba(system.accent.resolved(Appearance::unmatched)), "86,113,149,255");
    EXPECT_EQ(rgba(system.accent.resolved(Appearance::dark)), "136,157,186,255");

    // Every colour given is a different grey, so a mix-up of two fields would show as well.
    const ScopedOverride installed({QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3), QColor(4, 4, 4),
                                    QColor(5, 5, 5), QColor(6, 6, 6), QColor(7, 7, 7), std::nullopt});
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        EXPECT_EQ(system.window.resolved(appearance), ZanthTheme::baseWindowBg().resolved(appearance));
        EXPECT_EQ(system.canvas.resolved(appearance), ZanthTheme::baseCanvasBg().resolved(appearance));
        // Shows that the override is really in force. Without it windowBg would equal the base
        // colour, and the two checks above would pass without proving anything.
        EXPECT_NE(system.window.resolved(appearance), ZanthTheme::windowBg().resolved(appearance));
    }
}

TEST(ThemePreviewPalette, builtInPalettesAndTheNamedList)
{
    const struct {
        ThemeChoice theme;
        const char *window, *canvas, *ink, *secondary, *divider, *accent;
    } cases[] = {
        {ThemeChoice::paper, "239,232,216,255", "247,241,229,255", "42,36,24,255", "110,100,80,255",
         "226,217,196,255", "138,90,59,255"},
        {ThemeChoice::white, "244,244,244,255", "255,255,255,255", "20,20,20,255", "110,110,110,255",
         "228,228,228,255", "86,113,149,255"},
        {ThemeChoice::black, "10,10,10,255", "0,0,0,255", "237,237,232,255", "142,142,136,255", "25,25,25,255",
         "157,182,214,255"},
    };
    for (const auto &c : cases) {
        const QList<QPair<QString, Color>> named = ThemePreviewPalette::of(c.theme).named();
        // An ASSERT, since the loop below reads indexes 0 to 5 and a shorter list would be read
        // past its end.
        ASSERT_EQ(named.size(), 6);
        const char *expected[] = {c.window, c.canvas, c.ink, c.secondary, c.divider, c.accent};
        // The labels differ from the field names: canvas is listed as "Page" and secondary as
        // "Quiet text". Both arrays have to follow the order of named().
        const char *names[] = {"Window", "Page", "Text", "Quiet text", "Dividers", "Accent"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(named[i].first, QString::fromLatin1(names[i]));
            // Resolving for dark shows that the built-in themes stay fixed: paper's window must
            // still be 239,232,216 there and not turn dark.
            EXPECT_EQ(rgba(named[i].second.resolved(Appearance::dark)), expected[i]) << names[i];
        }
    }
    // Dark ink on the white theme's blue would be unreadable: white it is.
    EXPECT_EQ(rgba(ThemePreviewPalette::white().pillInk.resolved(Appearance::light)), "255,255,255,255");
    EXPECT_EQ(ThemePreviewPalette::of(ThemeChoice::paper), ThemePreviewPalette::of(ThemeChoice::paper));
}

TEST(ThemeMiniPreview, sidebarIsFiftyTwoPointsWideAndTheDrawingIsClippedToItsOutlineAtAnyHeight)
{
    const ThemePreviewPalette palette = distinctPalette();
    for (qreal height : {24.0, 140.0}) {
        ThemeMiniPreview preview(palette, height);
        preview.resize(220, int(height));
        const ThemeMiniPreview::Layout parts = preview.layout(220);
        EXPECT_EQ(parts.sidebar, QRectF(0, 0, 52, height));
        EXPECT_EQ(parts.divider, QRectF(52, 0, 1, height));
        // The page takes what is left of the width: 220 - 52 - 1 = 167, starting at 53.
        EXPECT_EQ(parts.page, QRectF(53, 0, 167, height));

        const QImage image = paintedImage(preview);
        // The pixel positions below are counted from the image height, so it must be one pixel per
        // point first.
        ASSERT_EQ(image.height(), int(height));
        // Column 51 is the last of the sidebar and 52 the only one of the divider, so a shift by a
        // single pixel in either is noticed.
        EXPECT_TRUE(near(image.pixelColor(51, image.height() - 3), palette.window.resolved())) << height;
        EXPECT_TRUE(near(image.pixelColor(52, image.height() - 3), palette.divider.resolved())) << height;
        EXPECT_TRUE(near(image.pixelColor(150, image.height() - 3), palette.canvas.resolved())) << height;
        // The corners lie outside the rounded outline.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        // The last pixel of a 220 wide image is 219; this is the corner opposite to the first.
        EXPECT_EQ(image.pixelColor(219, int(height) - 1).alpha(), 0);
    }
}

TEST(ThemeMiniPreview, drawsItsRowsAndLinesVerbatim)
{
    EXPECT_EQ(ThemeMiniPreview::sidebarTexts(),
              QStringList({"journey", "Measure", "Line length", "Survey"}));
    EXPECT_EQ(ThemeMiniPreview::pageTexts(),
              QStringList({"Line length", "See Survey method.", "selected words", "A quieter line."}));
    // The third row is the accent pill; the first has no fill, the sidebar shows through.
    const ThemePreviewPalette palette = distinctPalette();
    ThemeMiniPreview preview(palette, 120);
    preview.resize(200, 120);
    const ThemeMiniPreview::Layout parts = preview.layout(200);
    ASSERT_EQ(parts.rows.size(), 4);
    EXPECT_GE(parts.rows[0].height(), 14);
    EXPECT_EQ(parts.rows[0].top(), 7);
    // QRectF::bottom() is top plus height, without the missing one of QRect, so the gap between
    // rows is exactly 3.
    EXPECT_EQ(parts.rows[1].top(), parts.rows[0].bottom() + 3);
    const QImage image = paintedImage(preview);
    // Two pixels in from the right end and at half height the sample stays away from the row's
    // corners and from a label that starts at the left.
    const QPoint pillEnd(int(parts.rows[2].right()) - 2, int(parts.rows[2].center().y()));
    EXPECT_TRUE(near(image.pixelColor(pillEnd), palette.accent.resolved()));
    const QPoint plainEnd(int(parts.rows[0].right()) - 2, int(parts.rows[0].center().y()));
    EXPECT_TRUE(near(image.pixelColor(plainEnd), palette.window.resolved()));
}
