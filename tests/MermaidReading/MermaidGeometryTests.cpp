/*
 * Checks the geometry behind diagram drawing: the halfway point of a polyline, the pieces of line
 * end marks, box outlines and rounded connection paths. The tests feed fixed coordinates straight
 * to static functions, mostly from tables, so no diagram text is parsed and no state is shared
 * between them. Coordinates have y growing downwards. End marks are compared through sameMarks and
 * samePoints, which forgive tiny rounding errors but insist on the order of marks and points.
 */
#include "Shared/MermaidReading/MermaidMark.h"
#include "Shared/MermaidReading/MermaidScene.h"

#include <gtest/gtest.h>

namespace {

using EndMark = MermaidScene::Line::EndMark;
using Shape = MermaidScene::Shape;

// The tolerance is needed because a value such as 100 - 7.2 has no exact binary form. Sizes are
// compared first so that b[i] stays in range. The same outline started at another corner counts as
// different.
bool samePoints(const QList<QPointF> &a, const QList<QPointF> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (QLineF(a[i], b[i]).length() > 1e-9)
            return false;
    return true;
}

bool sameMarks(const QList<MermaidMark> &a, const QList<MermaidMark> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Centre and radius are compared whatever the kind, so strokes and fills have to agree in
        // those too, not only rings.
        if (a[i].kind != b[i].kind || !samePoints(a[i].points, b[i].points)
            || QLineF(a[i].centre, b[i].centre).length() > 1e-9 || std::abs(a[i].radius - b[i].radius) > 1e-9)
            return false;
    }
    return true;
}

