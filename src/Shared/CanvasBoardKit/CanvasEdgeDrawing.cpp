// The edge layer of a board: curves and straight links, their labels, end handles and the previews
// of a connection being dragged; and the edge geometry the board's mouse handling shares.
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasBoardPassGeometry.h"
#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/CanvasEdgeLabelPlacement.h"
#include "Shared/CanvasBoardKit/CanvasStraightLink.h"
#include "Shared/CanvasBoardKit/CanvasStrokeColour.h"
#include "Shared/CanvasKit/CanvasEdgeGeometry.h"
#include "Shared/Themes/SystemColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Side = CanvasDocument::Side;

using CanvasEdgeGeometry::anchor;
using CanvasEdgeGeometry::offset;

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// A dash pattern given in board units, for a pen of `width`.
QPen dashedPen(const QColor &colour, double width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    // Qt measures dashes in pen widths, so dividing by the width keeps dashes 5 and gaps 4 units
    // long: a pen of 2 gets the pattern 2.5, 2. A zero width cannot be divided by and leaves the
    // line solid.
    if (width > 0)
        pen.setDashPattern({5 / width, 4 / width});
    pen.setDashOffset(0);
    return pen;
}

QFont pillFont(const CanvasBoardLook &look)
{
    return Font::systemFont(look.pillFontSize, look.pillWeight).qfont();
}

// Drawing again round a hover change, each damaged rectangle of the page gets a painter of its own
// over just those pixels. Qt's rasteriser steps along the whole height of a link once for each
// band of the device it draws on, so a long link costs far less over a small device, and there it
// gives the very same pixels. Pens of a pixel or less are the exception: Qt draws them as cosmetic
// lines, clipped to the device before stepping, which shifts their antialiasing; those links are
// drawn on the page itself.
class DamagePainters
{
public:
    // `damage` is in pixels of the page. Without pixel memory, with a device transform other than
    // the world transform, or with a clip set, no painters are made, since the new ones take over
    // just the transform and render hints. take() then answers false and the callers draw on the
    // page's own painter.
    DamagePainters(QPainter &painter, uchar *bits, qsizetype bytesPerLine, QImage::Format format,
                   const QList<QRect> &damage)
    {
        const QTransform toPixels = painter.deviceTransform();
        // The smaller of the two axis scales, so that take() judges a stroke at its thinnest: 1.5
        // units at 0.5 pixels a unit is 0.75 pixels, below 1.05, and stays on the page's painter.
        m_pixelsPerUnit = std::min(std::abs(toPixels.m11()), std::abs(toPixels.m22()));
        if (!bits || toPixels != painter.worldTransform() || painter.hasClipping())
            return;
        m_pages.reserve(size_t(damage.size()));
        // An image here is a window onto the page's memory, not a copy: it starts whole rows down
        // plus 4 bytes for each pixel across, and keeps the page's stride. The format must
        // therefore take 32 bits a pixel, the rectangles must lie within the page, and the memory
        // must outlive this object.
        for (const QRect &area : damage)
            m_pages.emplace_back(bits + qsizetype(area.top()) * bytesPerLine + qsizetype(area.left()) * 4, area.width(),
                                 area.height(), bytesPerLine, format);
        // Painters are made after the last image is in place, because they hold pointers into
        // `m_pages`, which a growing vector could move.
        for (size_t k = 0; k < m_pages.size(); ++k) {
            auto pagePainter = std::make_unique<QPainter>(&m_pages[k]);
            pagePainter->setRenderHints(painter.renderHints());
            const QPoint corner = damage[qsizetype(k)].topLeft();
            // The page's transform applies first, then the shift that brings the rectangle's
            // corner to the image's origin: with the corner at (100, 40), page pixel (130, 50)
            // becomes (30, 10).
            pagePainter->setTransform(toPixels * QTransform::fromTranslate(-corner.x(), -corner.y()));
            m_painters.push_back(std::move(pagePainter));
        }
    }
    // Whether a link stroked `width` wide (view units), and no thinner, is drawn on these painters.
    bool take(double width) const { return !m_painters.empty() && width * m_pixelsPerUnit > 1.05; }
    size_t size() const { return m_painters.size(); }
    QPainter &operator[](size_t k) const { return *m_painters[k]; }

private:
    double m_pixelsPerUnit = 1;
    // Declared before `m_painters` so that it is destroyed after them: a QPainter has to end
    // before the image it paints on goes away.
    std::vector<QImage> m_pages;
    std::vector<std::unique_ptr<QPainter>> m_painters;
};

// Painters over the damaged areas of the kept picture being redrawn; none on a whole pass.
template <class Redraw>
DamagePainters damagePainters(QPainter &painter, const std::optional<Redraw> &redraw)
{
    // The null pixel pointer makes the constructor stop early, so on a whole pass take() is false
    // for any width.
    return redraw ? DamagePainters(painter, redraw->bits, redraw->bytesPerLine, redraw->format, redraw->pixels)
                  : DamagePainters(painter, nullptr, 0, QImage::Format_Invalid, {});
}

