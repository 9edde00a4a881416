/*
 * Turns a card's stored shape name into geometry. The name is read from the node's JSON, with the
 * rectangle as the answer to anything unusable, and every later method switches on the resulting
 * case. Outline, rim line and text area of a cylinder share one rim depth, so they must change
 * together. Edge ends are found by testing points against the same outline that is drawn.
 */
#include "Shared/CanvasBoardKit/CanvasShape.h"

#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace {

// How far a quarter-ellipse's Bézier control points sit along its tangents.
constexpr double kappa = 0.5522847498;

// The depth of a cylinder's rim: flat cards get flat rims, tall ones stop at 16.
double rimDepth(const QRectF &rect)
{
    // A card 50 high gets a rim of 9; from about 89 upward the cap of 16 holds.
    return std::min(0.18 * std::abs(rect.height()), 16.0);
}

QRectF inset(const QRectF &rect, double dx, double dy)
{
    return rect.adjusted(dx, dy, -dx, -dy);
}

} // namespace

const QString CanvasShape::styleKey = QStringLiteral("styleAttributes");
const QString CanvasShape::shapeKey = QStringLiteral("shape");

QList<CanvasShape> CanvasShape::allCases()
{
    return {rectangle, pill, circle, diamond, database};
}

std::optional<CanvasShape> CanvasShape::fromRawValue(const QString &rawValue)
{
    // Compares against rawValue() instead of a second table, so a new shape is recognised once it
    // is in allCases() and has a name there.
    for (CanvasShape shape : allCases()) {
        if (shape.rawValue() == rawValue)
            return shape;
    }
    return std::nullopt;
}

CanvasShape CanvasShape::of(const CanvasDocument::Node &node)
{
    // A missing key yields an undefined value, which is not an object, so it takes the same way
    // out as a value of the wrong type.
    const QJsonValue style = node.raw().value(styleKey);
    if (!style.isObject())
        return rectangle;
    const QJsonValue shape = style.toObject().value(shapeKey);
    if (!shape.isString())
        return rectangle;
    return fromRawValue(shape.toString()).value_or(rectangle);
}

QString CanvasShape::rawValue() const
{
    switch (m_case) {
    case rectangle: break;
    case pill: return QStringLiteral("pill");
    case circle: return QStringLiteral("circle");
    case diamond: return QStringLiteral("diamond");
    case database: return QStringLiteral("database");
    }
    return QStringLiteral("rectangle");
}

QString CanvasShape::label() const
{
    switch (m_case) {
    case rectangle: break;
    case pill: return QStringLiteral("Pill");
    case circle: return QStringLiteral("Ellipse");
    case diamond: return QStringLiteral("Diamond");
    case database: return QStringLiteral("Cylinder");
    }
    return QStringLiteral("Rectangle");
}

// For the ellipse and the diamond this is the exact share of textRect: sides of 1/sqrt(2) give
// 0.5, and half sides give 0.25. Keep the two in step.
double CanvasShape::textAreaRatio() const
{
    switch (m_case) {
    case rectangle: break;
    case pill: return 0.8;
    case circle: return 0.5;
    case diamond: return 0.25;
    case database: return 0.7;
    }
    return 1.0;
}

QPainterPath CanvasShape::path(const QRectF &rect, double cornerRadius) const
{
    QPainterPath outline;
    // Hit tests ask whether a point lies within the outline, never about the even-odd parity of
    // its crossings.
    outline.setFillRule(Qt::WindingFill);
    switch (m_case) {
    case rectangle:
        outline.addRoundedRect(rect, cornerRadius, cornerRadius);
        break;
    case pill: {
        // Half the shorter side makes the ends half circles: a 200 × 60 card gets a radius of 30,
        // and a tall card is rounded at top and bottom instead.
        const double radius = std::min(rect.width(), rect.height()) / 2;
        outline.addRoundedRect(rect, radius, radius);
        break;
    }
    case circle:
        outline.addEllipse(rect);
        break;
    case diamond: {
        const QPointF centre = rect.center();
        outline.moveTo(centre.x(), rect.top());
        outline.lineTo(rect.right(), centre.y());
        outline.lineTo(centre.x(), rect.bottom());
        outline.lineTo(rect.left(), centre.y());
        outline.closeSubpath();
        break;
    }
    case database: {
        // Each of the four curves is a quarter ellipse, half the width across and h deep. On a
        // card 100 high h is 16, so the straight sides run from 16 to 84 and the curves fill the
        // rest, keeping the outline within the rectangle.
        const double h = rimDepth(rect);
        const double reach = kappa * rect.width() / 2;
        const double midX = rect.center().x();
        const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
        outline.moveTo(minX, minY + h);
        outline.lineTo(minX, maxY - h);
        outline.cubicTo(minX, maxY - h + kappa * h, midX - reach, maxY, midX, maxY);
        outline.cubicTo(midX + reach, maxY, maxX, maxY - h + kappa * h, maxX, maxY - h);
        outline.lineTo(maxX, minY + h);
        outline.cubicTo(maxX, minY + h - kappa * h, midX + reach, minY, midX, minY);
        outline.cubicTo(midX - reach, minY, minX, minY + h - kappa * h, minX, minY + h);
        outline.closeSubpath();
        break;
    }
    }
    return outline;
}

