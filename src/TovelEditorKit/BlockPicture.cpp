/*
 * Both factories reduce a picture to a size and a paint closure, so drawing needs no separate case
 * for images.
 */
#include "TovelEditorKit/BlockPicture.h"

#include <QPainter>

BlockPicture::BlockPicture(QSizeF size, Paint paint) : m_size(size), m_paint(std::move(paint)) {}

std::shared_ptr<const BlockPicture> BlockPicture::fromImage(const QImage &image)
{
    // A ratio of zero or less counts as 1. An image of 200 by 100 pixels at ratio 2 measures 100
    // by 50.
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
    const QSizeF size = QSizeF(image.size()) / ratio;
    return std::make_shared<const BlockPicture>(size, [image](QPainter &painter, const QRectF &rect, bool) {
        painter.drawImage(rect, image);
    });
}

std::shared_ptr<const BlockPicture> BlockPicture::fromDrawing(QSizeF size, Paint paint)
{
    return std::make_shared<const BlockPicture>(size, std::move(paint));
}

void BlockPicture::draw(QPainter &painter, QPointF topLeft, bool darkAppearance) const
{
    if (!m_paint || m_size.isEmpty())
        return;
    // Keeps the pen, font and hints the closure sets from reaching what the caller paints next.
    painter.save();
    m_paint(painter, QRectF(topLeft, m_size), darkAppearance);
    painter.restore();
}
