/*
 * Works out the board's handle positions, resized and grown frames, arrow-key steps and spoken
 * card descriptions. The functions keep no state: each result depends on the arguments and a few
 * constants. `scale` turns the zoom into the factor that the handle functions take, and
 * `handleCorner` tests against the rectangles from `handleRects`, so the two cannot drift apart.
 */
#include "Shared/CanvasBoardKit/CanvasBoardGeometry.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>

namespace CanvasBoardGeometry {

namespace {

QRectF square(QPointF centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

double roundAway(double value)
{
    return std::round(value); // std::round takes halves away from zero
}

// The shapes rank rectangle, pill, database, circle, diamond, and a card grows only when it moves
// to a later one. Going back, as from database to pill, leaves the frame as it is.
bool grows(CanvasShape from, CanvasShape to)
{
    switch (CanvasShape::Case(from)) {
    case CanvasShape::rectangle: return to != CanvasShape::rectangle;
    case CanvasShape::pill: return to == CanvasShape::circle || to == CanvasShape::diamond || to == CanvasShape::database;
    case CanvasShape::circle: return to == CanvasShape::diamond;
    case CanvasShape::database: return to == CanvasShape::circle || to == CanvasShape::diamond;
    case CanvasShape::diamond: return false;
    }
    return false;
}

// The last path component less its last extension; a leading dot starts no extension.
QString withoutExtension(const QString &path)
{
    // "Notes/Plan.v2.md" gives "Plan.v2", ".env" stays whole, and "Notes/" gives "Notes".
    QString name = path;
    while (name.endsWith(u'/') && name.size() > 1)
        name.chop(1);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

// The length in board units of one unit on screen: 2 at half size, 0.5 at double. The floor of
// 0.05 caps it at 20, also for zero or negative zoom. NaN is replaced first because `std::max`
// would return it.
double scale(double magnification)
{
    if (std::isnan(magnification))
        magnification = 0.05;
    return 1 / std::max(magnification, 0.05);
}

QList<QPair<Corner, QRectF>> handleRects(const QRectF &frame, double scale)
{
    const double side = handleSide * scale;
    return {{Corner::topLeft, square(QPointF(frame.left(), frame.top()), side)},
            {Corner::topRight, square(QPointF(frame.right(), frame.top()), side)},
            {Corner::bottomLeft, square(QPointF(frame.left(), frame.bottom()), side)},
            {Corner::bottomRight, square(QPointF(frame.right(), frame.bottom()), side)}};
}

// Each handle starts at the middle of a side of the frame and is pulled to the shape's outline, so
// it sits on the shape where that leaves the frame's edge.
QList<QPair<CanvasDocument::Side, QRectF>> sideHandleRects(const QRectF &frame, CanvasShape shape, double scale)
{
    using Side = CanvasDocument::Side;
    const double side = handleSide * scale;
    const QPointF middle = frame.center();
    const QPair<Side, QPointF> points[] = {{Side::top, QPointF(middle.x(), frame.top())},
                                           {Side::bottom, QPointF(middle.x(), frame.bottom())},
                                           {Side::left, QPointF(frame.left(), middle.y())},
                                           {Side::right, QPointF(frame.right(), middle.y())}};
    QList<QPair<Side, QRectF>> result;
    for (const auto &[which, point] : points)
        result.append({which, square(shape.pullToOutline(point, frame), side)});
    return result;
}

// Each square is widened by the slack on all sides. On a frame so small that they overlap, the
// first match in the order of `handleRects` wins, top left first.
std::optional<Corner> handleCorner(QPointF point, const QRectF &frame, double scale)
{
    const double slack = handleSlack * scale;
    for (const auto &[corner, rect] : handleRects(frame, scale)) {
        const QRectF grown = rect.adjusted(-slack, -slack, slack, slack);
        if (point.x() >= grown.left() && point.x() < grown.right() && point.y() >= grown.top()
            && point.y() < grown.bottom())
            return corner;
    }
    return std::nullopt;
}

QRectF aspectLocked(const QRectF &proposed, const QRectF &start, Corner corner)
{
    if (!(start.width() > 0) || !(start.height() > 0))
        return proposed;
    const double sx = proposed.width() / start.width();
    const double sy = proposed.height() / start.height();
    // The side that changed more, in proportion, sets the factor. From 200 by 100, a proposed 300
    // by 120 gives 1.5 and 1.2, so the result is 300 by 150. Raising `k` itself to the minimum
    // sizes keeps the ratio.
    double k = std::abs(sy - 1) <= std::abs(sx - 1) ? sx : sy;
    k = std::max(k, minimumWidth / start.width());
    k = std::max(k, minimumHeight / start.height());
    const double w = roundAway(start.width() * k);
    const double h = roundAway(start.height() * k);
    // The corner opposite the dragged one stays put. With that 300 by 150 and a start at (0, 0),
    // dragging the top left gives an origin of (-100, -50).
    switch (corner) {
    case Corner::topLeft: return QRectF(start.right() - w, start.bottom() - h, w, h);
    case Corner::topRight: return QRectF(start.left(), start.bottom() - h, w, h);
    case Corner::bottomLeft: return QRectF(start.right() - w, start.top(), w, h);
    case Corner::bottomRight: break;
    }
    return QRectF(start.left(), start.top(), w, h);
}

std::optional<QRectF> grownFrame(const CanvasDocument::Node &node, CanvasShape from, CanvasShape to)
{
    if (node.type() != CanvasDocument::NodeType::text || !grows(from, to))
        return std::nullopt;
    // Both sides grow by `k` and the area by its square, hence the root: half the text share needs
    // sides about 1.41 times as long. Neither side more than doubles.
    const double k = std::min(std::sqrt(from.textAreaRatio() / to.textAreaRatio()), 2.0);
    const double w = roundAway(node.width() * k);
    const double h = roundAway(node.height() * k);
    // Half the growth goes to each side, so the centre holds, to within rounding: x 100 and width
    // 200 grown to 300 gives x 50.
    const double x = roundAway(node.x() - (w - node.width()) / 2);
    const double y = roundAway(node.y() - (h - node.height()) / 2);
    return QRectF(x, y, w, h);
}

std::optional<QPointF> arrowDelta(int key)
{
    switch (key) {
    case Qt::Key_Left: return QPointF(-1, 0);
    case Qt::Key_Right: return QPointF(1, 0);
    case Qt::Key_Down: return QPointF(0, 1);
    case Qt::Key_Up: return QPointF(0, -1);
    default: return std::nullopt;
    }
}

std::optional<QPointF> arrowDelta(const QKeyEvent &event)
{
    return arrowDelta(event.key());
}

QString accessibilityDescription(const CanvasDocument::Node &node)
{
    switch (node.type()) {
    case CanvasDocument::NodeType::text: {
        QString text = node.text().value_or(QString());
        // Replaced first, so that a CR LF pair becomes one space and not two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        for (const QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
            text.replace(lineBreak, u' ');
        return text.isEmpty() ? QStringLiteral("Empty card") : QStringLiteral("Card. ") + text;
    }
    case CanvasDocument::NodeType::file:
        return QStringLiteral("Note card. ") + withoutExtension(node.file().value_or(QString()));
    case CanvasDocument::NodeType::link: return QStringLiteral("Link card. ") + node.url().value_or(QString());
    case CanvasDocument::NodeType::group:
        return QStringLiteral("Group. ") + node.label().value_or(QStringLiteral("Unnamed"));
    }
    return QString();
}

} // namespace CanvasBoardGeometry
