/*
 * Checks the pure geometry and text helpers behind the board, without a window or events. Inputs
 * are plain rectangles, shapes, key codes and nodes parsed from short JSON, and results are
 * compared with numbers worked out by hand. The cases cover handle placement and hit testing under
 * zoom, resizing with a locked aspect ratio, the frame a card grows to on a shape change, arrow
 * directions and the spoken text for a card.
 */
#include "Shared/CanvasBoardKit/CanvasBoardGeometry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace CanvasBoardGeometry;
using Side = CanvasDocument::Side;

namespace {

CanvasDocument::Node node(const char *json)
{
    // Text that does not parse gives an empty object and so a node without fields, not an error. A
    // typing mistake in a case shows up as a wrong result.
    return CanvasDocument::Node(QJsonDocument::fromJson(QByteArray(json)).object());
}

} // namespace

TEST(CanvasBoardGeometry, HandlesKeepTheirSizeOnScreen)
{
    const QRectF card(0, 0, 200, 100);
    // The scale is the inverse of the magnification. A handle measures 7 on screen, so at
    // magnification 2 it is 7 · 0.5 = 3.5 wide in view units and starts 1.75 before the corner it
    // is centred on.
    const double s = scale(2);
    EXPECT_EQ(s, 0.5);
    const auto corners = handleRects(card, s);
    ASSERT_EQ(corners.size(), 4);
    EXPECT_EQ(corners[0], qMakePair(Corner::topLeft, QRectF(-1.75, -1.75, 3.5, 3.5)));
    EXPECT_EQ(corners[1].first, Corner::topRight);
    EXPECT_EQ(corners[1].second.center(), QPointF(200, 0));
    EXPECT_EQ(corners[2].first, Corner::bottomLeft);
    EXPECT_EQ(corners[3], qMakePair(Corner::bottomRight, QRectF(198.25, 98.25, 3.5, 3.5)));

    // The hit area is the handle grown by 5 · s = 2.5.
    EXPECT_EQ(handleCorner({-3.75, -3.75}, card, s), Corner::topLeft);
    // The grown square reaches 1.75 + 2.5 = 4.25 out from the corner, so 4.5 misses while 3.75
    // above hits.
    EXPECT_EQ(handleCorner({-4.5, 0}, card, s), std::nullopt);
    EXPECT_EQ(handleCorner({203, 102}, card, s), Corner::bottomRight);
    EXPECT_EQ(handleCorner({100, 50}, card, s), std::nullopt);
    // Overlapping hit areas of a tiny card: the first corner in order wins.
    EXPECT_EQ(handleCorner({1, 1}, QRectF(0, 0, 2, 2), 1), Corner::topLeft);

    // A magnification that is not a number, or tiny, counts as 0.05.
    EXPECT_EQ(scale(std::nan("")), 20);
    // The floor of 0.05 caps the scale at 1 / 0.05 = 20, which keeps handles finite when the zoom
    // is near zero.
    EXPECT_EQ(scale(0.001), 20);
    EXPECT_EQ(scale(1), 1);
}

TEST(CanvasBoardGeometry, SideHandlesSitOnTheOutline)
{
    const QRectF card(0, 0, 200, 100);
    const auto plain = sideHandleRects(card, CanvasShape::rectangle, 1);
    ASSERT_EQ(plain.size(), 4);
    // The order is part of the contract, since the loops below pair handles with centres by index.
    const Side order[] = {Side::top, Side::bottom, Side::left, Side::right};
    const QPointF centres[] = {{100, 0}, {100, 100}, {0, 50}, {200, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plain[i].first, order[i]);
        EXPECT_EQ(plain[i].second.center(), centres[i]);
        EXPECT_EQ(plain[i].second.size(), QSizeF(7, 7));
    }
    // A diamond's side midpoints already lie on its outline; a circle's too. The square follows
    // the shape's own answer.
    for (const CanvasShape shape : CanvasShape::allCases()) {
        const auto handles = sideHandleRects(card, shape, 1);
        for (int i = 0; i < 4; ++i) {
            const QPointF expected = shape.pullToOutline(centres[i], card);
            EXPECT_NEAR(handles[i].second.center().x(), expected.x(), 1e-9);
            EXPECT_NEAR(handles[i].second.center().y(), expected.y(), 1e-9);
        }
    }
}

TEST(CanvasBoardGeometry, AspectLockedResize)
{
    // The axis whose factor lies further from 1 sets the factor k for both. For a proposal of 250
    // x 50, sx = 1.25 is 0.25 away and sy = 0.5 is 0.5 away, so k = 0.5 gives 100 x 50. The corner
    // opposite the dragged one stays put: dragging the top left keeps (210, 120), so a 300 x 150
    // result starts at (210 - 300, 120 - 150) = (-90, -30).
    const QRectF start(10, 20, 200, 100);
    struct Case {
        QSizeF proposed;
        Corner corner;
        QRectF expected;
    } cases[] = {
        {{300, 120}, Corner::bottomRight, QRectF(10, 20, 300, 150)}, // sx = 1.5 moved further
        {{210, 150}, Corner::bottomRight, QRectF(10, 20, 300, 150)}, // sy = 1.5 moved further
        {{10, 10}, Corner::bottomRight, QRectF(10, 20, 80, 40)},     // k = 0.4 at the least
        {{300, 150}, Corner::topLeft, QRectF(-90, -30, 300, 150)},
        {{300, 150}, Corner::topRight, QRectF(10, -30, 300, 150)},
        {{300, 150}, Corner::bottomLeft, QRectF(-90, 20, 300, 150)},
        {{250, 50}, Corner::bottomRight, QRectF(10, 20, 100, 50)},   // sy = 0.5 moved further than sx = 1.25
        {{225, 100}, Corner::bottomRight, QRectF(10, 20, 225, 113)}, // 112.5 rounds away from zero
    };
    // Each proposal sits at the origin although the start frame does not. Only its size counts
    // here, and the position comes from the start frame and the corner.
    for (const Case &item : cases)
        EXPECT_EQ(aspectLocked(QRectF(QPointF(0, 0), item.proposed), start, item.corner), item.expected)
            << item.proposed.width() << " x " << item.proposed.height();
    // A tie between the axes goes to the width.
    EXPECT_EQ(aspectLocked(QRectF(0, 0, 300, 50), start, Corner::bottomRight), QRectF(10, 20, 300, 150));
    // A start frame without area leaves the proposal as it is.
    EXPECT_EQ(aspectLocked(QRectF(1, 2, 3, 4), QRectF(0, 0, 0, 50), Corner::topLeft), QRectF(1, 2, 3, 4));
}

