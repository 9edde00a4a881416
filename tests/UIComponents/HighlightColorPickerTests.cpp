/*
 * Tests the highlight colour picker in its two looks, with Stage as the host that owns the bound
 * colour and logs each report. A chosen colour is written to the binding, reported and remembered,
 * and the popover closes. The remembered colour outlives the clearing of the binding and is
 * offered again: by the swatch itself in the bordered look, by a "lastUsed" row in the toolbar
 * look. The grid exists only while there is a popover, so a test opens it before it asks for cells
 * or rows. Strings and system settings are shared, and tests that replace them put others back at
 * the end.
 */
#include "Shared/UIComponents/HighlightColorPicker.h"
#include "Shared/UIComponents/Popover.h"
#include "Shared/Themes/SystemSettings.h"
#include "Themes/FakeSettingsPortal.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using MaybeColor = std::optional<QColor>;

// A shown picker over a colour the test owns, with every report recorded.
struct Stage {
    // The binding refers to this member and the callbacks capture `this`, so a Stage must not be
    // moved once built. The picker comes last and is destroyed before the data it uses.
    MaybeColor color;
    QList<MaybeColor> reports;
    int customRequests = 0;
    std::unique_ptr<HighlightColorPicker> picker;

    explicit Stage(ToolbarPopUpChrome chrome, MaybeColor start = std::nullopt) : color(start)
    {
        HighlightColorPicker::Inputs inputs;
        inputs.color = ToolbarBinding<MaybeColor>::to(color);
        inputs.onColorChange = [this](const MaybeColor &c) { reports.append(c); };
        inputs.onCustomColourRequested = [this] { ++customRequests; };
        inputs.chrome = chrome;
        picker = std::make_unique<HighlightColorPicker>(inputs);
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    }

    QWidget *grid() const { return picker->popover() ? picker->popover()->content() : nullptr; }
    // Needs an open popover, as the grid is used without a null check. The colour cells are told
    // from the rows below them by type: the rows are QToolButtons and are left out. The order is
    // the one in which the cells are children of the grid, and the tests use the index to look up
    // the preset.
    QList<QAbstractButton *> cells() const
    {
        QList<QAbstractButton *> found;
        for (QAbstractButton *button : grid()->findChildren<QAbstractButton *>()) {
            if (!qobject_cast<QToolButton *>(button))
                found.append(button);
        }
        return found;
    }
    // Finds a row by its object name; null means the grid has no such row, which is how the tests
    // check that "lastUsed" is absent. Needs an open popover too.
    QToolButton *row(const char *name) const { return grid()->findChild<QToolButton *>(QString::fromUtf8(name)); }
};

// Renders the swatch onto a transparent image without its window background, so the alpha read
// back is that of the swatch's own drawing. The point lies inside the outline: it is 0 when only
// the dashes are drawn.
QColor swatchPixel(HighlightColorPicker &picker)
{
    QWidget *swatch = picker.swatchButton();
    QImage image(swatch->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    swatch->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(6, 8);
}

} // namespace

