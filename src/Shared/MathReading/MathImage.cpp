#include "Shared/MathReading/MathImage.h"

#include "TovelCore/Support/PictureCap.h"

QImage MathImage::toImage(qreal scale) const
{
    // An empty formula has nothing to show, not even the one pixel the cap would give it.
    if (!(size.width() > 0) || !(size.height() > 0) || !paint)
        return {};
    const qreal fitted = PictureCap::fittedScale(size, scale);
    if (!(fitted > 0))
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
