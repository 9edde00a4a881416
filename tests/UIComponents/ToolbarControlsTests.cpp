/*
 * Checks the toolbar's small controls: glyph sizes and template images, the swatch icon, the two
 * hover buttons, and the zoom menu and slider. Drawing is tested by rendering a widget or mask to
 * an image and reading single pixels or summed alpha, so the helpers keep backgrounds out of it.
 * Pointer tests place the control in a Stage, which leaves free room around it. The zoom controls
 * read and write through ToolbarBinding, mostly bound to local variables; after a test changes
 * such a variable itself, it must call refresh() before looking at the menu.
 */
#include "Shared/UIComponents/ToolbarButtons.h"
#include "Shared/UIComponents/ToolbarGlyphMetrics.h"
#include "Shared/UIComponents/ToolbarSymbol.h"
#include "Shared/UIComponents/ToolbarZoom.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Renders without the window background onto a transparent image, so the alpha of a pixel tells
// what the widget itself drew there. The image has one pixel per point, which lets the tests use
// widget coordinates directly.
QImage painted(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The mask's coverage along one pixel row, left to right.
QList<int> inkedColumns(const QImage &mask, int row)
{
    QList<int> columns;
    for (int x = 0; x < mask.width(); ++x) {
        // More than half coverage counts as ink, which leaves out faint antialiased edges.
        if (qAlpha(mask.pixel(x, row)) > 128)
            columns.append(x);
    }
    return columns;
}

// Sums the alpha of all pixels as a measure of how heavy a glyph is drawn. An empty mask gives 0;
// two sums compare stroke weight only when the images have the same size.
int ink(const QImage &mask)
{
    int total = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x)
            total += qAlpha(mask.pixel(x, y));
    }
    return total;
}

// A window with room around the control, so the pointer can come in from outside it.
struct Stage {
    QWidget window;
    explicit Stage(QWidget *control)
    {
        // Adding the control to the layout makes the window its parent. The window then deletes
        // it, so a control passed in must be created with new and must not be deleted by the test.
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(20, 20, 20, 20);
        row->addWidget(control);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Parks the pointer in the 20-point margin, so that the control starts out not hovered.
        QTest::mouseMove(&window, QPoint(2, 2));
    }
};

} // namespace

TEST(ToolbarGlyphMetrics, sizesAndWeightsFollowTheTableAndOnlyOverrideTheStandardWeight)
{
    struct Case {
        const char *name;
        QFont::Weight requested;
        double points;
        QFont::Weight weight;
    };
    // The sort glyph is light only when the normal weight is asked for; an explicit bold stays
    // bold. Names match case-sensitively, so "Italic" misses the entry for "italic" and gets the
    // 13 points of an unknown name.
    const Case cases[] = {
        {"italic", QFont::Normal, 16, QFont::Normal},
        {"arrow.up.arrow.down", QFont::Normal, 12, QFont::Light},
        {"arrow.up.arrow.down", QFont::Bold, 12, QFont::Bold},
        {"highlighter", QFont::Medium, 10.5, QFont::Medium},
        {"ferrow.number.format", QFont::Normal, 11, QFont::Normal},
        {"no.such.glyph", QFont::Normal, 13, QFont::Normal},
        {"Italic", QFont::Normal, 13, QFont::Normal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToolbarGlyphMetrics::pointSize(QString::fromLatin1(c.name)), c.points);
        const Font font = ToolbarGlyphMetrics::font(QString::fromLatin1(c.name), c.requested);
        EXPECT_DOUBLE_EQ(font.pointSize(), c.points);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.family(), Font::systemFont(13).family());
    }
    // Pins the number of table entries, so adding or removing a glyph size means updating this
    // count.
    EXPECT_EQ(ToolbarGlyphMetrics::pointSizes().size(), 14);
}

