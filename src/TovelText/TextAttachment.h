#pragma once

#include "TovelText/TextAttributes.h"

#include <QImage>
#include <QRectF>

class TextContainer;

// A picture on an attachment character (as the value of `TextAttribute::attachment`) that chooses
// its own box in the line it lands in. The layout manager asks it each time it lays the line out,
// so a box that depends on the column follows the column's width.
class TextAttachment : public TextAttributeObject {
public:
    explicit TextAttachment(QImage image = {}) : m_image(std::move(image)) {}

    const QImage &image() const { return m_image; }

    // The box the picture is drawn in, its bottom on the baseline. `proposedLineFragment` spans
    // the container's whole width at the line's top; `container` may be null. The picture's own
    // size by default.
    virtual QRectF attachmentBounds(const TextContainer *container, const QRectF &proposedLineFragment,
                                    QPointF glyphPosition, qsizetype characterIndex) const;

private:
    QImage m_image;
};
