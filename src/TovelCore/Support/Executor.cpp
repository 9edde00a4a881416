/*
 * Passes jobs to a thread pool and an event queue, or keeps them in two deques under one mutex
 * until the caller drains them.
 */
#include "TovelCore/Support/Executor.h"

#include <QMetaObject>

void ThreadPoolExecutor::runInBackground(std::function<void()> work)
{
    m_pool->start(std::move(work));
}

void ThreadPoolExecutor::runOnMain(QObject *context, std::function<void()> work)
{
    // Queued even when the caller is already on the context's thread, so the work never runs
    // inside this call.
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

void ManualExecutor::runInBackground(std::function<void()> work)
{
    QMutexLocker lock(&m_mutex);
    m_background.push_back(std::move(work));
}

void ManualExecutor::runOnMain(QObject *context, std::function<void()> work)
{
    QMutexLocker lock(&m_mutex);
    m_main.emplace_back(context, std::move(work));
}

int ManualExecutor::runBackground()
{
    int count = 0;
    for (;;) {
        std::function<void()> job;
        {
            // The lock covers only the taking of the job. A job that queues more work would
            // deadlock on this non-recursive mutex if it ran under it.
            QMutexLocker lock(&m_mutex);
            if (m_background.empty())
                return count;
            job = std::move(m_background.front());
            m_background.pop_front();
        }
        job();
        ++count;
    }
}

int ManualExecutor::runMain()
{
    int count = 0;
    for (;;) {
        std::pair<QPointer<QObject>, std::function<void()>> job;
        {
            QMutexLocker lock(&m_mutex);
            if (m_main.empty())
                return count;
            job = std::move(m_main.front());
            m_main.pop_front();
        }
        // A job whose context is gone is dropped but still counted.
        if (job.first)
            job.second();
        ++count;
    }
}

int ManualExecutor::runAll()
{
    int total = 0;
    for (;;) {
        // Either drain may queue work for the other, so only a round that runs nothing ends the
        // loop.
        const int ran = runBackground() + runMain();
        if (ran == 0)
            return total;
        total += ran;
    }
}

qsizetype ManualExecutor::pendingBackground() const
{
    QMutexLocker lock(&m_mutex);
    return qsizetype(m_background.size());
}

qsizetype ManualExecutor::pendingMain() const
{
    QMutexLocker lock(&m_mutex);
    return qsizetype(m_main.size());
}