// The part of the segment from a to b within the rectangle; the very end points where they lie
// inside it.
std::optional<std::pair<QPointF, QPointF>> segmentWithin(QPointF a, QPointF b, const QRectF &rect)
{
    // Liang–Barsky clipping: t0 and t1 bound the part of the segment still inside, and narrow as
    // the four sides are tried in turn. From (0, 0) to (100, 0) against x from 20 to 60, the left
    // side raises t0 to 0.2 and the right lowers t1 to 0.6, giving (20, 0) to (60, 0).
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // `p` is how far the whole segment moves outwards across a side, `q` the room left at a. Zero
    // `p` means parallel to the side, so the sign of `q` alone decides; this test also keeps the
    // division below from dividing by zero. Negative `p` enters and positive leaves.
    const auto clip = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0) {
            // Entering past the point where the segment has already left means that it misses the
            // rectangle; the other branch has the mirrored case.
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!(clip(-dx, a.x() - rect.left()) && clip(dx, rect.right() - a.x()) && clip(-dy, a.y() - rect.top())
          && clip(dy, rect.bottom() - a.y())))
        return std::nullopt;
    const QPointF from = t0 > 0 ? QPointF(a.x() + t0 * dx, a.y() + t0 * dy) : a;
    const QPointF to = t1 < 1 ? QPointF(a.x() + t1 * dx, a.y() + t1 * dy) : b;
    return std::pair{from, to};
}

// Whether the segment from a to b passes through the rectangle.
bool segmentMeets(QPointF a, QPointF b, const QRectF &rect)
{
    return segmentWithin(a, b, rect).has_value();
}

using Cubic = std::array<QPointF, 4>;

// The two halves of a cubic curve split at parameter t.
std::pair<Cubic, Cubic> split(const Cubic &c, double t)
{
    // De Casteljau's construction: neighbouring points are mixed at t again and again until one is
    // left. That point lies on the curve and is shared by both halves, so they join without a gap.
    const auto mix = [t](QPointF a, QPointF b) { return a + (b - a) * t; };
    const QPointF ab = mix(c[0], c[1]), bc = mix(c[1], c[2]), cd = mix(c[2], c[3]);
    const QPointF abc = mix(ab, bc), bcd = mix(bc, cd);
    const QPointF middle = mix(abc, bcd);
    return {Cubic{c[0], ab, abc, middle}, Cubic{middle, bcd, cd, c[3]}};
}

