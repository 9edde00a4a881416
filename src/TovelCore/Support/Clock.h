#pragma once

#include <QDateTime>
#include <QMutex>

// Where "now" comes from. The application uses the system clock; tests hand in a VirtualClock so
// that debounces, day changes and time windows are tested without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that never goes backwards (for durations and timeouts).
    virtual qint64 monotonicMs() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    // One shared instance: the clock has no state.
    static SystemClock &instance();
};

// A clock that moves only when told to. The wall clock and the monotonic clock move together.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2025, 1, 14), QTime(9, 30), Qt::UTC));
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    void setNow(const QDateTime &now);
    void advance(qint64 milliseconds);

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
    qint64 m_monotonic = 0;
};
