#pragma once

#include "TovelCore/Editing/InlineFormattingSelection.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// How a formatting control shows whether its format covers the selection: a tinted rounded
// rectangle with an outline when on, a short bar along the bottom when mixed, nothing when off;
// and the same fact for assistive technology.
struct FormattingPresenceDecoration {
    static constexpr qreal radius = 4;
    static constexpr QSizeF barSize{8, 2};
    // How far the mixed bar sits above the bottom edge.
    static constexpr qreal barLift = 1;

    QColor fill;
    QColor stroke;
    // Only when mixed.
    std::optional<QColor> bar;
    // "Off", "On" or "Mixed".
    QString accessibleValue;
    bool selected = false;

    static FormattingPresenceDecoration of(FormattingPresence presence, const QColor &tint);

    // The fill goes under the control's content, the outline and bar over it.
    void paintBackground(QPainter &painter, const QRectF &rect) const;
    void paintOverlay(QPainter &painter, const QRectF &rect) const;
};

// `color` with its alpha scaled by `opacity`.
QColor formattingOpacity(QColor color, qreal opacity);
