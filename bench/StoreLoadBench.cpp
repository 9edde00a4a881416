#include "BenchStore.h"
#include "BenchSupport.h"
#include "TovelStore/VaultStore.h"

#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

namespace {

// The two moments of a staged first load are timed apart.
struct StoreFixture : BenchStore {
    explicit StoreFixture(const QString &root) { open(root); }
};

} // namespace

// Opening a large vault as the open does it: the folder walked and its placeholders dated, sorted
// and put in a tree on the walk's worker ("walk"), installed on the window's thread ("stubs": the
// sidebar shows every note from then on), the notes read and indexed on a worker, and the read
// adopted on the window's thread ("adoption"). Only the two window-thread steps count towards
// "window_ms" and the longest of them; target 32 ms at 50,000 notes. The full-text refresh that
// follows runs apart and is not counted.
static void BM_StoreOpenLargeVault(benchmark::State &state)
{
    const QString root = BenchSupport::benchVault(int(state.range(0)));
    double walkMs = 0;
    double stubsMs = 0;
    double backgroundMs = 0;
    double adoptionMs = 0;
    double longestMs = 0;
    VaultStore::ReloadTimings stages;
    BenchSupport::resetPeakMemory();
    const auto elapsedMs = [](const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; };
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<StoreFixture>(root);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const Vault walked(root);
        Vault::Listing listing = walked.listNotesAndFolders();
        std::optional<VaultStore::PreparedStubs> prepared;
        if (listing.noteURLs.size() > VaultStore::stagedLoadThreshold)
            prepared = VaultStore::prepareStubs(walked, listing, fixture->store->sortOrder(), fixture->store->hiddenFolderPath(), {}, true);
        walkMs += elapsedMs(timer);
        timer.restart();
        fixture->store->beginInitialLoad({}, std::move(listing), std::move(prepared));
        const double stubs = elapsedMs(timer);
        timer.restart();
        fixture->executor.runBackground();
        backgroundMs += elapsedMs(timer);
        timer.restart();
        fixture->executor.runMain();
        const double adoption = elapsedMs(timer);
        stubsMs += stubs;
        adoptionMs += adoption;
        longestMs = std::max({longestMs, stubs, adoption});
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
    const double n = double(state.iterations());
    state.counters["walk_ms"] = walkMs / n;
    state.counters["stubs_ms"] = stubsMs / n;
    state.counters["background_ms"] = backgroundMs / n;
    state.counters["adoption_ms"] = adoptionMs / n;
    state.counters["window_ms"] = (stubsMs + adoptionMs) / n;
    state.counters["longest_window_ms"] = longestMs;
    state.counters["target_ms"] = 32;
    // The stages the diagnostics report shows, for seeing where the time goes.
    state.counters["read_ms"] = stages.loadAllNotesMS / n;
    state.counters["index_ms"] = stages.derivedIndexesMS / n;
    state.counters["tree_ms"] = stages.setNotesMS / n;
    state.counters["cores"] = QThread::idealThreadCount();
    state.SetLabel(BenchSupport::benchNotesLabel(int(state.range(0))).toStdString());
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_StoreOpenLargeVault)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_StoreOpenLargeVault)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The window's thread when a walked large vault is installed: the stubs dated, sorted and put in
// a tree there (range(1) = 0), or built beside the walk so that they are only installed (1). The
// walk and the preparation are the worker's and not timed; the full read that follows is not run.
static void BM_StoreStubsInstalled(benchmark::State &state)
{
    const QString root = BenchSupport::benchVault(int(state.range(0)));
    const bool preparedBesideWalk = state.range(1) != 0;
    double installMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<StoreFixture>(root);
        const Vault walked(root);
        Vault::Listing listing = walked.listNotesAndFolders();
        std::optional<VaultStore::PreparedStubs> prepared;
        if (preparedBesideWalk)
            prepared = VaultStore::prepareStubs(walked, listing, fixture->store->sortOrder(), QStringLiteral("attachments"), {}, true);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        fixture->store->beginInitialLoad({}, std::move(listing), std::move(prepared));
        installMs += double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        if (fixture->store->stubNoteIDs().size() < VaultStore::stagedLoadThreshold)
            state.SkipWithError("no stubs were installed");
        fixture.reset();
        state.ResumeTiming();
    }
    state.counters["window_thread_ms"] = installMs / double(state.iterations());
    state.counters["cores"] = QThread::idealThreadCount();
    state.SetLabel(BenchSupport::benchNotesLabel(int(state.range(0))).toStdString());
}
BENCHMARK(BM_StoreStubsInstalled)->Args({50000, 0})->Args({50000, 1})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
