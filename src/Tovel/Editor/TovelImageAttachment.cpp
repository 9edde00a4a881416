/*
 * Scales an inline image down to the text column, keeping its proportions.
 */
#include "Tovel/Editor/TovelImageAttachment.h"

#include "TovelText/TextContainer.h"

#include <cmath>

QSizeF TovelImageAttachment::fitted(QSizeF natural, qreal availableWidth)
{
    // An 800 by 601 image in a width of 400 becomes 400 by 301, as 300.5 rounds up.
    if (availableWidth > 0 && std::isfinite(availableWidth) && natural.width() > 0 && natural.width() > availableWidth) {
        const qreal scale = availableWidth / natural.width();
        return {availableWidth, std::round(natural.height() * scale)};
    }
    return natural;
}

QRectF TovelImageAttachment::attachmentBounds(const TextContainer *container, const QRectF &proposedLineFragment, QPointF,
                                              qsizetype) const
{
    const qreal padding = container ? container->lineFragmentPadding() : 0;
    // The container pads both ends of the line, hence twice the padding.
    return {QPointF(), fitted(naturalSize, proposedLineFragment.width() - 2 * padding)};
}
