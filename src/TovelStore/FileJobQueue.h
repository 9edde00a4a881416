#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

class Executor;

// File work that leaves the main thread without losing its order: jobs run one at a time, in
// the order they were queued, on a background thread. What a job hands back runs later on the
// main thread (through the context's event queue), or at once when the main thread drains the
// queue: before a step of its own that must see the files written, and at quit, so that nothing
// queued is lost.
class FileJobQueue {
public:
    // Runs on the main thread with the outcome of a job.
    using Finish = std::function<void()>;
    // Runs in the background; returns what the main thread does with its outcome (may be empty).
    using Job = std::function<Finish()>;

    FileJobQueue(Executor &executor, QObject *context);
    ~FileJobQueue();
    FileJobQueue(const FileJobQueue &) = delete;
    FileJobQueue &operator=(const FileJobQueue &) = delete;

    void enqueue(Job job);
    // Runs every queued job on the calling thread (after waiting for one running elsewhere), then
    // the finishes of every job done so far, in order. Main thread only.
    void drain();
    // Only the finishes of the jobs done so far. Main thread only.
    void runFinished();
    // Jobs queued or running.
    bool isBusy() const;

private:
    struct State {
        mutable QMutex mutex;
        QWaitCondition idle;
        std::deque<Job> jobs;
        std::deque<Finish> finished;
        bool running = false;
        Executor *executor = nullptr;
        QPointer<QObject> context;
        std::weak_ptr<State> self;
    };
    // Takes jobs until none is left; returns whether it ran any.
    static bool runJobs(State &state);
    static void runFinished(State &state);

    Executor &m_executor;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
