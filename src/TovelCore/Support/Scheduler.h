#pragma once

#include "TovelCore/Support/Clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>

// Cancellable single-shot timers on the main thread: the debounces and delays of the application
// (autosave, index rebuilds, file-event batching, fades). Tests use ManualScheduler with a
// VirtualClock and fire timers by advancing time.
class Scheduler {
public:
    using TaskId = quint64;
    virtual ~Scheduler() = default;
    // Runs `task` once after `delayMs`. The id is never 0.
    virtual TaskId schedule(qint64 delayMs, std::function<void()> task) = 0;
    // Cancels a task that has not run yet; harmless for an unknown or finished id (and for 0).
    virtual void cancel(TaskId id) = 0;
    virtual const Clock &clock() const = 0;
};

// Real timers (QTimer) on the thread that owns the scheduler.
class TimerScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit TimerScheduler(QObject *parent = nullptr);
    TaskId schedule(qint64 delayMs, std::function<void()> task) override;
    void cancel(TaskId id) override;
    const Clock &clock() const override { return SystemClock::instance(); }

private:
    TaskId m_next = 1;
    QHash<TaskId, QPointer<QTimer>> m_timers;
};

// Timers that fire only when the test advances the virtual clock, in due order (ties in the
// order they were scheduled). A task may schedule or cancel others while it runs.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(VirtualClock &clock) : m_clock(clock) {}
    TaskId schedule(qint64 delayMs, std::function<void()> task) override;
    void cancel(TaskId id) override;
    const Clock &clock() const override { return m_clock; }

    // Moves the clock forward by `ms`, firing every task that falls due on the way, each with the
    // clock set to its due time.
    void advance(qint64 ms);
    // Fires the tasks due now.
    void runDue() { advance(0); }
    // Number of tasks waiting.
    qsizetype pendingCount() const { return qsizetype(m_tasks.size()); }
    // Milliseconds until the next task falls due, or -1 when none waits.
    qint64 nextDelay() const;

private:
    struct Key {
        qint64 due;
        TaskId id;
        bool operator<(const Key &o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    VirtualClock &m_clock;
    TaskId m_next = 1;
    std::map<Key, std::function<void()>> m_tasks;
    QHash<TaskId, qint64> m_dueById;
};