std::optional<QPainterPath> CanvasShape::detailPath(const QRectF &rect) const
{
    if (m_case != database)
        return std::nullopt;
    // The same depth as in path() makes the rim start and end where the outline's sides meet its
    // top curve. It dips to 2h, 32 on a card 100 high.
    const double h = rimDepth(rect);
    const double reach = kappa * rect.width() / 2;
    const double midX = rect.center().x();
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top();
    QPainterPath rim;
    rim.moveTo(minX, minY + h);
    rim.cubicTo(minX, minY + h + kappa * h, midX - reach, minY + 2 * h, midX, minY + 2 * h);
    rim.cubicTo(midX + reach, minY + 2 * h, maxX, minY + h + kappa * h, maxX, minY + h);
    return rim;
}

QRectF CanvasShape::textRect(const QRectF &rect) const
{
    switch (m_case) {
    case rectangle: break;
    // The side margin follows the height because the round ends do: a card 60 high gives up 15 on
    // each side.
    case pill: return inset(rect, rect.height() * 0.25, 10);
    // The rectangle inscribed in the ellipse: 1 - 1/sqrt(2), halved, of each side.
    case circle: return inset(rect, rect.width() * 0.14645, rect.height() * 0.14645);
    // Half the width and height, centred, is a rectangle whose corners lie on the middles of the
    // slanted sides.
    case diamond:
        return {rect.center().x() - rect.width() / 4, rect.center().y() - rect.height() / 4, rect.width() / 2,
                rect.height() / 2};
    case database: {
        const double h = rimDepth(rect);
        // Starts below the rim's lowest point at 2h and leaves 1.2h free above the curved bottom.
        // With a height of 100 and h at 16 the text runs from 32 to 80.8.
        return {rect.left() + 12, rect.top() + 2 * h, rect.width() - 24, rect.height() - 3.2 * h};
    }
    }
    return inset(rect, 12, 10);
}

QRectF CanvasShape::contentRect(const QRectF &rect, bool fillsShape) const
{
    if (fillsShape)
        return rect;
    // A rectangle's content gets 13 above and below, where textRect would give 10; other shapes
    // use their text area.
    if (m_case == rectangle)
        return inset(rect, 12, 13);
    return textRect(rect);
}

QPointF CanvasShape::pullToOutline(const QPointF &point, const QRectF &rect) const
{
    if (m_case == rectangle || m_case == pill)
        return point;
    // The radius of 8 has no effect here, as only a rectangle uses it and that has already
    // returned.
    const QPainterPath outline = path(rect, 8);
    if (outline.contains(point))
        return point;
    const QPointF centre = rect.center();
    const QPointF reach = point - centre;
    // Halves the stretch between the centre, which is inside, and the point, which is not. These
    // outlines bulge outward everywhere, so the line crosses them once and lo stays inside while
    // hi stays outside.
    double lo = 0, hi = 1;
    for (int step = 0; step < 12; ++step) {
        const double middle = (lo + hi) / 2;
        if (outline.contains(centre + reach * middle))
            lo = middle;
        else
            hi = middle;
    }
    // After 12 halvings lo is within 1/4096 of the crossing, under 0.1 for a point 400 away.
    // Taking lo rather than hi leaves the edge end on the inner side, with no gap to the card.
    return centre + reach * lo;
}
