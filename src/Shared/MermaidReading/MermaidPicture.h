#pragma once

#include <QImage>
#include <QSizeF>

// A drawn scene: its size in points and, when one could be made, the bitmap whose device pixel
// ratio is the scale it was drawn at.
struct MermaidPicture {
    QSizeF size;
    QImage bitmap;

    bool hasBitmap() const { return !bitmap.isNull(); }
};
