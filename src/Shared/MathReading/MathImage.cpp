#include "Shared/MathReading/MathImage.h"

#include "Shared/MathReading/PictureCap.h"

QImage MathImage::toImage(qreal scale) const
{
    const qreal fitted = PictureCap::fittedScale(size, scale);
    if (!(fitted > 0) || !paint)
        return {};
    QImage image(PictureCap::pixelSize(size, fitted), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(fitted, fitted);
        paint(painter);
    }
    image.setDevicePixelRatio(fitted);
    return image;
}
