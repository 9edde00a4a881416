#include "TovelCore/Support/ParallelFor.h"

#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

void parallelFor(qsizetype count, int maximumWorkers, const std::function<void(qsizetype)> &body)
{
    const int workers = int(std::clamp<qsizetype>(std::min<qsizetype>(QThread::idealThreadCount(), maximumWorkers), 1,
                                                   std::max<qsizetype>(count, 1)));
    // Interleaved, so that a run of large items near each other is shared out.
    const auto work = [&](int worker) {
        for (qsizetype i = worker; i < count; i += workers)
            body(i);
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers - 1));
    for (int worker = 1; worker < workers; ++worker)
        threads.emplace_back(work, worker);
    work(0);
    for (std::thread &thread : threads)
        thread.join();
}
