/*
 * Tests two painted controls, a row of segments and a stepper, by clicking at points inside them,
 * comparing grabbed pixels and acting through their accessibility interfaces. The controls are not
 * shown in a window; they are given a size and grabbed directly. The segmented control reads its
 * selection through the binding, so changing the variable between two grabs gives one picture with
 * the pill and one without. Clicks and accessibility actions must lead to the same writes and
 * callbacks.
 */
#include "Shared/UIComponents/MockControls.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

QList<MockSegmentedControl::Item> threeItems()
{
    return {{1, QStringLiteral("Left")}, {2, QStringLiteral("Centre")}, {3, QStringLiteral("Right")}};
}

} // namespace

TEST(MockSegmentedControl, segmentsShareTheInnerWidthOrHugTheirTitles)
{
    QVariant selection = 2;
    MockSegmentedControl shared(QStringLiteral("Alignment"), ToolbarBinding<QVariant>::to(selection), threeItems(), false, 1);
    // The segments share 300 less 2 at either end: 296 / 3 is about 98.67 each, from 2 to 298.
    shared.resize(300, shared.sizeHint().height());
    const QList<QRectF> equal = shared.segmentRects();
    ASSERT_EQ(equal.size(), 3);
    for (const QRectF &segment : equal)
        EXPECT_DOUBLE_EQ(segment.width(), (300 - 4) / 3.0);
    EXPECT_DOUBLE_EQ(equal.first().left(), 2);
    EXPECT_DOUBLE_EQ(equal.last().right(), 298);
    // Item 1 holds the selected value 2, so its title is heavier. In the control that hugs its
    // titles the selected one keeps the normal weight.
    EXPECT_EQ(shared.titleFont(1).weight(), QFont::Medium);
    EXPECT_EQ(shared.titleFont(0).weight(), QFont::Normal);

    MockSegmentedControl fitted(QStringLiteral("Alignment"), ToolbarBinding<QVariant>::to(selection), threeItems(), true, 1);
    fitted.resize(fitted.sizeHint());
    const QList<QRectF> hugging = fitted.segmentRects();
    for (int i = 0; i < 3; ++i) {
        // The title's width is rounded up before 20 is added for padding, so the font's fractions
        // do not reach the segment's width.
        EXPECT_DOUBLE_EQ(hugging[i].width(), std::ceil(Font::systemFont(12).width(threeItems()[i].title)) + 20);
        EXPECT_EQ(fitted.titleFont(i).weight(), QFont::Normal);
    }
    EXPECT_EQ(fitted.sizeHint().width(), int(std::ceil(hugging.last().right() + 2)));
}

TEST(MockSegmentedControl, aTapSelectsItsSegmentAndAnUnknownSelectionShowsNoPill)
{
    QVariant selection = 2;
    QList<QVariant> writes;
    ToolbarBinding<QVariant> binding{[&] { return selection; }, [&](const QVariant &v) { selection = v; writes.append(v); }};
    MockSegmentedControl control(QStringLiteral("Alignment"), binding, threeItems(), false, 1);
    control.resize(300, control.sizeHint().height());
    const QList<QRectF> rects = control.segmentRects();
    QTest::mouseClick(&control, Qt::LeftButton, {}, rects[2].center().toPoint());
    // A click on the segment already selected writes its value again; an unchanged choice is not
    // filtered out.
    QTest::mouseClick(&control, Qt::LeftButton, {}, rects[2].center().toPoint());
    EXPECT_EQ(writes, (QList<QVariant>{3, 3}));
    EXPECT_EQ(control.selectedIndex(), 2);

    const QImage withPill = control.grab().toImage();
    // No item has the value 9. The binding reads the variable anew on each call, so the control
    // needs no notice of the change.
    selection = 9;
    EXPECT_EQ(control.selectedIndex(), -1);
    const QImage withoutPill = control.grab().toImage();
    // The pill is lighter than the track in the light look.
    const QPoint inPill = (rects[2].topLeft() + QPointF(4, rects[2].height() / 2)).toPoint();
    EXPECT_GT(qGray(withPill.pixel(inPill)), qGray(withoutPill.pixel(inPill)));

    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Alignment"));
    ASSERT_EQ(group->childCount(), 3);
    // The variable still holds 9, so no child may report itself checked.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(group->child(i)->state().checked);
    QAccessibleInterface *centre = group->child(1);
    EXPECT_EQ(centre->role(), QAccessible::RadioButton);
    EXPECT_EQ(centre->text(QAccessible::Name), QStringLiteral("Centre"));
    // Pressing the child writes its value through the same binding as a click, and its checked
    // state then follows.
    centre->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(selection, QVariant(2));
    EXPECT_TRUE(centre->state().checked);
}

