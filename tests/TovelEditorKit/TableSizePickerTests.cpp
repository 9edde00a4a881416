/*
 * Checks the choice of a new table's size, from the fallback without a window to the grid of
 * squares and the caret rectangle. Sizes are pairs of columns and rows, with 1 to 8 columns and 2
 * to 8 rows. Mouse moves and arrow keys change the size held by the grid; a click, Return or Enter
 * hands it to choose, and Escape calls cancel.
 */
#include "TovelEditorKit/TableSizeGrid.h"
#include "TovelEditorKit/TableSizePicker.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

TEST(TableSizePicker, WithoutAVisibleWindowTheDefaultSizeIsChosenAtOnce)
{
    TextView view; // never shown
    std::optional<std::pair<int, int>> chosen;
    // The closure writes to a local variable, and the check follows with no event loop in between,
    // so the callback must run before present returns.
    TableSizePicker::present(view, TableSizePicker::Behavior::transient, [&](int columns, int rows) { chosen = {columns, rows}; });
    EXPECT_EQ(chosen, (std::pair{3, 3}));
}

TEST(TableSizePicker, PointsSelectSizes)
{
    struct Case {
        QPointF point;
        std::optional<std::pair<int, int>> size;
    };
    // Squares start at 12 and repeat every 21. An x of 12 + 20.9 is still within the first step,
    // so column 1; a y of 12 + 68 lies in the fourth, so row 4.
    const Case cases[] = {
        {{12, 12}, std::pair{1, 2}},        // the first row still gives two rows
        {{12 + 20.9, 12 + 3 * 21 + 5}, std::pair{1, 4}}, // the gap right of a square counts as that square
        {{12 + 21, 12 + 21}, std::pair{2, 2}},
        {{12 + 7 * 21 + 17, 12 + 7 * 21 + 17}, std::pair{8, 8}},
        {{12 + 8 * 21, 40}, std::nullopt}, // beyond the eighth square
        {{11.9, 40}, std::nullopt},
        {{40, 11}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TableSizeGrid::cellAt(c.point), c.size) << c.point.x() << "," << c.point.y();

    // Moving changes the size; outside the squares nothing changes.
    TableSizeGrid grid;
    // No button is held: hovering alone has to change the size.
    auto move = [&](QPointF point) {
        QMouseEvent event(QEvent::MouseMove, point, grid.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &event);
    };
    move(QPointF(12 + 21 + 2, 12 + 2));
    EXPECT_EQ(std::pair(grid.columns(), grid.rows()), (std::pair{2, 2}));
    // The y alone would mean row 6, but the x lies outside, so the whole point is dropped and the
    // rows stay too.
    move(QPointF(12 + 8 * 21 + 2, 12 + 5 * 21));
    EXPECT_EQ(std::pair(grid.columns(), grid.rows()), (std::pair{2, 2}));

    // A click on the first row chooses two rows.
    std::optional<std::pair<int, int>> chosen;
    grid.choose = [&](int columns, int rows) { chosen = {columns, rows}; };
    // An x offset of 43 is in the third step (42 to 63), so column 3.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(12 + 2 * 21 + 1, 13));
    EXPECT_EQ(chosen, (std::pair{3, 2}));
    chosen.reset();
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(chosen) << "a click outside the squares chooses nothing";
}

TEST(TableSizePicker, KeysStopAtTheLimits)
{
    TableSizeGrid grid;
    std::optional<std::pair<int, int>> chosen;
    int cancelled = 0;
    grid.choose = [&](int columns, int rows) { chosen = {columns, rows}; };
    grid.cancel = [&] { ++cancelled; };
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(&grid, Qt::Key_Left);
        QTest::keyClick(&grid, Qt::Key_Up);
    }
    EXPECT_EQ(std::pair(grid.columns(), grid.rows()), (std::pair{1, 2}));
    EXPECT_EQ(grid.caption(), QStringLiteral("1 column \u00d7 2 rows"));
    EXPECT_EQ(grid.accessibleValue(), QStringLiteral("1 column, 2 rows"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Grouping);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Table size"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("1 column, 2 rows"));
    // Starting from 1 and 2, ten presses run past 8 both ways, so this also shows that the size
    // does not wrap around.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(&grid, Qt::Key_Right);
        QTest::keyClick(&grid, Qt::Key_Down);
    }
    EXPECT_EQ(grid.caption(), QStringLiteral("8 columns \u00d7 8 rows"));

    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(chosen);
    // The keypad's Enter carries a modifier, which must not keep it from confirming.
    QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(chosen, (std::pair{8, 8}));
    // Without the reset, the value left by Enter would satisfy the check for Return.
    chosen.reset();
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(chosen, (std::pair{8, 8}));
}

TEST(TableSizePicker, CaretRectangle)
{
    TextView view;
    view.resize(300, 200);
    view.setString(QStringLiteral("ab\ncd"));
    view.setSelectedRange({4, 0});
    const QRectF caret = TableSizePicker::caretRect(view);
    // The layout manager answers in container coordinates; adding the container's origin gives
    // view coordinates. Index 4 is the d.
    const QRectF glyph = view.layoutManager()->boundingRectForGlyphRange({4, 1}, view.textContainer()).translated(view.textContainerOrigin());
    EXPECT_EQ(caret, QRectF(glyph.topLeft(), QSizeF(1, glyph.height())));
    // After the last glyph: the last line, at least 16 high.
    view.setSelectedRange({5, 0});
    const QRectF end = TableSizePicker::caretRect(view);
    EXPECT_DOUBLE_EQ(end.width(), 1);
    EXPECT_GE(end.height(), 16);
}
