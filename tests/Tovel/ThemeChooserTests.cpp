/*
 * Checks the theme picker and the row of colour dots as real widgets, driven by synthetic enter,
 * leave and click events and read back through labels, signals and painted pixels. A chooser keeps
 * a chosen theme and an optional hovered one; the hovered one, if there is one, decides the name,
 * description and palette shown. A click clears the hover, makes the tile the chosen one and
 * reports its raw name. The helpers turn palettes into lists of text, so that order, names and
 * colours are compared at once.
 */
#include "Tovel/Themes/ColourDot.h"
#include "Tovel/Themes/ColourDotRow.h"
#include "Tovel/Themes/ThemeChooser.h"
#include "Tovel/Themes/ThemeSwatch.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelTestSupport.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Width and height come first. Nearly all choosers here use this size, so hints and picture areas
// agree between tiles.
const ThemeTileMetrics large{88, 56, 8, 2, 3, 12, 11};
const QList<ThemeChoice> allThemes = {ThemeChoice::system, ThemeChoice::paper, ThemeChoice::white,
                                      ThemeChoice::black, ThemeChoice::custom};

// Null means the chooser does not offer the theme. The tests use the result without checking, so
// they may ask only for themes they passed in.
ThemeSwatch *swatchOf(const ThemeChooser &chooser, ThemeChoice theme)
{
    for (ThemeSwatch *swatch : chooser.swatches())
        if (swatch->theme() == theme)
            return swatch;
    return nullptr;
}

// One "name=r,g,b,a" entry per dot, in display order. namedColours() writes a palette in the same
// form, which lets a test compare the dots on screen with the palette they should show. The
// colours are resolved without naming an appearance, so both lists must be made under the same
// one.
QStringList dotColours(const ThemeChooser &chooser)
{
    QStringList colours;
    for (ColourDot *dot : chooser.paletteDots())
        colours << dot->accessibleName() + u'=' + rgba(dot->colour().resolved());
    return colours;
}

QStringList namedColours(const ThemePreviewPalette &palette)
{
    QStringList colours;
    for (const auto &[name, colour] : palette.named())
        colours << name + u'=' + rgba(colour.resolved());
    return colours;
}

} // namespace

TEST(ThemeTilePage, barsRoundHalvesAwayFromZero)
{
    const struct {
        qreal width, height, bar, inset, top;
    } cases[] = {{62, 40, 2, 7, 8}, {88, 56, 3, 11, 11}, {10, 9, 2, 1, 2}, {100, 27, 2, 12, 5}};
    // The inset goes with the width and the top with the height, which the wide, low tile of 100
    // by 27 tells apart: 12 against 5. The bar is 3 for a height of 56 but stays at 2 for 40, 27
    // and even 9.
    for (const auto &c : cases) {
        ThemeTileMetrics metrics{c.width, c.height, 4, 1, 1, 4, 10};
        EXPECT_EQ(ThemeTilePage::bars(metrics), (ThemeTilePage::Bars{c.bar, c.inset, c.top})) << c.width << "x" << c.height;
    }
}

TEST(ThemeChooser, aSelectionNamingNoThemeShowsTheSystemTileSelectedAndDescribesIt)
{
    // The flag before the metrics turns on the palette dots, the one after them the name and
    // description. "sepia" names none of the themes, and the system theme stands in for it.
    ThemeChooser chooser(QStringLiteral("sepia"), allThemes, Qt::blue, true, large, true);
    EXPECT_TRUE(swatchOf(chooser, ThemeChoice::system)->isSelected());
    EXPECT_FALSE(swatchOf(chooser, ThemeChoice::paper)->isSelected());
    EXPECT_EQ(chooser.nameLabel()->text(), "Default");
    EXPECT_EQ(chooser.descriptionLabel()->text(), "Follows your desktop's light or dark setting");
    EXPECT_EQ(chooser.accessibleName(), "Theme");
}

