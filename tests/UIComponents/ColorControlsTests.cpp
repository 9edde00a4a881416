/*
 * Exercises the colour controls with a colour variable owned by the test and bound into them, and
 * with the one dialog that all wells share. A pick in that dialog goes to the bound well, which
 * writes the binding at once; NativeColorWell then reports the change only after a quiet delay,
 * while ToolbarColorButton applies it immediately. The delay runs on a ManualScheduler that the
 * tests advance by hand. Because the dialog is shared state, a test has to bind a well before it
 * picks a colour, and hides the dialog where its visibility matters.
 */
#include "Shared/UIComponents/ColorControls.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Scheduler.h"

#include <QColorDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The user moving the shared dialog to a colour.
void pickInDialog(const QColor &color)
{
    ColorWell::sharedDialog()->setCurrentColor(color);
}

} // namespace

TEST(NativeColorWell, aBurstOfChangesGivesOneReportWithTheLastColourAfterTheQuietDelay)
{
    // Declared before the well, which is handed a pointer to the scheduler, so both outlive it.
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    QColor bound = Qt::black;
    QList<QColor> bindingTrail;
    QList<QColor> reports;
    NativeColorWell::Inputs inputs;
    // The setter keeps a trail of its own, which separates the immediate writes to the binding
    // from the delayed reports.
    inputs.color = {[&] { return bound; }, [&](const QColor &c) { bound = c; bindingTrail.append(c); }};
    inputs.onColorChange = [&](const QColor &c) { reports.append(c); };
    NativeColorWell well(inputs, &scheduler);
    EXPECT_EQ(well.size(), QSize(32, 22));

    // The click binds this well to the shared dialog; without it the picks below would not reach
    // the well.
    QTest::mouseClick(well.well(), Qt::LeftButton);
    ASSERT_EQ(ColorWell::boundWell(), well.well());
    const QList<QColor> burst{Qt::red, Qt::green, Qt::blue};
    // The picks fall at 0, 100 and 200. Each one starts the delay of 200 anew, otherwise red would
    // be reported at 200. Blue is therefore due at 400: the loop ends at 300, 99 more gives 399
    // with no report, and the last 1 brings it.
    for (const QColor &c : burst) {
        pickInDialog(c);
        scheduler.advance(100);
    }
    EXPECT_EQ(bindingTrail, burst);
    EXPECT_TRUE(reports.isEmpty());
    scheduler.advance(99);
    EXPECT_TRUE(reports.isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(reports, QList<QColor>{Qt::blue});

    // The well shows what the binding holds after an update, and the change is not reported.
    bound = Qt::yellow;
    well.updateView(inputs);
    EXPECT_EQ(well.well()->color(), QColor(Qt::yellow));
    scheduler.advance(1000);
    EXPECT_EQ(reports.size(), 1);
}

TEST(NativeColorWell, aWellGoneBeforeTheDelayReportsNothing)
{
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    QColor bound = Qt::black;
    int reports = 0;
    auto well = std::make_unique<NativeColorWell>(
        NativeColorWell::Inputs{ToolbarBinding<QColor>::to(bound), [&](const QColor &) { ++reports; }}, &scheduler);
    well->well()->performClick();
    pickInDialog(Qt::magenta);
    // The pick has been written but its report is still pending; destroying the well must cancel
    // the report and release the dialog, which lives on.
    well.reset();
    scheduler.advance(1000);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(ColorWell::boundWell(), nullptr);
    // A change in the dialog with no well bound goes nowhere.
    pickInDialog(Qt::cyan);
    // Still magenta: the write made before the well went away stays, and cyan never arrives.
    EXPECT_EQ(bound, QColor(Qt::magenta));
}

TEST(ToolbarColorButton, showsTheDisplayColourInTheBarAndLabelUnlessHighlighting)
{
    QColor bound = Qt::red;
    ToolbarColorButton::Inputs inputs{QStringLiteral("A"), Font::systemFont(13), ToolbarBinding<QColor>::to(bound)};
    ToolbarColorButton button(inputs);
    EXPECT_EQ(button.size(), QSize(34, 30));
    EXPECT_EQ(button.barColor(), QColor(Qt::red));
    EXPECT_EQ(button.labelColor(), QColor(Qt::red));
    ToolbarColorButton::Inputs highlight = inputs;
    highlight.isHighlightStyle = true;
    EXPECT_EQ(ToolbarColorButton(highlight).labelColor(), SystemColors::text().resolved());

    struct Case {
        std::optional<QColor> display;
        bool highlight;
        QColor bar;
        QColor label;
    };
    const QColor text = SystemColors::text().resolved();
    // The bar takes the display colour, or the well's red when there is none. The label follows
    // the bar, except in highlight style, where it keeps the text colour.
    for (const Case &c : {Case{QColor(Qt::blue), false, Qt::blue, Qt::blue}, Case{QColor(Qt::blue), true, Qt::blue, text},
                          Case{std::nullopt, true, Qt::red, text}, Case{std::nullopt, false, Qt::red, Qt::red}}) {
        button.updateColor(Qt::red, c.display, c.highlight);
        // The display colour changes only what is drawn; the well keeps the real one.
        EXPECT_EQ(button.colorWell()->color(), QColor(Qt::red));
        EXPECT_EQ(button.barColor(), c.bar);
        EXPECT_EQ(button.labelColor(), c.label);
        EXPECT_EQ(button.textLabel()->palette().color(QPalette::WindowText), c.label);
    }

    button.resize(button.sizeHint());
    // The bar is 5 high and stands 3 above the bottom; the well along the bottom stays unseen.
    const QImage drawn = button.grab().toImage();
    // Samples the middle column of the 34 wide button. The last case above left the bar red, so in
    // a height of 30 the rows 22 to 26 are red and 27 to 29 are not.
    const auto red = [&](int y) { return drawn.pixelColor(17, y).rgb() == QColor(Qt::red).rgb(); };
    EXPECT_FALSE(red(21));
    EXPECT_TRUE(red(22));
    EXPECT_TRUE(red(26));
    EXPECT_FALSE(red(27));
    EXPECT_FALSE(red(29));
}

TEST(ToolbarColorButton, theStripOpensAPickerAndTheLabelAppliesTheColourAgain)
{
    QColor bound = Qt::darkGreen;
    QList<QColor> applied;
    int pickerOpenings = 0;
    ToolbarColorButton::Inputs inputs{QStringLiteral("A"), Font::systemFont(13), ToolbarBinding<QColor>::to(bound), std::nullopt,
                                      [&](const QColor &c) { applied.append(c); }, false, [&] { ++pickerOpenings; }};
    ToolbarColorButton withPicker(inputs);
    // y = 25 hits the colour strip, which calls the picker callback and applies nothing; y = 8
    // hits the label, which applies the bound colour and opens nothing.
    QTest::mouseClick(&withPicker, Qt::LeftButton, {}, QPoint(17, 25));
    EXPECT_EQ(pickerOpenings, 1);
    EXPECT_TRUE(applied.isEmpty());
    QTest::mouseClick(&withPicker, Qt::LeftButton, {}, QPoint(17, 8));
    EXPECT_EQ(applied, QList<QColor>{Qt::darkGreen});
    EXPECT_EQ(pickerOpenings, 1);

    // The dialog is shared, so it is hidden first; its being visible further down can then only
    // come from the click on the strip.
    ColorWell::sharedDialog()->hide();
    // With no callback for the picker, the strip falls back to the button's own well and the
    // shared dialog.
    inputs.onOpenPicker = nullptr;
    ToolbarColorButton withoutPicker(inputs);
    QTest::mouseClick(&withoutPicker, Qt::LeftButton, {}, QPoint(3, 29));
    EXPECT_TRUE(ColorWell::sharedDialog()->isVisible());
    EXPECT_EQ(ColorWell::boundWell(), withoutPicker.colorWell());
    // A colour picked in the dialog is written, then applied at once.
    pickInDialog(Qt::darkBlue);
    EXPECT_EQ(bound, QColor(Qt::darkBlue));
    EXPECT_EQ(applied.last(), QColor(Qt::darkBlue));
    ColorWell::sharedDialog()->hide();
    EXPECT_EQ(&UndoBox::shared(), &UndoBox::shared());
}
