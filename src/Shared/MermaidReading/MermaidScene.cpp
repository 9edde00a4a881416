#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidCorner.h"

#include <algorithm>
#include <cmath>

QPointF MermaidScene::midpoint(const QList<QPointF> &points)
{
    if (points.isEmpty())
        return QPointF(0, 0);
    if (points.size() == 1)
        return points.first();
    qreal total = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        total += QLineF(points[i - 1], points[i]).length();
    qreal half = total / 2;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1];
        const QPointF b = points[i];
        const qreal length = QLineF(a, b).length();
        if (half <= length && length > 0)
            return a + (half / length) * (b - a);
        half -= length;
    }
    return points.last();
}

QPainterPath MermaidScene::path(Shape shape, const QRectF &rect)
{
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    const qreal minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    const qreal midX = rect.center().x(), midY = rect.center().y();
    const qreal width = rect.width(), height = rect.height();
    switch (shape) {
    case Shape::rectangle:
    case Shape::subroutine:
        outline.addRect(rect);
        break;
    case Shape::rounded: {
        const qreal r = std::min({width / 2, height / 2, qreal(6)});
        outline.addRoundedRect(rect, r, r);
        break;
    }
    case Shape::stadium: {
        const qreal r = std::min(width, height) / 2;
        outline.addRoundedRect(rect, r, r);
        break;
    }
    case Shape::circle:
        outline.addEllipse(rect);
        break;
    case Shape::diamond:
        outline.addPolygon(QPolygonF({{midX, minY}, {maxX, midY}, {midX, maxY}, {minX, midY}}));
        outline.closeSubpath();
        break;
    case Shape::hexagon: {
        const qreal i = std::min(width / 4, height / 2);
        outline.addPolygon(QPolygonF(
            {{minX + i, minY}, {maxX - i, minY}, {maxX, midY}, {maxX - i, maxY}, {minX + i, maxY}, {minX, midY}}));
        outline.closeSubpath();
        break;
    }
    case Shape::cylinder: {
        // Qt runs an ellipse the other way round from the body below; reversed, the two turn
        // alike and the winding rule keeps the cap's lower half filled where they overlap.
        QPainterPath cap;
        cap.addEllipse(QRectF(minX, minY, width, 10));
        outline.addPath(cap.toReversed());
        outline.moveTo(minX, minY + 5);
        outline.lineTo(minX, maxY - 5);
        outline.quadTo(QPointF(midX, maxY + 5), QPointF(maxX, maxY - 5));
        outline.lineTo(maxX, minY + 5);
        break;
    }
    }
    return outline;
}

QPainterPath MermaidScene::smoothPath(const QList<QPointF> &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        const auto corner = MermaidCorner::at(points[i - 1], points[i], points[i + 1]);
        if (!corner) {
            path.lineTo(points[i]);
            continue;
        }
        // One cubic per corner: the usual approximation of a circular arc, with its handles along
        // the two tangents.
        const qreal handle = MermaidCorner::radius * 4.0 / 3.0 * std::tan(corner->angle / 4);
        path.lineTo(corner->start);
        path.cubicTo(corner->start + handle * corner->in, corner->end - handle * corner->out, corner->end);
    }
    if (points.size() > 1)
        path.lineTo(points.last());
    return path;
}
