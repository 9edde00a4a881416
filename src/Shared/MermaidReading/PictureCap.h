#pragma once

#include <QSize>
#include <QSizeF>

// The largest bitmap a picture of points may get. A huge diagram or formula asked for at a high
// scale keeps its size in points and is only drawn less sharp.
namespace PictureCap {

inline constexpr int maxSide = 16384;
inline constexpr qint64 maxPixels = 50'000'000;

// The pixel extent of `size` at `scale`: ceil of each side, at least 1.
QSize pixels(QSizeF size, qreal scale);
// `scale`, lowered as far as needed for the pixel extent to stay within the cap. Zero when the size
// or the scale is not finite, or the scale is not positive.
qreal cappedScale(QSizeF size, qreal scale);

} // namespace PictureCap
