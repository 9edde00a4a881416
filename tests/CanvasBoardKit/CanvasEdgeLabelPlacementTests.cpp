#include "Shared/CanvasBoardKit/CanvasEdgeLabelPlacement.h"

#include <gtest/gtest.h>

using CanvasEdgeLabelPlacement::Curve;

namespace {

// A straight curve along y = 0 from x = 0 to 100, whose point at t lies at x = 100 t; its normal
// points down (+y).
const Curve line{{0, 0}, {100.0 / 3, 0}, {200.0 / 3, 0}, {100, 0}};

void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_EQ(actual.size(), expected.size());
}

} // namespace

TEST(CanvasEdgeLabelPlacement, CurvePointAndNormal)
{
    const auto [middle, normal] = line.point(0.5);
    EXPECT_NEAR(middle.x(), 50, 1e-9);
    EXPECT_NEAR(normal.x(), 0, 1e-12);
    EXPECT_NEAR(normal.y(), 1, 1e-12);
    EXPECT_EQ(line.midpoint(), middle);
    const Curve still{{4, 4}, {4, 4}, {4, 4}, {4, 4}};
    EXPECT_EQ(still.point(0.3).second, QPointF(0, 1));
    const Curve arc{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const auto [top, across] = arc.point(0.5);
    EXPECT_NEAR(top.y(), 75, 1e-9);
    EXPECT_NEAR(across.y(), 1, 1e-12); // moving in +x there: the normal is +y
}

TEST(CanvasEdgeLabelPlacement, PillGoesToTheNearestClearPlace)
{
    const QSizeF size(10, 6);
    // Nothing in the way: the middle.
    expectRect(CanvasEdgeLabelPlacement::pill(size, line, {}, {}, 0), QRectF(45, -3, 10, 6));

    // A card above the line covers the middle; half a pill's height down (f = 0.5, 3 away) is
    // clear and nearer than the place just below the card (3.5 away).
    expectRect(CanvasEdgeLabelPlacement::pill(size, line, {QRectF(30, -20, 40, 20)}, {}, 0), QRectF(45, 0, 10, 6));

    // A strip along the line: every place on or beside the curve nearer than 6 overlaps it, while
    // just above and just below it are both 4 away; the first made, above, wins.
    expectRect(CanvasEdgeLabelPlacement::pill(size, line, {QRectF(0, -0.5, 100, 1)}, {}, 0), QRectF(45, -7, 10, 6));
    // Labels give the same places beside them.
    expectRect(CanvasEdgeLabelPlacement::pill(size, line, {}, {QRectF(0, -0.5, 100, 1)}, 0), QRectF(45, -7, 10, 6));

    // With a clearance the pill keeps away from the strip by it (and the half unit).
    expectRect(CanvasEdgeLabelPlacement::pill(size, line, {QRectF(0, -0.5, 100, 1)}, {}, 2), QRectF(45, -9, 10, 6));
    // Below 0 the clearance counts as 0.
    expectRect(CanvasEdgeLabelPlacement::pill(size, line, {QRectF(0, -0.5, 100, 1)}, {}, -2), QRectF(45, -7, 10, 6));
}

TEST(CanvasEdgeLabelPlacement, BesideAnOverlappedCardTheNearestSideWins)
{
    // A large card around the whole curve: only the four places beside it are clear, and the
    // right one is nearest the middle (455.5 against 503.5 above and below, 555.5 left).
    const QList<QRectF> around{QRectF(-500, -500, 1000, 1000)};
    expectRect(CanvasEdgeLabelPlacement::pill({10, 6}, line, around, {}, 0), QRectF(500.5, -3, 10, 6));
}

TEST(CanvasEdgeLabelPlacement, NoClearPlaceTiesOnCardsAndDecidesByLabels)
{
    // The large card again, with the places beside it blocked: every candidate covers 60 of card,
    // a tie, so labels decide. A label on the middle: the nearest place clear of it is one pill
    // height along the normal (f = 1, 6 away), taken before the equal one on the other side.
    const QList<QRectF> cards{QRectF(-500, -500, 1000, 1000), QRectF(0, -600, 100, 100), QRectF(0, 500, 100, 100),
                              QRectF(-600, -50, 100, 100), QRectF(500, -50, 100, 100)};
    expectRect(CanvasEdgeLabelPlacement::pill({10, 6}, line, cards, {QRectF(45, -3, 10, 6)}, 0), QRectF(45, 3, 10, 6));
}
