#pragma once

#include <QImage>
#include <QSizeF>

class QPainter;
class QRectF;

// A soft shadow under a rounded chip, drawn from a blurred image of its outline. The images are
// kept per size, radius and blur, so a chip that moves every frame never blurs again.
namespace ChipShadow {

// Draws the shadow of the rounded rectangle `rect` (corner `cornerRadius`) in black at `opacity`,
// blurred over `blurRadius` points and moved by `offset`.
void paint(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal blurRadius, qreal opacity, const QPointF &offset);

} // namespace ChipShadow