TEST(CanvasBoardGeometry, GrownFrameOnAShapeChange)
{
    const auto text = node(R"({"id":"t","type":"text","x":0,"y":0,"width":200,"height":100})");
    using S = CanvasShape;
    // A circle needs √2 times the size: 282.8 x 141.4, rounded to 283 x 141. The origin then keeps
    // the centre using the rounded size, (200 - 283) / 2 = -41.5 and (100 - 141) / 2 = -20.5, each
    // rounded away from zero to -42 and -21.
    EXPECT_EQ(grownFrame(text, S::rectangle, S::circle), QRectF(-42, -21, 283, 141));
    EXPECT_EQ(grownFrame(text, S::rectangle, S::diamond), QRectF(-100, -50, 400, 200)); // k = 2
    EXPECT_EQ(grownFrame(text, S::pill, S::database), QRectF(-7, -4, 214, 107));
    // These changes give no frame at all, not a smaller or equal one, so a card is not shrunk when
    // it leaves a roomier shape. Callers must handle the empty result.
    EXPECT_EQ(grownFrame(text, S::circle, S::pill), std::nullopt);
    EXPECT_EQ(grownFrame(text, S::rectangle, S::rectangle), std::nullopt);
    EXPECT_EQ(grownFrame(text, S::diamond, S::circle), std::nullopt);
    EXPECT_EQ(grownFrame(text, S::database, S::pill), std::nullopt);
    // A card without a type is a text card; files, links and groups never grow.
    EXPECT_TRUE(grownFrame(node(R"({"id":"u","x":0,"y":0,"width":200,"height":100})"), S::rectangle, S::circle));
    for (const char *json : {R"({"id":"f","type":"file","file":"a.md"})", R"({"id":"l","type":"link"})",
                             R"({"id":"g","type":"group"})"})
        EXPECT_EQ(grownFrame(node(json), S::rectangle, S::circle), std::nullopt) << json;
}

TEST(CanvasBoardGeometry, ArrowKeysGiveDirections)
{
    // The y axis points down, so the down key is positive. Keys other than the four arrows give no
    // value, which differs from a zero move.
    EXPECT_EQ(arrowDelta(Qt::Key_Left), QPointF(-1, 0));
    EXPECT_EQ(arrowDelta(Qt::Key_Right), QPointF(1, 0));
    EXPECT_EQ(arrowDelta(Qt::Key_Down), QPointF(0, 1));
    EXPECT_EQ(arrowDelta(Qt::Key_Up), QPointF(0, -1));
    EXPECT_EQ(arrowDelta(Qt::Key_A), std::nullopt);
    EXPECT_EQ(arrowDelta(Qt::Key_PageUp), std::nullopt);
    // The overload for events looks at the key and gives the same direction with Alt held.
    const QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(arrowDelta(up), QPointF(0, -1));
}

TEST(CanvasBoardGeometry, SpokenDescriptions)
{
    // A line break in a text is spoken as a space, so a text of one line break is not empty and
    // ends in two spaces. File names lose their folder and their last extension only, which turns
    // map.v2.png into map.v2. A missing group label is spoken as Unnamed, but a label that is
    // present and empty stays empty.
    const struct {
        const char *json;
        const char *spoken;
    } cases[] = {
        {R"({"id":"a","type":"text","text":"Plan\nthe trip"})", "Card. Plan the trip"},
        {R"({"id":"a","type":"text","text":""})", "Empty card"},
        {R"({"id":"a","type":"text"})", "Empty card"},
        {R"({"id":"a","type":"text","text":"\n"})", "Card.  "},
        {R"({"id":"a","type":"file","file":"Notes/Road trip.md"})", "Note card. Road trip"},
        {R"({"id":"a","type":"file","file":"img/map.v2.png"})", "Note card. map.v2"},
        {R"({"id":"a","type":"file","file":"README"})", "Note card. README"},
        {R"({"id":"a","type":"link","url":"https://example.com"})", "Link card. https://example.com"},
        {R"({"id":"a","type":"link"})", "Link card. "},
        {R"({"id":"a","type":"group","label":"Ideas"})", "Group. Ideas"},
        {R"({"id":"a","type":"group"})", "Group. Unnamed"},
        {R"({"id":"a","type":"group","label":""})", "Group. "},
    };
    for (const auto &item : cases)
        EXPECT_EQ(accessibilityDescription(node(item.json)), QString::fromUtf8(item.spoken)) << item.json;
}
