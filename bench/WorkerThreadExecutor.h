#pragma once

#include "TovelCore/Support/Executor.h"

#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QWaitCondition>
#include <deque>
#include <functional>

// Background jobs on threads of their own, as in the application; what they hand back to the main
// thread waits until the benchmark runs it. Memory a job allocates and frees stays with the worker
// that ran it (its own allocator arena and cache), so the main thread's slices pay only for what
// the main thread itself does, as they would under the application's event loop.
class WorkerThreadExecutor final : public Executor {
public:
    WorkerThreadExecutor() { m_pool.setMaxThreadCount(QThread::idealThreadCount()); }
    ~WorkerThreadExecutor() override { m_pool.waitForDone(); }

    void runInBackground(std::function<void()> work) override
    {
        {
            QMutexLocker lock(&m_mutex);
            ++m_running;
        }
        m_pool.start([this, work = std::move(work)]() mutable {
            work();
            // The job's captures go with it here, on the worker, as a pool thread drops them.
            work = nullptr;
            QMutexLocker lock(&m_mutex);
            --m_running;
            m_changed.wakeAll();
        });
    }

    void runOnMain(QObject *context, std::function<void()> work) override
    {
        QMutexLocker lock(&m_mutex);
        m_main.emplace_back(context, std::move(work));
        m_changed.wakeAll();
    }

    // Blocks, as an idle event loop does, until no background job is left or one has handed work
    // back to the main thread; returns whether the main thread has work.
    bool waitForMainWork()
    {
        QMutexLocker lock(&m_mutex);
        while (m_main.empty() && m_running > 0)
            m_changed.wait(&m_mutex);
        return !m_main.empty();
    }

    // Runs the oldest work handed back on the calling (main) thread: one event of the application's
    // loop, after which a frame could be drawn.
    void runNextMain()
    {
        std::pair<QPointer<QObject>, std::function<void()>> job;
        {
            QMutexLocker lock(&m_mutex);
            if (m_main.empty())
                return;
            job = std::move(m_main.front());
            m_main.pop_front();
        }
        if (job.first)
            job.second();
    }

private:
    QThreadPool m_pool;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    int m_running = 0;
    std::deque<std::pair<QPointer<QObject>, std::function<void()>>> m_main;
};
