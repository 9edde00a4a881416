#include "BenchSupport.h"
#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A fresh support folder for each benchmark, so that no database survives between them.
struct Fixture {
    QTemporaryDir support;
    std::unique_ptr<SearchIndex> index;
    Fixture()
    {
        qputenv("TOVEL_SUPPORT_DIR", support.path().toLocal8Bit());
        index = std::make_unique<SearchIndex>(QStringLiteral("bench"));
        index->open();
    }
};

} // namespace

static void BM_SearchIndexFirstRebuild(benchmark::State &state)
{
    const QList<TovelNote> &notes = BenchSupport::loadedNotes(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Fixture fixture;
        state.ResumeTiming();
        fixture.index->rebuild(notes);
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_SearchIndexFirstRebuild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_SearchIndexUnchangedRebuild(benchmark::State &state)
{
    const QList<TovelNote> &notes = BenchSupport::loadedNotes(int(state.range(0)));
    Fixture fixture;
    fixture.index->rebuild(notes);
    for (auto _ : state)
        fixture.index->rebuild(notes);
    // SQLite statement steps of the last rebuild: 0 when nothing changed, so nothing was written.
    state.counters["steps"] = fixture.index->lastRebuildSQLiteSteps();
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_SearchIndexUnchangedRebuild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

static void BM_SearchIndexOneNoteRebuild(benchmark::State &state)
{
    QList<TovelNote> notes = BenchSupport::loadedNotes(int(state.range(0)));
    Fixture fixture;
    fixture.index->rebuild(notes);
    int edit = 0;
    for (auto _ : state) {
        notes[500].body += QStringLiteral(" edit%1").arg(++edit);
        fixture.index->rebuild(notes);
    }
    state.counters["steps"] = fixture.index->lastRebuildSQLiteSteps();
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_SearchIndexOneNoteRebuild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Percentiles over a mix of queries: single words, two words, phrases, exclusions, prefixes.
static void BM_SearchIndexQuery(benchmark::State &state)
{
    Fixture fixture;
    fixture.index->rebuild(BenchSupport::loadedNotes(int(state.range(0))));
    const QStringList queries{QStringLiteral("garden"), QStringLiteral("plan project"),
                              QStringLiteral("\"crème brûlée\""), QStringLiteral("meeting -budget"),
                              QStringLiteral("rev"), QStringLiteral("Brücke"), QStringLiteral("river OR network")};
    QList<qint64> samples;
    qsizetype i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(fixture.index->search(queries[i++ % queries.size()], 30));
        samples.append(timer.nsecsElapsed());
    }
    std::sort(samples.begin(), samples.end());
    state.counters["p50_ms"] = samples[samples.size() / 2] / 1e6;
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] / 1e6;
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_SearchIndexQuery)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(200);
