#include "Shared/CanvasKit/CanvasConnectionTarget.h"
#include "Shared/CanvasKit/CanvasEdgeGeometry.h"
#include "Shared/CanvasKit/CanvasPlacement.h"
#include "Shared/CanvasKit/CanvasSnapping.h"

#include <QLineF>
#include <gtest/gtest.h>

namespace {

using Side = CanvasDocument::Side;
using CanvasConnectionTarget::Anchor;
using CanvasConnectionTarget::Card;

// A card whose four dots sit at its side anchors.
Card card(const QString &id, const QRectF &rect, bool covers = false)
{
    Card result{id, rect, covers, {}};
    for (Side side : CanvasDocument::allSides())
        result.anchors.append(Anchor{side, CanvasEdgeGeometry::anchor(rect, side)});
    return result;
}

std::string text(const QPointF &point) { return "(" + std::to_string(point.x()) + ", " + std::to_string(point.y()) + ")"; }

} // namespace

// MARK: - Edge geometry

TEST(CanvasEdgeGeometry, AnchorsAndOffsetsFollowYGrowingDownwards)
{
    const QRectF rect(10, 20, 100, 50);
    struct Case {
        Side side;
        QPointF anchor;
        QPointF outwards;
    };
    const Case cases[] = {
        {Side::top, QPointF(60, 20), QPointF(60, 15)},
        {Side::right, QPointF(110, 45), QPointF(115, 45)},
        {Side::bottom, QPointF(60, 70), QPointF(60, 75)},
        {Side::left, QPointF(10, 45), QPointF(5, 45)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CanvasEdgeGeometry::anchor(rect, c.side), c.anchor);
        EXPECT_EQ(CanvasEdgeGeometry::offset(c.anchor, c.side, 5), c.outwards);
    }
}

TEST(CanvasEdgeGeometry, TheFacingSideGoesByCentresAndVerticalWinsATie)
{
    const QRectF origin(0, 0, 100, 100);
    struct Case {
        QPointF centreOffset;
        Side side;
    };
    const Case cases[] = {
        {QPointF(100, 100), Side::bottom}, {QPointF(100, -100), Side::top}, {QPointF(101, -100), Side::right},
        {QPointF(-101, 100), Side::left},  {QPointF(0, 0), Side::top},      {QPointF(-100, 100), Side::bottom},
    };
    for (const Case &c : cases) {
        const QRectF other = origin.translated(c.centreOffset);
        EXPECT_EQ(CanvasEdgeGeometry::nearestSide(origin, other), c.side) << text(c.centreOffset);
        EXPECT_EQ(CanvasConnectionTarget::floatingSide(origin, other), c.side) << text(c.centreOffset);
    }
}

TEST(CanvasEdgeGeometry, CurvesLeaveAndArriveAtFacingSidesWithAControlDistanceOfAtLeastFifty)
{
    const QRectF left(0, 0, 100, 60);
    const QRectF right(400, 0, 100, 60); // 300 between them
    const auto curve = CanvasEdgeGeometry::curve(left, std::nullopt, right, std::nullopt);
    EXPECT_EQ(curve.fromSide, Side::right);
    EXPECT_EQ(curve.toSide, Side::left);
    EXPECT_EQ(curve.start, QPointF(100, 30));
    EXPECT_EQ(curve.end, QPointF(400, 30));
    EXPECT_DOUBLE_EQ(curve.control1.x(), 100 + 114);
    EXPECT_DOUBLE_EQ(curve.control2.x(), 400 - 114);
    EXPECT_EQ(curve.point(0), curve.start);
    EXPECT_EQ(curve.point(1), curve.end);
    EXPECT_EQ(curve.midpoint(), QPointF(250, 30));

    // Ends 80 apart: the least control distance. Given sides are kept.
    const auto near = CanvasEdgeGeometry::curve(left, Side::bottom, QRectF(0, 140, 100, 60), Side::top);
    EXPECT_EQ(near.start, QPointF(50, 60));
    EXPECT_EQ(near.end, QPointF(50, 140));
    EXPECT_EQ(near.control1, QPointF(50, 110));
    EXPECT_EQ(near.control2, QPointF(50, 90));
    const auto pinned = CanvasEdgeGeometry::curve(left, Side::top, right, std::nullopt);
    EXPECT_EQ(pinned.fromSide, Side::top);
    EXPECT_EQ(pinned.toSide, Side::left);
}

