#include "TovelStore/VaultStore.h"
#include "TovelStore/VaultWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// `count` small notes spread over ten folders; returns their paths.
QStringList makeNotes(const QString &root, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QStringLiteral("/Folder %1").arg(i % 10);
        if (i < 10)
            QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Note %1.md").arg(i);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("# Note %1\n\nLinks to [[Note %2]] and #tag%3.\n").arg(i).arg((i + 1) % count).arg(i % 7).toUtf8());
        paths.append(path);
    }
    return paths;
}

} // namespace

// Another program touches every file of a vault of 10,000 notes at once: how many deliveries
// reach the store, and how long after the last touch the delivery that completes them arrives.
static void BM_VaultWatcherTouchedFiles(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QStringList paths = makeNotes(dir.path(), count);
    TimerScheduler scheduler;
    QSet<QString> seen;
    int deliveries = 0;
    bool rescan = false;
    QElapsedTimer clock;
    qint64 deliveredAt = 0;
    VaultWatcher watcher(scheduler, [&](const QStringList &batch) {
        ++deliveries;
        for (const QString &path : batch)
            seen.insert(path);
        rescan = rescan || batch.contains(VaultWatcher::rescanMarker());
        deliveredAt = clock.elapsed();
    });
    QEventLoop ready;
    QObject::connect(&watcher, &VaultWatcher::watching, &ready, &QEventLoop::quit);
    watcher.start(dir.path());
    ready.exec();

    double totalDeliveries = 0;
    double totalLatency = 0;
    for (auto _ : state) {
        seen.clear();
        deliveries = 0;
        rescan = false;
        clock.start();
        for (const QString &path : paths)
            ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
        const qint64 touchedAt = clock.elapsed();
        while (!rescan && seen.size() < count && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Let any straggling delivery arrive before the next round.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < VaultWatchBatcher::quietMs * 2)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        totalDeliveries += deliveries;
        totalLatency += double(deliveredAt - touchedAt);
        state.counters["rescans"] = rescan ? 1 : 0;
    }
    state.counters["deliveries"] = totalDeliveries / double(state.iterations());
    state.counters["latency_ms"] = totalLatency / double(state.iterations());
}
BENCHMARK(BM_VaultWatcherTouchedFiles)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One delivery naming 1,000 notes that another program rewrote: each is re-read and replaced,
// and the note set is installed once.
static void BM_ReconcileChangedFiles(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QStringList paths = makeNotes(dir.path(), count);
    VaultStore store;
    store.setVault(std::make_shared<const Vault>(dir.path()));
    store.reloadNotes();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (const QString &path : paths) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write(QStringLiteral("Edited elsewhere, round %1.\n").arg(round).toUtf8());
        }
        state.ResumeTiming();
        store.reloadFromDisk(paths);
        // The files are read off the main thread; the batch is decided when that read comes back.
        while (store.hasPendingOutsideChanges())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(store.notes().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReconcileChangedFiles)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
