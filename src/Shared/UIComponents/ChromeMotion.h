#pragma once

#include <QEasingCurve>

class QVariantAnimation;

// The motion the window kit names for its chrome panels.
namespace ChromeMotion {

// Seconds.
inline constexpr double duration = 0.2;

struct Animation {
    double duration = 0; // seconds
    QEasingCurve easing;

    int durationMs() const;
    // Gives `animation` this duration and easing.
    void applyTo(QVariantAnimation *animation) const;
};

// Ease-out over `duration`: the cubic Bézier through (0, 0), (0.58, 1).
Animation panel();

} // namespace ChromeMotion