TEST(ToolbarGlyphMetrics, panelGlyphsAreDrawnWithTheDividerOnTheirSideAtEveryWeight)
{
    EXPECT_EQ(ToolbarGlyphMetrics::panelSide("sidebar.leading"), Qt::LeftEdge);
    EXPECT_EQ(ToolbarGlyphMetrics::panelSide("sidebar.left"), Qt::LeftEdge);
    EXPECT_EQ(ToolbarGlyphMetrics::panelSide("sidebar.trailing"), Qt::RightEdge);
    EXPECT_EQ(ToolbarGlyphMetrics::panelSide("sidebar.right"), Qt::RightEdge);
    EXPECT_EQ(ToolbarGlyphMetrics::panelSide("sidebar"), std::nullopt);

    const QImage right = ToolbarGlyphMetrics::templateImage("sidebar.right", QFont::Normal);
    const QImage left = ToolbarGlyphMetrics::templateImage("sidebar.left", QFont::Normal);
    EXPECT_EQ(right.deviceIndependentSize(), QSizeF(14.5, 14.5));
    EXPECT_EQ(right.text("Description"), "sidebar.right");
    // Across the middle row: the frame's two sides and the divider, 3.4 points in from one side.
    const int row = right.height() / 2;
    // Turns points into a pixel column of the scaled image. The frame's sides lie at 1.5 and 13,
    // so a divider on the right is at 13 − 3.4 = 9.6 points and one on the left at 1.5 + 3.4 =
    // 4.9.
    const auto scaled = [](qreal points) { return int(points * ToolbarGlyphMetrics::imageScale); };
    const QList<int> rightInk = inkedColumns(right, row);
    const QList<int> leftInk = inkedColumns(left, row);
    // Without this check, a blank image would pass the negative checks below.
    ASSERT_FALSE(rightInk.isEmpty());
    EXPECT_TRUE(rightInk.contains(scaled(13 - 3.4))) << rightInk.size();
    EXPECT_FALSE(rightInk.contains(scaled(1.5 + 3.4)));
    EXPECT_TRUE(leftInk.contains(scaled(1.5 + 3.4)));
    EXPECT_FALSE(leftInk.contains(scaled(13 - 3.4)));
    // Nothing but the frame outside it: the corners of the image stay clear.
    EXPECT_EQ(qAlpha(right.pixel(0, 0)), 0);

    for (QFont::Weight weight : {QFont::Thin, QFont::Light, QFont::Bold, QFont::Black}) {
        const QImage heavier = ToolbarGlyphMetrics::templateImage("sidebar.right", weight);
        // Different cache keys with equal pixels: every weight has its own entry, but the weight
        // does not change how a panel glyph is drawn.
        EXPECT_NE(heavier.cacheKey(), right.cacheKey());
        EXPECT_EQ(heavier, right);
    }
}

