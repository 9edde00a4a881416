/*
 * Finds the largest scale near the wanted one whose bitmap keeps within the cap: limits by side
 * and by area come first, then pixelSize checks the rounded result.
 */
#include "Shared/MathReading/PictureCap.h"

#include <algorithm>
#include <cmath>

namespace PictureCap {

QSize pixelSize(QSizeF size, qreal scale)
{
    return QSize(std::max(1, int(std::ceil(size.width() * scale))), std::max(1, int(std::ceil(size.height() * scale))));
}

qreal fittedScale(QSizeF size, qreal scale)
{
    // The comparisons are negated so that NaN fails them too.
    if (!(scale > 0) || !std::isfinite(scale) || !(size.width() > 0) || !(size.height() > 0)
        || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return 0;
    scale = std::min({scale, maxSide / size.width(), maxSide / size.height()});
    const qreal pixels = size.width() * size.height() * scale * scale;
    if (pixels > qreal(maxPixels))
        scale *= std::sqrt(qreal(maxPixels) / pixels);
    // Rounding each side up must not carry the picture past the cap.
    while (scale > 0) {
        const QSize pixels = pixelSize(size, scale);
        if (pixels.width() <= maxSide && pixels.height() <= maxSide
            && qint64(pixels.width()) * pixels.height() <= maxPixels)
            break;
        // For 100 by 100 at scale 200, the limits give about 70.71, which rounds up to 7072 a
        // side, over 50 million; one step gives 7064, which fits.
        scale *= 0.999;
    }
    return scale;
}

} // namespace PictureCap