// The part of a cubic curve within the rectangle: the stretch of its parameter from the first to
// the last of 16 equal steps whose control points come into it (a curve keeps within those);
// the very curve when every step does.
std::optional<Cubic> cubicWithin(const Cubic &c, const QRectF &rect)
{
    constexpr int steps = 16;
    int first = -1, last = -1;
    for (int i = 0; i < steps; ++i) {
        const double t0 = double(i) / steps, t1 = double(i + 1) / steps;
        // The stretch from t0 to t1 takes two cuts: keep the front up to t1, then drop the front's
        // own beginning. Within the front, t0 sits at t0 / t1, for i = 4 at (4/16) / (5/16) = 0.8.
        // The first step starts at 0 and needs no second cut.
        Cubic step = split(c, t1).first;
        if (i > 0)
            step = split(step, t0 / t1).second;
        // Grown a little, so that a flat stretch still has an area to meet the rectangle with.
        const QRectF hull = QPolygonF({step[0], step[1], step[2], step[3]}).boundingRect().adjusted(-1, -1, 1, 1);
        if (hull.intersects(rect)) {
            // A curve that leaves the rectangle and comes back keeps the stretch in between, so
            // the result is one piece.
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return std::nullopt;
    if (first == 0 && last == steps - 1)
        return c;
    // The end is that of the last step, hence the + 1: hits from step 3 to step 5 give 3/16 to
    // 6/16, and the second cut falls at 0.5 of the front.
    const double t0 = double(first) / steps, t1 = double(last + 1) / steps;
    Cubic piece = t1 < 1 ? split(c, t1).first : c;
    if (first > 0)
        piece = split(piece, t0 / t1).second;
    return piece;
}

} // namespace

// The side's anchor is taken on the bounding rectangle and may lie off the outline of a shape that
// does not fill it, so the shape pulls it in.
QPointF CanvasBoardView::anchorOn(const CanvasDocument::Node &node, const QRectF &rect, Side side) const
{
    return CanvasShape::of(node).pullToOutline(anchor(rect, side), rect);
}

// A side stored in the edge wins; otherwise it follows from where the two cards lie, and can
// change as they move. The end's own card goes first to floatingSide, so the arguments swap for
// the `to` end.
CanvasDocument::Side CanvasBoardView::sideOf(const CanvasDocument::Edge &edge, bool fromEnd, const QRectF &from,
                                             const QRectF &to) const
{
    if (fromEnd)
        return edge.fromSide().value_or(CanvasConnectionTarget::floatingSide(from, to));
    return edge.toSide().value_or(CanvasConnectionTarget::floatingSide(to, from));
}

// Gives nothing when either card is not found, which callers must expect. The ends are the outline
// anchors moved out by the end gap, so they differ from those of endpoints(), which leaves the gap
// out for curved links.
std::optional<CanvasBoardView::EdgeCurve> CanvasBoardView::curve(const CanvasDocument::Edge &edge) const
{
    const CanvasDocument::Node *fromNode = findNode(edge.fromNode());
    const CanvasDocument::Node *toNode = findNode(edge.toNode());
    if (!fromNode || !toNode)
        return std::nullopt;
    const QRectF F = viewRect(*fromNode);
    const QRectF T = viewRect(*toNode);
    EdgeCurve c;
    c.fromSide = sideOf(edge, true, F, T);
    c.toSide = sideOf(edge, false, F, T);
    c.start = anchorOn(*fromNode, F, c.fromSide);
    c.end = anchorOn(*toNode, T, c.toSide);
    const double g = m_look.edgeEndGap;
    if (g > 0) {
        c.start = offset(c.start, c.fromSide, g);
        c.end = offset(c.end, c.toSide, g);
    }
    // The control points stand off by 0.38 of the distance between the ends, but at least 50, so
    // that close cards still get a visible bend: ends 200 apart give 76, ends 100 apart would give
    // 38 and get 50.
    const double k = std::max(0.38 * length(c.end - c.start), 50.0);
    c.c1 = offset(c.start, c.fromSide, k);
    c.c2 = offset(c.end, c.toSide, k);
    return c;
}

// May come back empty even with both cards present, so callers fall back to the curve or skip the
// link.
std::optional<CanvasEdgeSegment> CanvasBoardView::straightSegment(const CanvasDocument::Edge &edge) const
{
    const CanvasDocument::Node *fromNode = findNode(edge.fromNode());
    const CanvasDocument::Node *toNode = findNode(edge.toNode());
    if (!fromNode || !toNode)
        return std::nullopt;
    return CanvasEdgeSegment::between(viewRect(*fromNode), viewRect(*toNode), m_look.edgeEndGap);
}

// The points where the end handles are drawn, grabbed and held fixed while reconnecting. The sides
// are filled in for both kinds of link; the points come from the straight segment when the look
// asks for one and it exists, otherwise from the cards' outlines.
std::optional<CanvasBoardView::EdgeEnds> CanvasBoardView::endpoints(const CanvasDocument::Edge &edge) const
{
    const CanvasDocument::Node *fromNode = findNode(edge.fromNode());
    const CanvasDocument::Node *toNode = findNode(edge.toNode());
    if (!fromNode || !toNode)
        return std::nullopt;
    const QRectF F = viewRect(*fromNode);
    const QRectF T = viewRect(*toNode);
    EdgeEnds e;
    e.fromSide = sideOf(edge, true, F, T);
    e.toSide = sideOf(edge, false, F, T);
    if (m_look.straightLinksOverCards)
        if (const std::optional<CanvasEdgeSegment> s = straightSegment(edge)) {
            e.from = s->start;
            e.to = s->end;
            return e;
        }
    e.from = anchorOn(*fromNode, F, e.fromSide);
    e.to = anchorOn(*toNode, T, e.toSide);
    return e;
}

std::optional<CanvasDocument::Endpoint> CanvasBoardView::endpointHandle(QPointF point, const CanvasDocument::Edge &edge) const
{
    const std::optional<EdgeEnds> e = endpoints(edge);
    if (!e)
        return std::nullopt;
    // Wider than the 5 * scale() that drawEndpointHandles() paints, so a near miss still grabs the
    // handle. The `from` end is tested first and wins where the two circles overlap.
    const double r = 9 * scale();
    if (length(e->from - point) <= r)
        return CanvasDocument::Endpoint::from;
    if (length(e->to - point) <= r)
        return CanvasDocument::Endpoint::to;
    return std::nullopt;
}

// Candidate cards for a connection whose loose end is at `point`: those whose rectangle, grown by
// `margin`, holds it. They are listed from the last node to the first, and groups are never
// offered.
QList<CanvasConnectionTarget::Card> CanvasBoardView::connectionCards(QPointF point, double margin) const
{
    QList<CanvasConnectionTarget::Card> cards;
    const QList<CanvasDocument::Node> &nodes = m_document.nodes();
    const double radius = m_look.cardCornerRadius.value_or(8);
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        const CanvasDocument::Node &node = nodes[i];
        if (node.type() == CanvasDocument::NodeType::group)
            continue;
        const QRectF R = viewRect(node);
        const QRectF reach = R.adjusted(-margin, -margin, margin, margin);
        if (!(point.x() >= reach.left() && point.x() <= reach.right() && point.y() >= reach.top() && point.y() <= reach.bottom()))
            continue;
        const CanvasShape shape = CanvasShape::of(node);
        const bool inside = point.x() >= R.left() && point.x() <= R.right() && point.y() >= R.top() && point.y() <= R.bottom();
        CanvasConnectionTarget::Card card;
        card.id = node.id();
        card.rect = R;
        // A card can be listed for being near without covering the point. In a rectangle the
        // bounds settle it; other shapes ask their path, since a point in a corner of the bounds
        // may lie outside the outline.
        card.covers = inside && (shape == CanvasShape::rectangle || shape.path(R, radius).contains(point));
        for (Side side : {Side::top, Side::right, Side::bottom, Side::left}) {
            QPointF at = anchor(R, side);
            if (shape != CanvasShape::rectangle && shape != CanvasShape::pill)
                at = shape.pullToOutline(at, R);
            card.anchors.append({side, at});
        }
        cards.append(card);
    }
    return cards;
}

