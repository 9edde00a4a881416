#pragma once

#include "TovelText/TextAttributes.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>

class QPainter;

// A picture drawn in place of a block's source (a formula, a diagram, a note embed), hung on the
// block's anchor character. Immutable: a size in points and a way to paint it. A picture made
// from a drawing function paints afresh every time it is drawn, with colours resolved for the
// appearance it is drawn in, so an appearance switch needs no new picture.
class BlockPicture : public TextAttributeObject {
public:
    // Paints the picture into `rect` (the picture's size, placed where it is drawn).
    using Paint = std::function<void(QPainter &painter, const QRectF &rect, bool darkAppearance)>;

    BlockPicture(QSizeF size, Paint paint);

    // The image at its device-independent size (its pixel size over its device pixel ratio).
    static std::shared_ptr<const BlockPicture> fromImage(const QImage &image);
    static std::shared_ptr<const BlockPicture> fromDrawing(QSizeF size, Paint paint);

    QSizeF size() const { return m_size; }
    // Draws the picture with its top left corner at `topLeft`; nothing for an empty picture.
    void draw(QPainter &painter, QPointF topLeft, bool darkAppearance) const;

private:
    QSizeF m_size;
    Paint m_paint;
};
