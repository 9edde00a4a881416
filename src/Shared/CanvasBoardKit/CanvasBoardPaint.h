#pragma once

#include "Shared/CanvasKit/CanvasDocument.h"

#include <QList>
#include <QRectF>
#include <functional>
#include <optional>

class QPainter;

// What the board hands a host's painting hooks. Both carry the painter of the drawing pass, which
// the hooks draw with in view coordinates.

// A card the host may paint itself.
struct CanvasNodePaint {
    CanvasDocument::Node node;
    // Where the board draws the card.
    QRectF rect;
    // The pointer is over the card.
    bool isLifted = false;
    bool isDark = false;
    QPainter *painter = nullptr;
};

// The board around the cards, for painting beneath or above all of them.
struct CanvasUnderlayPaint {
    // A card's rectangle by id; nothing for an id with no card.
    std::function<std::optional<QRectF>(const QString &)> rect;
    // 1 / max(magnification, 0.05).
    double scale = 1;
    bool isDark = false;
    // Every card's rectangle; replaceable.
    std::function<QList<QRectF>()> cards = [] { return QList<QRectF>(); };
    QPainter *painter = nullptr;
};
