/*
 * Implements two schedulers behind one interface: one starts a QTimer for each task, the other
 * keeps tasks in a map sorted by due time and runs them from advance(). Both forget a task before
 * running it, so a task that cancels its own id changes nothing.
 */
#include "TovelCore/Support/Scheduler.h"

#include <QTimer>

TimerScheduler::TimerScheduler(QObject *parent) : QObject(parent) {}

Scheduler::TaskId TimerScheduler::schedule(qint64 delayMs, std::function<void()> task)
{
    const TaskId id = m_next++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, timer, task = std::move(task)] {
        m_timers.remove(id);
        // Deletion is deferred because the timer is still emitting the signal that runs this
        // lambda.
        timer->deleteLater();
        task();
    });
    m_timers.insert(id, timer);
    // QTimer takes an int, so the delay is clamped to that range and a negative one counts as 0.
    timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void TimerScheduler::cancel(TaskId id)
{
    if (QPointer<QTimer> timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

Scheduler::TaskId ManualScheduler::schedule(qint64 delayMs, std::function<void()> task)
{
    const TaskId id = m_next++;
    const qint64 due = m_clock.monotonicMs() + std::max<qint64>(delayMs, 0);
    m_tasks.emplace(Key{due, id}, std::move(task));
    m_dueById.insert(id, due);
    return id;
}

void ManualScheduler::cancel(TaskId id)
{
    auto it = m_dueById.find(id);
    if (it == m_dueById.end())
        return;
    // The map is sorted by due time, so an id alone cannot find its entry; m_dueById supplies the
    // other half of the key.
    m_tasks.erase(Key{*it, id});
    m_dueById.erase(it);
}

void ManualScheduler::advance(qint64 ms)
{
    const qint64 target = m_clock.monotonicMs() + std::max<qint64>(ms, 0);
    // The front is read afresh each round, so tasks added meanwhile can still run: from 0,
    // advance(100) runs a task due at 30, and one it schedules 50 later runs at 80.
    while (!m_tasks.empty() && m_tasks.begin()->first.due <= target) {
        auto first = m_tasks.begin();
        const Key key = first->first;
        std::function<void()> task = std::move(first->second);
        m_tasks.erase(first);
        m_dueById.remove(key.id);
        // A task may itself have advanced the clock, which must not be moved by a negative amount.
        if (key.due > m_clock.monotonicMs())
            m_clock.advance(key.due - m_clock.monotonicMs());
        task();
    }
    if (target > m_clock.monotonicMs())
        m_clock.advance(target - m_clock.monotonicMs());
}

qint64 ManualScheduler::nextDelay() const
{
    if (m_tasks.empty())
        return -1;
    return std::max<qint64>(0, m_tasks.begin()->first.due - m_clock.monotonicMs());
}
