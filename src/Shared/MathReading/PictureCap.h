#pragma once

#include <QSize>
#include <QSizeF>

// The largest bitmap a drawn picture (a formula, a diagram) may become: 16,384 pixels a side and
// 50 million pixels in all. A larger request is drawn smaller rather than allocated.
namespace PictureCap {

inline constexpr int maxSide = 16384;
inline constexpr qint64 maxPixels = 50'000'000;

// The scale, at most `scale`, at which a picture of `size` fits the cap; 0 for an empty or
// unusable size or scale.
qreal fittedScale(QSizeF size, qreal scale);

// The pixel size of `size` drawn at `scale` (rounded up, at least one pixel a side).
QSize pixelSize(QSizeF size, qreal scale);

} // namespace PictureCap
