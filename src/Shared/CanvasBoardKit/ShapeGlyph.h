#pragma once

#include "Shared/CanvasBoardKit/CanvasShape.h"

#include <QSizeF>

class QPainter;

// The small outline of a card shape that shape pickers show.
struct ShapeGlyph {
    CanvasShape shape;

    // Strokes the outline (and the cylinder's rim) 1 wide in the theme's primary text colour,
    // inset by 1 in the area of `size` at the painter's origin.
    void paint(QPainter &painter, QSizeF size) const;

    static constexpr double cornerRadius = 3;
};
