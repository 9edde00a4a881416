/*
 * Puts the popup below the caret line when it fits there and otherwise above it, turning y-up
 * screen coordinates into y-down ones inside the pane.
 */
#include "TovelCore/Editing/PopupPlacement.h"

#include <algorithm>

namespace PopupPlacement {

QPointF offset(const QRectF &caret, const QRectF &pane, qreal popupHeight)
{
    if (!(pane.width() > 0) || !(pane.height() > 0))
        return {0, 0};
    // With y growing upwards a rectangle's top edge is y + height.
    const qreal paneMaxY = pane.y() + pane.height();
    const qreal dx = caret.x() - pane.x();
    const qreal limit = std::max<qreal>(pane.width() - popupWidth - margin, 0);

    const qreal below = (paneMaxY - caret.y()) + gap;
    qreal y = below;
    if (below + popupHeight + margin > pane.height()) {
        // The popup ends margin above the caret line: below 400, popup 200 and caret 20 give 400 -
        // 200 - 20 - 8 - 6 = 166.
        const qreal above = below - popupHeight - caret.height() - margin - gap;
        y = above >= margin ? above : std::max(pane.height() - popupHeight - margin, margin);
    }
    const qreal x = limit > 0 ? std::min(std::max<qreal>(dx, 0), limit) : dx;
    return {x, y};
}

} // namespace PopupPlacement
