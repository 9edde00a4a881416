#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace CanvasDropLayout {

// Rows of cards, each row centred on the point's x and the block on its y; a card that would make
// its row wider than `maxRowWidth` opens the next row. One frame per size, in order.
QList<QRectF> frames(const QList<QSizeF> &sizes, QPointF centre, double gap = 24, double maxRowWidth = 1100);

} // namespace CanvasDropLayout
