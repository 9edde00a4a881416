/*
 * Checks how a canvas board paints by rendering small boards, given as JSON, into images and
 * probing pixels, label rectangles and edge geometry. A document is parsed, wrapped in a board
 * view or a scrolled board, given a look, selection or hover, and then rendered; the list of drawn
 * text belongs to the latest pass, so it has to be read after rendering and copied before
 * rendering again. The first tests pin absolute geometry and colours for edges, dots and labels.
 * The later ones compare two ways of drawing the same thing: kept against newly built, partial
 * against whole. The dot grid test also writes a shared preference and has to remove it before it
 * ends.
 */
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasBoardKit/CanvasStrokeColour.h"
#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

CanvasDocument board(const QByteArray &json)
{
    return CanvasDocument(json);
}

// The id must exist in the document, because the lookup result is dereferenced unchecked. The
// frame is in view coordinates, which shift when a card extends the board up or left, so tests
// measure from this rectangle rather than from the numbers in the JSON.
QRectF frameOf(const CanvasBoardView &view, const QString &id)
{
    return view.viewRect(*view.document().node(id));
}

// The index follows the order of the edges in the JSON. Edges with a missing end keep their place:
// in kTwoCards, 0 is the labelled link and 1 is the one to a card that does not exist.
const CanvasDocument::Edge &edgeOf(const CanvasBoardView &view, qsizetype index)
{
    return view.document().edges()[index];
}

// The pass drawn straight, with any dirty rectangle.
class OpenBoard : public CanvasBoardView {
public:
    using CanvasBoardView::CanvasBoardView;
    using CanvasBoardView::draw;
};

// Tells accent blue from the greys used for plain links by channel distance, not by an exact
// colour, so antialiased pixels still count. The grey 142, 142, 147 fails since 147 is not above
// 142 + 25, and nearly transparent pixels fail on alpha.
bool isAccent(const QColor &colour)
{
    return colour.alpha() > 60 && colour.blue() > colour.red() + 25;
}

// A board inside a 400 by 300 scroll view, for tests where sizes or the visible area depend on
// magnification. The view pointer is there to reach the board after the scroll view has been given
// it.
struct ScrolledBoard {
    CanvasScrollView scroll;
    CanvasBoardView *view;
    explicit ScrolledBoard(const CanvasDocument &document, double m) : view(new CanvasBoardView(document))
    {
        // The range is widened before the magnification is set, so that values as small as 0.01,
        // which some tests pass, lie inside it.
        scroll.setMagnificationRange(0.01, 4);
        scroll.setBoard(view);
        scroll.resize(400, 300);
        scroll.setMagnification(m);
    }
};

// The second edge names a card that is not in the list, so the board holds one edge that can be
// drawn and one that cannot.
const QByteArray kTwoCards = R"({"nodes":[
    {"id":"a","type":"text","x":0,"y":0,"width":200,"height":100},
    {"id":"b","type":"text","x":400,"y":0,"width":200,"height":100}],
  "edges":[{"id":"e","fromNode":"a","toNode":"b","label":"next"},
           {"id":"lost","fromNode":"a","toNode":"gone","label":"orphan"}]})";

// Flattens the labels of the latest pass into one list, in drawing order. It renders nothing
// itself, so a call before any renderImage() has no pass to report on.
QStringList labelsDrawn(const CanvasBoardView &view)
{
    QStringList lines;
    for (const CanvasBoardView::DrawnText &text : view.drawnText())
        lines += text.lines;
    return lines;
}

} // namespace

// With one end missing there is no geometry at all: curve, endpoints and straight segment all come
// back empty. The pass has to cope with that for a selected edge too, and under both ways of
// placing labels.
TEST(CanvasEdgeDrawing, AnEdgeWithAMissingEndDrawsNothing)
{
    CanvasBoardView view(board(kTwoCards));
    const CanvasDocument::Edge &lost = edgeOf(view, 1);
    EXPECT_FALSE(view.curve(lost) || view.endpoints(lost) || view.straightSegment(lost));
    // Selecting the edge must not bring its label out either; only "next" may appear in the list.
    view.setSelectedEdge(QStringLiteral("lost"));
    view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    EXPECT_EQ(labelsDrawn(view), QStringList{"next"});
    CanvasBoardLook look;
    // Labels above cards are placed by a different rule, which looks for a clear spot, so the
    // missing end is tried there as well.
    look.labelsAboveCards = true;
    view.setLook(look);
    view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    EXPECT_EQ(labelsDrawn(view), QStringList{"next"});
}

TEST(CanvasEdgeDrawing, CurvesLeaveTheirSidesAndHandlesSitOnTheOutline)
{
    CanvasBoardView view(board(kTwoCards));
    CanvasBoardLook look;
    look.edgeEndGap = 6;
    view.setLook(look);
    const QRectF a = frameOf(view, "a");
    const QRectF b = frameOf(view, "b");
    // Taking the left of card a as 0, the curve runs from 200 + 6 = 206 to 400 - 6 = 394, a
    // distance of 188. The first control point goes out by the larger of 0.38 * 188 = 71.44 and
    // 50, so here by 71.44, level with the start because the edge leaves the right side.
    const CanvasBoardView::EdgeCurve c = *view.curve(edgeOf(view, 0));
    EXPECT_EQ(c.fromSide, CanvasDocument::Side::right);
    EXPECT_EQ(c.toSide, CanvasDocument::Side::left);
    EXPECT_EQ(c.start, QPointF(a.right() + 6, a.center().y()));
    EXPECT_EQ(c.end, QPointF(b.left() - 6, b.center().y()));
    // 0.38 of 188 is under 50.
    EXPECT_EQ(c.c1, c.start + QPointF(std::max(0.38 * 188, 50.0), 0));
    // For curves the end handles stay on the card outline, although the drawn line itself stops 6
    // short of it.
    const CanvasBoardView::EdgeEnds curved = *view.endpoints(edgeOf(view, 0));
    EXPECT_EQ(curved.from, QPointF(a.right(), a.center().y()));
    EXPECT_EQ(curved.to, QPointF(b.left(), b.center().y()));

    // In straight mode the handles move out with the line and include the gap, so the same two
    // cards give ends 6 away from the outlines.
    look.straightLinksOverCards = true;
    view.setLook(look);
    const CanvasBoardView::EdgeEnds straight = *view.endpoints(edgeOf(view, 0));
    EXPECT_EQ(straight.from, QPointF(a.right() + 6, a.center().y()));
    EXPECT_EQ(straight.to, QPointF(b.left() - 6, b.center().y()));
}

