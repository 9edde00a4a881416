/*
 * Sizes an attachment by its picture's device-independent size, at offset zero.
 */
#include "TovelText/TextAttachment.h"

QRectF TextAttachment::attachmentBounds(const TextContainer *, const QRectF &, QPointF, qsizetype) const
{
    return {QPointF(), m_image.deviceIndependentSize()};
}
