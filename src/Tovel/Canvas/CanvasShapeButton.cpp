/*
 * Paints one shape's glyph at a fixed size, over an accent plate when the shape equals the one
 * given as current at construction.
 */
#include "Tovel/Canvas/CanvasShapeButton.h"

#include "Shared/CanvasBoardKit/ShapeGlyph.h"
#include "Shared/Themes/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

CanvasShapeButton::CanvasShapeButton(CanvasShape shape, CanvasShape current, QWidget *parent)
    : QAbstractButton(parent), m_shape(shape), m_current(current)
{
    // 28 by 22 pixels: the glyph with 3 on each side. CanvasSelectionToolbar's shape row sizes
    // count on it.
    setFixedSize(glyphWidth + 2 * padding, glyphHeight + 2 * padding);
    setToolTip(shape.label());
    setAccessibleName(shape.label());
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void CanvasShapeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHighlighted()) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), plateRadius, plateRadius);
        painter.fillPath(plate, SystemColors::controlAccent().withAlpha(plateOpacity).resolved());
    }
    painter.translate(padding, padding);
    ShapeGlyph{m_shape}.paint(painter, QSizeF(glyphWidth, glyphHeight));
}