// The cards stand 4 apart, so both end handles are within reach of the same points and the order
// in which they are tried shows. The from end is tried first and wins whenever it is in reach,
// even when the to end is nearer.
TEST(CanvasEdgeDrawing, EndHandlesAndScreenConstantSizes)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"a","type":"text","x":0,"y":0,"width":100,"height":100},
        {"id":"b","type":"text","x":104,"y":0,"width":100,"height":100}],
      "edges":[{"id":"e","fromNode":"a","toNode":"b"}]})"));
    const CanvasBoardView::EdgeEnds e = *view.endpoints(edgeOf(view, 0));
    // This point is 2 from each end, well inside the reach of 9 for both, and it goes to the from
    // end.
    const QPointF between = (e.from + e.to) / 2;
    EXPECT_EQ(view.endpointHandle(between, edgeOf(view, 0)), CanvasDocument::Endpoint::from);
    // 8 past the to end is 12 from the from end, so only the to end is in reach; 10 past it is
    // beyond 9 for both and nothing is hit.
    EXPECT_EQ(view.endpointHandle(e.to + QPointF(8, 0), edgeOf(view, 0)), CanvasDocument::Endpoint::to);
    EXPECT_FALSE(view.endpointHandle(e.to + QPointF(10, 0), edgeOf(view, 0)));

    // The scale undoes the magnification so that handles keep their size on screen, but it stops
    // at 20: 1 / 0.02 would be 50, and 1 / 0.01 further down would be 100. Points taken from the
    // first view stay valid here because both views show the same document.
    ScrolledBoard far(view.document(), 0.02);
    EXPECT_EQ(far.view->scale(), 20);
    // Handles reach 9 / 0.05 = 180 units: past the from end's reach, within the to end's.
    EXPECT_EQ(far.view->endpointHandle(e.to + QPointF(178, 0), edgeOf(*far.view, 0)), CanvasDocument::Endpoint::to);
    // 170 past the to end is 174 from the from end. Both are within 180, so the from end is chosen
    // although the to end is closer.
    EXPECT_EQ(far.view->endpointHandle(e.to + QPointF(170, 0), edgeOf(*far.view, 0)), CanvasDocument::Endpoint::from);
    ScrolledBoard farther(view.document(), 0.01);
    EXPECT_EQ(farther.view->scale(), 20);
}

TEST(CanvasEdgeDrawing, EdgeColours)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"a","type":"text","x":0,"y":0,"width":100,"height":100},
        {"id":"b","type":"text","x":300,"y":0,"width":100,"height":100}],
      "edges":[{"id":"e","fromNode":"a","toNode":"b"},{"id":"s","fromNode":"a","toNode":"b"}]})"));
    view.renderImage(QRectF(0, 0, 10, 10)); // resolves the palette
    const CanvasDocument::Edge &plain = edgeOf(view, 0);
    // A link crosses both cards and bare canvas, so its grey has to be legible against both
    // colours, in light and in dark.
    const QList<Color> behind{view.palette().card, view.palette().canvas};
    EXPECT_EQ(view.edgeColour(plain, false), CanvasStrokeColour::legible(QColor(142, 142, 147), behind, false).resolved(false));
    EXPECT_EQ(view.edgeColour(plain, true), CanvasStrokeColour::legible(QColor(110, 110, 115), behind, true).resolved(true));

    view.setSelectedEdge(QStringLiteral("s"));
    // Opacities outside 0 to 1 are clamped rather than wrapped: -1 gives alpha 0, 3 gives 255, and
    // 0.5 gives about 128. The tolerance of 1 leaves room for rounding 127.5 either way.
    for (const auto &[opacity, alpha] : QList<std::pair<double, int>>{{0.5, 128}, {-1, 0}, {1, 255}, {3, 255}}) {
        // The init capture gives the hook its own copy of the value; before C++20 a structured
        // binding cannot be captured by its plain name.
        view.edgeOpacity = [o = opacity](const CanvasDocument::Edge &) { return o; };
        SCOPED_TRACE(opacity);
        EXPECT_NEAR(view.edgeColour(plain, false).alpha(), alpha, 1);
        // The selected edge ignores the opacity hook and keeps the full accent, even at opacity 0,
        // so a selection stays visible on a faded board.
        EXPECT_EQ(view.edgeColour(edgeOf(view, 1), false), view.palette().accent);
    }
    view.edgeOpacity = nullptr;
    CanvasBoardLook look;
    // Straight links use fixed greys, one for light and one for dark, instead of the legible
    // colour worked out above.
    look.straightLinksOverCards = true;
    view.setLook(look);
    EXPECT_EQ(view.edgeColour(plain, false), QColor(210, 210, 215));
    EXPECT_EQ(view.edgeColour(plain, true), QColor(56, 56, 58));
}

