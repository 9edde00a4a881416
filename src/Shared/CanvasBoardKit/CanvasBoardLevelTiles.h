#pragma once

#include "Shared/CanvasBoardKit/CanvasBoardBasePicture.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <cmath>
#include <memory>

// The base layers of a board seen from far out, drawn at a fixed scale at or a little above the
// magnification (half an octave apart: 1/8, 1/√32, 1/4, 1/√8, 1/2, 1/√2) in square tiles of the
// board, each kept until what it was drawn from changes. The window then draws every tile it
// shows scaled down by less than a third.
struct CanvasBoardView::LevelTiles {
    // Pixels a side, and the border each tile draws beyond its square, so that a tile scaled down
    // reads its neighbours' pixels at its edge from its own picture.
    static constexpr int side = 256;
    static constexpr int border = 2;
    // Tiles kept at most for a scale (a quarter of a megabyte each): more than two screens' worth.
    static constexpr int kept = 128;
    // A pass at a new scale draws new tiles for at most about this long, drawing the next only
    // while what a tile takes still fits. The first pass draws only what nothing can stand in for;
    // every later one at least one tile. The rest follow on the next turns, the tiles of the scale
    // before standing in for them meanwhile.
    static constexpr double budgetMs = 8;

    static double scaleFor(double magnification)
    {
        return std::exp2(std::ceil(2 * std::log2(magnification)) / 2);
    }

    struct Tile {
        QImage image;
        quint64 used = 0;
    };
    // Everything but the position: the palette, the geometry, the scale as `magnification`.
    BasePicture::Key key;
    // Kept alive so that no later geometry can take its address.
    std::shared_ptr<PassGeometry> geometry;
    qreal ratio = 1;
    // Where, in view coordinates, tile (0, 0) starts: the board's own origin, so that an edit
    // growing the board at the left or top moves the tiles with the cards they were drawn from.
    QPointF anchor;
    std::optional<QString> hovered;
    QHash<QPoint, Tile> tiles;
    quint64 clock = 0;
    // The tiles of the scale before: they stand in while some of this scale's are still to be
    // drawn, and serve again when the zoom steps back.
    std::shared_ptr<LevelTiles> before;
    // Passes drawn at this scale, and whether the latest left no tile in view to draw.
    int passes = 0;
    bool complete = false;
};