TEST(HighlightColorPicker, borderedSwatchOpensTheGridUntilAColourExistsThenAppliesOrRemovesIt)
{
    Stage stage(ToolbarPopUpChrome::bordered);
    // Nothing to apply: a dashed outline, and the swatch toggles the popover.
    EXPECT_EQ(swatchPixel(*stage.picker).alpha(), 0);
    stage.picker->swatchButton()->click();
    ASSERT_TRUE(stage.picker->showPopover());
    EXPECT_EQ(stage.row("lastUsed"), nullptr);
    stage.picker->swatchButton()->click();
    EXPECT_FALSE(stage.picker->showPopover());

    stage.picker->chevronButton()->click();
    ASSERT_TRUE(stage.picker->showPopover());
    // Cell 1 must carry preset 1; the click writes it, reports it once and closes the popover.
    QTest::mouseClick(stage.cells()[1], Qt::LeftButton);
    const QColor green = HighlightColorPicker::presetColors()[1].color;
    EXPECT_EQ(stage.color, green);
    EXPECT_EQ(stage.reports, QList<MaybeColor>{green});
    EXPECT_FALSE(stage.picker->showPopover());

    // A current colour: the swatch reports removal and leaves the binding to the host.
    stage.picker->swatchButton()->click();
    EXPECT_EQ(stage.reports.last(), std::nullopt);
    EXPECT_EQ(stage.color, green);
    // Plays the host's part: the swatch only asked for the removal, so the colour stays green
    // until the owner clears it and updates the picker.
    stage.color.reset();
    stage.picker->updateView();
    const QColor faded = swatchPixel(*stage.picker);
    // With no current colour the swatch shows the remembered green at 0.4 opacity. The tolerances
    // allow for rounding to 8 bits, which weighs more on the colour channels at low alpha.
    EXPECT_NEAR(faded.alphaF(), 0.4, 0.02);
    EXPECT_NEAR(faded.red(), green.red(), 3);
    EXPECT_NEAR(faded.green(), green.green(), 3);
    EXPECT_NEAR(faded.blue(), green.blue(), 3);
    // A remembered colour is enough for the swatch to apply it, so the popover stays closed,
    // unlike at the start of the test.
    stage.picker->swatchButton()->click();
    EXPECT_EQ(stage.reports.last(), green);
    EXPECT_FALSE(stage.picker->showPopover());
}