TEST(CanvasEdgeDrawing, OverlappingCardsInStraightModeStillPlaceTheirLabel)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"a","type":"text","x":0,"y":0,"width":200,"height":100},
        {"id":"b","type":"text","x":100,"y":50,"width":200,"height":100}],
      "edges":[{"id":"e","fromNode":"a","toNode":"b","label":"over"}]})"));
    CanvasBoardLook look;
    look.straightLinksOverCards = true;
    view.setLook(look);
    // The cards share the area from 100, 50 to 200, 100, so there is no gap between them for a
    // straight segment to cross. The label then has to fall back on the curve, which exists even
    // when cards overlap.
    EXPECT_FALSE(view.straightSegment(edgeOf(view, 0)));
    const CanvasBoardView::EdgeCurve c = *view.curve(edgeOf(view, 0));
    // The cubic at its halfway parameter: the weights 1/8, 3/8, 3/8 and 1/8 are the Bernstein
    // terms at t = 0.5. The default label is centred on this point.
    const QPointF middle = 0.125 * c.start + 0.375 * c.c1 + 0.375 * c.c2 + 0.125 * c.end;
    view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    ASSERT_EQ(view.drawnText().size(), 1);
    EXPECT_LT(QLineF(view.drawnText()[0].rect.center(), middle).length(), 0.01);

    look.labelsAboveCards = true;
    view.setLook(look);
    view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    ASSERT_EQ(view.drawnText().size(), 1);
    // Asking for the clear spot directly must give the rectangle the pass has just painted, so
    // that code outside the pass can find the label where the user sees it.
    const std::optional<std::pair<QPointF, QRectF>> placed = view.clearLabelPoint(edgeOf(view, 0), "over", {});
    ASSERT_TRUE(placed);
    EXPECT_EQ(view.drawnText()[0].rect, placed->second);
}

// Both edges join the same two cards, so their labels want the same spot, and the group label
// occupies it already. Labels are settled in order: the group first, then the edges as listed,
// each giving way to the ones before it.
TEST(CanvasEdgeDrawing, LabelsAboveCardsKeepClearOfEachOtherAndOfGroupLabels)
{
    // The group's label lies right where the edges' middles are.
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"g","type":"group","label":"A group label","x":200,"y":60,"width":100,"height":100},
        {"id":"a","type":"text","x":0,"y":0,"width":100,"height":100},
        {"id":"b","type":"text","x":400,"y":0,"width":100,"height":100}],
      "edges":[{"id":"e1","fromNode":"a","toNode":"b","label":"first label"},
               {"id":"e2","fromNode":"a","toNode":"b","label":"second label"}]})"));
    CanvasBoardLook look;
    look.labelsAboveCards = true;
    for (bool straight : {false, true}) {
        look.straightLinksOverCards = straight;
        view.setLook(look);
        view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
        // A copy, because the partial render further down replaces the list of drawn text.
        const QList<CanvasBoardView::DrawnText> full = view.drawnText();
        ASSERT_EQ(full.size(), 3);
        SCOPED_TRACE(straight);
        EXPECT_EQ(full[0].lines, QStringList{"A group label"});
        // One rectangle of each pair is grown by 1 on every side, so labels that merely touch fail
        // too; they need a gap of at least 1.
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                EXPECT_FALSE(full[i].rect.adjusted(-1, -1, 1, 1).intersects(full[j].rect)) << i << j;
        // Only the second label painted: it keeps the place it took beside the first.
        const QRectF second = full[2].rect;
        // The place of a label must not depend on how much is repainted. If the first label were
        // left out of the reckoning because it lies outside this rectangle, the second would jump
        // back into its spot on a partial repaint.
        view.renderImage(second);
        ASSERT_FALSE(view.drawnText().isEmpty());
        EXPECT_EQ(view.drawnText().last().lines, QStringList{"second label"});
        EXPECT_EQ(view.drawnText().last().rect, second);
    }
}

TEST(CanvasEdgeDrawing, DefaultPillsAndArrowheads)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"a","type":"text","x":0,"y":0,"width":100,"height":100},
        {"id":"b","type":"text","x":300,"y":200,"width":100,"height":100}],
      "edges":[{"id":"e","fromNode":"a","toNode":"b","fromSide":"right","toSide":"top","label":"   "}]})"));
    const QImage image = view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    // The label is three spaces, so no glyph can cover the centre of the pill and the pixel read
    // there is the bare fill. value(0) gives an empty rectangle rather than reading past the end
    // if nothing was drawn.
    const QRectF pill = view.drawnText().value(0).rect;
    EXPECT_EQ(image.pixelColor(pill.center().toPoint()), QColor(245, 245, 247));
    // The arrowhead points straight down into the top side whatever the curve's slope.
    const QRectF b = frameOf(view, "b");
    const QPointF tip(b.center().x(), b.top());
    // Four units above the tip the head has to be solid and dark. Three to the side and two above
    // lies outside the narrow point, so its colour must differ; a head turned along the slope of
    // the curve could cover that spot.
    const QColor inside = image.pixelColor((tip + QPointF(0, -4)).toPoint());
    const QColor aside = image.pixelColor((tip + QPointF(3, -2)).toPoint());
    EXPECT_GT(inside.alpha(), 200);
    EXPECT_LT(inside.lightness(), 200);
    EXPECT_NE(aside, inside);
}