TEST(ThemeChooser, hoverFollowsTheLastTileEnteredAndReturnsToTheChosenTheme)
{
    ThemeChooser chooser(QStringLiteral("paper"), allThemes, Qt::blue, true, large, true);
    ThemeSwatch *a = swatchOf(chooser, ThemeChoice::white);
    ThemeSwatch *b = swatchOf(chooser, ThemeChoice::black);
    enter(a);
    EXPECT_EQ(chooser.nameLabel()->text(), "True White");
    // B reports its entry before A its exit: B stays described.
    enter(b);
    // This exit is late: the chooser already counts B as hovered, so an exit from any other tile
    // must not clear it. Clearing on every exit would drop back to Paper while the pointer is on
    // B.
    leave(a);
    EXPECT_EQ(chooser.shown(), ThemeChoice::black);
    EXPECT_EQ(chooser.nameLabel()->text(), "True Black");
    EXPECT_EQ(dotColours(chooser), namedColours(ThemePreviewPalette::black()));
    leave(b);
    // With no tile hovered, the labels and dots go back to the chosen theme, which hovering never
    // changed.
    EXPECT_EQ(chooser.hovered(), std::nullopt);
    EXPECT_EQ(chooser.nameLabel()->text(), "Paper");
    EXPECT_EQ(dotColours(chooser), namedColours(ThemePreviewPalette::paper()));
}

TEST(ThemeChooser, aClickClearsTheHoverAndDescribesTheNewlyChosenTheme)
{
    ThemeChooser chooser(QStringLiteral("paper"), allThemes, Qt::blue, true, large, true);
    chooser.show();
    QSignalSpy written(&chooser, &ThemeChooser::selectionChanged);
    ThemeSwatch *black = swatchOf(chooser, ThemeChoice::black);
    enter(swatchOf(chooser, ThemeChoice::white));
    enter(black);
    // The pointer is still on the tile when it is clicked, yet the hover is cleared. The name
    // shown afterwards therefore comes from the new choice and not from the earlier entry.
    QTest::mouseClick(black, Qt::LeftButton, {}, black->rect().center());
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0).at(0).toString(), "black");
    EXPECT_EQ(chooser.hovered(), std::nullopt);
    EXPECT_TRUE(black->isSelected());
    EXPECT_FALSE(swatchOf(chooser, ThemeChoice::paper)->isSelected());
    EXPECT_EQ(chooser.nameLabel()->text(), "True Black");
    // Picking the chosen theme again writes it again.
    QTest::mouseClick(black, Qt::LeftButton, {}, black->rect().center());
    EXPECT_EQ(written.count(), 2);
    EXPECT_TRUE(black->isSelected());
}

TEST(ThemeChooser, withoutDescriptionAndPaletteItIsTheTileRowAlone)
{
    ThemeChooser chooser(QStringLiteral("white"), allThemes, Qt::blue, false, large, false);
    EXPECT_EQ(chooser.nameLabel(), nullptr);
    EXPECT_TRUE(chooser.paletteDots().isEmpty());
    // With both flags off the extra parts are not created at all, rather than hidden: the label
    // pointer is null and no QLabel exists below the chooser.
    EXPECT_EQ(chooser.layout()->count(), 1);
    EXPECT_EQ(chooser.findChildren<QLabel *>().size(), 0);
}

TEST(ThemeChooser, namesAndDescriptionsOfEveryTheme)
{
    const struct {
        ThemeChoice theme;
        const char *raw, *name, *description;
    } cases[] = {
        {ThemeChoice::system, "system", "Default", "Follows your desktop's light or dark setting"},
        {ThemeChoice::paper, "paper", "Paper", "Warm off-white, ink-brown accents"},
        {ThemeChoice::white, "white", "True White", "Opaque, nothing shows through"},
        {ThemeChoice::black, "black", "True Black", "Pure black, for OLED displays"},
        {ThemeChoice::custom, "custom", "Custom", "Your own palette, edited in Settings"},
    };
    // Going through the raw name checks the parsing as well as the texts. The same words serve the
    // labels and the tile, as its accessible name and its tooltip.
    for (const auto &c : cases) {
        ThemeChooser chooser(QString::fromLatin1(c.raw), allThemes, Qt::blue, false, large, true);
        EXPECT_EQ(chooser.chosen(), c.theme);
        EXPECT_EQ(chooser.nameLabel()->text(), c.name);
        EXPECT_EQ(chooser.descriptionLabel()->text(), c.description);
        ThemeSwatch *swatch = swatchOf(chooser, c.theme);
        EXPECT_EQ(swatch->accessibleName(), c.name);
        EXPECT_EQ(swatch->toolTip(), c.description);
    }
}

