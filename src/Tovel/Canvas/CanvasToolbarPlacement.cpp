/*
 * Places a toolbar by choosing its height above, below or at the top, then clamping both
 * coordinates.
 */
#include "Tovel/Canvas/CanvasToolbarPlacement.h"

#include <algorithm>

namespace CanvasToolbarPlacement {

QPointF origin(const QRectF &selection, QSizeF toolbar, QSizeF bounds)
{
    const double limitX = std::max(bounds.width() - toolbar.width() - margin, margin);
    const double limitY = std::max(bounds.height() - toolbar.height() - margin, margin);
    const double x = selection.center().x() - toolbar.width() / 2;
    double y = margin;
    // With a 40-high toolbar, a top edge at 58 gives exactly 8 and stays above; at 57 it goes
    // below.
    if (const double above = selection.top() - toolbar.height() - gap; above >= margin)
        y = above;
    else if (selection.bottom() + gap <= limitY)
        y = selection.bottom() + gap;
    return {std::min(std::max(x, margin), limitX), std::min(std::max(y, margin), limitY)};
}

} // namespace CanvasToolbarPlacement