TEST(CanvasEdgeDrawing, DraggingANewConnection)
{
    CanvasBoardView view(board(kTwoCards));
    const QRectF a = frameOf(view, "a");
    const QRectF b = frameOf(view, "b");
    // The second argument is the reach of the search. The centre of b lies far more than 26 from
    // a, so b alone is listed, marked as covering the point and with one anchor for each of its
    // four sides.
    const QList<CanvasConnectionTarget::Card> cards = view.connectionCards(b.center(), 26);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(cards[0].covers);
    EXPECT_EQ(cards[0].anchors.size(), 4);
    // 30 off the corner both ways is outside the reach of 26, and a is 170 away, so no card is
    // offered.
    EXPECT_TRUE(view.connectionCards(b.topLeft() - QPointF(30, 30), 26).isEmpty());

    // Over a card: a ring around the landing point and the card's connection dots.
    view.setGesture(CanvasBoardView::Connecting{QStringLiteral("a"), CanvasDocument::Side::right, b.center()});
    QImage image = view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    // The landing is worked out with the same pointer, cards and reach as the drag, so the ring is
    // looked for around the point where a drop would really attach, 7 out from its middle.
    const CanvasConnectionTarget::Landing landing = *CanvasConnectionTarget::drop(b.center(), cards, "a", 26);
    EXPECT_TRUE(isAccent(image.pixelColor((landing.point + QPointF(7, 0)).toPoint())));
    EXPECT_TRUE(isAccent(image.pixelColor(QPoint(int(b.left()), int(b.center().y())))));
    // Over empty board: the dashed curve runs to the pointer and ends there.
    const QPointF empty(a.right() + 100, a.bottom() + 60);
    view.setGesture(CanvasBoardView::Connecting{QStringLiteral("a"), CanvasDocument::Side::right, empty});
    image = view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    // The curve is dashed, so one pixel could fall into a gap. A square of 17 by 17 around the
    // pointer must hold some accent, and the same square moved 30 right and 30 down must hold
    // none.
    int near = 0;
    int beyond = 0;
    for (int dx = -8; dx <= 8; ++dx)
        for (int dy = -8; dy <= 8; ++dy) {
            near += isAccent(image.pixelColor((empty + QPointF(dx, dy)).toPoint()));
            beyond += isAccent(image.pixelColor((empty + QPointF(dx + 30, dy + 30)).toPoint()));
        }
    EXPECT_GT(near, 0);
    EXPECT_EQ(beyond, 0);
}

TEST(CanvasBoardPass, DotGrid)
{
    CanvasBoardView view(CanvasDocument{});
    CanvasBoardLook look;
    look.dotPitch = 24;
    view.setLook(look);
    // An alpha of 0.35 is about 89 of 255. A dot has radius 1 and is centred on a pixel corner, so
    // each of the four pixels around it is covered by pi / 4, which gives about 70.
    const QColor dot = QColor::fromRgbF(0.82f, 0.82f, 0.84f, 0.35f);
    // Columns start at floor(-3 / 24) * 24 = -24: the dot at 0 shows at x = 3 of the image.
    QImage image = view.renderImage(QRectF(-3, 0, 60, 30));
    // A pixel beside a dot's centre holds a quarter of the dot: pi / 4 of its area.
    for (int x : {2, 3, 26, 27})
        EXPECT_NEAR(image.pixelColor(x, 0).alpha(), dot.alpha() * M_PI / 4, 5) << x;
    // Halfway between four dots nothing is painted, and the pixel at x = 1 lies just left of the
    // dot that covers 2 to 4. Both are fully transparent, so the grid comes without a background.
    EXPECT_EQ(image.pixelColor(3 + 12, 12).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 0).alpha(), 0);

    // A pitch this small is not drawn as given. Dots of radius 1 standing 2 apart would colour
    // pixel 2, 6, which has to stay clear, so a wider spacing is used.
    look.dotPitch = 2;
    view.setLook(look);
    image = view.renderImage(QRectF(0, 0, 20, 20));
    EXPECT_GT(image.pixelColor(4, 4).alpha(), 0);
    EXPECT_EQ(image.pixelColor(2, 6).alpha(), 0);

    // Only a stored false hides the grid, and never with alwaysShowsDotGrid.
    Preferences::standard().setValue(QStringLiteral("TovelCanvasDotGrid"), QStringLiteral("no"));
    // The area starts at -1, -1, so the dot at the origin falls on the corner shared by the four
    // middle pixels, and pixel 1, 1 is one of them. The text "no" is not a stored false, so the
    // grid stays on.
    EXPECT_GT(view.renderImage(QRectF(-1, -1, 4, 4)).pixelColor(1, 1).alpha(), 0);
    Preferences::standard().setValue(QStringLiteral("TovelCanvasDotGrid"), false);
    EXPECT_EQ(view.renderImage(QRectF(-1, -1, 4, 4)).pixelColor(1, 1).alpha(), 0);
    look.alwaysShowsDotGrid = true;
    view.setLook(look);
    EXPECT_GT(view.renderImage(QRectF(-1, -1, 4, 4)).pixelColor(1, 1).alpha(), 0);
    // The setting lives outside the view, so a false left behind would hide the grid in tests that
    // run later. The checks above use EXPECT, which does not return early, so a failure still
    // reaches this line.
    Preferences::standard().remove(QStringLiteral("TovelCanvasDotGrid"));
}

// A large area holds enough dots for them to be drawn in batches, while narrow strips of the same
// area are drawn singly. Putting the strips side by side rebuilds the large picture, which shows
// whether both ways place the dots alike.
TEST(CanvasBoardPass, TheBatchedGridMatchesDotByDot)
{
    CanvasBoardView view(CanvasDocument{});
    const QRectF area(-3, 5, 2560, 1600);
    const QImage whole = view.renderImage(area);
    // Strips of few dots go dot by dot.
    QImage strips(whole.size(), whole.format());
    // A new QImage has uninitialised pixels, so it is cleared before the strips are painted over
    // it.
    strips.fill(Qt::transparent);
    QPainter painter(&strips);
    // 2560 is not a multiple of 240: the eleventh strip starts at 2400, and the painter drops the
    // 80 columns that reach past the image.
    for (int x = 0; x < 2560; x += 240) {
        const QImage strip = view.renderImage(QRectF(area.left() + x, area.top(), 240, 1600));
        painter.drawImage(x, 0, strip);
    }
    // The painter has to finish before the pixels are read back.
    painter.end();
    // The same dots in the same places; the rasteriser's coverage of one dot varies by a few
    // levels with its distance from the origin, so that much is allowed.
    int largest = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb a = whole.pixel(x, y);
            const QRgb b = strips.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(largest, 4);
}

