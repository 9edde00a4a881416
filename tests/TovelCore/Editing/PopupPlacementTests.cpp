/*
 * Checks where a popup is put next to the caret, and the names and traits of the editor's view
 * modes. Each placement row gives caret, pane and popup height and expects an offset from the
 * pane's top left corner: below the caret if the popup fits there, else above, else pinned to the
 * pane.
 */
#include "TovelCore/Editing/EditorViewMode.h"
#include "TovelCore/Editing/PopupPlacement.h"

#include <gtest/gtest.h>

TEST(PopupPlacementTest, PlacesBelowAboveOrPinned)
{
    struct Case {
        const char *name;
        QRectF caret;
        QRectF pane;
        qreal height;
        QPointF expected;
    };
    // The caret's y counts up from the bottom while the expected y counts down from the top. Below
    // a caret at 500 that is 600 - 500 + 6 = 106; above a caret at 50 it is 600 - 50 - 18 - 8 -
    // 258 = 266.
    const QRectF pane(0, 0, 800, 600);
    const QList<Case> cases = {
        {"unmeasured pane", {100, 500, 2, 18}, {}, 258, {0, 0}},
        {"zero-height pane", {100, 500, 2, 18}, {0, 0, 800, 0}, 258, {0, 0}},
        {"fits under the caret", {100, 500, 2, 18}, pane, 258, {100, 106}},
        {"goes above, bottom 8 over the caret", {100, 50, 2, 18}, pane, 258, {100, 266}},
        // below 306: too low; above 306-500-18-14 < 8: pinned 8 over the bottom.
        {"fits neither: pinned above the bottom", {100, 300, 2, 18}, pane, 500, {100, 92}},
        {"taller than the pane: never nearer than 8 to the top", {100, 300, 2, 18}, pane, 700, {100, 8}},
        {"caret left of the pane", {-40, 500, 2, 18}, pane, 258, {0, 106}},
        {"caret near the right edge", {790, 500, 2, 18}, pane, 258, {800 - 268, 106}},
        {"offset pane", {350, 700, 2, 18}, {300, 200, 800, 600}, 100, {50, 106}},
        {"pane 268 wide leaves x alone", {-30, 500, 2, 18}, {0, 0, 268, 600}, 258, {-30, 106}},
        {"narrower pane leaves x alone", {250, 500, 2, 18}, {0, 0, 200, 600}, 258, {250, 106}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF got = PopupPlacement::offset(c.caret, c.pane, c.height);
        EXPECT_DOUBLE_EQ(got.x(), c.expected.x());
        EXPECT_DOUBLE_EQ(got.y(), c.expected.y());
    }
}

TEST(EditorViewModeTest, RawValuesAndTraits)
{
    EXPECT_EQ(EditorViewModes::fromRawValue("source"), EditorViewMode::source);
    // Raw values match by exact case, and an unknown one gives no mode instead of a default.
    EXPECT_EQ(EditorViewModes::fromRawValue("Write"), std::nullopt);
    EXPECT_EQ(EditorViewModes::fromRawValue(""), std::nullopt);
    for (EditorViewMode mode : EditorViewModes::allCases())
        EXPECT_EQ(EditorViewModes::fromRawValue(EditorViewModes::rawValue(mode)), mode);
    EXPECT_EQ(EditorViewModes::menuKey(EditorViewMode::read), "2");
    EXPECT_EQ(EditorViewModes::label(EditorViewMode::source), "Source");
    EXPECT_FALSE(EditorViewModes::isEditable(EditorViewMode::read));
    EXPECT_TRUE(EditorViewModes::showsLineNumbers(EditorViewMode::source));
    EXPECT_FALSE(EditorViewModes::rendersMarkdown(EditorViewMode::source));
}
