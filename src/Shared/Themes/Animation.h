#pragma once

#include <QEasingCurve>

class QVariantAnimation;

// How a change is animated: a timing curve over a duration, a damped spring, or no animation at
// all (the change happens at once). Widgets run it with a QVariantAnimation.
class Animation {
public:
    enum class Kind { none, curve, spring };
    enum class Curve { easeIn, easeOut, easeInOut };

    Animation() = default;
    static Animation none() { return Animation(); }
    static Animation easeIn(double duration) { return timed(Curve::easeIn, duration); }
    static Animation easeOut(double duration) { return timed(Curve::easeOut, duration); }
    static Animation easeInOut(double duration) { return timed(Curve::easeInOut, duration); }
    // `response` is the period of the undamped spring in seconds; a damping fraction of 1 is
    // critically damped, below it the spring overshoots.
    static Animation spring(double response, double dampingFraction, double blendDuration);

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::none; }
    Curve curve() const { return m_curve; }
    double response() const { return m_response; }
    double dampingFraction() const { return m_dampingFraction; }
    double blendDuration() const { return m_blendDuration; }

    // Seconds until the change is complete: the curve's duration, the time a spring takes to
    // come within a thousandth of its target, 0 without animation.
    double duration() const;
    int durationMs() const;
    QEasingCurve easingCurve() const;

    // Sets the animation's duration and easing; without animation a duration of 0, so that the
    // end value is reached on start.
    void applyTo(QVariantAnimation &animation) const;

    friend bool operator==(const Animation &, const Animation &) = default;

private:
    static Animation timed(Curve curve, double duration);

    Kind m_kind = Kind::none;
    Curve m_curve = Curve::easeInOut;
    double m_duration = 0;
    double m_response = 0;
    double m_dampingFraction = 0;
    double m_blendDuration = 0;
};
