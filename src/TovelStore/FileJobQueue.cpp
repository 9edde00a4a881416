#include "TovelStore/FileJobQueue.h"

#include "TovelCore/Support/Executor.h"

FileJobQueue::FileJobQueue(Executor &executor, QObject *context) : m_executor(executor)
{
    m_state->executor = &executor;
    m_state->context = context;
    m_state->self = m_state;
}

FileJobQueue::~FileJobQueue()
{
    // Whatever is still queued is written before the owner goes; its outcome has no one to go to.
    runJobs(*m_state);
}

void FileJobQueue::enqueue(Job job)
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->jobs.push_back(std::move(job));
    }
    // One background pass per job queued: a pass finding the queue empty (a pass before it, or
    // the main thread, took the job) does nothing.
    m_executor.runInBackground([state = m_state] { runJobs(*state); });
}

bool FileJobQueue::runJobs(State &state)
{
    bool ran = false;
    QMutexLocker lock(&state.mutex);
    for (;;) {
        // One job at a time, whichever thread runs it: a later job may rely on an earlier one.
        while (state.running)
            state.idle.wait(&state.mutex);
        if (state.jobs.empty())
            return ran;
        Job job = std::move(state.jobs.front());
        state.jobs.pop_front();
        state.running = true;
        lock.unlock();
        Finish finish;
        try {
            finish = job();
        } catch (...) {
            // A job reports its own failures; one that throws anyway must not stop the queue.
        }
        lock.relock();
        if (finish) {
            state.finished.push_back(std::move(finish));
            // Posted before the job counts as done: the owner, which drains the queue before it
            // goes, is still there to receive it.
            if (state.context) {
                std::weak_ptr<State> weak = state.self;
                state.executor->runOnMain(state.context, [weak] {
                    if (const auto alive = weak.lock())
                        runFinished(*alive);
                });
            }
        }
        state.running = false;
        state.idle.wakeAll();
        ran = true;
    }
}

void FileJobQueue::drain()
{
    runJobs(*m_state);
    runFinished();
}

void FileJobQueue::runFinished()
{
    runFinished(*m_state);
}

void FileJobQueue::runFinished(State &state)
{
    for (;;) {
        Finish finish;
        {
            QMutexLocker lock(&state.mutex);
            if (state.finished.empty())
                return;
            finish = std::move(state.finished.front());
            state.finished.pop_front();
        }
        // One at a time: a finish may queue more work or drain again.
        finish();
    }
}

bool FileJobQueue::isBusy() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->running || !m_state->jobs.empty();
}
