/*
 * Pins down the motion tokens: the curve or spring behind each, how long it runs, what replaces it
 * under reduced motion, and how it becomes the easing curve and duration of a Qt animation. Tokens
 * are compared by value, while the shapes of the curves are sampled at chosen progress values. A
 * spring's running time is worked out from its response and damping, so it is checked apart from
 * the tokens with a fixed duration.
 */
#include "Shared/Themes/ZanthMotion.h"

#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

using namespace ZanthTheme;

TEST(Motion, TokensHaveTheirCurvesAndDurations)
{
    const struct {
        // Brace initialisation extends the life of a temporary bound to this member to that of the
        // array, so the entries hold whether a token function returns a reference or a value.
        const Animation &animation;
        Animation::Curve curve;
        double duration;
    } cases[] = {
        {Motion::arriving(), Animation::Curve::easeOut, 0.2}, {Motion::leaving(), Animation::Curve::easeIn, 0.14},
        {Motion::moving(), Animation::Curve::easeInOut, 0.2}, {Motion::hover(), Animation::Curve::easeOut, 0.14},
        {Motion::crossfade(), Animation::Curve::easeOut, 0.14}, {panelMotion(), Animation::Curve::easeInOut, 0.2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.animation.kind(), Animation::Kind::curve);
        EXPECT_EQ(c.animation.curve(), c.curve);
        EXPECT_DOUBLE_EQ(c.animation.duration(), c.duration);
    }
    const Animation &settle = Motion::settle();
    EXPECT_EQ(settle.kind(), Animation::Kind::spring);
    // settleDuration is the spring's response, 0.28, and not its running time, which comes out at
    // about 0.34 s.
    EXPECT_DOUBLE_EQ(settle.response(), Motion::settleDuration);
    EXPECT_DOUBLE_EQ(settle.dampingFraction(), 0.9);
    EXPECT_DOUBLE_EQ(settle.blendDuration(), 0);
    EXPECT_EQ(Motion::allDurations(), (QList<double>{0.08, 0.14, 0.2, 0.3, 0.28}));
}

TEST(Motion, ReduceMotionSubstitutes)
{
    // The flag means reduced motion. Movement is replaced by a short ease-out, decoration and
    // panel motion are dropped altogether, and a slide becomes a fade.
    EXPECT_EQ(Motion::movement(Motion::settle(), true), Animation::easeOut(0.14));
    EXPECT_EQ(Motion::movement(Motion::settle(), false), Motion::settle());
    EXPECT_TRUE(Motion::decoration(Motion::hover(), true).isNone());
    EXPECT_EQ(Motion::decoration(Motion::hover(), false), Motion::hover());
    EXPECT_TRUE(panelMotion(true).isNone());
    EXPECT_EQ(panelMotion(false), panelMotion());
    EXPECT_EQ(Motion::transition(Transition::move(Edge::bottom), true), Transition::opacity());
    EXPECT_EQ(Motion::transition(Transition::move(Edge::bottom), false), Transition::move(Edge::bottom));
}

TEST(Motion, TimingCurvesAreTheStandardBeziers)
{
    // Points of cubic-bezier(0.42, 0, 1, 1), (0, 0, 0.58, 1) and (0.42, 0, 0.58, 1) at a few times.
    const struct {
        Animation animation;
        qreal at, value;
    } cases[] = {
        {Animation::easeInOut(1), 0.5, 0.5}, {Animation::easeInOut(1), 0.25, 0.1291},
        {Animation::easeIn(1), 0.5, 0.3153}, {Animation::easeOut(1), 0.5, 0.6847},
    };
    // Ease-in and ease-out mirror each other, so their values at the midpoint add up to one:
    // 0.3153 + 0.6847.
    for (const auto &c : cases) {
        const QEasingCurve curve = c.animation.easingCurve();
        EXPECT_NEAR(curve.valueForProgress(c.at), c.value, 2e-3);
        EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-6);
        EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-6);
    }
}

TEST(Motion, SpringRisesPastItsTargetOnlyWhenUnderdampedAndEndsThere)
{
    const QEasingCurve settle = Motion::settle().easingCurve();
    EXPECT_EQ(settle.type(), QEasingCurve::Custom);
    // QEasingCurve compares custom curves by their function pointer, so repeated calls must hand
    // out the same function for the same damping, and another one for the critical spring below.
    EXPECT_EQ(settle, Motion::settle().easingCurve());
    EXPECT_DOUBLE_EQ(settle.valueForProgress(0), 0);
    EXPECT_DOUBLE_EQ(settle.valueForProgress(1), 1);
    qreal previous = 0;
    qreal peak = 0;
    for (int i = 1; i <= 100; ++i) {
        const qreal value = settle.valueForProgress(i / 100.0);
        peak = std::max(peak, value);
        // A strict rise is asked only of the first 30 steps, since a curve that overshoots must
        // later turn back towards 1.
        if (i <= 30)
            EXPECT_GT(value, previous);
        previous = value;
    }
    // A damping fraction of 0.9 overshoots by a fraction of a percent.
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.01);
    // About 0.34 s for response 0.28 and damping 0.9, longer for a slower spring.
    EXPECT_NEAR(Motion::settle().duration(), 0.34, 0.01);
    EXPECT_GT(Animation::spring(0.5, 0.9, 0).duration(), Motion::settle().duration());

    // A different damping fraction is a different curve; critical damping never overshoots.
    const QEasingCurve critical = Animation::spring(0.3, 1, 0).easingCurve();
    EXPECT_NE(critical, settle);
    for (int i = 0; i <= 100; ++i)
        EXPECT_LE(critical.valueForProgress(i / 100.0), 1.0);
}

TEST(Motion, NoAnimationCompletesAtOnce)
{
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    Animation::none().applyTo(animation);
    EXPECT_EQ(animation.duration(), 0);
    // The same animation object is used again, so this also shows that applyTo() replaces the zero
    // duration left by none().
    Motion::settle().applyTo(animation);
    EXPECT_EQ(animation.duration(), Motion::settle().durationMs());
    EXPECT_EQ(animation.easingCurve(), Motion::settle().easingCurve());
}

} // namespace