TEST(CanvasBoardPass, SelectionHoverAndSearchLayers)
{
    OpenBoard view(board(kTwoCards));
    const QRectF a = frameOf(view, "a");
    const QRectF b = frameOf(view, "b");
    // A resize handle sits at the corner and this pixel lies 4 outside the card, so neither the
    // card nor its outline can be mistaken for it. The other probe is the connection dot in the
    // middle of the top side.
    const QPoint handle(int(a.left()) - 4, int(a.top()));
    const QPoint dot(int(a.center().x()), int(a.top()));

    view.setSelection({"a"});
    QImage image = view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    EXPECT_TRUE(isAccent(image.pixelColor(handle)));
    EXPECT_TRUE(isAccent(image.pixelColor(dot)));

    // With two cards selected the resize handles go, but each card keeps its connection dots.
    view.setSelection({"a", "b"});
    image = view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    EXPECT_FALSE(isAccent(image.pixelColor(handle)));
    EXPECT_TRUE(isAccent(image.pixelColor(dot)));
    EXPECT_TRUE(isAccent(image.pixelColor(QPoint(int(b.center().x()), int(b.top())))));

    // A dirty rectangle away from card a: no card, but its ring and dots.
    view.setSelection({"a"});
    QImage outside(view.frameSize().toSize(), QImage::Format_ARGB32_Premultiplied);
    outside.fill(Qt::transparent);
    {
        QPainter painter(&outside);
        painter.setRenderHint(QPainter::Antialiasing);
        // The rectangle starts 10 left of b, 190 away from a. The painter has no clip, so whatever
        // draw() sends out lands on the image: ring and dots are drawn for the whole selection,
        // while cards outside the rectangle are skipped, which leaves the middle of a transparent.
        view.draw(painter, QRectF(b.left() - 10, 0, 100, 100));
    }
    EXPECT_TRUE(isAccent(outside.pixelColor(dot)));
    EXPECT_TRUE(isAccent(outside.pixelColor(handle)));
    EXPECT_EQ(outside.pixelColor(a.center().toPoint()).alpha(), 0);

    // Hovering a selected card adds no dots of its own; hovering another shows its dots.
    view.setHover(QStringLiteral("b"), std::nullopt);
    image = view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    EXPECT_TRUE(isAccent(image.pixelColor(QPoint(int(b.center().x()), int(b.top())))));

    // Search highlights, the focused one stronger.
    view.setHover(std::nullopt, std::nullopt);
    view.setSelection({});
    view.setSearchMatches({"a", "b"});
    view.setFocusedMatch(QStringLiteral("a"));
    image = view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    const QColor focused = image.pixelColor(a.center().toPoint());
    // Both matches are tinted towards yellow, which takes blue away. The focused one loses more,
    // so less blue means a stronger highlight.
    const QColor other = image.pixelColor(b.center().toPoint());
    EXPECT_GT(focused.red(), focused.blue());
    EXPECT_LT(focused.blue(), other.blue());
    const QColor edge = image.pixelColor(QPoint(int(b.center().x()), int(b.top())));
    EXPECT_GT(edge.red(), edge.blue() + 60);
}

TEST(CanvasBoardPass, GroupLabels)
{
    CanvasBoardView view(board(R"({"nodes":[
        {"id":"g","type":"group","label":"Group","x":0,"y":0,"width":400,"height":300},
        {"id":"c","type":"text","x":0,"y":-30,"width":120,"height":60}]})"));
    const QRectF g = frameOf(view, "g");
    view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    ASSERT_EQ(view.drawnText().size(), 1);
    // By default the label sits above the frame of the group, 4 in and 20 up. Card c reaches 30
    // above the group and shifts the origin of the view, so the place is measured from the frame
    // and not from zero.
    EXPECT_EQ(view.drawnText()[0].rect.topLeft(), g.topLeft() + QPointF(4, -20));

    CanvasBoardLook look;
    // Inside the group the label starts 15 down, while card c covers the first 30. Only labels
    // drawn above cards can therefore show their plate there.
    look.groupLabelInside = true;
    look.labelsAboveCards = true;
    look.pillFill = Color(QColor(0, 200, 0));
    view.setLook(look);
    const QImage image = view.renderImage(QRectF(QPointF(0, 0), view.frameSize()));
    // The plate is wider than its text. The pixel checked below lies 3 left of and 1 above the
    // text rectangle, on that margin, where no glyph can disturb the fill colour.
    const QRectF label = view.drawnText().value(0).rect;
    EXPECT_EQ(label.topLeft(), g.topLeft() + QPointF(15, 15));
    // The plate covers the card under the label.
    EXPECT_EQ(image.pixelColor((label.topLeft() + QPointF(-3, -1)).toPoint()), QColor(0, 200, 0));
}

namespace {

// Cards in a row with a card and a group label in the links' way, so that links cross cards and
// labels have to move aside.
const QByteArray kCrossedRow = R"({"nodes":[
    {"id":"g","type":"group","label":"Row","x":260,"y":-60,"width":260,"height":240},
    {"id":"a","type":"text","text":"From","x":0,"y":0,"width":160,"height":100},
    {"id":"m","type":"text","text":"In the way","x":300,"y":-20,"width":160,"height":140},
    {"id":"b","type":"text","text":"To","x":640,"y":10,"width":160,"height":100},
    {"id":"c","type":"file","file":"Notes/Below.md","x":320,"y":260,"width":200,"height":120}],
  "edges":[{"id":"ab","fromNode":"a","toNode":"b","label":"across the middle"},
           {"id":"ac","fromNode":"a","toNode":"c","label":"down","toEnd":"none"},
           {"id":"cb","fromNode":"c","toNode":"b","label":"up again","fromEnd":"arrow"},
           {"id":"mb","fromNode":"m","toNode":"b"}]})";

