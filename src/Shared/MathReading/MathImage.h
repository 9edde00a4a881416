#pragma once

#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <functional>

// A typeset formula: its size and descent in points and a function that draws it. Bitmaps are made
// only where one is needed (`toImage`); a caller that draws vectors (PDF) calls `paint` itself.
struct MathImage
{
    // Width, and height from the top of the formula to its bottom, in points.
    QSizeF size;
    // Points from the baseline down to the bottom of the image.
    qreal descent = 0;
    // Draws the formula with its top-left corner at the painter's origin, one unit per point.
    std::function<void(QPainter &)> paint;

    // Points from the top of the image down to the baseline.
    qreal ascent() const { return size.height() - descent; }

    // A transparent premultiplied-ARGB bitmap of the formula at `scale` pixels per point (lowered to
    // fit the picture cap), its device pixel ratio set to that scale. Null when nothing can be drawn.
    QImage toImage(qreal scale) const;
};