TEST(ToolbarGlyphMetrics, imagesAreCachedPerNameAndWeightWhateverCustomImageALaterCallPasses)
{
    QImage small(10, 6, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::black);
    QImage large(20, 20, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::black);
    // The first call for a name and weight decides the image, so this probe name must not be used
    // by another test in the same process. An earlier entry would come back in place of the small
    // image.
    const QImage first = ToolbarGlyphMetrics::templateImage("cache.probe", QFont::Normal, small);
    const QImage again = ToolbarGlyphMetrics::templateImage("cache.probe", QFont::Normal, large);
    EXPECT_EQ(first.deviceIndependentSize(), QSizeF(10, 6));
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
    // Another weight is another entry.
    EXPECT_EQ(ToolbarGlyphMetrics::templateImage("cache.probe", QFont::Bold, large).deviceIndependentSize(),
              QSizeF(20, 20));

    // A name with no symbol: an empty 16-point square, still labelled and cached.
    const QImage unknown = ToolbarGlyphMetrics::templateImage("ferrow.number.format", QFont::Normal);
    EXPECT_EQ(unknown.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(ink(unknown), 0);
    EXPECT_EQ(unknown.text("Description"), "ferrow.number.format");
    // The same cache key means that the stored image was returned, not an equal one drawn afresh.
    EXPECT_EQ(ToolbarGlyphMetrics::templateImage("ferrow.number.format", QFont::Normal).cacheKey(), unknown.cacheKey());
}

TEST(ToolbarGlyphMetrics, symbolImagesTakeTheirSizeFromTheTableAndTheirStrokeFromTheWeight)
{
    const QImage regular = ToolbarGlyphMetrics::templateImage("bold", QFont::Normal);
    const QImage thin = ToolbarGlyphMetrics::templateImage("bold", QFont::Thin);
    const QImage black = ToolbarGlyphMetrics::templateImage("bold", QFont::Black);
    EXPECT_EQ(regular.deviceIndependentSize(), QSizeF(15, 15));
    // All three images have the size from the table, so the difference in ink comes from the
    // stroke alone.
    EXPECT_LT(ink(thin), ink(regular));
    EXPECT_LT(ink(regular), ink(black));
    // The light override of the sort glyph is drawn light.
    EXPECT_EQ(ToolbarGlyphMetrics::templateImage("arrow.up.arrow.down", QFont::Normal),
              ToolbarGlyphMetrics::templateImage("arrow.up.arrow.down", QFont::Light));

    const QImage red = ToolbarGlyphMetrics::tinted(regular, Qt::red);
    // Looks for a fully opaque pixel, because a partly covered one would not show the plain tint.
    // With no such pixel the result is (-1, -1), and the assertion below stops before that is used
    // as a coordinate.
    const QPoint inked = [&] {
        for (int y = 0; y < regular.height(); ++y)
            for (int x = 0; x < regular.width(); ++x)
                if (qAlpha(regular.pixel(x, y)) == 255)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }();
    ASSERT_NE(inked, QPoint(-1, -1));
    EXPECT_EQ(red.pixelColor(inked), QColor(Qt::red));
    // The tint follows the mask and does not fill the whole square.
    EXPECT_EQ(qAlpha(red.pixel(0, 0)), 0);
}

TEST(ToolbarSwatchIcon, liftsTheGlyphAndDrawsAFilledOrAnEmptyBar)
{
    EXPECT_EQ(ToolbarSwatchIcon::lift("highlighter"), -0.5);
    EXPECT_EQ(ToolbarSwatchIcon::lift("drop.fill"), 1.5);
    EXPECT_EQ(ToolbarSwatchIcon::lift("character"), 1.5);

    ToolbarSwatchIcon swatch("highlighter", std::nullopt, QFont::Normal);
    // Outside a layout nothing gives the widget a size, and both barRect() and the rendering
    // depend on it.
    swatch.resize(swatch.sizeHint());
    const QRectF bar = swatch.barRect();
    EXPECT_EQ(bar.size(), QSizeF(14, 3));
    EXPECT_DOUBLE_EQ(bar.top(), QRectF(swatch.rect()).center().y() + 6.5);
    EXPECT_TRUE(QRectF(swatch.rect()).contains(bar));

    const QPoint inside = bar.center().toPoint();
    // Halfway along the 14-point bar and on its top row, where the outline runs.
    const QPoint edge(int(bar.left()) + 7, int(bar.top()));
    const QImage empty = painted(swatch);
    // Only the outline's antialiased fringe reaches the bar's middle.
    EXPECT_LT(qAlpha(empty.pixel(inside)), 40);
    const QColor outline = empty.pixelColor(edge);
    EXPECT_GT(outline.alpha(), 0);
    // Antialiasing changes the alpha of the outline, so only red, green and blue are compared.
    EXPECT_EQ(outline.rgb() & 0xffffff, SystemColors::secondaryLabel().resolved().rgb() & 0xffffff);

    swatch.setColor(Color(QColor(255, 0, 0)));
    const QImage filled = painted(swatch);
    const QColor fill = filled.pixelColor(inside);
    EXPECT_GT(fill.red(), 240);
    EXPECT_EQ(fill.green(), 0);
    EXPECT_EQ(fill.alpha(), 255);
}

TEST(TbHoverButton, showsTheAccentWhileActiveAndTheGreyPlateOnlyWhileHovered)
{
    const QColor accent = ZanthTheme::accentBlue().withAlpha(0.15).resolved();
    const QColor grey = SystemColors::systemGray().withAlpha(0.15).resolved();
    for (bool active : {false, true}) {
        SCOPED_TRACE(active);
        // Declared before the Stage, so the counter outlives the button whose callback refers to
        // it.
        int clicks = 0;
        auto *button = new TbHoverButton("bold", "Bold", active, [&clicks] { ++clicks; });
        Stage stage(button);
        EXPECT_EQ(button->size(), QSize(28, 24));
        EXPECT_EQ(button->toolTip(), "Bold");
        EXPECT_EQ(button->glyphColor(), (active ? ZanthTheme::accentBlue() : ZanthTheme::textPrimary()).resolved());

        const QColor resting = button->plateColor();
        EXPECT_EQ(resting, active ? accent : QColor(Qt::transparent));
        // Two pixels in from the left at half of the 24-point height lies beside the glyph, so
        // only the plate can colour this pixel.
        EXPECT_EQ(painted(*button).pixelColor(2, 12).alpha(), active ? accent.alpha() : 0);

        // The button's geometry is relative to the window, which is also the widget that receives
        // the move, so no mapping is needed.
        QTest::mouseMove(&stage.window, button->geometry().center());
        EXPECT_TRUE(button->isHovering());
        // Hovering changes only an inactive button: an active one keeps its accent plate and never
        // turns grey.
        EXPECT_EQ(button->plateColor(), active ? accent : grey);
        EXPECT_GT(painted(*button).pixelColor(2, 12).alpha(), 0);

        QTest::mouseMove(&stage.window, QPoint(2, 2));
        EXPECT_FALSE(button->isHovering());
        EXPECT_EQ(button->plateColor(), resting);

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
    }
}

TEST(TbTextButton, showsItsTextAsGivenAndGrowsForLongTexts)
{
    int clicks = 0;
    auto *button = new TbTextButton("Aa", "Styles", [&clicks] { ++clicks; });
    Stage stage(button);
    EXPECT_EQ(button->text(), "Aa");
    EXPECT_EQ(button->toolTip(), "Styles");
    EXPECT_EQ(button->height(), 24);
    EXPECT_GE(button->width(), 24);
    // Font wraps the widget's QFont here so that the size is read back in the project's own
    // points.
    EXPECT_EQ(Font(button->font()).pointSize(), 11);

    QTest::mouseMove(&stage.window, button->geometry().center());
    EXPECT_EQ(button->plateColor(), SystemColors::systemGray().withAlpha(0.15).resolved());
    QTest::mouseMove(&stage.window, QPoint(2, 2));
    EXPECT_EQ(button->plateColor().alpha(), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    // Qt buttons normally read "&" as the mark of a shortcut key. Here the text has to appear as
    // given, so no shortcut may arise and the measured width must include the ampersand.
    TbTextButton ampersand("R&D", "Style");
    EXPECT_TRUE(ampersand.shortcut().isEmpty());
    // The width is the text's advance rounded up, and never less than 24. Rounding down could cut
    // off the last fraction of a point.
    EXPECT_EQ(ampersand.sizeHint().width(),
              std::max(24, int(std::ceil(QFontMetricsF(ampersand.font()).horizontalAdvance("R&D")))));

    TbTextButton wide("Heading 1 with a long title", "Style");
    EXPECT_GT(wide.sizeHint().width(), 100);
    EXPECT_EQ(wide.sizeHint().height(), 24);
}

TEST(ZoomMenu, percentRoundsHalvesAwayFromZeroAndRefusesWhatNoIntegerHolds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double zoom;
        const char *rounded;
        const char *truncated;
    };
    // The menu rounds and the slider's readout truncates: 1.125 is 112.5 percent, so 113% against
    // 112%, and −0.125 gives −13% against −12%. The limit is a signed 64-bit integer, whose
    // largest value is about 9.22e18. 9.2e16 becomes 9.2e18 and still fits; 1e17 becomes 1e19 and
    // is shown as a dash, like NaN and the infinities.
    const Case cases[] = {
        {1.125, "113%", "112%"},
        {0.25, "25%", "25%"},
        {1.0004, "100%", "100%"},
        {0.999, "100%", "99%"},
        {-0.125, "-13%", "-12%"},
        {0, "0%", "0%"},
        {9.2e16, "9200000000000000000%", "9200000000000000000%"},
        {1e17, "—", "—"},
        {-1e17, "—", "—"},
        {nan, "—", "—"},
        {inf, "—", "—"},
        {-inf, "—", "—"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(ZoomMenu::percent(c.zoom), QString::fromUtf8(c.rounded));
        EXPECT_EQ(ZoomControl::readout(c.zoom), QString::fromUtf8(c.truncated));
    }
}

TEST(ZoomMenu, offersThePresetsInsideTheRangeInOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double lower, upper, zoom;
        QList<double> offered;
    };
    // Both ends of the range belong to it, and swapped bounds count as the same range. The zoom
    // itself does not filter presets, but one that cannot be shown as a percentage, such as NaN or
    // 1e300, leaves none on offer.
    const Case cases[] = {
        {0.5, 2, 1, {0.5, 0.75, 1, 1.25, 1.5, 2}},
        {2, 0.5, 1, {0.5, 0.75, 1, 1.25, 1.5, 2}},
        {0.25, 4, 1, {0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4}},
        {0.6, 0.7, 1, {}},
        {0.5, 2, nan, {}},
        {0.5, 2, 1e300, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << "…" << c.upper << " at " << c.zoom);
        EXPECT_EQ(ZoomMenu::offeredPresets(c.lower, c.upper, c.zoom), c.offered);
    }
    // A preset is ticked when the zoom is very close to it: 0.0004 away still counts, 0.0011 does
    // not. At 1.0011 the title would therefore read 100% with no preset ticked. Any active fit
    // suppresses the tick, even on an exact match.
    EXPECT_TRUE(ZoomMenu::ticks(1, 1.0004, ZoomFit::none));
    EXPECT_FALSE(ZoomMenu::ticks(1, 1.0011, ZoomFit::none));
    EXPECT_FALSE(ZoomMenu::ticks(1, 1, ZoomFit::page));
}

TEST(ZoomFit, rawValuesAreCaseSensitive)
{
    EXPECT_EQ(zoomFitFromRaw("none"), ZoomFit::none);
    EXPECT_EQ(zoomFitFromRaw("width"), ZoomFit::width);
    EXPECT_EQ(zoomFitFromRaw("page"), ZoomFit::page);
    // An unknown or empty raw value gives no fit at all instead of falling back to none, so the
    // caller has to choose the default.
    EXPECT_EQ(zoomFitFromRaw("Width"), std::nullopt);
    EXPECT_EQ(zoomFitFromRaw(""), std::nullopt);
    EXPECT_EQ(rawValue(ZoomFit::page), "page");
}

namespace {

const ZoomMenu::Labels labels{"Single Page", "Two Pages", "Fit Width", "Fit Page"};

// Separators are listed as a dash, so a single comparison covers both the items and how they are
// grouped.
QStringList titles(QMenu *menu)
{
    QStringList list;
    for (QAction *action : menu->actions())
        list.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return list;
}

QStringList checked(QMenu *menu)
{
    QStringList list;
    for (QAction *action : menu->actions()) {
        if (action->isChecked())
            list.append(action->text());
    }
    return list;
}

// Finds an item by its exact text. A missing one is recorded as a failure and returned as null, so
// a caller that uses the result directly relies on the title being present.
QAction *item(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
}

} // namespace

TEST(ZoomMenu, titleAndCheckedPresetFollowTheZoomAndTheFit)
{
    double zoom = 1.125;
    ZoomFit fit = ZoomFit::none;
    ZoomMenu menu(ToolbarBinding<double>::to(zoom), 0.5, 2, "Zoom", std::nullopt, ToolbarBinding<ZoomFit>::to(fit),
                  labels);
    EXPECT_EQ(menu.text(), "113%");
    EXPECT_EQ(menu.accessibleName(), "Zoom");
    // 1.125 lies between the presets 1 and 1.25 and is close to neither, so nothing is ticked.
    EXPECT_TRUE(checked(menu.menu()).isEmpty());

    zoom = 1.0004;
    // The menu does not notice that the variable behind its binding has changed; refresh() reads
    // it again and rebuilds title and ticks.
    menu.refresh();
    EXPECT_EQ(menu.text(), "100%");
    EXPECT_EQ(checked(menu.menu()), QStringList{"100%"});

    fit = ZoomFit::width;
    menu.refresh();
    // The zoom is still within reach of 100%, but the active fit takes the tick away from the
    // preset.
    EXPECT_EQ(checked(menu.menu()), QStringList{"Fit Width"});

    zoom = std::numeric_limits<double>::infinity();
    menu.refresh();
    EXPECT_EQ(menu.text(), "—");
    // With an unshowable zoom the presets disappear while the fit items remain. The dash here is
    // the separator in front of them, not the title's dash.
    EXPECT_EQ(titles(menu.menu()), (QStringList{"—", "Fit Width", "Fit Page"}));
}

TEST(ZoomMenu, showsPageAndFitItemsOnlyWithTheirBindings)
{
    double zoom = 1;
    bool twoPages = false;
    ZoomFit fit = ZoomFit::none;
    // With neither optional binding, the page and fit groups are left out together with their
    // separators.
    ZoomMenu bare(ToolbarBinding<double>::to(zoom), 0.75, 1.25, "Zoom", std::nullopt, std::nullopt, labels);
    EXPECT_EQ(titles(bare.menu()), (QStringList{"75%", "100%", "125%"}));
    EXPECT_EQ(checked(bare.menu()), QStringList{"100%"});

    ZoomMenu full(ToolbarBinding<double>::to(zoom), 0.75, 1.25, "Zoom", ToolbarBinding<bool>::to(twoPages),
                  ToolbarBinding<ZoomFit>::to(fit), labels);
    // Separators stand only between groups, none at the start or the end.
    EXPECT_EQ(titles(full.menu()), (QStringList{"Single Page", "Two Pages", "—", "75%", "100%", "125%", "—",
                                                "Fit Width", "Fit Page"}));
    EXPECT_EQ(checked(full.menu()), (QStringList{"Single Page", "100%"}));
}

TEST(ZoomMenu, choosingItemsWritesTheBindingsInOrder)
{
    QStringList writes;
    double zoom = 1;
    bool twoPages = false;
    ZoomFit fit = ZoomFit::width;
    // These bindings log each write, because the test is about the order of the writes as well as
    // the final values.
    ToolbarBinding<double> zoomBinding{[&] { return zoom; }, [&](double value) {
                                           zoom = value;
                                           writes.append("zoom " + ZoomMenu::percent(value));
                                       }};
    ToolbarBinding<bool> pagesBinding{[&] { return twoPages; }, [&](bool value) {
                                          twoPages = value;
                                          writes.append(value ? "two pages" : "one page");
                                      }};
    ToolbarBinding<ZoomFit> fitBinding{[&] { return fit; }, [&](ZoomFit value) {
                                           fit = value;
                                           writes.append("fit " + rawValue(value));
                                       }};
    ZoomMenu menu(zoomBinding, 0.25, 4, "Zoom", pagesBinding, fitBinding, labels);

    // The checked one-page item: turning it off changes nothing.
    item(menu.menu(), "Single Page")->trigger();
    // trigger() flips the checkable action off first; the menu must treat that as no choice and
    // leave the binding alone.
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_FALSE(twoPages);

    // The checked fit-width item: turning it off leaves no fit.
    item(menu.menu(), "Fit Width")->trigger();
    EXPECT_EQ(writes, QStringList{"fit none"});

    // Brings the ticks back in line with the bindings after the fit was cleared, before the next
    // choice is made.
    menu.refresh();
    writes.clear();
    item(menu.menu(), "150%")->trigger();
    // The fit is cleared before the zoom is written, and it is written even though it is already
    // none at this point.
    EXPECT_EQ(writes, (QStringList{"fit none", "zoom 150%"}));
    // The title follows a choice made in the menu without a call to refresh().
    EXPECT_EQ(menu.text(), "150%");
    // The checked preset: turning it off changes nothing.
    menu.refresh();
    writes.clear();
    item(menu.menu(), "150%")->trigger();
    EXPECT_TRUE(writes.isEmpty());

    item(menu.menu(), "Two Pages")->trigger();
    item(menu.menu(), "Fit Page")->trigger();
    // Choosing a fit writes the fit alone; the zoom binding is not touched.
    EXPECT_EQ(writes, (QStringList{"two pages", "fit page"}));
}

TEST(ZoomMenu, aClickOnTheTitleOpensTheMenuAndAClickOnAnItemChoosesIt)
{
    double zoom = 1;
    auto *menu = new ZoomMenu(ToolbarBinding<double>::to(zoom), 0.5, 2, "Zoom", std::nullopt, std::nullopt, labels);
    Stage stage(menu);
    bool clickedItem = false;
    // Armed before the click, because the click returns only once the menu has closed. The
    // callback runs from the open menu's event loop and does the choosing there.
    QTimer::singleShot(0, [&] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // If no menu opened, clickedItem stays false and the check after the click fails.
        if (!popup)
            return;
        QAction *choice = item(popup, "200%");
        if (choice) {
            clickedItem = true;
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(choice).center());
        }
        // Also closes the menu when the item was not found; otherwise the click below would never
        // return.
        popup->close();
    });
    QTest::mouseClick(menu, Qt::LeftButton);
    EXPECT_TRUE(clickedItem);
    EXPECT_EQ(zoom, 2);
    EXPECT_EQ(menu->text(), "200%");
}