TEST(MockSegmentedControl, thePillCastsASoftShadowOfOneSizeAtAnyScale)
{
    // How much darker each row under the pill's centre is than with no pill, from its lower edge down.
    const auto falloff = [](qreal scale) {
        QVariant selection = 2;
        MockSegmentedControl control(QStringLiteral("Alignment"), ToolbarBinding<QVariant>::to(selection), threeItems(), false, scale);
        control.resize(300, control.sizeHint().height());
        const QRectF pill = control.segmentRects()[1];
        const QImage with = control.grab().toImage();
        selection = 9;
        const QImage without = control.grab().toImage();
        std::vector<int> darker;
        const int x = int(pill.center().x());
        // Covers the rows between the pill's lower edge and the control's. Subtracting the two
        // pictures cancels what both have in common, so a positive value is the shadow alone.
        for (int y = int(std::ceil(pill.bottom())); y < control.height(); ++y)
            darker.push_back(qGray(without.pixel(x, y)) - qGray(with.pixel(x, y)));
        return darker;
    };
    const std::vector<int> atTwo = falloff(2);
    const std::string shown = testing::PrintToString(atTwo);
    ASSERT_GE(atTwo.size(), 3);
    // A blurred edge: several rows, each lighter than the one above, not one or two flat plates.
    EXPECT_GT(atTwo[0], atTwo[1]) << shown;
    EXPECT_GT(atTwo[1], atTwo[2]) << shown;
    EXPECT_GT(atTwo[2], 0) << shown;
    // 0.12 * 255 is 30.6, rounded up to 31: the first row may be darkened by no more than black at
    // 12% would darken white.
    EXPECT_LE(atTwo[0], int(std::ceil(0.12 * 255))) << shown;
    const std::vector<int> atThree = falloff(3);
    // The larger scale has at least as many rows below the pill. Those that both have must agree
    // to within one grey level, so the shadow does not grow with the scale.
    ASSERT_GE(atThree.size(), atTwo.size());
    for (size_t i = 0; i < atTwo.size(); ++i)
        EXPECT_NEAR(atThree[i], atTwo[i], 1) << "row " << i << ": " << shown << " against " << testing::PrintToString(atThree);
}

TEST(MockStepperGlyph, halvesAndAccessibilityActionsStepTheValue)
{
    int value = 0;
    // The first callback belongs to the upper half of the 44 high glyph and the second to the
    // lower: two clicks at 5 and one at 40 leave the value at 1.
    MockStepperGlyph glyph(QStringLiteral("Size"), 2, [&] { ++value; }, [&] { --value; });
    EXPECT_EQ(glyph.size(), QSize(30, 44));
    EXPECT_DOUBLE_EQ(glyph.strokeWidth(), 2);
    QTest::mouseClick(&glyph, Qt::LeftButton, {}, QPoint(15, 5));
    QTest::mouseClick(&glyph, Qt::LeftButton, {}, QPoint(15, 5));
    QTest::mouseClick(&glyph, Qt::LeftButton, {}, QPoint(15, 40));
    EXPECT_EQ(value, 1);

    QAccessibleInterface *stepper = QAccessible::queryAccessibleInterface(&glyph);
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->role(), QAccessible::SpinBox);
    EXPECT_EQ(stepper->text(QAccessible::Name), QStringLiteral("Size"));
    stepper->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    stepper->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    stepper->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    // A press names no direction and must change nothing: from 1, two steps up and one down give
    // 2.
    stepper->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(value, 2);

    // Chevrons: ink at the tips, none between them.
    const QImage drawn = glyph.grab().toImage();
    // (15, 22) is the middle of the 30 by 44 glyph, so the rows looked at are 13, 30 and 22.
    const int cx = 15;
    const int cy = 22;
    // A pixel counts as ink if it is more than 20 grey levels darker than the one near the corner,
    // which serves as background.
    const auto inked = [&](int y) { return qGray(drawn.pixel(cx, y)) < qGray(drawn.pixel(1, 1)) - 20; };
    EXPECT_TRUE(inked(cy - 9));
    EXPECT_TRUE(inked(cy + 8));
    EXPECT_FALSE(inked(cy));
}
