/*
 * Pins down how a card's shape is read from its JSON, named, outlined and used for layout. A test
 * turns a JSON literal into a node or builds a shape directly, calls it with fixed rectangles, and
 * compares the results with figures worked out by hand. No state passes between tests. Outlines
 * are mostly probed with points just inside or outside a curve, so the tests do not depend on how
 * a path is assembled, while layout rectangles are compared side by side with a tiny tolerance.
 */
#include "Shared/CanvasBoardKit/CanvasShape.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Malformed JSON gives a null document whose object is empty, so a typing slip in a literal would
// look like a node with no keys and could pass as a rectangle.
CanvasDocument::Node node(const char *json)
{
    return CanvasDocument::Node(QJsonDocument::fromJson(QByteArray(json)).object());
}

// Compares each side on its own, so a failure names the side that is off. The checks do not stop
// the test, and the line reported is the one in here, not the caller's.
void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

// Reading never fails: a missing key, a different letter case, a number, or a style value that is
// not an object all give the rectangle. Other style keys next to the shape do not disturb it.
TEST(CanvasShape, NodesStoreTheirShapeByExactName)
{
    struct Case {
        const char *json;
        CanvasShape::Case shape;
    } cases[] = {
        {R"({"id":"a"})", CanvasShape::rectangle},
        {R"({"styleAttributes":{"shape":"Circle"}})", CanvasShape::rectangle},
        {R"({"styleAttributes":{"shape":3}})", CanvasShape::rectangle},
        {R"({"styleAttributes":"database"})", CanvasShape::rectangle},
        {R"({"styleAttributes":{}})", CanvasShape::rectangle},
        {R"({"styleAttributes":{"shape":"database"}})", CanvasShape::database},
        {R"({"styleAttributes":{"shape":"pill","border":"dashed"}})", CanvasShape::pill},
    };
    for (const Case &item : cases)
        EXPECT_EQ(CanvasShape::of(node(item.json)), item.shape) << item.json;
}

// The raw names are what a board stores, and two of them differ from their labels: circle is shown
// as Ellipse and database as Cylinder. A label can therefore be reworded freely, but changing a
// raw name would turn stored shapes into rectangles.
TEST(CanvasShape, CasesInOfferOrderWithTheirNamesAndRatios)
{
    QStringList raw, labels;
    QList<double> ratios;
    for (CanvasShape shape : CanvasShape::allCases()) {
        raw.append(shape.rawValue());
        labels.append(shape.label());
        ratios.append(shape.textAreaRatio());
        EXPECT_EQ(CanvasShape::fromRawValue(shape.rawValue()), shape);
    }
    EXPECT_EQ(raw, QStringList({"rectangle", "pill", "circle", "diamond", "database"}));
    EXPECT_EQ(labels, QStringList({"Rectangle", "Pill", "Ellipse", "Diamond", "Cylinder"}));
    EXPECT_EQ(ratios, QList<double>({1.0, 0.8, 0.5, 0.25, 0.7}));
    // A label is not accepted as a raw name, even where the two differ only by a capital.
    EXPECT_FALSE(CanvasShape::fromRawValue(QStringLiteral("Pill")));
    EXPECT_EQ(CanvasShape::styleKey, QStringLiteral("styleAttributes"));
    EXPECT_EQ(CanvasShape::shapeKey, QStringLiteral("shape"));
}

TEST(CanvasShape, OutlinesFollowTheShape)
{
    const QRectF card(10, 20, 200, 60);
    // A pill's ends are half circles whatever corner radius is asked for: the point 10 in from a
    // corner on both axes lies outside a radius-30 corner but inside a radius-8 one.
    const QPointF nearCorner(card.left() + 4, card.top() + 4);
    // The probe is 4 in on both axes. With radius 30 the arc's centre is 30 in, so the probe is
    // hypot(26, 26) = 36.8 away and outside. With radius 8 the distance would be hypot(4, 4) =
    // 5.7, which is inside.
    EXPECT_FALSE(CanvasShape(CanvasShape::pill).path(card, 8).contains(nearCorner));
    // 30 in from the left the arc has just met the straight top edge, so a point 1 below that edge
    // is inside.
    EXPECT_TRUE(CanvasShape(CanvasShape::pill).path(card, 8).contains(QPointF(card.left() + 30, card.top() + 1)));
    EXPECT_TRUE(CanvasShape(CanvasShape::rectangle).path(card, 2).contains(nearCorner));
    // The rectangle does use the radius asked for: 0.5 in from the corner is hypot(7.5, 7.5) =
    // 10.6 from the arc's centre, beyond the radius of 8.
    EXPECT_FALSE(CanvasShape(CanvasShape::rectangle).path(card, 8).contains(QPointF(card.left() + 0.5, card.top() + 0.5)));

    const QRectF square(0, 0, 100, 100);
    // In a diamond the two distances from the centre may add up to 50 here. The point (20, 20)
    // gives 30 + 30 = 60 and is outside, while (50, 5) gives 0 + 45 and is inside.
    EXPECT_FALSE(CanvasShape(CanvasShape::diamond).path(square, 8).contains(QPointF(20, 20)));
    EXPECT_TRUE(CanvasShape(CanvasShape::diamond).path(square, 8).contains(QPointF(50, 5)));
    EXPECT_FALSE(CanvasShape(CanvasShape::circle).path(square, 8).contains(QPointF(10, 10)));
    expectRect(CanvasShape(CanvasShape::circle).path(square, 8).boundingRect(), square);

    // The cylinder's outline covers the far half of its rim and its rounded bottom.
    const QRectF can(0, 0, 200, 100);
    const QPainterPath cylinder = CanvasShape(CanvasShape::database).path(can, 8);
    expectRect(cylinder.boundingRect(), can);
    // With a rim 16 deep and 100 half as wide, the top edge at x = 2 is about 12.8 down, so a
    // point 2 down is still outside. The bottom mirrors this.
    EXPECT_FALSE(cylinder.contains(QPointF(2, 2)));
    EXPECT_FALSE(cylinder.contains(QPointF(2, 98)));
    EXPECT_TRUE(cylinder.contains(QPointF(100, 1)));
    EXPECT_TRUE(cylinder.contains(QPointF(100, 99)));
}