TEST(ZoomControl, readsOutTheTruncatedZoomAndWritesItWhenTheSliderMoves)
{
    double zoom = 1.125;
    ZoomControl control(ToolbarBinding<double>::to(zoom));
    EXPECT_EQ(control.readoutLabel()->text(), "112%");
    EXPECT_EQ(control.slider()->width(), 80);
    EXPECT_EQ(control.readoutLabel()->width(), 36);
    EXPECT_EQ(control.slider()->palette().color(QPalette::Highlight), ZanthTheme::accentBlue().resolved());
    EXPECT_EQ(control.readoutLabel()->palette().color(QPalette::WindowText), ZanthTheme::textSecondary().resolved());
    // The slider maps the range from 0.25 to 4 evenly onto its steps: 0.875 / 3.75 puts 1.125 at
    // about 23 percent of the way. One step of tolerance allows for rounding.
    EXPECT_NEAR(control.slider()->value(), (1.125 - 0.25) / 3.75 * ZoomControl::sliderSteps, 1);

    // triggerAction() moves the slider the way a user's action does, so the write through the
    // binding is part of the test. Both ends must give the exact bounds, with no rounding left
    // over from the steps.
    control.slider()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(zoom, 4);
    EXPECT_EQ(control.readoutLabel()->text(), "400%");
    control.slider()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(zoom, 0.25);

    // Bounds given the wrong way round count as swapped; an unshowable zoom reads "—".
    double wild = std::numeric_limits<double>::quiet_NaN();
    ZoomControl reversed(ToolbarBinding<double>::to(wild), 4, 0.25);
    EXPECT_EQ(reversed.minZoom(), 0.25);
    EXPECT_EQ(reversed.maxZoom(), 4);
    EXPECT_EQ(reversed.readoutLabel()->text(), "—");
    // Showing an unshowable zoom does not write a made-up one back.
    EXPECT_TRUE(std::isnan(wild));
}

