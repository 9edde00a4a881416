/*
 * Builds each shared animation once, at its first call, from the duration constants, and hands out
 * a reference to it. The functions taking `reduceMotion` choose between the caller's animation and
 * its substitute, without reading the setting themselves.
 */
#include "Shared/Themes/ZanthMotion.h"

namespace ZanthTheme {

namespace Motion {

const QList<double> &allDurations()
{
    static const QList<double> durations{instant, fast, base, slow, settleDuration};
    return durations;
}

const Animation &arriving()
{
    static const Animation animation = Animation::easeOut(base);
    return animation;
}

const Animation &leaving()
{
    static const Animation animation = Animation::easeIn(fast);
    return animation;
}

const Animation &moving()
{
    static const Animation animation = Animation::easeInOut(base);
    return animation;
}

const Animation &settle()
{
    // The second argument is 1 - 0.1 = 0.9, so raising `settleBounce` lowers it.
    static const Animation animation = Animation::spring(settleDuration, 1 - settleBounce, 0);
    return animation;
}

const Animation &hover()
{
    static const Animation animation = Animation::easeOut(fast);
    return animation;
}

const Animation &crossfade()
{
    static const Animation animation = Animation::easeOut(fast);
    return animation;
}

Animation movement(const Animation &animation, bool reduceMotion)
{
    // Still animated: the substitute is the 0.14 s ease-out, whereas `decoration` drops to none.
    return reduceMotion ? crossfade() : animation;
}

Animation decoration(const Animation &animation, bool reduceMotion)
{
    return reduceMotion ? Animation::none() : animation;
}

Transition transition(const Transition &transition, bool reduceMotion)
{
    // The edge is lost too: `move(Edge::top)` comes back as a plain opacity transition.
    return reduceMotion ? Transition::opacity() : transition;
}

} // namespace Motion

const Animation &panelMotion()
{
    static const Animation animation = Animation::easeInOut(panelDuration);
    return animation;
}

Animation panelMotion(bool reduceMotion)
{
    return reduceMotion ? Animation::none() : panelMotion();
}

} // namespace ZanthTheme
