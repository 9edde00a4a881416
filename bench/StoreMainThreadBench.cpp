#include "BenchStore.h"
#include "BenchSupport.h"
#include "TovelStore/VaultStore.h"
#include "VaultGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <time.h>

namespace {

// A store on a generated vault of its own (the benchmark writes into it), with the background
// work run by hand: every call into the store and every job it posts back to the main thread is
// timed apart, and the background jobs between them are not.
struct MainThreadRig : BenchStore {
    QString root;
    double longestMs = 0;
    // The same slices in the main thread's CPU time: on a loaded machine a slice's wall time also
    // holds the time other processes had the core.
    double longestCpuMs = 0;

    explicit MainThreadRig(int noteCount)
    {
        root = folder.filePath(QStringLiteral("vault"));
        VaultGenerator::generate(root, noteCount);
        open(root);
        store->beginInitialLoad();
        settle();
        longestMs = 0;
        longestCpuMs = 0;
    }

    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    // One slice on the main thread: a call into the store, or a batch of jobs posted back to it.
    template <typename Work>
    double slice(Work &&work)
    {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        work();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        longestMs = std::max(longestMs, ms);
        longestCpuMs = std::max(longestCpuMs, threadCpuMs() - cpuStart);
        return ms;
    }

    // Runs everything that follows a change: background jobs untimed, each hand-over to the main
    // thread and each timer the quiet period ends (on the main thread) timed.
    double settle()
    {
        double longest = 0;
        for (;;) {
            executor.runBackground();
            if (executor.pendingMain() > 0) {
                longest = std::max(longest, slice([&] { executor.runMain(); }));
                continue;
            }
            if (executor.pendingBackground() > 0)
                continue;
            if (store->hasPendingDerivedRebuild()) {
                longest = std::max(longest, slice([&] { scheduler.advance(VaultStore::derivedRebuildDelayMs); }));
                continue;
            }
            return longest;
        }
    }

    QString path(const QString &id) const { return root + QLatin1Char('/') + id; }
};

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(data);
}

} // namespace

// The longest time the main thread is held while the store follows outside creates, renames and
// content edits and makes its own property edits, at 10,000 notes. Each counter is the longest
// slice of its kind (the call itself, or one hand-over of finished background work); the target
// is 16 ms, one frame.
static void BM_StoreLongestMainThreadSlice(benchmark::State &state)
{
    MainThreadRig rig(int(state.range(0)));
    double created = 0;
    double renamed = 0;
    double edited = 0;
    double property = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QList<TovelNote> notes = rig.store->notes();
        const TovelNote &target = notes[(round * 7919) % notes.size()];

        const QString createdPath = rig.path(QStringLiteral("Outside %1.md").arg(round));
        writeFile(createdPath, QByteArrayLiteral("# Made elsewhere\n\nLinks to [[Welcome]].\n"));
        created = std::max(created, rig.slice([&] { rig.store->reloadFromDisk({createdPath}); }));
        created = std::max(created, rig.settle());

        const QString renamedPath = rig.path(QStringLiteral("Outside %1 renamed.md").arg(round));
        QFile::rename(createdPath, renamedPath);
        renamed = std::max(renamed, rig.slice([&] { rig.store->reloadFromDisk({createdPath, renamedPath}); }));
        renamed = std::max(renamed, rig.settle());

        QFile file(target.fileUrl);
        if (file.open(QIODevice::Append))
            file.write("\nA line added by another program.\n");
        file.close();
        edited = std::max(edited, rig.slice([&] { rig.store->reloadFromDisk({target.fileUrl}); }));
        edited = std::max(edited, rig.settle());

        property = std::max(property, rig.slice([&] {
            rig.store->setProperty(QStringLiteral("round %1").arg(round), QStringLiteral("status"), target.id());
        }));
        property = std::max(property, rig.settle());
    }
    state.counters["create_ms"] = created;
    state.counters["rename_ms"] = renamed;
    state.counters["edit_ms"] = edited;
    state.counters["property_ms"] = property;
    state.counters["longest_ms"] = rig.longestMs;
    state.counters["longest_cpu_ms"] = rig.longestCpuMs;
    state.counters["target_ms"] = 16;
    state.counters["ratio"] = rig.longestMs / 16.0;
}
BENCHMARK(BM_StoreLongestMainThreadSlice)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
