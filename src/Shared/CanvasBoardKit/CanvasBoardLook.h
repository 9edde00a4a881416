#pragma once

#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QFont>
#include <QList>
#include <QSizeF>
#include <optional>

// Everything of a board's drawing that a host may tune. An unset optional means the board uses its
// own value for it.
struct CanvasBoardLook {
    std::optional<Color> dot;
    std::optional<Color> accent;
    std::optional<Color> edge;
    qreal edgeEndGap = 0;
    // Unset: edges get no halo.
    std::optional<Color> edgeHalo;
    // Negative values count as 0.
    qreal labelClearance = 0;
    std::optional<Color> pillFill;
    std::optional<Color> pillStroke;
    std::optional<Color> pillText;
    qreal pillFontSize = 11;
    QFont::Weight pillWeight = QFont::Medium;
    // Unset: half the pill's height, a full capsule.
    std::optional<qreal> pillCornerRadius;
    QSizeF pillPadding{8, 4};
    qreal groupRadius = 12;
    qreal groupFillAlpha = 0.028;
    qreal groupStrokeAlpha = 0.55;
    qreal groupLineWidth = 1.5;
    QList<qreal> groupDash{6, 5};
    // Set: every group frame takes this colour, whatever the group's own.
    std::optional<Color> groupTint;
    bool groupLabelInside = false;
    qreal groupLabelInset = 15;
    Font groupLabelFont = Font::systemFont(12, QFont::DemiBold);
    std::optional<Color> groupLabelColor;
    qreal cardRadius = 8;
    bool labelsAboveCards = false;
    bool pinsToRingedConnector = false;
    bool straightLinksOverCards = false;
    bool alwaysShowsDotGrid = false;
    qreal dotPitch = 24;
    // Unset: 8.
    std::optional<qreal> cardCornerRadius;
    std::optional<qreal> cardHeaderHeight;
    std::optional<qreal> selectionRingWidth;

    friend bool operator==(const CanvasBoardLook &, const CanvasBoardLook &) = default;
};
