#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A vocabulary of a few thousand made-up words, drawn with a skew towards the first ones, so
// that common words match most notes and rare ones a handful, as in real prose.
QStringList vocabulary()
{
    static const char *const syllables[] = {"ka", "lo", "mi", "ren", "tu", "sa", "vel", "dor", "in", "pra",
                                            "gen", "ost", "lu", "ber", "chi", "nam", "we", "ric", "ta", "fol"};
    QStringList words;
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 20; ++b)
            for (int c = 0; c < 8; ++c)
                words.append(QLatin1String(syllables[a]) + QLatin1String(syllables[b]) + QLatin1String(syllables[(a + b + c) % 20]));
    return words;
}

QList<TovelNote> syntheticNotes(int count)
{
    static const QStringList words = vocabulary();
    QList<TovelNote> notes;
    notes.reserve(count);
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < count; ++i) {
        QString body;
        for (int w = 0; w < 200; ++w) {
            const quint32 r = next() >> 8;
            body += words[(r % words.size()) * (r % 7 + 1) / 7 % words.size()];
            body += (w % 15 == 14) ? QStringLiteral(".\n") : QStringLiteral(" ");
        }
        body += QStringLiteral("unique%1").arg(i);
        const QString id = QStringLiteral("Folder%1/%2 %3.md").arg(i % 50).arg(words[i % words.size()]).arg(i);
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
    const QStringList queries{QStringLiteral("kalomi"), QStringLiteral("kalomi kaloren"),
                              QStringLiteral("\"kalomi kaloren\""), QStringLiteral("kalomi -kaloren"),
                              QStringLiteral("pra"), QStringLiteral("unique4242"), QStringLiteral("kalotu OR kalosa")};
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
