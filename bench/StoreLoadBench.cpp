#include "BenchStore.h"
#include "BenchSupport.h"
#include "TovelStore/VaultStore.h"

#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The two moments of a staged first load are timed apart.
struct StoreFixture : BenchStore {
    explicit StoreFixture(const QString &root) { open(root); }
};

} // namespace

// Opening a large vault: "stubs" is the time until the sidebar shows every note (listing and one
// date per file, on the main thread); "adopted" adds the background read and index build and the
// adoption on the main thread. The full-text refresh that follows runs apart and is not counted.
static void BM_StoreOpenLargeVault(benchmark::State &state)
{
    const QString root = BenchSupport::benchVault(int(state.range(0)));
    double stubsMs = 0;
    double adoptedMs = 0;
    VaultStore::ReloadTimings stages;
    BenchSupport::resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<StoreFixture>(root);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        fixture->store->beginInitialLoad();
        stubsMs += double(timer.nsecsElapsed()) / 1e6;
        fixture->executor.runBackground();
        fixture->executor.runMain();
        adoptedMs += double(timer.nsecsElapsed()) / 1e6;
        if (!fixture->store->stubNoteIDs().isEmpty())
            state.SkipWithError("the load was not adopted");
        const VaultStore::ReloadTimings &timings = fixture->store->lastReloadTimings();
        stages.listFoldersMS += timings.listFoldersMS;
        stages.loadAllNotesMS += timings.loadAllNotesMS;
        stages.setNotesMS += timings.setNotesMS;
        stages.derivedIndexesMS += timings.derivedIndexesMS;
        state.PauseTiming();
        fixture.reset();
        state.ResumeTiming();
    }
    state.counters["stubs_ms"] = stubsMs / double(state.iterations());
    state.counters["adopted_ms"] = adoptedMs / double(state.iterations());
    // The stages the diagnostics report shows, for seeing where the time goes.
    state.counters["read_ms"] = stages.loadAllNotesMS / double(state.iterations());
    state.counters["index_ms"] = stages.derivedIndexesMS / double(state.iterations());
    state.counters["tree_ms"] = stages.setNotesMS / double(state.iterations());
    state.counters["cores"] = QThread::idealThreadCount();
    state.SetLabel(BenchSupport::benchNotesLabel(int(state.range(0))).toStdString());
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_StoreOpenLargeVault)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_StoreOpenLargeVault)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