// Selection comes before everything else and returns at once, so a selected link shows the accent
// colour without the host's opacity. After it come the edge's own colour, the look's, and a
// built-in grey. For curves, the own colour and the grey are first adjusted against the card and
// canvas colours; straight links use them as they are.
QColor CanvasBoardView::edgeColour(const CanvasDocument::Edge &edge, bool dark) const
{
    if (m_selectedEdge == edge.id())
        return accent(dark);
    const bool straight = m_look.straightLinksOverCards;
    const QList<Color> behind{m_palette.card, m_palette.canvas};
    QColor colour;
    if (const std::optional<QColor> own = CanvasColor::resolved(edge.color(), dark))
        colour = straight ? *own : CanvasStrokeColour::legible(*own, behind, dark).resolved(dark);
    else if (m_look.edge)
        colour = m_look.edge->resolved(dark);
    else if (straight)
        colour = dark ? QColor(56, 56, 58) : QColor(210, 210, 215);
    else
        colour = CanvasStrokeColour::legible(dark ? QColor(110, 110, 115) : QColor(142, 142, 147), behind, dark).resolved(dark);
    // The host's opacity multiplies the alpha the colour already has: 0.8 at an opacity of 0.5
    // becomes 0.4. Values of 1 or more change nothing, and negative ones count as 0.
    if (edgeOpacity) {
        const double o = edgeOpacity(edge);
        if (o < 1)
            colour.setAlphaF(float(colour.alphaF() * std::max(o, 0.0)));
    }
    return colour;
}

// Runs each edge through cheap tests on the pass's stored geometry first, and leaves the closer
// test of the curve itself to drawEdge(). `edgeGeometry` runs in step with `edges`, index for
// index.
void CanvasBoardView::drawCurvedEdges(QPainter &painter, const PassGeometry &geometry, const QRectF &dirty, bool dark)
{
    const QList<CanvasDocument::Edge> &edges = geometry.edges;
    const DamagePainters pages = damagePainters(painter, m_redraw);
    for (qsizetype i = 0; i < edges.size(); ++i) {
        const PassGeometry::EdgeGeometry &e = geometry.edgeGeometry[i];
        // hasEnds() has to come first: edgeMayReachRedraw() uses the end indices to look up the
        // cards' frames.
        if (!e.hasEnds() || !e.reach.intersects(dirty) || !edgeMayReachRedraw(geometry, i))
            continue;
        if (!pages.take(edgeWidth(edges[i]))) {
            drawEdge(painter, edges[i], dirty, dark);
            continue;
        }
        // Painter k covers the k-th damaged pixel rectangle and is paired with area k, so `pixels`
        // and `areas` of the redraw must keep the same order and length.
        for (size_t k = 0; k < pages.size(); ++k)
            drawEdge(pages[k], edges[i], dirty, dark, &m_redraw->areas[qsizetype(k)]);
    }
}

// `area` is set when the painter covers a single damaged area, and then that one alone is tested.
// Without it the painter is the page's, and meeting one of the areas is enough to draw.
void CanvasBoardView::drawEdge(QPainter &painter, const CanvasDocument::Edge &edge, const QRectF &dirty, bool dark,
                               const QRectF *area)
{
    const std::optional<EdgeCurve> c = curve(edge);
    if (!c)
        return;
    const double s = scale();
    const double width = edgeWidth(edge);
    if (m_redraw) {
        // The curve keeps within the control points of each stretch of it; its halo and
        // arrowheads a little beyond.
        const double reach = width + 2 * s + 8;
        // The whole curve is tested, not its bounding box: a long curve's box can cover an area
        // that the line passes far from. At scale 1 and width 1.5 the areas grow by 1.5 + 2 + 8 =
        // 11.5.
        const Cubic whole{c->start, c->c1, c->c2, c->end};
        const auto meets = [&](const QRectF &rect) {
            return cubicWithin(whole, rect.adjusted(-reach, -reach, reach, reach)).has_value();
        };
        if (area ? !meets(*area) : std::none_of(m_redraw->areas.cbegin(), m_redraw->areas.cend(), meets))
            return;
    }
    // As with straight links: stroked only as far as it runs within the pass's area, with room to
    // spare, the same piece whether the pass is whole or drawn again.
    const double spare = width + 2 * s + 8 + 32 * s;
    // At scale 1 and width 1.5 the pass's area grows by 1.5 + 2 + 8 + 32 = 43.5 on each side,
    // which keeps the cut ends of the stroke out of sight.
    const std::optional<Cubic> piece = cubicWithin({c->start, c->c1, c->c2, c->end},
                                                   dirty.adjusted(-spare, -spare, spare, spare));
    if (!piece)
        return;
    const QColor colour = edgeColour(edge, dark);
    QPainterPath path((*piece)[0]);
    path.cubicTo((*piece)[1], (*piece)[2], (*piece)[3]);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The halo goes down first and is 2 * s wider than the line, so a rim of s shows on either
    // side once the line covers its middle.
    if (m_look.edgeHalo)
        painter.strokePath(path, QPen(m_look.edgeHalo->resolved(dark), width + 2 * s));
    painter.strokePath(path, QPen(colour, width));
    painter.restore();
    // Arrowheads sit at the ends of the full curve, not of the cut piece, whose ends may be mere
    // cuts outside the pass's area.
    if (edge.toEnd() == CanvasDocument::EndShape::arrow)
        drawArrow(painter, c->end, c->toSide, colour);
    if (edge.fromEnd() == CanvasDocument::EndShape::arrow)
        drawArrow(painter, c->start, c->fromSide, colour);
}