// What one pass leaves behind: the picture and the label rectangles. Keeping the rectangles apart
// shows whether a label moved or only pixels changed.
struct Pass {
    QImage image;
    QList<QRectF> text;
};

// Renders first and reads the drawn text afterwards, since the list describes the latest pass.
Pass drawn(CanvasBoardView &view)
{
    Pass pass{view.renderImage(QRectF(QPointF(0, 0), view.frameSize())), {}};
    for (const CanvasBoardView::DrawnText &text : view.drawnText())
        pass.text.append(text.rect);
    return pass;
}

} // namespace

// Guards what the view keeps between passes. One board is drawn, changed and drawn again; another
// is built straight from the changed state. If a change fails to drop something kept, such as a
// curve or a label place, the two differ. Six changes under two looks make twelve runs.
TEST(CanvasBoardPass, KeptGeometryDrawsWhatAFreshBoardDraws)
{
    // One kind of change, which writes to whichever of its three arguments it concerns: the
    // document, the look, or the live frames of cards being dragged. The name goes into the
    // failure trace.
    struct Change {
        const char *name;
        std::function<void(CanvasDocument &, CanvasBoardLook &, QHash<QString, QRectF> &)> make;
    };
    const QList<Change> changes{
        {"card moved", [](CanvasDocument &d, CanvasBoardLook &, QHash<QString, QRectF> &) {
             d.updateNodeFrame("m", QRectF(340, 40, 160, 140));
         }},
        {"label changed", [](CanvasDocument &d, CanvasBoardLook &, QHash<QString, QRectF> &) {
             d.updateEdgeLabel("ab", "a much longer label across the middle");
         }},
        {"edge removed", [](CanvasDocument &d, CanvasBoardLook &, QHash<QString, QRectF> &) { d.removeEdge("ac"); }},
        {"origin moved", [](CanvasDocument &d, CanvasBoardLook &, QHash<QString, QRectF> &) {
             // The new card lies up and left of all the others, so the bounds of the board grow
             // that way and every view coordinate shifts although no other card has moved.
             d.addTextNode("Far left", QRectF(-400, -300, 160, 100));
         }},
        {"card dragged", [](CanvasDocument &, CanvasBoardLook &, QHash<QString, QRectF> &live) {
             // A drag in progress: the card has a live frame elsewhere while the document still
             // holds the old one, so the links must follow the live frame.
             live.insert("c", QRectF(500, 200, 200, 120));
         }},
        {"look changed", [](CanvasDocument &, CanvasBoardLook &look, QHash<QString, QRectF> &) {
             look.labelClearance = 12;
             look.edgeEndGap = 6;
             look.pillFontSize = 14;
         }},
    };
    for (const bool above : {false, true}) {
        for (const Change &change : changes) {
            SCOPED_TRACE(std::string(change.name) + (above ? ", straight links and labels above" : ""));
            CanvasBoardLook look;
            look.straightLinksOverCards = above;
            look.labelsAboveCards = above;
            look.pillFill = Color(QColor(250, 240, 200));
            CanvasBoardView kept{board(kCrossedRow)};
            kept.setLook(look);
            // Drawn once plain and once with a hover so that the view has something kept from both
            // kinds of pass before the change. The results are not needed.
            drawn(kept);
            kept.setHover(QString("a"), std::nullopt);
            drawn(kept);

            CanvasDocument document = kept.document();
            QHash<QString, QRectF> live;
            change.make(document, look, live);
            kept.update(document);
            kept.setLook(look);
            if (!live.isEmpty())
                kept.setLiveFrames(live);
            // The hover on a is still set from before the change, so the other board is given the
            // same hover before the two are compared.
            const Pass after = drawn(kept);

            CanvasBoardView fresh{document};
            fresh.setLook(look);
            fresh.setLiveFrames(live);
            fresh.setHover(QString("a"), std::nullopt);
            const Pass expected = drawn(fresh);
            // The label places are compared before the pixels, so that a moved label shows up as
            // rectangles in the failure and not just as unequal images.
            EXPECT_EQ(after.text, expected.text);
            EXPECT_TRUE(after.image == expected.image);
        }
    }
}

namespace {

// Overlapping cards of every kind under a labelled group, links across cards and a long one
// across the board over a card far from the others, so that a lifted card's surroundings hold
// every layer.
const QByteArray kCrowdedBoard = R"({"nodes":[
    {"id":"g","type":"group","label":"Crowd","x":-40,"y":-60,"width":900,"height":520},
    {"id":"a","type":"text","text":"# Plan\n- one\n- two","x":0,"y":0,"width":220,"height":120,"color":"4"},
    {"id":"b","type":"text","text":"Over **a**","x":150,"y":70,"width":200,"height":110},
    {"id":"c","type":"file","file":"Notes/Below.md","x":420,"y":10,"width":240,"height":150},
    {"id":"d","type":"link","url":"https://www.example.org/page","x":40,"y":260,"width":260,"height":140},
    {"id":"e","type":"text","text":"Pill","x":380,"y":240,"width":180,"height":90,
     "styleAttributes":{"shape":"pill"}},
    {"id":"f","type":"text","text":"Far","x":1400,"y":700,"width":200,"height":100},
    {"id":"h","type":"text","text":"On the long way","x":880,"y":430,"width":160,"height":90}],
  "edges":[{"id":"ac","fromNode":"a","toNode":"c","label":"across"},
           {"id":"db","fromNode":"d","toNode":"b","fromEnd":"arrow","color":"#aa3300"},
           {"id":"ef","fromNode":"e","toNode":"f","label":"far away","fromSide":"left","toSide":"top"},
           {"id":"fa","fromNode":"f","toNode":"a","label":"back"}]})";

} // namespace

