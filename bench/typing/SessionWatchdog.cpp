/*
 * Measures the gap between successive ticks against two baselines, wall time and thread processor
 * time, which each tick moves forward so that gaps adjoin.
 */
#include "SessionWatchdog.h"

#include <algorithm>
#include <ctime>

SessionWatchdog::SessionWatchdog(double stallMs, int tickMs) : m_stallMs(stallMs)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &SessionWatchdog::tick);
}

double SessionWatchdog::threadCpuMs()
{
    timespec now{};
    // This clock counts the calling thread alone, so readings compare only when taken on the same
    // thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void SessionWatchdog::setStep(const QString &step)
{
    // Starting again resets both baselines, so time spent stopped enters no gap; earlier stalls
    // and maxima stay.
    if (!m_timer.isActive()) {
        m_clock.start();
        m_lastNs = 0;
        m_lastCpuMs = threadCpuMs();
        m_timer.start();
    } else {
        // Whatever held the thread up to here belongs to the step before.
        tick();
    }
    m_step = step;
}

void SessionWatchdog::stop()
{
    if (!m_timer.isActive())
        return;
    tick();
    m_timer.stop();
}

void SessionWatchdog::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    const double cpu = threadCpuMs();
    const double wallMs = double(now - m_lastNs) / 1e6;
    const double cpuMs = cpu - m_lastCpuMs;
    m_lastNs = now;
    m_lastCpuMs = cpu;
    m_longestWallMs = std::max(m_longestWallMs, wallMs);
    m_longestCpuMs = std::max(m_longestCpuMs, cpuMs);
    // The gap includes the timer's normal wait: 48 ms of work begun 5 ms after a tick gives 53,
    // over a limit of 50.
    if (wallMs > m_stallMs) {
        timespec monotonic{};
        clock_gettime(CLOCK_MONOTONIC, &monotonic);
        m_stalls.append({m_step, wallMs, cpuMs, double(monotonic.tv_sec) + double(monotonic.tv_nsec) / 1e9});
    }
}