// The tip is at `p` and the base lies 7 further out on the given side, so the head points back at
// the card. For the right side and p = (100, 50), the base runs from (107, 46.5) to (107, 53.5).
// The size does not follow scale().
void CanvasBoardView::drawArrow(QPainter &painter, QPointF p, Side side, const QColor &colour)
{
    QPointF a;
    QPointF b;
    switch (side) {
    case Side::top: a = {p.x() - 3.5, p.y() - 7}; b = {p.x() + 3.5, p.y() - 7}; break;
    case Side::right: a = {p.x() + 7, p.y() - 3.5}; b = {p.x() + 7, p.y() + 3.5}; break;
    case Side::bottom: a = {p.x() - 3.5, p.y() + 7}; b = {p.x() + 3.5, p.y() + 7}; break;
    case Side::left: a = {p.x() - 7, p.y() - 3.5}; b = {p.x() - 7, p.y() + 3.5}; break;
    }
    QPainterPath path(p);
    path.lineTo(a);
    path.lineTo(b);
    path.closeSubpath();
    painter.fillPath(path, colour);
}

// Computed at the first request and kept in `geometry`, which is why a const method takes it by
// non-const reference. The returned list lives there too, so it is valid no longer than the
// geometry is.
const QList<QRectF> &CanvasBoardView::crossedCards(PassGeometry &geometry, qsizetype index) const
{
    PassGeometry::EdgeGeometry &e = geometry.edgeGeometry[index];
    if (!e.crossed) {
        QList<QRectF> obstacles;
        if (e.hasEnds() && e.segment) {
            const QRectF &F = geometry.frames[e.from];
            // Normalised because a link may run left or up, and grown by 1 because a level or
            // upright link has a box without area, which QRectF never reports as intersecting.
            const QRectF &T = geometry.frames[e.to];
            // Only cards the link's bounding box meets can be crossed.
            const QRectF reach = QRectF(e.segment->start, e.segment->end).normalized().adjusted(-1, -1, 1, 1);
            // The cards are bare rectangles without ids, so the link's own two are recognised by
            // comparing frames. Left in, they would count as obstacles at its ends.
            for (const QRectF &card : std::as_const(geometry.cards))
                if (card.intersects(reach) && card != F && card != T)
                    obstacles.append(card);
        }
        // A link without a segment stores an empty list, so that the next call finds an answer and
        // does not start over.
        e.crossed = e.segment ? e.segment->crossing(obstacles) : QList<QRectF>();
    }
    return *e.crossed;
}

// A coarse test that may say yes too often but must not say no to a link the drawing methods would
// paint, or a stale gap would stay in the picture. For curves the edge must have both ends, as
// their frames are read here.
bool CanvasBoardView::edgeMayReachRedraw(const PassGeometry &geometry, qsizetype edge) const
{
    if (!m_redraw)
        return true;
    const PassGeometry::EdgeGeometry &e = geometry.edgeGeometry[edge];
    // The margin below must stay at least as large as the width + 2 * s + 8 used when drawing: at
    // scale 1 it is 3 + 2 + 9 = 14, against 13 for a selected edge.
    const double s = scale();
    // The widest stroke (a selected edge), its halo, arrowheads and antialiasing.
    const double reach = std::max(3 * s, 1.75) + 2 * s + 9;
    if (m_look.straightLinksOverCards) {
        // drawStraightEdge() paints nothing without a segment, so there is nothing to redraw.
        if (!e.segment)
            return false;
        return std::any_of(m_redraw->areas.cbegin(), m_redraw->areas.cend(), [&](const QRectF &area) {
            return segmentMeets(e.segment->start, e.segment->end, area.adjusted(-reach, -reach, reach, reach));
        });
    }
    // A curve keeps within its control points: its ends lie on the cards' outlines moved out by
    // the end gap, its control points that far again as 0.38 of the ends' distance, or 50.
    const QRectF both = geometry.frames[e.from].united(geometry.frames[e.to]);
    // Taken without its sign, so that a negative gap cannot shrink the box.
    const double gap = std::abs(m_look.edgeEndGap);
    // The ends are no further apart than the diagonal of the box round both cards plus the two
    // gaps. For a box of 300 × 400 and no gap that is 500, so the control points reach out by at
    // most 190.
    const double control = std::max(0.38 * (std::hypot(both.width(), both.height()) + 2 * gap), 50.0);
    const double grow = gap + control + reach;
    return reachesRedraw(both.adjusted(-grow, -grow, grow, grow));
}

// The selected edge's width follows the scale, the others' are fixed. Culling, the choice of
// painter and the stroke itself all ask here, so that they agree on one width.
double CanvasBoardView::edgeWidth(const CanvasDocument::Edge &edge) const
{
    return m_selectedEdge == edge.id() ? 3 * scale() : (edge.color() ? 1.75 : 1.5);
}

// Works as drawCurvedEdges() does, but needs the geometry writable, since drawing a link fills in
// the cards it crosses.
void CanvasBoardView::drawStraightEdges(QPainter &painter, PassGeometry &geometry, const QRectF &dirty, bool dark)
{
    const QList<CanvasDocument::Edge> &edges = geometry.edges;
    const DamagePainters pages = damagePainters(painter, m_redraw);
    for (qsizetype i = 0; i < edges.size(); ++i) {
        const PassGeometry::EdgeGeometry &e = geometry.edgeGeometry[i];
        if (!e.hasEnds() || !e.reach.intersects(dirty) || !edgeMayReachRedraw(geometry, i))
            continue;
        if (!pages.take(edgeWidth(edges[i]))) {
            drawStraightEdge(painter, edges[i], geometry, i, dirty, dark);
            continue;
        }
        for (size_t k = 0; k < pages.size(); ++k)
            drawStraightEdge(pages[k], edges[i], geometry, i, dirty, dark, &m_redraw->areas[qsizetype(k)]);
    }
}

