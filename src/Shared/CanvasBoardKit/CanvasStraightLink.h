#pragma once

#include "Shared/CanvasBoardKit/CanvasEdgeSegment.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <optional>

class QPainter;

// Painting a straight link, which runs over the cards: full strength on its halo outside the cards
// it crosses, faint and without halo over them.
namespace CanvasStraightLink {

// The share of the link's alpha drawn over a crossed card.
inline constexpr double overCardStrength = 0.45;

// Where the crossed cards' edges fall on whole device pixels, the two parts are clipped to regions
// of whole pixels; otherwise, and always in `strokeThroughPaths`, to antialiased paths. Both give
// the same pixels.
void stroke(QPainter &painter, const QPainterPath &path, const QColor &color, double width,
            const std::optional<QColor> &halo, double haloWidth, const QList<QRectF> &crossed);
void strokeThroughPaths(QPainter &painter, const QPainterPath &path, const QColor &color, double width,
                        const std::optional<QColor> &halo, double haloWidth, const QList<QRectF> &crossed);

void arrow(QPainter &painter, const CanvasEdgeSegment &segment, const QColor &color, double size);

} // namespace CanvasStraightLink