TEST(CanvasEdgeGeometry, ArrowheadsPointIntoTheCard)
{
    struct Case {
        Side side;
        QList<QPointF> points;
    };
    const Case cases[] = {
        {Side::left, {QPointF(0, 0), QPointF(-10, -5), QPointF(-10, 5)}},
        {Side::right, {QPointF(0, 0), QPointF(10, -5), QPointF(10, 5)}},
        {Side::top, {QPointF(0, 0), QPointF(-5, -10), QPointF(5, -10)}},
        {Side::bottom, {QPointF(0, 0), QPointF(-5, 10), QPointF(5, 10)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasEdgeGeometry::arrowhead(QPointF(0, 0), c.side, 10), c.points);
}

TEST(CanvasEdgeGeometry, DistanceToACurveIsMeasuredAtItsSamples)
{
    const auto curve = CanvasEdgeGeometry::curve(QRectF(0, 0, 100, 60), std::nullopt, QRectF(400, 0, 100, 60), std::nullopt);
    const QPointF onMiddle = curve.midpoint();
    // One sample sees only the two ends; fewer than one measures the same instead of dividing by 0.
    const double ends = std::min(QLineF(onMiddle, curve.start).length(), QLineF(onMiddle, curve.end).length());
    EXPECT_DOUBLE_EQ(CanvasEdgeGeometry::distance(onMiddle, curve, 1), ends);
    EXPECT_DOUBLE_EQ(CanvasEdgeGeometry::distance(onMiddle, curve, 0), ends);
    EXPECT_DOUBLE_EQ(CanvasEdgeGeometry::distance(onMiddle, curve, -3), ends);
    EXPECT_DOUBLE_EQ(CanvasEdgeGeometry::distance(onMiddle, curve, 2), 0);
    EXPECT_DOUBLE_EQ(CanvasEdgeGeometry::distance(onMiddle + QPointF(0, 7), curve, 20), 7);
}

TEST(CanvasEdgeGeometry, TheSideNearAPointIsTheNearestAnchorWithinTheRadius)
{
    const QRectF rect(0, 0, 100, 100); // anchors (50, 0), (100, 50), (50, 100), (0, 50)
    struct Case {
        QPointF point;
        double radius;
        std::optional<Side> side;
    };
    const Case cases[] = {
        {QPointF(75, 25), 40, Side::top}, // exactly between top and right
        {QPointF(76, 25), 40, Side::right},
        {QPointF(50, 103), 3, Side::bottom},
        {QPointF(50, 103.5), 3, std::nullopt},
        {QPointF(50, 50), 49, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasEdgeGeometry::side(rect, c.point, c.radius), c.side) << text(c.point);
}

// MARK: - Connection targets

TEST(CanvasConnectionTarget, GrabbingPrefersTheChosenCardsUnlessADotIsRightUnderThePointer)
{
    // The pointer at the origin; the other card's left dot at `nearest`, the preferred card's at 8.
    const auto cardsFor = [](double nearest) {
        return QList<Card>{Card{QStringLiteral("other"), {}, false, {Anchor{Side::left, QPointF(nearest, 0)}}},
                           Card{QStringLiteral("chosen"), {}, false, {Anchor{Side::top, QPointF(0, 8)}}}};
    };
    const QSet<QString> preferred{QStringLiteral("chosen")};
    using Grab = CanvasConnectionTarget::Grab;
    EXPECT_EQ(CanvasConnectionTarget::grab(QPointF(), cardsFor(4), preferred, 13, 5), (Grab{"other", Side::left, 4}));
    EXPECT_EQ(CanvasConnectionTarget::grab(QPointF(), cardsFor(5), preferred, 13, 5), (Grab{"other", Side::left, 5}));
    EXPECT_EQ(CanvasConnectionTarget::grab(QPointF(), cardsFor(6), preferred, 13, 5), (Grab{"chosen", Side::top, 8}));
    EXPECT_EQ(CanvasConnectionTarget::grab(QPointF(), cardsFor(6), {}, 13, 5), (Grab{"other", Side::left, 6}));
    // Out of reach counts for nothing, preferred or not.
    EXPECT_EQ(CanvasConnectionTarget::grab(QPointF(), cardsFor(6), preferred, 7, 5), (Grab{"other", Side::left, 6}));
    EXPECT_FALSE(CanvasConnectionTarget::grab(QPointF(), cardsFor(20), preferred, 7, 5));
    // Equal distances: the earlier card and dot.
    const QList<Card> tied{card(QStringLiteral("a"), QRectF(-10, -10, 20, 20)), card(QStringLiteral("b"), QRectF(-10, -10, 20, 20))};
    EXPECT_EQ(CanvasConnectionTarget::grab(QPointF(), tied, {}, 13, 5), (Grab{"a", Side::top, 10}));
}

TEST(CanvasConnectionTarget, DroppingLandsOnTheCoveringOrNearestCardButNeverTheSource)
{
    const QRectF sourceRect(0, 0, 100, 100);
    const QRectF targetRect(120, 0, 100, 100);
    using Landing = CanvasConnectionTarget::Landing;
    // Over the source: nothing, even with another card within the forgiveness.
    EXPECT_FALSE(CanvasConnectionTarget::drop(QPointF(95, 50), {card("s", sourceRect, true), card("t", targetRect)}, "s", 30));
    // Over the target: its dot nearest the point.
    EXPECT_EQ(CanvasConnectionTarget::drop(QPointF(130, 40), {card("s", sourceRect), card("t", targetRect, true)}, "s", 0),
              (Landing{"t", Side::left, QPointF(120, 50)}));
    // Between the cards, nearer the target.
    EXPECT_EQ(CanvasConnectionTarget::drop(QPointF(112, 50), {card("s", sourceRect), card("t", targetRect)}, "s", 10),
              (Landing{"t", Side::left, QPointF(120, 50)}));
    // Nearer the source: nothing, though the target is within the forgiveness too.
    EXPECT_FALSE(CanvasConnectionTarget::drop(QPointF(108, 50), {card("s", sourceRect), card("t", targetRect)}, "s", 20));
    // Too far from everything, or a target without dots.
    EXPECT_FALSE(CanvasConnectionTarget::drop(QPointF(300, 50), {card("t", targetRect)}, "s", 20));
    EXPECT_FALSE(CanvasConnectionTarget::drop(QPointF(130, 40), {Card{"t", targetRect, true, {}}}, "s", 0));
    // Equal gaps: the earlier card.
    EXPECT_EQ(CanvasConnectionTarget::drop(QPointF(110, 50), {card("t", targetRect), card("u", sourceRect)}, "s", 10),
              (Landing{"t", Side::left, QPointF(120, 50)}));
}

TEST(CanvasConnectionTarget, GapIsTheStraightDistanceToTheRectangle)
{
    const QRectF rect(0, 0, 100, 50);
    struct Case {
        QPointF point;
        double gap;
    };
    const Case cases[] = {
        {QPointF(50, 25), 0}, {QPointF(100, 50), 0}, {QPointF(103, 54), 5},
        {QPointF(-3, 20), 3}, {QPointF(40, -7), 7},  {QPointF(-3, -4), 5},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(CanvasConnectionTarget::gap(c.point, rect), c.gap) << text(c.point);
}

TEST(CanvasConnectionTarget, AnEndThatWouldFloatThereAnywayStoresNoSideUnlessAimed)
{
    EXPECT_EQ(CanvasConnectionTarget::sideToPin(Side::left, false, Side::left), std::nullopt);
    EXPECT_EQ(CanvasConnectionTarget::sideToPin(Side::left, true, Side::left), Side::left);
    EXPECT_EQ(CanvasConnectionTarget::sideToPin(Side::top, false, Side::left), Side::top);
}

// MARK: - Placement

TEST(CanvasPlacement, AFreeFrameIsCentredOnThePointOrTheFirstFreeStepAround)
{
    const QSizeF size(100, 50);
    const QPointF point(0, 0);
    const QRectF centred(-50, -25, 100, 50);
    EXPECT_EQ(CanvasPlacement::freeFrame(size, point, {}, 10), centred);
    // Far enough away that the gap stays clear; touching the grown frame is not overlapping.
    EXPECT_EQ(CanvasPlacement::freeFrame(size, point, {QRectF(60, -25, 10, 10)}, 10), centred);

    const QRectF blocker(-5, -5, 10, 10);
    EXPECT_EQ(CanvasPlacement::freeFrame(size, point, {blocker}, 10), centred.translated(110, 0));
    // Right blocked too: below, by height plus gap.
    EXPECT_EQ(CanvasPlacement::freeFrame(size, point, {blocker, QRectF(100, 0, 1, 1)}, 10), centred.translated(0, 60));
    // A card of no size still takes its place.
    EXPECT_EQ(CanvasPlacement::freeFrame(size, point, {QRectF(0, 0, 0, 0)}, 10), centred.translated(110, 0));
    // Nothing free within twelve steps: the centred frame.
    EXPECT_EQ(CanvasPlacement::freeFrame(size, point, {QRectF(-5000, -5000, 10000, 10000)}, 10), centred);
}

// MARK: - Snapping

TEST(CanvasSnapping, SnapsEachAxisToTheNearestLineWithGuides)
{
    using CanvasSnapping::Guide;
    using CanvasSnapping::Result;
    const QRectF upper(0, 0, 150, 40);
    const QRectF moving(3, 500, 100, 60); // left edge 3 right of the upper one's
    EXPECT_EQ(CanvasSnapping::snap(moving, {upper}, 0), Result::none());
    EXPECT_EQ(CanvasSnapping::snap(moving, {upper}, -1), Result::none());
    EXPECT_EQ(CanvasSnapping::snap(moving, {}, 8), Result::none());
    EXPECT_EQ(CanvasSnapping::snap(moving, {upper}, 2), Result::none());
    EXPECT_EQ(CanvasSnapping::snap(moving, {upper}, 8), (Result{QPointF(-3, 0), {Guide{true, 0, 0, 560}}}));
    // Already aligned: nothing to move and no guide.
    EXPECT_EQ(CanvasSnapping::snap(moving.translated(-3, 0), {upper}, 8), Result::none());

    // Both axes, against two rectangles; the aligned y axis still shows its guides once x moves.
    const QRectF beside(200, 500, 50, 60);
    const Result both = CanvasSnapping::snap(moving, {upper, beside}, 8);
    EXPECT_EQ(both.offset, QPointF(-3, 0));
    EXPECT_EQ(both.guides, (QList<Guide>{Guide{true, 0, 0, 560}, Guide{false, 500, 0, 250}, Guide{false, 530, 0, 250},
                                         Guide{false, 560, 0, 250}}));

    // The least offset wins over an earlier larger one; on equal sizes the earlier one.
    const QRectF wide(0, 0, 100, 10);
    EXPECT_EQ(CanvasSnapping::snap(wide, {QRectF(5, 100, 200, 10), QRectF(-2, 200, 200, 10)}, 8).offset, QPointF(-2, 0));
    EXPECT_EQ(CanvasSnapping::snap(wide, {QRectF(4, 100, 200, 10), QRectF(-4, 200, 200, 10)}, 8).offset, QPointF(4, 0));
}