// When only the hover changes, a board may repaint just the surroundings of the cards involved and
// reuse the rest of its last picture. This compares that shortcut, pixel for pixel, with a full
// pass over ten pairs of magnification and look.
TEST(CanvasBoardPass, AHoverChangeDrawsWhatAWholePassDraws)
{
    struct Case {
        double magnification;
        bool overCards;
    };
    // At 0.1 the 400 by 300 viewport spans about 4000 by 3000 units and holds the whole board; at
    // 2 it spans about 200 by 150, so links run out of the picture. 0.37 makes card edges fall
    // between pixels.
    const QList<Case> cases{{1, false}, {1, true}, {2, false}, {2, true}, {0.75, true}, {0.5, false},
                            {0.5, true}, {0.37, false}, {0.1, false}, {0.1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "magnification " << c.magnification << (c.overCards ? ", over cards" : ""));
        ScrolledBoard scrolled(board(kCrowdedBoard), c.magnification);
        CanvasBoardView &view = *scrolled.view;
        CanvasBoardLook look;
        look.straightLinksOverCards = c.overCards;
        look.labelsAboveCards = c.overCards;
        look.pillFill = Color(QColor(250, 240, 200));
        view.setLook(look);
        const QRectF area = scrolled.scroll.clipBounds();
        // Draws a first picture, so that the first hover step has one to build on.
        view.renderImage(area);
        // An opacity hook that changes nothing makes the board draw the whole pass: the reference.
        const auto expectWholePass = [&] {
            // The order matters: the picture under test is taken before the hook is set, because
            // the hook forces the whole pass. Resetting the hook afterwards lets the next step use
            // the shortcut again.
            const QImage kept = view.renderImage(area);
            const QList<CanvasBoardView::DrawnText> keptText = view.drawnText();
            view.edgeOpacity = [](const CanvasDocument::Edge &) { return 1.0; };
            const QImage whole = view.renderImage(area);
            view.edgeOpacity = nullptr;
            // ASSERT leaves only this lambda, not the test. It keeps the loops from reading
            // outside the second image if the sizes differ.
            ASSERT_EQ(kept.size(), whole.size());
            qsizetype differing = 0;
            for (int y = 0; y < kept.height(); ++y)
                for (int x = 0; x < kept.width(); ++x)
                    differing += kept.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0);
            // The view now holds the text of the whole pass, which was rendered last, while
            // keptText is the copy from the pass under test.
            ASSERT_EQ(keptText.size(), view.drawnText().size());
            for (qsizetype i = 0; i < keptText.size(); ++i) {
                EXPECT_EQ(keptText[i].lines, view.drawnText()[i].lines);
                EXPECT_EQ(keptText[i].rect, view.drawnText()[i].rect);
            }
        };
        // Each step lifts one card and sets the last one down, overlapping cards included.
        for (const char *hovered : {"a", "b", "e", "g", "f", "c", "d", "h", "a", "e"}) {
            SCOPED_TRACE(hovered);
            view.setHover(QString(hovered), std::nullopt);
            expectWholePass();
        }
        // An edit, a selected edge and leaving the board draw afresh.
        CanvasDocument edited = view.document();
        // The edit, the selected edge and the new hover are all set before the next render, so a
        // picture kept from the previous step is out of date in more than its hover and must not
        // be reused.
        edited.updateNodeFrame("b", QRectF(170, 90, 200, 110));
        view.update(edited);
        view.setSelectedEdge(QString("ac"));
        view.setHover(QString("b"), std::nullopt);
        expectWholePass();
        view.setHover(std::nullopt, std::nullopt);
        expectWholePass();
    }
}

// The same comparison through the paint path of the widget: grab() makes it paint itself, whereas
// renderImage() is called directly for an area.
TEST(CanvasBoardPass, APaintedHoverChangeShowsWhatAWholePaintShows)
{
    ScrolledBoard scrolled(board(kCrowdedBoard), 0.5);
    CanvasBoardView &view = *scrolled.view;
    // Paints once without a hover, so the first step below is a change from a board that has
    // already been painted.
    view.grab();
    for (const char *hovered : {"a", "b", "h"}) {
        SCOPED_TRACE(hovered);
        view.setHover(QString(hovered), std::nullopt);
        const QImage kept = view.grab().toImage();
        view.edgeOpacity = [](const CanvasDocument::Edge &) { return 1.0; };
        const QImage whole = view.grab().toImage();
        view.edgeOpacity = nullptr;
        // Two null images compare equal, so without this check a grab that gave nothing would
        // pass.
        ASSERT_FALSE(kept.isNull());
        EXPECT_TRUE(kept == whole);
    }
}