void CanvasBoardView::drawStraightEdge(QPainter &painter, const CanvasDocument::Edge &edge, PassGeometry &geometry,
                                       qsizetype index, const QRectF &dirty, bool dark, const QRectF *area)
{
    const PassGeometry::EdgeGeometry &e = geometry.edgeGeometry[index];
    // With straight links on, an edge may still lack a segment; it is then left undrawn rather
    // than drawn as a curve.
    if (!e.hasEnds() || !e.segment)
        return;
    const CanvasEdgeSegment &segment = *e.segment;
    const double s = scale();
    const double width = edgeWidth(edge);
    // A long link's box holds much of the board: test the segment itself against the area.
    if (m_redraw) {
        const double reach = width + 2 * s + 8;
        const auto meets = [&](const QRectF &rect) {
            return segmentMeets(segment.start, segment.end, rect.adjusted(-reach, -reach, reach, reach));
        };
        // As in drawEdge(), a painter for one area is tested against that area, the page's painter
        // against all of them.
        if (area ? !meets(*area) : std::none_of(m_redraw->areas.cbegin(), m_redraw->areas.cend(), meets))
            return;
    }
    // Qt's rasteriser steps along a stroke's whole height, inside the picture or not: a link is
    // stroked only as far as it runs within the pass's area, with room to spare so that its cut
    // ends lie well outside. The area is the whole pass's, so drawing again strokes the same piece.
    const double spare = width + 2 * s + 8 + 32 * s;
    const std::optional<std::pair<QPointF, QPointF>> piece =
        segmentWithin(segment.start, segment.end, dirty.adjusted(-spare, -spare, spare, spare));
    if (!piece)
        return;
    const QColor colour = edgeColour(edge, dark);
    QPainterPath path(piece->first);
    path.lineTo(piece->second);
    const std::optional<QColor> halo =
        m_look.edgeHalo ? std::optional<QColor>(m_look.edgeHalo->resolved(dark)) : std::nullopt;
    // crossedCards() is asked for last, once the link is known to be drawn, so links outside the
    // pass cost no search. It uses the full segment, not the cut piece, so the answer holds for
    // later passes over other areas.
    CanvasStraightLink::stroke(painter, path, colour, width, halo, halo ? 2 * s : 0, crossedCards(geometry, index));
    if (edge.toEnd() == CanvasDocument::EndShape::arrow)
        CanvasStraightLink::arrow(painter, segment, colour, 7);
    // The segment is handed over with its ends swapped, so one arrow routine serves both ends.
    if (edge.fromEnd() == CanvasDocument::EndShape::arrow)
        CanvasStraightLink::arrow(painter, CanvasEdgeSegment(segment.end, segment.start), colour, 7);
}

// The room a label needs, used when placing it. It must add up to the same size as the pill in
// drawEdgeLabel(), or labels would be painted larger or smaller than the space kept for them. Text
// of 60 × 14 with padding 8 × 3 needs 76 × 20.
QSizeF CanvasBoardView::pillSize(const QString &label) const
{
    const QFontMetricsF metrics(pillFont(m_look));
    return {metrics.horizontalAdvance(label) + 2 * m_look.pillPadding.width(),
            metrics.height() + 2 * m_look.pillPadding.height()};
}

// Returns the pill's rectangle even when it lies outside the redrawn areas and nothing is painted,
// so that the caller can keep it for its next test.
QRectF CanvasBoardView::drawEdgeLabel(QPainter &painter, const QString &label, QPointF centre, bool dark)
{
    const QFont font = pillFont(m_look);
    const QFontMetricsF metrics(font);
    const QSizeF t(metrics.horizontalAdvance(label), metrics.height());
    const QSizeF padding = m_look.pillPadding;
    const QRectF pill(centre - QPointF(t.width() / 2 + padding.width(), t.height() / 2 + padding.height()),
                      QSizeF(t.width() + 2 * padding.width(), t.height() + 2 * padding.height()));
    if (!reachesRedraw(pill.adjusted(-4, -4, 4, 4)))
        return pill;
    // Without a radius from the look, half the height gives fully rounded ends.
    const double radius = m_look.pillCornerRadius.value_or(pill.height() / 2);
    QPainterPath path;
    path.addRoundedRect(pill, radius, radius);
    painter.save();
    painter.fillPath(path, m_look.pillFill ? m_look.pillFill->resolved(dark) : (dark ? QColor(30, 30, 30) : QColor(245, 245, 247)));
    painter.strokePath(path, QPen((m_look.pillStroke ? *m_look.pillStroke : SystemColors::separator()).resolved(dark), 1));
    painter.setFont(font);
    painter.setPen((m_look.pillText ? *m_look.pillText : SystemColors::label()).resolved(dark));
    // drawText() at a point takes the baseline, not the top of the text, hence the ascent added to
    // the padding.
    painter.drawText(QPointF(pill.left() + padding.width(), pill.top() + padding.height() + metrics.ascent()), label);
    painter.restore();
    // Reached when the label was really painted; one skipped above adds no entry here.
    m_drawnText.append({{label}, pill});
    return pill;
}

