#pragma once

// A stall watch for journeys: how long the window's thread went without answering while an action
// ran and for a while after it, measured as the longest gap between ticks of a fast timer.

#include "Journey.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace JourneyStalls {

// Runs `action`, then lets the application run for `afterMs` (the work it hands back to the
// window's thread lands there), and returns the longest time the window's thread did not answer.
inline int longestStallMs(const std::function<void()> &action, int afterMs = 400)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    action();
    Journey::settle(afterMs);
    // What the action held at its end, before the first tick after it.
    longest = std::max<qint64>(longest, Journey::responseMilliseconds());
    tick.stop();
    return int(longest);
}

} // namespace JourneyStalls
