#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QColor>
#include <QImage>
#include <cstdlib>

namespace MermaidTestSupport {

// Black ink, pure blue secondary, white paper: colours a pixel can be told apart by.
inline MermaidStyle style()
{
    return MermaidStyle{QColor(0, 0, 0), QColor(0, 0, 255), QColor(255, 255, 255), QColor(87, 112, 148), 13};
}

// The unpremultiplied colour of the pixel at (x, y) of the bitmap, in pixels.
inline QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

inline bool fullyTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

} // namespace MermaidTestSupport
