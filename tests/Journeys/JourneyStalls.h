#pragma once

// A stall watch for journeys: how long the window's thread went without answering while an action
// ran and for a while after it, measured as the longest gap between ticks of a fast timer.

#include "Journey.h"
#include "StallStacks.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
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

// The calling thread's own processor time in milliseconds.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// How long the window's thread held on to one piece of work: the wall time of the longest gap
// between ticks, and the processor time the thread spent within its busiest gap. On a loaded
// machine the wall time also holds the time the thread waited for a core; the processor time does
// not, so a check that must hold on a shared two-core machine reads `busyMs`.
struct Stall {
    int wallMs = 0;
    int busyMs = 0;
};

inline Stall longestStall(const std::function<void()> &action, int afterMs = 400)
{
    QElapsedTimer clock;
    qint64 last = 0;
    double lastCpu = threadCpuMs();
    Stall stall;
    StallStacks stacks;
    const auto sample = [&] {
        stacks.tick();
        const qint64 now = clock.elapsed();
        const double cpu = threadCpuMs();
        stall.wallMs = std::max(stall.wallMs, int(now - last));
        stall.busyMs = std::max(stall.busyMs, int(cpu - lastCpu));
        last = now;
        lastCpu = cpu;
    };
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, sample);
    clock.start();
    tick.start();
    action();
    Journey::settle(afterMs);
    stall.wallMs = std::max(stall.wallMs, Journey::responseMilliseconds());
    sample();
    tick.stop();
    stacks.stop();
    // Where the thread spent a stall long enough to fail a check, for a failure seen only once.
    if (stall.busyMs > 50) {
        const std::string where = stacks.longestSilence();
        if (!where.empty())
            std::printf("[ stalled  ] the window's thread, sampled in its longest silence:\n%s", where.c_str());
    }
    return stall;
}

} // namespace JourneyStalls
