#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QRectF>

class QPainter;

// A diagram too big for one sharp bitmap: drawn in horizontal tiles, each rasterised from the scene
// when it is first shown, at the scale it is shown at. What a screen shows costs its own tiles,
// whatever the diagram's height, and every tile is as sharp as a small diagram. Any thread may paint.
class MermaidTiles {
public:
    // A tile's height in device pixels.
    static constexpr int tilePixels = 512;
    // The tiles kept, by their pixels: 16 million, 64 MB of 32-bit pixels.
    static constexpr qsizetype pixelLimit = 16'000'000;

    MermaidTiles(MermaidScene scene, MermaidStyle style);

    QSizeF size() const { return m_scene.size; }
    // Paints the diagram scaled into `target`: on a vector device (a PDF) the scene itself,
    // elsewhere the tiles that meet `exposed` (the painter's coordinates) or, when that is empty,
    // the painter's clip, or else the whole target.
    void paint(QPainter &painter, const QRectF &target, QRectF exposed = {}) const;
    qsizetype keptTiles() const;

private:
    QImage tile(qreal pixelsPerPoint, int index) const;

    MermaidScene m_scene;
    MermaidStyle m_style;
    mutable QMutex m_mutex;
    mutable QCache<QString, QImage> m_tiles;
};
