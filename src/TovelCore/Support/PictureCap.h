#pragma once

#include <QSize>
#include <QSizeF>

// The largest bitmap a drawn picture (a formula, a diagram) may become: 16,384 pixels a side and
// 50 million pixels in all. A larger request keeps its size in points and is only drawn less sharp.
namespace PictureCap {

inline constexpr int maxSide = 16384;
inline constexpr qint64 maxPixels = 50'000'000;

// The scale, at most `scale`, at which a picture of `size` fits the cap. A side of zero (or less)
// counts as one pixel, as `pixelSize` makes it; a caller that draws nothing for an empty picture
// checks that itself. 0 when the size or the scale is not finite, or the scale is not positive.
qreal fittedScale(QSizeF size, qreal scale);

// The pixel size of `size` drawn at `scale`: each side rounded up, at least one pixel and at most
// `maxSide`, so that an unchecked scale cannot overflow.
QSize pixelSize(QSizeF size, qreal scale);

} // namespace PictureCap
