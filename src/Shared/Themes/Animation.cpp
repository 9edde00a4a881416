#include "Shared/Themes/Animation.h"

#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

// The spring settles when its envelope e^(-ζωt) falls to this fraction of the distance.
constexpr double kSettledFraction = 0.001;

// Position of a damped spring released at 0 towards 1, as a fraction of the way, at time
// `omegaT` (angular frequency times time).
double springPosition(double zeta, double omegaT)
{
    if (zeta >= 1) {
        // Critically damped (heavier damping is treated alike: it only comes slower).
        return 1 - std::exp(-omegaT) * (1 + omegaT);
    }
    const double damped = std::sqrt(1 - zeta * zeta);
    const double envelope = std::exp(-zeta * omegaT);
    return 1 - envelope * (std::cos(damped * omegaT) + zeta / damped * std::sin(damped * omegaT));
}

double settleOmegaT(double zeta)
{
    return std::log(1 / kSettledFraction) / std::clamp(zeta, 0.05, 1.0);
}

// QEasingCurve's custom type takes a plain function of the progress. Normalised to its settling
// time, a spring's shape depends only on its damping fraction, so each fraction in use gets one
// slot: a function instantiated for the slot that reads the fraction stored there.
constexpr int kSpringSlots = 16;
std::array<std::atomic<double>, kSpringSlots> g_slotDamping{};
std::atomic<int> g_slotsUsed{0};
std::mutex g_slotMutex;

template <int Slot>
qreal springEase(qreal progress)
{
    if (progress <= 0)
        return 0;
    if (progress >= 1)
        return 1;
    const double zeta = g_slotDamping[Slot].load(std::memory_order_relaxed);
    return springPosition(zeta, progress * settleOmegaT(zeta));
}

template <int... Slots>
constexpr std::array<QEasingCurve::EasingFunction, sizeof...(Slots)> springFunctions(std::integer_sequence<int, Slots...>)
{
    return {&springEase<Slots>...};
}

constexpr auto kSpringFunctions = springFunctions(std::make_integer_sequence<int, kSpringSlots>());

QEasingCurve::EasingFunction springFunction(double zeta)
{
    std::lock_guard lock(g_slotMutex);
    const int used = g_slotsUsed.load();
    int nearest = 0;
    for (int slot = 0; slot < used; ++slot) {
        const double stored = g_slotDamping[size_t(slot)].load();
        if (stored == zeta)
            return kSpringFunctions[size_t(slot)];
        if (std::abs(stored - zeta) < std::abs(g_slotDamping[size_t(nearest)].load() - zeta))
            nearest = slot;
    }
    // Every slot taken: the closest damping stands in (the application uses only a handful).
    if (used == kSpringSlots)
        return kSpringFunctions[size_t(nearest)];
    g_slotDamping[size_t(used)].store(zeta);
    g_slotsUsed.store(used + 1);
    return kSpringFunctions[size_t(used)];
}

QEasingCurve cubicBezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

} // namespace

Animation Animation::timed(Curve curve, double duration)
{
    Animation animation;
    animation.m_kind = Kind::curve;
    animation.m_curve = curve;
    animation.m_duration = duration;
    return animation;
}

Animation Animation::spring(double response, double dampingFraction, double blendDuration)
{
    Animation animation;
    animation.m_kind = Kind::spring;
    animation.m_response = response;
    animation.m_dampingFraction = dampingFraction;
    animation.m_blendDuration = blendDuration;
    return animation;
}

double Animation::duration() const
{
    switch (m_kind) {
    case Kind::none:
        return 0;
    case Kind::curve:
        return m_duration;
    case Kind::spring: {
        if (m_response <= 0)
            return 0;
        const double omega = 2 * M_PI / m_response;
        return settleOmegaT(m_dampingFraction) / omega;
    }
    }
    return 0;
}

int Animation::durationMs() const
{
    return int(std::lround(duration() * 1000));
}

QEasingCurve Animation::easingCurve() const
{
    switch (m_kind) {
    case Kind::none:
        return QEasingCurve(QEasingCurve::Linear);
    case Kind::spring: {
        QEasingCurve curve;
        curve.setCustomType(springFunction(m_dampingFraction));
        return curve;
    }
    case Kind::curve:
        break;
    }
    // The standard timing curves of the platform the design was drawn on.
    switch (m_curve) {
    case Curve::easeIn:
        return cubicBezier({0.42, 0}, {1, 1});
    case Curve::easeOut:
        return cubicBezier({0, 0}, {0.58, 1});
    case Curve::easeInOut:
        break;
    }
    return cubicBezier({0.42, 0}, {0.58, 1});
}

void Animation::applyTo(QVariantAnimation &animation) const
{
    animation.setDuration(durationMs());
    animation.setEasingCurve(easingCurve());
}