// Draws labels at the midpoint of their links, without moving them clear of cards;
// placeLabelsAbove() is the way that does.
void CanvasBoardView::drawEdgeLabels(QPainter &painter, PassGeometry &geometry, const QRectF &dirty, bool dark)
{
    const QList<CanvasDocument::Edge> &edges = geometry.edges;
    for (qsizetype i = 0; i < edges.size(); ++i) {
        PassGeometry::EdgeGeometry &e = geometry.edgeGeometry[i];
        if (!e.label || e.label->isEmpty() || !e.hasEnds() || !e.reach.intersects(dirty))
            continue;
        // Once a label has been measured, its stored pill rules it out without finding the
        // midpoint or measuring the text again. On the first pass there is no pill yet and
        // drawEdgeLabel() makes the test.
        if (e.labelPill && !reachesRedraw(e.labelPill->adjusted(-4, -4, 4, 4)))
            continue;
        std::optional<QPointF> centre;
        if (m_look.straightLinksOverCards && e.segment)
            centre = e.segment->midpoint();
        // Reached for curved links, and for straight ones without a segment, whose label then sits
        // on the curve they would have.
        if (!centre) {
            const std::optional<EdgeCurve> c = curve(edges[i]);
            if (!c)
                continue;
            centre = CanvasEdgeLabelPlacement::Curve{c->start, c->c1, c->c2, c->end}.midpoint();
        }
        e.labelPill = drawEdgeLabel(painter, *e.label, *centre, dark);
    }
}

// Uses the board's current card rectangles; placeLabelsAbove() passes those of its pass instead,
// so they are not gathered anew for each label.
std::optional<std::pair<QPointF, QRectF>> CanvasBoardView::clearLabelPoint(const CanvasDocument::Edge &edge,
                                                                           const QString &label,
                                                                           const QList<QRectF> &avoiding) const
{
    return clearLabelPoint(edge, label, avoiding, cardRects());
}

std::optional<std::pair<QPointF, QRectF>> CanvasBoardView::clearLabelPoint(const CanvasDocument::Edge &edge,
                                                                           const QString &label,
                                                                           const QList<QRectF> &avoiding,
                                                                           const QList<QRectF> &cards) const
{
    const CanvasDocument::Node *fromNode = findNode(edge.fromNode());
    const CanvasDocument::Node *toNode = findNode(edge.toNode());
    if (!fromNode || !toNode)
        return std::nullopt;
    const QSizeF size = pillSize(label);
    // A negative clearance from the look counts as 0.
    const double c = std::max(m_look.labelClearance, 0.0);
    // Obstacles far from the link are dropped before the search. The region is the box round both
    // cards with 80 to spare, grown further below by the label's size.
    const QRectF region = viewRect(*fromNode).united(viewRect(*toNode)).adjusted(-80, -80, 80, 80);
    const auto within = [](const QList<QRectF> &rects, const QRectF &area) {
        QList<QRectF> kept;
        for (const QRectF &rect : rects)
            if (rect.intersects(area))
                kept.append(rect);
        return kept;
    };
    std::optional<CanvasEdgeSegment> segment;
    if (m_look.straightLinksOverCards)
        segment = straightSegment(edge);
    QRectF pill;
    if (segment) {
        // A label 80 wide with a clearance of 4 widens the region by 168. This must cover as far
        // as labelPill() may move the label, since a card outside the region is not seen and could
        // be overlapped. The curve's `grow` below is bound by the same rule.
        const double grow = 2 * (size.width() + c);
        const QRectF area = region.adjusted(-grow, -grow, grow, grow);
        pill = segment->labelPill(size, within(cards, area), within(avoiding, area), c);
    } else {
        const std::optional<EdgeCurve> cv = curve(edge);
        if (!cv)
            return std::nullopt;
        const double grow = 5 * (size.height() + c);
        const QRectF area = region.adjusted(-grow, -grow, grow, grow);
        pill = CanvasEdgeLabelPlacement::pill(size, {cv->start, cv->c1, cv->c2, cv->end}, within(cards, area),
                                              within(avoiding, area), c);
    }
    return std::pair{pill.center(), pill};
}