TEST(ToolbarControls, drawTogether)
{
    // Declared before the panel, so the variables behind the bindings are still alive while the
    // panel and its controls are destroyed.
    double zoom = 1.25;
    ZoomFit fit = ZoomFit::none;
    QWidget panel;
    panel.setAutoFillBackground(true);
    QPalette background = panel.palette();
    background.setColor(QPalette::Window, ZanthTheme::windowBg().resolved());
    panel.setPalette(background);
    auto *row = new QHBoxLayout(&panel);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    row->addWidget(new TbHoverButton("sidebar.left", "Sidebar"));
    row->addWidget(new TbHoverButton("bold", "Bold", true));
    row->addWidget(new TbHoverButton("italic", "Italic"));
    row->addWidget(new TbTextButton("Aa", "Styles"));
    for (const char *name : {"sidebar.leading", "sidebar.trailing", "eye", "plus", "arrow.up.arrow.down"})
        row->addWidget(new ToolbarSymbol(name, QFont::Normal, false));
    row->addWidget(new ToolbarSwatchIcon("highlighter", Color(QColor(255, 214, 10)), QFont::Normal));
    row->addWidget(new ToolbarSwatchIcon("character", std::nullopt, QFont::Normal));
    // This control and the menu below share one zoom variable, each through its own binding.
    row->addWidget(new ZoomControl(ToolbarBinding<double>::to(zoom)));
    row->addWidget(new ZoomMenu(ToolbarBinding<double>::to(zoom), 0.25, 4, "Zoom", std::nullopt,
                                ToolbarBinding<ZoomFit>::to(fit), labels));
    // Asked to be far too narrow: the glyphs still keep their full size.
    panel.resize(50, 30);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (const QWidget *glyph : panel.findChildren<ToolbarSymbol *>())
        EXPECT_EQ(glyph->size(), glyph->sizeHint());
    for (const QWidget *glyph : panel.findChildren<ToolbarSwatchIcon *>())
        EXPECT_EQ(glyph->size(), glyph->sizeHint());
    const QImage image = panel.grab().toImage();
    // Setting the variable to a folder saves the picture there for a look by eye; the test's
    // result does not depend on it.
    if (const QByteArray folder = qgetenv("TOVEL_GRAB_DIR"); !folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + "/toolbar-controls.png");
    EXPECT_GT(image.width(), 300);
}
