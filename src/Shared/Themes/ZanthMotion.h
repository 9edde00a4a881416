#pragma once

#include "Shared/Themes/Animation.h"
#include "Shared/Themes/Transition.h"

#include <QList>

// One vocabulary of durations and animations, so that arrivals, departures, moves, springs and
// hover feedback feel the same everywhere. Callers pass the Reduce Motion setting
// (SystemSettings::reduceMotion()) and get the substitute.
namespace ZanthTheme {

namespace Motion {

// Seconds.
inline constexpr double instant = 0.08;
inline constexpr double fast = 0.14;
inline constexpr double base = 0.2;
inline constexpr double slow = 0.3;
inline constexpr double settleDuration = 0.28;
// A spring bounce, not a duration.
inline constexpr double settleBounce = 0.1;

// instant, fast, base, slow, settleDuration (the last out of ascending order).
const QList<double> &allDurations();

const Animation &arriving();
const Animation &leaving();
const Animation &moving();
const Animation &settle();
const Animation &hover();
const Animation &crossfade();

// For content that changes place: with Reduce Motion it cross-fades instead of travelling.
Animation movement(const Animation &animation, bool reduceMotion);
// For ornamental motion, dropped with Reduce Motion.
Animation decoration(const Animation &animation, bool reduceMotion);
// Insertions and removals become plain fades with Reduce Motion.
Transition transition(const Transition &transition, bool reduceMotion);

} // namespace Motion

inline constexpr double accordionDuration = 0.15;
inline constexpr double panelDuration = 0.2;
inline constexpr double pressAnimDuration = 0.08;
inline constexpr double vanishingChromeFade = 0.5;

// Side panels shown or hidden: ease-in-out over 0.2 s, none with Reduce Motion.
const Animation &panelMotion();
Animation panelMotion(bool reduceMotion);

} // namespace ZanthTheme
