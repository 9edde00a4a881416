#pragma once

#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include <array>

// The base layers of the last pass, with what they were drawn from. A pass whose key is the same
// reuses the picture, drawing again only where a card was lifted or set down since.
struct CanvasBoardView::BasePicture {
    struct Key {
        QSize pixels;
        // Scale and translation of the view-to-pixel mapping, and the dirty rectangle, compared
        // exactly (Qt's own compare is fuzzy).
        std::array<double, 4> transform{};
        std::array<double, 4> dirty{};
        QRgb background = 0;
        const PassGeometry *geometry = nullptr;
        // The palette and the system colours the layers read.
        std::array<QRgb, 7> colours{};
        bool dark = false;
        double magnification = 1;
        bool grid = true;
        std::optional<QString> selectedEdge;
        std::optional<EditTarget> editing;
        quint64 lookups = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };
    Key key;
    // Kept alive so that no later geometry can take its address.
    std::shared_ptr<PassGeometry> geometry;
    // False when the pass asked something whose answer may change before the next one.
    bool reusable = false;
    std::optional<QString> hovered;
    QImage image;
    // Where the surroundings of a hover change are drawn again.
    QImage scratch;
    QList<DrawnText> drawnText;
    QList<DrawnSymbol> drawnSymbols;
};