TEST(CanvasBoardPass, ALinkLeavingThePictureLooksAsWhenDrawnWhole)
{
    // A long link from a card far up and left to one far down and right, across a card in the
    // middle, with the picture taken round that card: the link is stroked only near the picture,
    // and must look there as it does in a picture wide enough to hold all of it.
    const QByteArray json = R"({"nodes":[
        {"id":"a","type":"text","text":"A","x":0,"y":0,"width":200,"height":100},
        {"id":"b","type":"text","text":"B","x":4000,"y":2500,"width":200,"height":100},
        {"id":"c","type":"text","text":"C","x":2000,"y":1250,"width":200,"height":100}],
      "edges":[{"id":"ab","fromNode":"a","toNode":"b","fromSide":"bottom","toSide":"top"}]})";
    for (const double magnification : {1.0, 0.5, 0.25}) {
        for (const bool straight : {false, true}) {
            SCOPED_TRACE(testing::Message() << "magnification " << magnification << (straight ? ", straight" : ", curve"));
            ScrolledBoard scrolled(board(json), magnification);
            CanvasBoardView &view = *scrolled.view;
            CanvasBoardLook look;
            look.straightLinksOverCards = straight;
            view.setLook(look);
            const QRectF middle = view.viewRect(view.document().nodes()[2]);
            // 400 to the sides of a 200 wide card and 300 above and below a 100 high one make an
            // area of 1000 by 700, with both linked cards far outside it.
            const QRectF area = middle.adjusted(-400, -300, 400, 300);
            // Grown by whole pixels, so that the two pictures share a pixel grid.
            const double grow = 4096;
            const QImage part = view.renderImage(area);
            const QImage whole = view.renderImage(area.adjusted(-grow, -grow, grow, grow));
            // 4096 times 1, 0.5 or 0.25 gives 4096, 2048 or 1024, always a whole number of pixels.
            // Pixel x, y of the small picture is therefore exactly x + offset, y + offset of the
            // large one, which reaches far enough to hold both ends of the link.
            const int offset = int(grow * magnification);
            int largest = 0;
            qsizetype linkPixels = 0;
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x) {
                    const QRgb p = part.pixel(x, y), w = whole.pixel(x + offset, y + offset);
                    largest = std::max({largest, std::abs(qRed(p) - qRed(w)), std::abs(qGreen(p) - qGreen(w)),
                                        std::abs(qBlue(p) - qBlue(w)), std::abs(qAlpha(p) - qAlpha(w))});
                    // Counts pixels unlike the corner one, so that two pictures of a single flat
                    // colour cannot pass as a match.
                    linkPixels += p != part.pixel(0, 0);
                }
            // Antialiasing may round a level or few apart; a missing or capped piece is far more.
            EXPECT_LE(largest, 8);
            EXPECT_GT(linkPixels, 0);
        }
    }
}

TEST(CanvasBoardPass, HoverChangesOnABusyBoardDrawWhatWholePassesDraw)
{
    // Cards at fractional places and sizes, many links running through and out of the picture,
    // some colour-tinted, some with arrows at both ends: every hover change must come out exactly
    // as the whole pass, at magnifications where the links are drawn on the damage's own painters.
    QJsonArray nodes;
    QJsonArray edges;
    // A fixed seed keeps the board the same for every magnification and look, so a failing step
    // can be run again.
    quint32 seed = 7;
    // A linear congruential generator whose 32-bit product wraps by design. The low 8 bits, the
    // least random in such a generator, are shifted out, and the result lies between 0 and below -
    // 1. From seed 7 the state becomes 1025555898, the shift gives 4006077, and next(1600) returns
    // 1277.
    const auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(below));
    };
    for (int i = 0; i < 24; ++i)
        nodes.append(QJsonObject{{"id", QString("n%1").arg(i)}, {"type", "text"}, {"text", QString("Card %1").arg(i)},
                                 {"x", next(1600) - 500 + next(8) / 8.0}, {"y", next(1000) - 300 + next(4) / 4.0},
                                 {"width", 120 + next(120) + 0.5}, {"height", 60 + next(80) + 0.25}});
    // The remainders spread the features so that they also combine: 8 links have an arrow at the
    // from end, 6 a colour, 10 fixed sides, and e0 has all three.
    for (int i = 0; i < 30; ++i) {
        QJsonObject edge{{"id", QString("e%1").arg(i)}, {"fromNode", QString("n%1").arg(next(24))},
                         {"toNode", QString("n%1").arg(next(24))}};
        if (i % 4 == 0)
            edge.insert("fromEnd", "arrow");
        if (i % 5 == 0)
            edge.insert("color", "#3366cc");
        if (i % 3 == 0) {
            edge.insert("fromSide", "top");
            edge.insert("toSide", "left");
        }
        edges.append(edge);
    }
    const QByteArray json = QJsonDocument(QJsonObject{{"nodes", nodes}, {"edges", edges}}).toJson();
    for (const double magnification : {1.5, 1.0, 0.75}) {
        for (const bool straight : {false, true}) {
            SCOPED_TRACE(testing::Message() << "magnification " << magnification << (straight ? ", straight" : ", curves"));
            ScrolledBoard scrolled(board(json), magnification);
            CanvasBoardView &view = *scrolled.view;
            CanvasBoardLook look;
            look.straightLinksOverCards = straight;
            look.edgeHalo = Color(QColor(255, 255, 255, 200));
            view.setLook(look);
            // A selected edge is drawn in the accent, so every hover change must also leave that
            // link as the whole pass draws it.
            view.setSelectedEdge(QString("e3"));
            const QRectF area = scrolled.scroll.clipBounds();
            view.renderImage(area);
            for (int step = 0; step < 10; ++step) {
                // 7 and 24 have no common factor, so the ten steps visit ten different cards: 0,
                // 7, 14, 21, 4, 11, 18, 1, 8 and 15. Each step sets one card down and lifts
                // another, often in a different part of the board.
                view.setHover(QString("n%1").arg((step * 7) % 24), std::nullopt);
                const QImage kept = view.renderImage(area);
                view.edgeOpacity = [](const CanvasDocument::Edge &) { return 1.0; };
                const QImage whole = view.renderImage(area);
                view.edgeOpacity = nullptr;
                // Exact equality, with no tolerance for antialiasing: a link repainted in part has
                // to meet the kept pixels around it without a seam.
                EXPECT_TRUE(kept == whole) << "step " << step;
            }
        }
    }
}
