/*
 * Works out a tiny page's bar sizes from the tile's metrics and paints the canvas, then three
 * rounded bars down it. The canvas fill has square corners, so rounding is left to the clip the
 * caller has set, and the painter's state is put back at the end.
 */
#include "Tovel/Themes/ThemeTilePage.h"

#include <QPainter>

#include <cmath>

namespace ThemeTilePage {

// A 60 by 40 tile gives a bar of 2, an inset of 7 and a top of 8. The minimum of 2 keeps the text
// lines, half a point thinner, at 1.5 or more.
Bars bars(const ThemeTileMetrics &metrics)
{
    // std::round rounds halves away from zero.
    return {std::max<qreal>(std::round(metrics.height / 18), 2), std::round(metrics.width * 0.12),
            std::round(metrics.height * 0.2)};
}

void paint(QPainter &painter, const QRectF &rect, const ThemePreviewPalette &palette, const ThemeTileMetrics &metrics)
{
    const Bars b = bars(metrics);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, palette.canvas.resolved());
    const qreal usable = rect.width() - b.inset;
    struct Capsule {
        qreal widthFraction;
        qreal height;
        QColor fill;
    };
    QColor heading = palette.ink.resolved();
    heading.setAlphaF(heading.alphaF() * 0.7);
    QColor line = palette.secondary.resolved();
    line.setAlphaF(line.alphaF() * 0.55);
    const Capsule capsules[] = {{0.48, b.bar, heading}, {0.86, b.bar - 0.5, line}, {0.7, b.bar - 0.5, line}};
    painter.setPen(Qt::NoPen);
    qreal y = rect.top() + b.top;
    for (const Capsule &capsule : capsules) {
        const QRectF shape(rect.left() + b.inset, y, usable * capsule.widthFraction, capsule.height);
        painter.setBrush(capsule.fill);
        painter.drawRoundedRect(shape, capsule.height / 2, capsule.height / 2);
        // With those sizes the bars start 8, 13 and 17.5 below the top.
        y += capsule.height + b.bar + 1;
    }
    painter.restore();
}

} // namespace ThemeTilePage
