#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const char *const words[] = {"garden", "project", "meeting", "budget", "travel", "recipe", "reading", "history",
                             "planning", "review",  "design",  "ocean",  "forest", "winter", "summer", "market",
                             "letter", "engine",  "pattern", "signal"};

QList<TovelNote> syntheticNotes(int count)
{
    QList<TovelNote> notes;
    notes.reserve(count);
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < count; ++i) {
        QString body;
        for (int w = 0; w < 200; ++w) {
            body += QLatin1String(words[next() % 20]);
            body += (w % 15 == 14) ? QStringLiteral(".\n") : QStringLiteral(" ");
        }
        body += QStringLiteral("unique%1").arg(i);
        const QString id = QStringLiteral("Folder%1/Note %2.md").arg(i % 50).arg(i);
        notes.append(TovelNote(id, QStringLiteral("/vault/") + id, {}, body));
    }
    return notes;
}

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
    const QList<TovelNote> notes = syntheticNotes(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Fixture fixture;
        state.ResumeTiming();
        fixture.index->rebuild(notes);
    }
}
BENCHMARK(BM_SearchIndexFirstRebuild)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_SearchIndexUnchangedRebuild(benchmark::State &state)
{
    const QList<TovelNote> notes = syntheticNotes(int(state.range(0)));
    Fixture fixture;
    fixture.index->rebuild(notes);
    for (auto _ : state)
        fixture.index->rebuild(notes);
    state.counters["steps"] = fixture.index->lastRebuildSQLiteSteps();
}
BENCHMARK(BM_SearchIndexUnchangedRebuild)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_SearchIndexOneNoteRebuild(benchmark::State &state)
{
    QList<TovelNote> notes = syntheticNotes(int(state.range(0)));
    Fixture fixture;
    fixture.index->rebuild(notes);
    int edit = 0;
    for (auto _ : state) {
        notes[500].body += QStringLiteral(" edit%1").arg(++edit);
        fixture.index->rebuild(notes);
    }
    state.counters["steps"] = fixture.index->lastRebuildSQLiteSteps();
}
BENCHMARK(BM_SearchIndexOneNoteRebuild)->Arg(10000)->Unit(benchmark::kMillisecond);

// Percentiles over a mix of queries: single words, two words, phrases, exclusions, prefixes.
static void BM_SearchIndexQuery(benchmark::State &state)
{
    Fixture fixture;
    fixture.index->rebuild(syntheticNotes(10000));
    const QStringList queries{QStringLiteral("garden"), QStringLiteral("project budget"),
                              QStringLiteral("\"ocean forest\""), QStringLiteral("winter -summer"),
                              QStringLiteral("pat"), QStringLiteral("unique4242"), QStringLiteral("signal OR engine")};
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
}
BENCHMARK(BM_SearchIndexQuery)->Unit(benchmark::kMillisecond)->Iterations(200);
