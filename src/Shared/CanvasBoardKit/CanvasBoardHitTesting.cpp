// What lies under the pointer on a board, what it hovers, and the zooming wheel. Tolerances are
// screen points divided by the magnification, so they feel the same at every zoom.

#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasKit/CanvasEdgeGeometry.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace {

using Side = CanvasDocument::Side;

// Left and top borders inside, right and bottom outside, as a pointer lands on a grid of pixels.
bool inside(const QRectF &rect, QPointF p)
{
    return p.x() >= rect.left() && p.x() < rect.right() && p.y() >= rect.top() && p.y() < rect.bottom();
}

using CanvasEdgeGeometry::offset;

// The rim is scaled to keep its width on screen. The tab's height and width below are in board
// units and grow with the zoom.
constexpr double groupRim = 10;
constexpr double groupTabHeight = 22;
constexpr double groupTabWidth = 240;
constexpr double edgeTolerance = 6;
constexpr double connectorReach = 13;
constexpr double connectorPrecise = 5;
// Twenty steps, hence 21 points including both ends.
constexpr int curveSamples = 20;

} // namespace

// Walks the list from the end, so where cards overlap the later one wins. A group answers only on
// its rim and its tab.
std::optional<CanvasDocument::Node> CanvasBoardView::node(QPointF point) const
{
    const QList<CanvasDocument::Node> &nodes = m_document.nodes();
    const double s = scale();
    const double radius = m_look.cardCornerRadius.value_or(8);
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        const CanvasDocument::Node &card = nodes[i];
        const QRectF rect = viewRect(card);
        if (card.type() == CanvasDocument::NodeType::group) {
            // The tab sits above the group's frame, so it is tested apart from the frame itself.
            // It is as wide as the group, up to 240.
            const QRectF tab(rect.left(), rect.top() - groupTabHeight, std::min(rect.width(), groupTabWidth),
                             groupTabHeight);
            const double rim = groupRim * s;
            // In a group narrower than two rims this rectangle is invalid and the whole frame
            // counts as rim. A width of 15 with rims of 10 would leave -5.
            const QRectF interior = rect.adjusted(rim, rim, -rim, -rim);
            const bool onRim = inside(rect, point) && !(interior.isValid() && inside(interior, point));
            if (onRim || inside(tab, point))
                return card;
            // A point in the group's interior passes through to the cards earlier in the list, or
            // to the empty board, where a rubber band can start.
            continue;
        }
        // Rules a card out by its frame before an outline path has to be built.
        if (!inside(rect, point))
            continue;
        // In a shape such as an ellipse, a frame corner outside the outline does not count, and
        // the search goes on to cards beneath. A rectangle takes its whole frame, rounded corners
        // included.
        const CanvasShape shape = CanvasShape::of(card);
        if (shape == CanvasShape::rectangle || shape.path(rect, radius).contains(point))
            return card;
    }
    return std::nullopt;
}

// An edge with a missing end card is never hit.
bool CanvasBoardView::edgeNear(const CanvasDocument::Edge &edge, QPointF point, double tolerance) const
{
    const CanvasDocument::Node *fromNode = findNode(edge.fromNode());
    const CanvasDocument::Node *toNode = findNode(edge.toNode());
    if (!fromNode || !toNode)
        return false;
    const QRectF from = viewRect(*fromNode);
    const QRectF to = viewRect(*toNode);
    // When the look draws straight links and a segment exists, that segment alone decides. Without
    // one the test falls back to the curve.
    if (m_look.straightLinksOverCards)
        if (const std::optional<CanvasEdgeSegment> segment = CanvasEdgeSegment::between(from, to, m_look.edgeEndGap))
            return segment->distance(point) <= tolerance;
    // The curve as the pointer sees it: ends on the cards' outlines, sampled at 21 points.
    const Side fromSide = sideOf(edge, true, from, to);
    const Side toSide = sideOf(edge, false, from, to);
    const QPointF start = anchorOn(*fromNode, from, fromSide);
    const QPointF end = anchorOn(*toNode, to, toSide);
    // The control points lie 38 percent of the distance between the ends away, and at least 50.
    // Ends 400 apart give 152; ends 100 apart would give 38 and get 50.
    const double d = std::max(0.38 * std::hypot(end.x() - start.x(), end.y() - start.y()), 50.0);
    const QPointF c1 = offset(start, fromSide, d);
    const QPointF c2 = offset(end, toSide, d);
    for (int i = 0; i <= curveSamples; ++i) {
        const double t = double(i) / curveSamples;
        const double u = 1 - t;
        // The cubic Bézier formula. At t = 0 it yields the start and at t = 1 the end; halfway the
        // weights are 1/8, 3/8, 3/8 and 1/8.
        const QPointF p = u * u * u * start + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
        if (std::hypot(p.x() - point.x(), p.y() - point.y()) <= tolerance)
            return true;
    }
    return false;
}

