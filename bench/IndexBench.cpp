#include "BenchSupport.h"
#include "TovelCore/Editing/WikilinkRow.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Search/SearchOccurrences.h"
#include "TovelCore/Search/SearchRanking.h"
#include "TovelCore/Search/VaultSearch.h"
#include "TovelCore/Vault/Vault.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

// Building the note index: titles, aliases, links, backlinks and tags of every note. The store
// rebuilds it after every change of the note set.
static void BM_NoteIndexBuild(benchmark::State &state)
{
    const QList<TovelNote> &notes = BenchSupport::loadedNotes(int(state.range(0)));
    BenchSupport::resetPeakMemory();
    for (auto _ : state)
        benchmark::DoNotOptimize(NoteIndex(notes).entries().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_NoteIndexBuild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One keystroke in the quick switcher: every title ranked against the query.
static void BM_SearchRankingKeystroke(benchmark::State &state)
{
    const NoteIndex index(BenchSupport::loadedNotes(int(state.range(0))));
    const QStringList queries{QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("pro"), QStringLiteral("proj"),
                              QStringLiteral("garden plan")};
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.search(queries[i++ % queries.size()], 6));
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_SearchRankingKeystroke)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same keystrokes through the prepared titles (what the quick switcher runs) and through the
// plain ranking of every title, in the same run; the ratio is prepared over plain.
static void BM_TitleRankingPreparedAgainstPlain(benchmark::State &state)
{
    const NoteIndex index(BenchSupport::benchNotes(int(state.range(0))));
    const QStringList queries{QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("pro"), QStringLiteral("proj"),
                              QStringLiteral("garden plan"), QStringLiteral("zq")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    double plainSeconds = 0, preparedSeconds = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        const QString &query = queries[i++ % queries.size()];
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(SearchRanking::rank(query, index.entries(), 50, SearchRanking::Order::bestMatch, now));
        plainSeconds += timer.nsecsElapsed() / 1e9;
        timer.restart();
        benchmark::DoNotOptimize(index.search(query, 50, SearchRanking::Order::bestMatch, now));
        const double seconds = timer.nsecsElapsed() / 1e9;
        preparedSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["plain_ms"] = plainSeconds * 1000 / double(state.iterations());
    state.counters["ratio"] = preparedSeconds / plainSeconds;
    state.SetLabel(BenchSupport::benchNotesLabel(int(state.range(0))).toStdString());
}
BENCHMARK(BM_TitleRankingPreparedAgainstPlain)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Link completion over every title.
static void BM_NoteIndexFuzzyMatch(benchmark::State &state)
{
    const NoteIndex index(BenchSupport::loadedNotes(10000));
    for (auto _ : state)
        benchmark::DoNotOptimize(index.fuzzyMatch(QStringLiteral("pla")));
}
BENCHMARK(BM_NoteIndexFuzzyMatch)->Unit(benchmark::kMillisecond);

// A keystroke in an open wikilink popup: the partial grows by one character and the pane asks for
// the rows several times (row count for the height, the rows, the key handling, the trailing hint).
// The cache ranks once per partial; the uncached figure ranks on every ask.
static const QStringList typedPartials = {QStringLiteral("p"), QStringLiteral("pl"), QStringLiteral("pla"), QStringLiteral("plan"),
                                          QStringLiteral("plan "), QStringLiteral("plan r"), QStringLiteral("plan re")};
constexpr int rowAsksPerKeystroke = 4;

static void BM_WikilinkPopupKeystroke(benchmark::State &state)
{
    const NoteIndex index(BenchSupport::loadedNotes(int(state.range(0))));
    WikilinkRowCache cache;
    qint64 keystroke = 0;
    for (auto _ : state) {
        const QString &partial = typedPartials.at(keystroke++ % typedPartials.size());
        for (int ask = 0; ask < rowAsksPerKeystroke; ++ask)
            benchmark::DoNotOptimize(cache.rows(partial, index, 1).size());
    }
}
BENCHMARK(BM_WikilinkPopupKeystroke)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

static void BM_WikilinkPopupKeystrokeUncached(benchmark::State &state)
{
    const NoteIndex index(BenchSupport::loadedNotes(int(state.range(0))));
    qint64 keystroke = 0;
    for (auto _ : state) {
        const QString &partial = typedPartials.at(keystroke++ % typedPartials.size());
        for (int ask = 0; ask < rowAsksPerKeystroke; ++ask)
            benchmark::DoNotOptimize(WikilinkRow::rows(partial, index).size());
    }
}
BENCHMARK(BM_WikilinkPopupKeystrokeUncached)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The in-memory search over loaded notes of about 5 KB each.
static void BM_VaultSearchQuery(benchmark::State &state)
{
    QList<TovelNote> notes = BenchSupport::loadedNotes(10000);
    for (TovelNote &note : notes) {
        while (note.body.size() < 5000)
            note.body += note.body + QLatin1Char('\n');
    }
    const NoteIndex index(notes);
    for (auto _ : state)
        benchmark::DoNotOptimize(VaultSearch::run(QStringLiteral("garden review -budget"), notes, index.tagsByNoteId()));
}
BENCHMARK(BM_VaultSearchQuery)->Unit(benchmark::kMillisecond);

// Highlighting every occurrence in a 1 MB note.
static void BM_SearchOccurrencesLargeNote(benchmark::State &state)
{
    QString text;
    while (text.size() < 512 * 1024) { // 512 Ki UTF-16 units: 1 MB
        for (const TovelNote &note : BenchSupport::loadedNotes(1000))
            text += note.body;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchOccurrences::matchRanges(QStringLiteral("garden plan"), text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_SearchOccurrencesLargeNote)->Unit(benchmark::kMillisecond);
