/*
 * Turns a size in points and a wished scale into a bitmap size, and lowers the scale until the
 * bitmap keeps to both limits. The check in fittedScale and the result of pixelSize round through
 * the same helper, so they judge the same pixels. pixelSize clamps the sides but not their
 * product, so the limit on total pixels holds only for a scale that fittedScale gave.
 */
#include "TovelCore/Support/PictureCap.h"

#include <algorithm>
#include <cmath>

namespace {

qreal side(qreal points, qreal scale)
{
    return std::max<qreal>(1, std::ceil(points * scale));
}

bool fits(QSizeF size, qreal scale)
{
    const qreal w = side(size.width(), scale);
    const qreal h = side(size.height(), scale);
    return w <= PictureCap::maxSide && h <= PictureCap::maxSide && w * h <= qreal(PictureCap::maxPixels);
}

} // namespace

QSize PictureCap::pixelSize(QSizeF size, qreal scale)
{
    const qreal w = side(size.width(), scale);
    const qreal h = side(size.height(), scale);
    return QSize(int(std::min<qreal>(w, maxSide)), int(std::min<qreal>(h, maxSide)));
}

qreal PictureCap::fittedScale(QSizeF size, qreal scale)
{
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || !std::isfinite(scale) || !(scale > 0))
        return 0;
    if (fits(size, scale))
        return scale;
    const qreal w = std::max<qreal>(size.width(), 0);
    const qreal h = std::max<qreal>(size.height(), 0);
    qreal capped = scale;
    if (w > 0)
        capped = std::min(capped, maxSide / w);
    if (h > 0)
        capped = std::min(capped, maxSide / h);
    // Pixels grow with the square of the scale: 10,000 by 10,000 points gives sqrt(50,000,000 /
    // 100,000,000), about 0.707.
    if (w > 0 && h > 0)
        capped = std::min(capped, std::sqrt(qreal(maxPixels) / (w * h)));
    // Rounding each side up can still pass the cap by a pixel; step down until it fits.
    for (int i = 0; i < 64 && !fits(size, capped); ++i)
        capped *= 0.999;
    return fits(size, capped) ? capped : 0;
}