std::optional<CanvasDocument::Edge> CanvasBoardView::edge(QPointF point) const
{
    const QList<CanvasDocument::Edge> &edges = m_document.edges();
    const double tolerance = edgeTolerance * scale();
    // From the end of the list, so the later of two crossing edges is chosen.
    for (qsizetype i = edges.size() - 1; i >= 0; --i)
        if (edgeNear(edges[i], point, tolerance))
            return edges[i];
    return std::nullopt;
}

// Finds the connector dot that a press would take. Selected cards, and the first listed card that
// covers the point, are handed on as preferred, which matters where the dots of neighbouring cards
// lie close together.
std::optional<std::pair<QString, CanvasDocument::Side>> CanvasBoardView::nearestConnector(QPointF point) const
{
    const double s = scale();
    const QList<CanvasConnectionTarget::Card> cards = connectionCards(point, connectorReach * s);
    QSet<QString> preferred = m_selection;
    for (const CanvasConnectionTarget::Card &card : cards)
        if (card.covers) {
            preferred.insert(card.id);
            break;
        }
    const std::optional<CanvasConnectionTarget::Grab> grab =
        CanvasConnectionTarget::grab(point, cards, preferred, connectorReach * s, connectorPrecise * s);
    if (!grab)
        return std::nullopt;
    return std::pair(grab->id, grab->side);
}

// Without a point the answer is yes. With one, only a point off every card is accepted, so a click
// that activates the window cannot move or open a card.
bool CanvasBoardView::acceptsFirstMouse(std::optional<QPointF> viewPoint) const
{
    return !viewPoint || !node(*viewPoint);
}

// A group's own surface never counts as hovered. A nearby connector does hover its card, so the
// hover holds while the pointer reaches for a dot outside the frame. Lines are considered only
// when no card is hovered.
void CanvasBoardView::hoverAt(QPointF point)
{
    m_lastMousePoint = point;
    std::optional<QString> card;
    if (const std::optional<CanvasDocument::Node> under = node(point);
        under && under->type() != CanvasDocument::NodeType::group)
        card = under->id();
    else if (const std::optional<std::pair<QString, Side>> connector = nearestConnector(point))
        card = connector->first;
    std::optional<QString> line;
    if (!card)
        if (const std::optional<CanvasDocument::Edge> under = edge(point))
            line = under->id();
    if (card == m_hoveredNode && line == m_hoveredEdge)
        return;
    // Compared before the members are overwritten. The callback runs after both are set and only
    // for a change of card, so a change of line just repaints.
    const bool cardChanged = card != m_hoveredNode;
    m_hoveredNode = card;
    m_hoveredEdge = line;
    QWidget::update();
    if (cardChanged && onHoverChange)
        onHoverChange(m_hoveredNode);
}

void CanvasBoardView::mouseMoveEvent(QMouseEvent *event)
{
    // Hover follows the pointer only while the board's window is the active one and no button is
    // held (a held button belongs to a gesture).
    if (event->buttons() == Qt::NoButton) {
        // Recorded even while the window is inactive, when the hover itself is not updated.
        m_pointer = toView(event->position());
        if (isActiveWindow())
            hoverAt(*m_pointer);
        resetCursorRects();
        applyCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Any held button leads here; without a gesture in progress drag() changes no frames.
    drag(event);
}

void CanvasBoardView::wheelEvent(QWheelEvent *event)
{
    CanvasScrollView *scroll = enclosingScrollView();
    // An ignored wheel event goes on to the parent widget.
    if (!scroll || !(event->modifiers() & Qt::ControlModifier)) {
        // The scroll view pans.
        event->ignore();
        return;
    }
    // Pixel deltas, which trackpads report, are preferred at 1 percent a pixel. A wheel notch is
    // 120 angle units and gives 0.05, so one notch takes a magnification of 1 to 1.05.
    const double delta = !event->pixelDelta().isNull() ? event->pixelDelta().y() * 0.01
                                                       : event->angleDelta().y() / 120.0 * 0.05;
    if (delta != 0) {
        const double m = scroll->magnification();
        // The clamp also catches large negative steps: a delta of -1.5 would make the
        // magnification negative and ends at the minimum.
        const double next = std::clamp((1 + delta) * m, scroll->minMagnification(), scroll->maxMagnification());
        // The pointer's board position is handed over as the point to zoom about.
        scroll->setMagnification(next, toView(event->position()));
    }
    // Accepted even when the delta is zero, so a Ctrl wheel event does not also pan.
    event->accept();
}
