/*
 * Reads UTC time from the system and durations from one process-wide timer, or, for the virtual
 * clock, returns two stored values that change only on request, under one mutex.
 */
#include "TovelCore/Support/Clock.h"

#include <QElapsedTimer>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

qint64 SystemClock::monotonicMs() const
{
    // Starts at the first call, so only the difference between two readings means anything.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

SystemClock &SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

VirtualClock::VirtualClock(QDateTime start) : m_now(std::move(start)) {}

QDateTime VirtualClock::now() const
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

qint64 VirtualClock::monotonicMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_monotonic;
}

void VirtualClock::setNow(const QDateTime &now)
{
    // m_monotonic stays as it is, so setting the time back never makes a duration negative.
    QMutexLocker lock(&m_mutex);
    m_now = now;
}

void VirtualClock::advance(qint64 milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_now = m_now.addMSecs(milliseconds);
    m_monotonic += milliseconds;
}