TEST(ThemeChooser, theCustomTileAndDotsUseTheSystemPaletteWhileNoCustomThemeIsStored)
{
    // Holds the drawing appearance at light until the test ends, so the dots, the expected palette
    // and both pictures are resolved alike whatever the desktop prefers.
    const Color::DrawingAppearance light(Appearance::light);
    ThemeChooser chooser(QStringLiteral("custom"), allThemes, Qt::blue, true, large, false,
                         [] { return std::optional<CustomThemeColours>(); });
    EXPECT_EQ(dotColours(chooser), namedColours(ThemePreviewPalette::system()));
    // The custom picture is the system tile's light half, whole.
    ThemeSwatch *custom = swatchOf(chooser, ThemeChoice::custom);
    ThemeSwatch *system = swatchOf(chooser, ThemeChoice::system);
    // The tiles are painted without being shown, so no layout has sized them. Giving each its size
    // hint makes one picture rectangle valid for both images.
    custom->resize(custom->sizeHint());
    system->resize(system->sizeHint());
    const QImage customImage = paintedImage(*custom);
    const QImage systemImage = paintedImage(*system);
    const QRect picture = custom->pictureRect().toRect();
    // A quarter of the width in from the left is well inside the light half of the system tile, so
    // the same point can be compared in both images.
    const QPoint leftQuarter(picture.left() + picture.width() / 4, picture.bottom() - 4);
    EXPECT_EQ(rgba(customImage.pixelColor(leftQuarter)), rgba(systemImage.pixelColor(leftQuarter)));
    EXPECT_EQ(rgba(customImage.pixelColor(leftQuarter)), rgba(ZanthTheme::baseCanvasBg().light()));
}

TEST(ThemeChooser, theSystemTileShowsLightOnItsLeftHalfAndDarkOnItsRight)
{
    ThemeChooser chooser(QStringLiteral("system"), {ThemeChoice::system}, Qt::blue, false, large, false);
    ThemeSwatch *tile = chooser.swatches().first();
    tile->resize(tile->sizeHint());
    const QImage image = paintedImage(*tile);
    const QRect picture = tile->pictureRect().toRect();
    // Both samples are taken 10 pixels in from a side, far from the dividing middle, and near the
    // bottom of the picture.
    const int y = picture.bottom() - 4;
    EXPECT_EQ(rgba(image.pixelColor(picture.left() + 10, y)), rgba(ZanthTheme::baseCanvasBg().light()));
    EXPECT_EQ(rgba(image.pixelColor(picture.right() - 10, y)), rgba(ZanthTheme::baseCanvasBg().dark()));
    // The ring shows around the chosen tile, outside the picture.
    EXPECT_TRUE(near(image.pixelColor(picture.center().x(), 0), Qt::blue, 40));
}

TEST(ColourDotRow, aSelectionMatchingNoIdShowsNoRingAndAClickWritesTheId)
{
    ColourDotRow row({{"red", "Red <b>", Qt::red}, {"green", "Green", Qt::green}}, QStringLiteral("blue"), Qt::black);
    row.show();
    // "blue" is the id of neither dot. No dot is chosen as a substitute, unlike in the theme
    // chooser, and a ring that is not shown has an alpha of 0.
    for (ColourDot *dot : row.dots())
        EXPECT_EQ(dot->ringColour().alpha(), 0);
    EXPECT_EQ(row.dots()[0]->accessibleName(), "Red <b>");
    // Qt can read tooltip text as rich text, so the name must not reach it with its raw tag. The
    // accessible name is plain and keeps the characters as given.
    EXPECT_FALSE(row.dots()[0]->toolTip().contains("<b>"));

    QSignalSpy written(&row, &ColourDotRow::selectionChanged);
    ColourDot *green = row.dots()[1];
    // Outside the circle, in its padded corner: no pick.
    QTest::mouseClick(green, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(written.count(), 0);
    // The dot's widget is larger than its circle, and a press counts inside the circle only. The
    // pick then moves the ring, in the colour given to the row, to this dot.
    QTest::mouseClick(green, Qt::LeftButton, {}, green->circle().center().toPoint());
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0).at(0).toString(), "green");
    EXPECT_EQ(green->ringColour(), QColor(Qt::black));
    EXPECT_EQ(row.dots()[0]->ringColour().alpha(), 0);
}
