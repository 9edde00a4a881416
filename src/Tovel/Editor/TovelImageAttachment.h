#pragma once

#include "TovelText/TextAttachment.h"

#include <QSizeF>

// An inline image's picture. It never grows past its natural size and shrinks to the column, so
// a wide screenshot fits the text and a small icon stays small.
class TovelImageAttachment final : public TextAttachment {
public:
    TovelImageAttachment(QSizeF naturalSize, QImage image) : TextAttachment(std::move(image)), naturalSize(naturalSize) {}

    const QSizeF naturalSize;

    QRectF attachmentBounds(const TextContainer *container, const QRectF &proposedLineFragment, QPointF glyphPosition,
                            qsizetype characterIndex) const override;
    // The size within an available width (none: unbounded), height rounded half away from zero.
    static QSizeF fitted(QSizeF natural, qreal availableWidth);
};
