/*
 * Strokes a card shape's outline as a small icon, adding the shape's detail path where it has one,
 * and puts the painter's state back as it was.
 */
#include "Shared/CanvasBoardKit/ShapeGlyph.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QPainter>

void ShapeGlyph::paint(QPainter &painter, QSizeF size) const
{
    const QRectF rect = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ZanthTheme::textPrimary().resolved(), 1));
    painter.drawPath(shape.path(rect, cornerRadius));
    if (const std::optional<QPainterPath> rim = shape.detailPath(rect))
        painter.drawPath(*rim);
    painter.restore();
}
