#include "TovelCore/Support/ParallelFor.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void parallelFor(qsizetype count, int maximumWorkers, const std::function<void(qsizetype)> &body)
{
    const int workers = int(std::clamp<qsizetype>(std::min<qsizetype>(QThread::idealThreadCount(), maximumWorkers), 1,
                                                   std::max<qsizetype>(count, 1)));
    if (workers == 1) {
        for (qsizetype i = 0; i < count; ++i)
            body(i);
        return;
    }
    // Items are handed out in small batches as workers ask for them, so that a worker the system
    // leaves waiting (the machine is rarely ours alone) or a run of large items holds up no one.
    const qsizetype batch = std::max<qsizetype>(1, count / (qsizetype(workers) * 32));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype from = next.fetch_add(batch, std::memory_order_relaxed); from < count;
             from = next.fetch_add(batch, std::memory_order_relaxed)) {
            const qsizetype to = std::min(count, from + batch);
            for (qsizetype i = from; i < to; ++i)
                body(i);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers - 1));
    for (int worker = 1; worker < workers; ++worker)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
}