TEST(HighlightColorPicker, aColourCloseToAPresetTicksThatCell)
{
    struct Case {
        QColor color;
        int ticked;
    };
    // The first two cases are one colour in RGB and in HSV, so the match must not depend on how
    // the colour is stored; the CMYK case checks the same for cell 7. Taking 0.03 off the red is
    // already too far, and -1, which equals no index, then expects every cell to be unticked.
    for (const Case &c : {Case{QColor::fromRgbF(0.97f, 0.93f, 0.42f), 0}, Case{QColor::fromRgbF(0.97f, 0.93f, 0.42f).toHsv(), 0},
                          Case{QColor::fromRgbF(0.94f, 0.93f, 0.42f), -1}, Case{QColor::fromRgbF(0.86f, 0.84f, 0.86f).toCmyk(), 7}}) {
        Stage stage(ToolbarPopUpChrome::bordered, c.color);
        stage.picker->chevronButton()->click();
        const QList<QAbstractButton *> cells = stage.cells();
        // Stops the test before the loop can index past a shorter list.
        ASSERT_EQ(cells.size(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(cells[i]->isChecked(), i == c.ticked) << c.color.name().toStdString() << " cell " << i;
    }
}

TEST(HighlightColorPicker, replacementStringsLabelTheGridAndShortListsFallBackToPresetNames)
{
    // strings() hands out a reference to shared strings, so they are saved here and restored at
    // the end. The checks in between are EXPECTs, which carry on after a failure; an ASSERT would
    // return early and leave the German texts to later tests.
    const HighlightColorPicker::Strings saved = HighlightColorPicker::strings();
    HighlightColorPicker::strings() = {{QStringLiteral("Gelb"), QStringLiteral("Grün")}, QStringLiteral("Eigene…"),
                                       QStringLiteral("Keine"), QStringLiteral("Zuletzt")};
    Stage stage(ToolbarPopUpChrome::bordered);
    stage.picker->chevronButton()->click();
    const QList<QAbstractButton *> cells = stage.cells();
    EXPECT_EQ(cells[0]->toolTip(), QStringLiteral("Gelb"));
    EXPECT_EQ(cells[1]->accessibleName(), QStringLiteral("Grün"));
    // Only two names were given, so the third cell falls back to its preset name.
    EXPECT_EQ(cells[2]->toolTip(), QStringLiteral("Cyan"));
    EXPECT_EQ(stage.row("customColour")->text(), QStringLiteral("Eigene…"));
    EXPECT_EQ(stage.row("noHighlight")->text(), QStringLiteral("Keine"));
    HighlightColorPicker::strings() = saved;
    EXPECT_EQ(HighlightColorPicker::strings().customColour, QStringLiteral("Custom Colour…"));
}

TEST(HighlightColorPicker, toolbarLookOpensOnClickAndSecondaryClickAndOffersTheLastUsedColour)
{
    Stage stage(ToolbarPopUpChrome::toolbar);
    EXPECT_EQ(stage.picker->chevronButton(), nullptr);
    EXPECT_EQ(stage.picker->swatchButton()->toolTip(), QStringLiteral("Choose Highlight Color"));
    // With no current and no remembered colour, the glyph takes the default.
    EXPECT_EQ(stage.picker->toolbarGlyphColor(), HighlightColorPicker::toolbarDefault());
    EXPECT_EQ(HighlightColorPicker::toolbarDefault(), QColor(255, 214, 0));

    QTest::mouseClick(stage.picker->swatchButton(), Qt::RightButton);
    ASSERT_TRUE(stage.picker->showPopover());
    EXPECT_EQ(stage.row("lastUsed"), nullptr);
    // Opening again keeps it open.
    stage.picker->setShowPopover(true);
    EXPECT_TRUE(stage.picker->showPopover());
    QTest::mouseClick(stage.cells()[5], Qt::LeftButton);
    const QColor purple = HighlightColorPicker::presetColors()[5].color;
    EXPECT_EQ(stage.picker->toolbarGlyphColor(), purple);

    stage.color.reset();
    stage.picker->updateView();
    EXPECT_EQ(stage.picker->toolbarGlyphColor(), purple);
    // A remembered colour does not turn this swatch into an apply button as in the bordered look:
    // a click still opens the grid, which now has the "lastUsed" row.
    stage.picker->swatchButton()->click();
    ASSERT_TRUE(stage.picker->showPopover());
    ASSERT_NE(stage.row("lastUsed"), nullptr);
    EXPECT_EQ(stage.row("lastUsed")->text(), QStringLiteral("Last Used"));
    stage.row("lastUsed")->click();
    EXPECT_EQ(stage.color, purple);
    EXPECT_EQ(stage.reports.last(), purple);
    EXPECT_FALSE(stage.picker->showPopover());

    // "No Highlight" clears and reports, keeping the last colour; "Custom Colour…" closes first.
    stage.picker->setShowPopover(true);
    // Here the picker clears the binding itself, whereas the bordered swatch leaves that to the
    // host.
    stage.row("noHighlight")->click();
    EXPECT_EQ(stage.color, std::nullopt);
    EXPECT_EQ(stage.reports.last(), std::nullopt);
    EXPECT_EQ(stage.picker->lastAppliedColor(), purple);
    EXPECT_FALSE(stage.picker->showPopover());
    stage.picker->setShowPopover(true);
    // Asking for a custom colour only notifies the host. No colour has been chosen yet, so the
    // number of reports must stay the same.
    const int reportsBefore = int(stage.reports.size());
    stage.row("customColour")->click();
    EXPECT_EQ(stage.customRequests, 1);
    EXPECT_FALSE(stage.picker->showPopover());
    EXPECT_EQ(stage.reports.size(), reportsBefore);
}

TEST(HighlightColorPicker, toolbarLooksShowMenuActionOpensThePopover)
{
    Stage stage(ToolbarPopUpChrome::toolbar);
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(stage.picker->swatchButton());
    ASSERT_NE(button, nullptr);
    QAccessibleActionInterface *actions = button->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(stage.picker->showPopover());
    // A second call must leave the popover open; an action that toggled would close it here.
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(stage.picker->showPopover());
}

TEST(HighlightColorPicker, thePopoverFadesInOnlyWithMotionOn)
{
    for (bool reduce : {false, true}) {
        // The setting has to be in place before the popover opens, as that is when the fade is
        // chosen.
        SystemSettings::shared().setPortal(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), reduce ? 1u : 0u));
        Stage stage(ToolbarPopUpChrome::toolbar);
        stage.picker->setShowPopover(true);
        ASSERT_TRUE(stage.picker->popover());
        // Read straight after opening, with no event loop in between: a fade that has just begun
        // is still below 1.0, while with reduced motion the popover is opaque at once.
        EXPECT_EQ(stage.picker->popover()->windowOpacity() == 1.0, reduce) << reduce;
    }
    // The settings are shared by the whole process, so a fresh portal replaces the one that asks
    // for reduced motion before other tests run.
    SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
}
