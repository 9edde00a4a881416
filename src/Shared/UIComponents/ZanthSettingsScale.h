#pragma once

#include <QtGlobal>

class QWidget;

// How much larger the settings controls draw: `metric` multiplies sizes, paddings, spacings, radii
// and stroke widths, `type` multiplies font sizes.
struct ZanthSettingsScale {
    qreal metric = 1;
    qreal type = 1;

    static constexpr ZanthSettingsScale unscaled() { return {1, 1}; }

    friend bool operator==(const ZanthSettingsScale &, const ZanthSettingsScale &) = default;
};

// The scale travels down the widget tree: a widget draws at the scale set on itself or its nearest
// ancestor, `unscaled` when none sets one. Setting it does not repaint; callers update the subtree.
ZanthSettingsScale zanthSettingsScale(const QWidget *widget);
void setZanthSettingsScale(QWidget *widget, ZanthSettingsScale scale);