TEST(CanvasShape, OnlyTheCylinderHasARimLine)
{
    for (CanvasShape shape : CanvasShape::allCases()) {
        if (shape != CanvasShape::database)
            EXPECT_FALSE(shape.detailPath(QRectF(0, 0, 200, 100))) << shape.rawValue().toStdString();
    }
    const auto rim = CanvasShape(CanvasShape::database).detailPath(QRectF(0, 0, 200, 100));
    // Stops the test here if there is no path, because the lines below dereference it.
    ASSERT_TRUE(rim);
    // From the left side 16 down, dipping to 32 at the middle, back up on the right side.
    EXPECT_EQ(rim->elementAt(0).x, 0);
    EXPECT_EQ(rim->elementAt(0).y, 16);
    EXPECT_NEAR(rim->pointAtPercent(0.5).x(), 100, 1e-6);
    EXPECT_NEAR(rim->pointAtPercent(0.5).y(), 32, 1e-6);
    EXPECT_EQ(rim->currentPosition(), QPointF(200, 16));
    // The rim's depth depends on the height: 16 for a height of 100, but 9 for a height of 50.
    const auto flat = CanvasShape(CanvasShape::database).detailPath(QRectF(0, 0, 200, 50));
    EXPECT_EQ(flat->elementAt(0).y, 9);
}

TEST(CanvasShape, TextAndContentRectangles)
{
    const QRectF card(0, 0, 200, 100);
    expectRect(CanvasShape(CanvasShape::rectangle).textRect(card), QRectF(12, 10, 176, 80));
    expectRect(CanvasShape(CanvasShape::pill).textRect(card), QRectF(25, 10, 150, 80));
    // The sides are scaled by 0.7071, so 200 becomes 141.42 and the rest is split into two margins
    // of 29.29. The tolerance of 1e-9 is tight enough that using the full 1/sqrt(2) would fail.
    expectRect(CanvasShape(CanvasShape::circle).textRect(card), QRectF(29.29, 14.645, 141.42, 70.71));
    expectRect(CanvasShape(CanvasShape::diamond).textRect(card), QRectF(50, 25, 100, 50));
    // The text starts below the front of the rim, at twice its depth: 32 for a depth of 16, and 18
    // for a depth of 9 in the next case. The bottom margin is 1.2 times the depth, 19.2 and 10.8.
    expectRect(CanvasShape(CanvasShape::database).textRect(card), QRectF(12, 32, 176, 48.8));
    expectRect(CanvasShape(CanvasShape::database).textRect(QRectF(0, 0, 200, 50)), QRectF(12, 18, 176, 50 - 28.8));

    expectRect(CanvasShape(CanvasShape::rectangle).contentRect(card, false), QRectF(12, 13, 176, 74));
    expectRect(CanvasShape(CanvasShape::diamond).contentRect(card, false), QRectF(50, 25, 100, 50));
    // With true, every shape gives its whole card, including those whose text area is much
    // smaller.
    for (CanvasShape shape : CanvasShape::allCases())
        expectRect(shape.contentRect(card, true), card);
}

TEST(CanvasShape, EdgeEndsArePulledOntoCurvedOutlines)
{
    const QRectF card(0, 0, 200, 100);
    // These two shapes return the point untouched wherever it lies, be it a corner, far outside or
    // the centre.
    for (CanvasShape::Case shape : {CanvasShape::rectangle, CanvasShape::pill}) {
        for (const QPointF point : {QPointF(200, 0), QPointF(-40, 300), QPointF(100, 50)})
            EXPECT_EQ(CanvasShape(shape).pullToOutline(point, card), point);
    }
    const CanvasShape circle(CanvasShape::circle);
    // A point already inside the ellipse stays where it is; it is not pushed out to the edge.
    EXPECT_EQ(circle.pullToOutline(QPointF(120, 60), card), QPointF(120, 60));

    const QPointF corner = card.topRight();
    const QPointF pulled = circle.pullToOutline(corner, card);
    const QPointF centre = card.center();
    // On the line from the centre to the corner ...
    const QPointF towards = corner - centre, reached = pulled - centre;
    // The cross product of two vectors is zero when they lie on one line.
    EXPECT_NEAR(towards.x() * reached.y() - towards.y() * reached.x(), 0, 1e-9);
    // ... and on the ellipse, within 1/4096 of that line's length.
    const double length = std::hypot(towards.x(), towards.y());
    // The corner is (100, -50) from the centre and the half axes are 100 and 50, so scaling by t
    // gives t² + t² = 1 on the ellipse.
    const double exact = 1 / std::sqrt(2.0); // where the diagonal meets an inscribed ellipse
    EXPECT_NEAR(std::hypot(reached.x(), reached.y()), exact * length, length / 4096);
    // The error may only fall inwards: the end stops on the ellipse or just short of it, never
    // outside.
    EXPECT_LE(std::hypot(reached.x(), reached.y()), exact * length);
}
