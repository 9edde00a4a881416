#include "BenchSupport.h"
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelStore/VaultStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// A store over the generated vault's notes, driven by hand: the scheduler's quiet period is
// skipped and background work runs when the benchmark says, so the phases can be timed apart.
struct StoreRig {
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("prefs.json"))};
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    SystemVaultBookmarks bookmarks;
    std::unique_ptr<VaultStore> store;

    explicit StoreRig(int noteCount)
    {
        StoreServices services;
        services.defaults = &preferences;
        services.clock = &clock;
        services.scheduler = &scheduler;
        services.executor = &executor;
        services.bookmarks = &bookmarks;
        store = std::make_unique<VaultStore>(services);
        store->setNotes(BenchSupport::loadedNotes(noteCount), true);
        store->rebuildDerivedIndexes();
        executor.runAll();
    }

    // What a save leaves to the store on the main thread: the note replaced in the set and the
    // derived rebuild scheduled.
    void saveOneNote(qsizetype i)
    {
        QList<TovelNote> notes = store->notes();
        TovelNote &note = notes[i % notes.size()];
        note.body += QStringLiteral("\nOne more line with a [[link]].");
        store->setNotes(notes, false);
        store->scheduleDerivedRebuild();
    }
};

using SteadyClock = std::chrono::steady_clock;
double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

} // namespace

// Main-thread time of one save: replacing the note in the set and scheduling the rebuild.
static void BM_StoreSaveMainThread(benchmark::State &state)
{
    StoreRig rig(int(state.range(0)));
    qsizetype i = 0;
    for (auto _ : state) {
        rig.saveOneNote(i++);
        state.PauseTiming();
        rig.scheduler.advance(VaultStore::derivedRebuildDelayMs);
        rig.executor.runAll();
        state.ResumeTiming();
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_StoreSaveMainThread)->Arg(10000)->Unit(benchmark::kMillisecond);

// From a save to the new index installed, past the quiet period the store waits for on purpose
// (1.5 s, not counted): the index built in the background, handed over and installed. The
// "main_ms" counter is the part of it that runs on the main thread (the installation).
static void BM_StoreSaveToInstalledIndex(benchmark::State &state)
{
    StoreRig rig(int(state.range(0)));
    qsizetype i = 0;
    double mainThread = 0;
    for (auto _ : state) {
        rig.saveOneNote(i++);
        rig.scheduler.advance(VaultStore::derivedRebuildDelayMs);
        rig.executor.runBackground(); // the index build
        const auto handOver = SteadyClock::now();
        rig.executor.runMain(); // its installation
        mainThread += millisecondsSince(handOver);
        state.PauseTiming();
        rig.executor.runAll(); // the full-text refresh, not part of the latency
        state.ResumeTiming();
    }
    state.counters["main_ms"] = benchmark::Counter(mainThread / double(state.iterations()));
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_StoreSaveToInstalledIndex)->Arg(10000)->Unit(benchmark::kMillisecond);
