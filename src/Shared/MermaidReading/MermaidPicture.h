#pragma once

#include <QImage>
#include <QSizeF>

#include <memory>

class MermaidTiles;

// A drawn scene: its size in points and, when one could be made, the bitmap whose device pixel
// ratio is the scale it was drawn at; or, for a scene too big for one sharp bitmap, the tiles it is
// drawn in as it is shown.
struct MermaidPicture {
    QSizeF size;
    QImage bitmap;
    std::shared_ptr<const MermaidTiles> tiles;

    bool hasBitmap() const { return !bitmap.isNull(); }
    bool isDrawn() const { return hasBitmap() || tiles != nullptr; }
};