// Chooses the places of all edge labels for a pass, from the most fixed to the most flexible:
// group labels, then straight links' labels, then the rest. `occupied` carries the rectangles
// taken so far from one stage to the next, so the order of the loops matters.
void CanvasBoardView::placeLabelsAbove(PassGeometry &geometry) const
{
    const QList<CanvasDocument::Node> &nodes = geometry.nodes;
    const QList<CanvasDocument::Edge> &edges = geometry.edges;
    // Group labels come first: every edge label keeps clear of them.
    QList<QRectF> occupied;
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (geometry.isGroup[i])
            if (const std::optional<QRectF> label = groupLabelRect(nodes[i], geometry.frames[i]))
                occupied.append(label->adjusted(-5, -2, 5, 2));
    const auto labelled = [&](qsizetype i) {
        const std::optional<QString> &label = geometry.edgeGeometry[i].label;
        return label && !label->isEmpty();
    };
    QList<PassGeometry::PlacedLabel> labels;
    const double c = std::max(m_look.labelClearance, 0.0);
    QHash<QString, QRectF> placed;
    if (m_look.straightLinksOverCards) {
        // Straight links' labels are placed together, then drawn in document order.
        QList<CanvasEdgeSegment::LabelRequest> requests;
        for (qsizetype i = 0; i < edges.size(); ++i) {
            const PassGeometry::EdgeGeometry &e = geometry.edgeGeometry[i];
            if (labelled(i) && e.hasEnds() && e.segment)
                requests.append({edges[i].id(), *e.segment, pillSize(*e.label)});
        }
        // The result is keyed by edge id. With curved links, or no label to place, `placed` stays
        // empty and the last loop takes care of the labels.
        if (!requests.isEmpty())
            placed = CanvasEdgeSegment::placeLabelsIndexed(requests, geometry.cards, occupied, c);
        for (qsizetype i = 0; i < edges.size(); ++i) {
            const auto pill = placed.constFind(edges[i].id());
            if (!labelled(i) || pill == placed.constEnd())
                continue;
            occupied.append(*pill);
            labels.append({i, pill->center(), *pill});
        }
    }
    // Then every other label, each clear of all placed before it.
    for (qsizetype i = 0; i < edges.size(); ++i) {
        // Edges already placed as straight links are skipped, so no label appears twice; a
        // straight link that got no pill gets its chance here.
        if (!labelled(i) || placed.contains(edges[i].id()))
            continue;
        const std::optional<std::pair<QPointF, QRectF>> r =
            clearLabelPoint(edges[i], *geometry.edgeGeometry[i].label, occupied, geometry.cards);
        // No place means that a card or the curve was not found; the edge then goes without a
        // label and takes up no room.
        if (!r)
            continue;
        occupied.append(r->second);
        labels.append({i, r->first, r->second});
    }
    // Stored in one go at the end, replacing the earlier list. Entries carry their edge's index,
    // as labels without a place leave holes.
    geometry.labelsAbove = std::move(labels);
}

// The circles are filled with the canvas colour, so the link does not show through them. They are
// centred on the points that endpointHandle() tests.
void CanvasBoardView::drawEndpointHandles(QPainter &painter, const CanvasDocument::Edge &edge, bool dark)
{
    const std::optional<EdgeEnds> e = endpoints(edge);
    if (!e)
        return;
    const double s = scale();
    painter.save();
    painter.setPen(QPen(accent(dark), 1.5 * s));
    painter.setBrush(m_palette.canvas);
    for (QPointF point : {e->from, e->to})
        painter.drawEllipse(point, 5 * s, 5 * s);
    painter.restore();
}

void CanvasBoardView::drawPendingEdge(QPainter &painter, const QString &from, Side side, QPointF to, bool dark)
{
    const CanvasDocument::Node *source = findNode(from);
    if (!source)
        return;
    const double s = scale();
    const QPointF start = anchorOn(*source, viewRect(*source), side);
    // One distance serves both calls below: connectionCards() leaves out cards further away than
    // this, so a larger value given to drop() alone would find no more cards.
    const double f = 26 * s;
    const std::optional<CanvasConnectionTarget::Landing> landing =
        CanvasConnectionTarget::drop(to, connectionCards(to, f), from, f);
    const QPointF target = landing ? landing->point : to;
    const double k = std::max(0.38 * length(target - start), 50.0);
    // The start leaves its side as in curve(). At a landing the curve also arrives square to the
    // card's side; over empty board the second control point falls on the pointer, so that end has
    // no direction of its own.
    const QPointF c1 = offset(start, side, k);
    const QPointF c2 = landing ? offset(landing->point, landing->side, k) : target;
    const QColor colour = accent(dark);
    QPainterPath path(start);
    path.cubicTo(c1, c2, target);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(path, dashedPen(colour, 1.5 * s));
    painter.restore();
    if (!landing)
        return;
    // The card's connection dots go first, and the ring marking the chosen one is drawn over them.
    if (const CanvasDocument::Node *card = findNode(landing->id)) {
        drawConnectionDots(painter, viewRect(*card), dark);
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, 2 * s));
        painter.drawEllipse(landing->point, 7 * s, 7 * s);
        painter.restore();
    }
}

// Previews moving one end of an existing link. The other end stays where endpoints() puts it, and
// the line between is straight for curved links too.
void CanvasBoardView::drawPendingReconnect(QPainter &painter, const CanvasDocument::Edge &edge,
                                           CanvasDocument::Endpoint end, QPointF to, bool dark)
{
    const std::optional<EdgeEnds> e = endpoints(edge);
    if (!e)
        return;
    const bool movingTo = end == CanvasDocument::Endpoint::to;
    const QPointF fixed = movingTo ? e->from : e->to;
    // The card at the end that stays put plays the part that the starting card has in
    // drawPendingEdge().
    const QString source = movingTo ? edge.fromNode() : edge.toNode();
    const double s = scale();
    const double f = 26 * s;
    const std::optional<CanvasConnectionTarget::Landing> landing =
        CanvasConnectionTarget::drop(to, connectionCards(to, f), source, f);
    // The line snaps to the landing point when there is one and otherwise follows the pointer.
    const QPointF target = landing ? landing->point : to;
    painter.save();
    painter.setPen(dashedPen(accent(dark), 1.5 * s));
    painter.drawLine(fixed, target);
    painter.restore();
    if (landing)
        if (const CanvasDocument::Node *card = findNode(landing->id))
            drawConnectionDots(painter, viewRect(*card), dark);
}
