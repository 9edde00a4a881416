#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <deque>
#include <functional>

// Background work and the hop back to the main thread. The store runs loads, index builds and
// sweeps through an Executor; tests use ManualExecutor to decide exactly when each job runs.
class Executor {
public:
    virtual ~Executor() = default;
    // Runs `work` off the main thread.
    virtual void runInBackground(std::function<void()> work) = 0;
    // Runs `work` later on `context`'s thread, unless `context` is gone by then.
    virtual void runOnMain(QObject *context, std::function<void()> work) = 0;
};

// A pool of background threads; results are posted back through the receiver's event queue.
class ThreadPoolExecutor final : public Executor {
public:
    explicit ThreadPoolExecutor(QThreadPool *pool = QThreadPool::globalInstance()) : m_pool(pool) {}
    void runInBackground(std::function<void()> work) override;
    void runOnMain(QObject *context, std::function<void()> work) override;

private:
    QThreadPool *m_pool;
};

// Queues every job; the test runs them on its own thread with runBackground() / runMain() /
// runAll(), in the order they were queued.
class ManualExecutor final : public Executor {
public:
    void runInBackground(std::function<void()> work) override;
    void runOnMain(QObject *context, std::function<void()> work) override;

    // Each returns the number of jobs run. Jobs queued while running are run too.
    int runBackground();
    int runMain();
    int runAll();
    qsizetype pendingBackground() const;
    qsizetype pendingMain() const;

private:
    mutable QMutex m_mutex;
    std::deque<std::function<void()>> m_background;
    std::deque<std::pair<QPointer<QObject>, std::function<void()>>> m_main;
};