// Halfway is measured by length, not by counting points: {0,0}, {30,0}, {30,10} is 40 long, so its
// middle lies 20 along, at (20, 0). The rows with repeated points contain segments of length zero,
// where dividing by the segment length would give no usable number.
TEST(MermaidGeometry, MidpointIsHalfwayAlongThePolyline)
{
    const struct {
        QList<QPointF> points;
        QPointF expected;
    } cases[] = {
        {{}, {0, 0}},
        {{{3, 4}}, {3, 4}},
        {{{0, 0}, {10, 0}, {10, 10}}, {10, 0}},
        {{{0, 0}, {0, 0}}, {0, 0}},
        {{{5, 5}, {5, 5}, {5, 5}}, {5, 5}},
        {{{0, 0}, {0, 0}, {0, 20}}, {0, 10}},
        {{{0, 0}, {30, 0}, {30, 10}}, {20, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MermaidScene::midpoint(c.points), c.expected) << c.points.size();
}

TEST(MermaidGeometry, EndMarkPiecesPointAwayFromThePreviousPoint)
{
    const QPointF tip(100, 50), from(0, 50);
    using M = MermaidMark;
    // The segment runs along +x, so a point lies 100 - x behind the tip and y - 50 to the side:
    // the arrow's wings are 7.2 back and 3.5 out. For crowsFoot, a true first argument replaces
    // the nearest bar by prongs that meet 12 back, and a true second one turns the farther bar
    // into a ring whose near edge is where that bar stood, as with 88 and a ring of radius 4 at
    // 84.
    const struct {
        EndMark mark;
        QList<MermaidMark> expected;
    } cases[] = {
        {EndMark::arrow(), {M::fill({{100, 50}, {92.8, 53.5}, {92.8, 46.5}})}},
        {EndMark::open(), {M::stroke({{92.8, 53.5}, {100, 50}, {92.8, 46.5}})}},
        {EndMark::triangle(), {M::hollow({{100, 50}, {88, 57}, {88, 43}})}},
        {EndMark::diamond(), {M::hollow({{100, 50}, {93, 55}, {86, 50}, {93, 45}})}},
        {EndMark::diamondFilled(), {M::fill({{100, 50}, {93, 55}, {86, 50}, {93, 45}})}},
        {EndMark::circle(), {M::ring({96, 50}, 4)}},
        {EndMark::cross(), {M::stroke({{91, 46}, {99, 54}}), M::stroke({{91, 54}, {99, 46}})}},
        {EndMark::crowsFoot(false, false), {M::stroke({{94, 56}, {94, 44}}), M::stroke({{88, 56}, {88, 44}})}},
        {EndMark::crowsFoot(false, true), {M::stroke({{94, 56}, {94, 44}}), M::ring({84, 50}, 4)}},
        {EndMark::crowsFoot(true, false),
         {M::stroke({{100, 57}, {88, 50}, {100, 43}}), M::stroke({{83, 56}, {83, 44}})}},
        {EndMark::crowsFoot(true, true), {M::stroke({{100, 57}, {88, 50}, {100, 43}}), M::ring({79, 50}, 4)}},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(sameMarks(MermaidMark::pieces(c.mark, tip, from), c.expected)) << int(c.mark.kind);
        // With both points equal there is no direction to turn the mark to, so no pieces may come
        // back.
        EXPECT_TRUE(MermaidMark::pieces(c.mark, tip, tip).isEmpty()) << int(c.mark.kind);
    }
    // Pointing up the page: the marks turn with the segment.
    EXPECT_TRUE(sameMarks(MermaidMark::pieces(EndMark::arrow(), {0, 0}, {0, 100}),
                          {M::fill({{0, 0}, {3.5, 7.2}, {-3.5, 7.2}})}));
}

TEST(MermaidGeometry, OutlinesFollowTheirShapes)
{
    // The two boxes pin different limits on the slanted ends: 100 × 10 gives an inset of 5, half
    // the height, while 8 × 10 gives 2, a quarter of the width.
    const QPainterPath hexWide = MermaidScene::path(Shape::hexagon, QRectF(0, 0, 100, 10));
    EXPECT_EQ(QPointF(hexWide.elementAt(0)), QPointF(5, 0));
    EXPECT_EQ(QPointF(hexWide.elementAt(1)), QPointF(95, 0));
    const QPainterPath hexNarrow = MermaidScene::path(Shape::hexagon, QRectF(0, 0, 8, 10));
    EXPECT_EQ(QPointF(hexNarrow.elementAt(0)), QPointF(2, 0));

    // Probes sit close to the outline so that a wrong radius flips the result. In the 100 × 40
    // rounded box, (1.5, 1.5) is 6.4 from the corner centre (6, 6) and so outside, while (3, 3) is
    // 4.2 away and inside; a radius of 20 would cut off both.
    const struct {
        Shape shape;
        QRectF rect;
        QPointF probe;
        bool inside;
    } cases[] = {
        // A 100 × 8 rounded box has radius 4: its corner pixel is cut, its straight edge is not.
        {Shape::rounded, QRectF(0, 0, 100, 8), {1, 1}, false},
        {Shape::rounded, QRectF(0, 0, 100, 8), {4, 0.5}, true},
        // Radius 6 at most.
        {Shape::rounded, QRectF(0, 0, 100, 40), {1.5, 1.5}, false},
        {Shape::rounded, QRectF(0, 0, 100, 40), {3, 3}, true},
        {Shape::stadium, QRectF(0, 0, 100, 40), {5, 5}, false},
        {Shape::circle, QRectF(0, 0, 40, 40), {3, 3}, false},
        {Shape::diamond, QRectF(0, 0, 40, 40), {8, 8}, false},
        {Shape::diamond, QRectF(0, 0, 40, 40), {20, 2}, true},
        {Shape::rectangle, QRectF(0, 0, 40, 40), {0.5, 0.5}, true},
        // The cylinder's cap and body overlap; with the winding rule the overlap stays filled.
        {Shape::cylinder, QRectF(0, 0, 40, 40), {20, 8}, true},
        {Shape::cylinder, QRectF(0, 0, 40, 40), {1, 1}, false},
        {Shape::cylinder, QRectF(0, 0, 40, 40), {20, 39}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MermaidScene::path(c.shape, c.rect).contains(c.probe), c.inside)
            << int(c.shape) << " " << c.probe.x() << "," << c.probe.y();
}

TEST(MermaidGeometry, SmoothPathRoundsCornersWithATenPointArc)
{
    EXPECT_TRUE(MermaidScene::smoothPath({}).isEmpty());
    const QPainterPath corner = MermaidScene::smoothPath({{0, 0}, {20, 0}, {20, 20}});
    EXPECT_EQ(QPointF(corner.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(corner.elementAt(1)), QPointF(10, 0));
    EXPECT_EQ(corner.currentPosition(), QPointF(20, 20));
    // Halfway along, the path is at the middle of the arc around (10, 10).
    const QPointF middle = corner.pointAtPercent(0.5);
    // The small tolerance leaves room for an arc built from Bézier curves, yet still tells it from
    // a quadratic curve pulled towards (20, 0), whose middle (17.5, 2.5) would be 10.6 away.
    EXPECT_NEAR(QLineF(middle, QPointF(10, 10)).length(), 10, 0.02);

    // Straight through or folding back: no arc, a corner at the point itself.
    for (const QList<QPointF> &points : {QList<QPointF>{{0, 0}, {10, 0}, {20, 0}}, QList<QPointF>{{0, 0}, {10, 0}, {0, 0}}}) {
        const QPainterPath path = MermaidScene::smoothPath(points);
        // One move and two lines make three elements; a curve would add more.
        EXPECT_EQ(path.elementCount(), 3);
        EXPECT_EQ(QPointF(path.elementAt(1)), points[1]);
    }
    // The first segment has no length and so no direction to round from; the path must still go on
    // to the last point.
    const QPainterPath empty = MermaidScene::smoothPath({{0, 0}, {0, 0}, {10, 0}});
    EXPECT_EQ(empty.currentPosition(), QPointF(10, 0));
    EXPECT_EQ(empty.elementAt(1).type, QPainterPath::LineToElement);
}

} // namespace
