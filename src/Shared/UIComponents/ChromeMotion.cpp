/*
 * Packages a duration in seconds with an easing curve and hands both to Qt's millisecond-based
 * animations.
 */
#include "Shared/UIComponents/ChromeMotion.h"

#include <QVariantAnimation>
#include <cmath>

namespace ChromeMotion {

int Animation::durationMs() const
{
    return int(std::lround(duration * 1000));
}

void Animation::applyTo(QVariantAnimation *animation) const
{
    if (!animation)
        return;
    animation->setDuration(durationMs());
    animation->setEasingCurve(easing);
}

Animation panel()
{
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) implicitly; these are its two control points and its end.
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return Animation{duration, easeOut};
}

} // namespace ChromeMotion
