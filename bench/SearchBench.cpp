/*
 * Times the full-text index at growing vault sizes: a first build, a rebuild with nothing changed,
 * a rebuild after one edit, and a mix of queries. Two further benchmarks set the index beside
 * SQLite driven directly. The build comparison fills a separate database with the same table and
 * rows, while the search comparison opens a second connection to the index's own file. In those
 * two, only the index's time is given to the benchmark library as the iteration time; the SQLite
 * times appear as counters. Every benchmark goes through a Fixture, which must exist before
 * anything is rebuilt or searched.
 */
#include "BenchSupport.h"
#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Search/SearchQueryParser.h"
#include "TovelCore/Search/SnippetMarkup.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

// A fresh support folder for each benchmark, so that no database survives between them.
struct Fixture {
    // Declared before the index, so destroyed after it: the index is gone before the folder and
    // its files are removed.
    QTemporaryDir support;
    std::unique_ptr<SearchIndex> index;
    Fixture()
    {
        // Set before the index is made and opened. The variable belongs to the whole process, so
        // it names the folder of the latest Fixture.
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
        // Making the folder and opening an empty index are kept off the clock. Each round needs a
        // new Fixture, since a second rebuild on the same one would no longer be a first build.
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
    // Fills the index off the clock, so that each timed rebuild is given the notes it already
    // holds.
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
    // A list of this benchmark's own, because the loop edits it: Qt's implicit sharing detaches it
    // on the first write, and the loaded notes stay as they were for other benchmarks.
    QList<TovelNote> notes = BenchSupport::loadedNotes(int(state.range(0)));
    Fixture fixture;
    fixture.index->rebuild(notes);
    int edit = 0;
    for (auto _ : state) {
        // The body grows by " edit1", then " edit2" and so on, so each rebuild finds exactly one
        // note that differs from the round before. Index 500 needs more than 500 notes; the
        // smallest size run is 1,000.
        notes[500].body += QStringLiteral(" edit%1").arg(++edit);
        fixture.index->rebuild(notes);
    }
    // Counts the last rebuild only, not the sum over the rounds.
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
    // Each search is timed by itself because percentiles need the single values, which the
    // library's mean does not keep.
    QList<qint64> samples;
    qsizetype i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(fixture.index->search(queries[i++ % queries.size()], 30));
        samples.append(timer.nsecsElapsed());
    }
    std::sort(samples.begin(), samples.end());
    // With the 200 samples of a run, sorted ascending, p50 is the one at index 100 and p99 the one
    // at 200 * 99 / 100 = 198. Dividing nanoseconds by 1e6 gives milliseconds.
    state.counters["p50_ms"] = samples[samples.size() / 2] / 1e6;
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] / 1e6;
    BenchSupport::reportPeakMemory(state);
}
// The fixed count gives the percentiles the same number of samples at each size: 28 rounds of the
// seven queries, and the first four once more.
BENCHMARK(BM_SearchIndexQuery)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(200);

// The full-text index against SQLite alone on the same table and rows, in the same run: the
// floor is what the sqlite3 shell does with one INSERT…SELECT from a plain table, and the ranked
// search's own SQL prepared once and stepped through.
namespace {

// Owns one SQLite connection. A Statement made on it should be declared after it, so that it is
// finalized first.
class RawDatabase {
public:
    explicit RawDatabase(const QString &path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    ~RawDatabase() { sqlite3_close_v2(m_db); }
    // Runs one or several statements separated by semicolons and ends the process on an error, so
    // a failed setup step cannot yield a figure.
    void exec(const QString &sql) const
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("raw SQLite: %s", error);
    }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// Owns one prepared statement, compiled once and finalized with the object. Only the first
// statement of the SQL text is compiled, so several in one string belong in exec instead.
struct Statement {
    sqlite3_stmt *statement = nullptr;
    Statement(sqlite3 *db, const QString &sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            qFatal("raw SQLite: %s", sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement); }
};

// The rows the index holds: notes with text, canvases only when they have some.
void stageRows(const RawDatabase &raw, const QList<TovelNote> &notes)
{
    // The transaction opened here spans all the inserts, up to the COMMIT below; without it each
    // row would be a transaction of its own.
    raw.exec(QStringLiteral("CREATE TABLE staging (note_id TEXT, title TEXT, body TEXT); BEGIN"));
    Statement insert(raw.handle(), QStringLiteral("INSERT INTO staging VALUES (?, ?, ?)"));
    for (const TovelNote &note : notes) {
        const QString text = note.indexedText();
        if (note.isCanvas() && text.isEmpty())
            continue;
        const QByteArray fields[] = {note.id().toUtf8(), note.title().toUtf8(), text.toUtf8()};
        // Parameters count from 1, fields from 0. SQLITE_TRANSIENT has SQLite copy the bytes,
        // since the arrays die at the end of each round while the statement lives on.
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text(insert.statement, i + 1, fields[i].constData(), int(fields[i].size()), SQLITE_TRANSIENT);
        sqlite3_step(insert.statement);
        // A statement that has been stepped must be reset before it takes new values. Reset keeps
        // the old bindings, which the next row replaces in full.
        sqlite3_reset(insert.statement);
    }
    raw.exec(QStringLiteral("COMMIT"));
}

// Takes its list by value, so sorting leaves the caller's samples in order. An even count gives
// the upper of the two middle values: index 70 of 140. An empty list gives 0.
double median(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.isEmpty() ? 0 : samples[samples.size() / 2];
}

} // namespace

static void BM_FullTextFirstBuildAgainstRaw(benchmark::State &state)
{
    const QList<TovelNote> &notes = BenchSupport::benchNotes(int(state.range(0)));
    double rawSeconds = 0, ourSeconds = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        {
            // The inner scope closes this database before the index takes its turn.
            RawDatabase raw(dir.path() + QStringLiteral("/raw.sqlite"));
            raw.exec(SearchIndex::contentTableSql());
            // Table and staged rows are ready before the timer starts, so the raw time is that of
            // the single INSERT…SELECT and its commit.
            stageRows(raw, notes);
            QElapsedTimer timer;
            timer.start();
            raw.exec(QStringLiteral("BEGIN; INSERT INTO fts_content (note_id, title, body) "
                                    "SELECT note_id, title, body FROM staging; COMMIT"));
            rawSeconds += timer.nsecsElapsed() / 1e9;
        }
        // A new, already opened index for each round, made before its timer starts.
        Fixture fixture;
        QElapsedTimer timer;
        timer.start();
        fixture.index->rebuild(notes);
        const double seconds = timer.nsecsElapsed() / 1e9;
        ourSeconds += seconds;
        // The benchmark runs on manual time, so this value, in seconds, is the whole of what the
        // library counts for the round.
        state.SetIterationTime(seconds);
    }
    state.counters["raw_ms"] = rawSeconds * 1000 / double(state.iterations());
    state.counters["ours_ms"] = ourSeconds * 1000 / double(state.iterations());
    // Above 1, the index takes longer than SQLite alone: 3 s against 2 s gives 1.5.
    state.counters["ratio"] = ourSeconds / rawSeconds;
    state.SetLabel(BenchSupport::benchNotesLabel(int(state.range(0))).toStdString());
}
BENCHMARK(BM_FullTextFirstBuildAgainstRaw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Ranked searches for a word in under 1 % of the notes (the most common such word of at least
// four letters, found in the index's own vocabulary) and for the usual query mix.
static void BM_FullTextSearchAgainstRaw(benchmark::State &state)
{
    const QList<TovelNote> &notes = BenchSupport::benchNotes(int(state.range(0)));
    Fixture fixture;
    fixture.index->rebuild(notes);
    // Opened after the rebuild, on the file the index has just filled, so both sides search the
    // same rows.
    RawDatabase raw(*fixture.index->databasePath());
    QStringList queries;
    // The second argument chooses the queries: 0 for one rare word, 1 for the mix.
    if (state.range(1) == 0) {
        // The vocabulary table lives in the temp schema of this connection, so the index's file
        // gains no table. Its `row` form has one row per term, with the number of notes holding it
        // in `doc`.
        raw.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.vocabulary USING fts5vocab(main, fts_content, row)"));
        // With 10,000 rows, `doc * 100 < 10000` admits words in at most 99 notes. The GLOB drops
        // terms with anything but a to z, and ties go to the alphabetically first, so the same
        // notes give the same word.
        Statement rare(raw.handle(), QStringLiteral("SELECT term, doc FROM temp.vocabulary WHERE length(term) >= 4 "
                                                    "AND term NOT GLOB '*[^a-z]*' AND doc * 100 < "
                                                    "(SELECT count(*) FROM fts_content) ORDER BY doc DESC, term LIMIT 1"));
        if (sqlite3_step(rare.statement) == SQLITE_ROW) {
            queries.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rare.statement, 0))));
            state.counters["word_notes"] = sqlite3_column_int(rare.statement, 1);
        }
    } else {
        queries = {QStringLiteral("garden"), QStringLiteral("plan project"), QStringLiteral("\"crème brûlée\""),
                   QStringLiteral("meeting -budget"), QStringLiteral("rev"), QStringLiteral("Brücke"),
                   QStringLiteral("river OR network")};
    }
    // Must come before the loop, which takes an index modulo the number of queries.
    if (queries.isEmpty()) {
        state.SkipWithError("no word in under 1 % of the notes");
        return;
    }
    // Both statements are prepared once, off the clock, and take the same four parameters in
    // order: opening mark, closing mark, match expression, limit.
    Statement ranked(raw.handle(), SearchIndex::rankedSearchSql());
    // The plain form of the same search, every hit read and ordered: what the index's SQL must
    // agree with, timed for the record.
    Statement plain(raw.handle(), QStringLiteral("SELECT note_id, title, snippet(fts_content, 2, ?, ?, '\u2026', 12) AS snip, "
                                                 "bm25(fts_content, 0.0, 10.0, 1.0) AS rank FROM fts_content "
                                                 "WHERE fts_content MATCH ? ORDER BY rank, note_id LIMIT ?"));
    // Bound as SQLITE_STATIC, which makes no copy, so these bytes have to outlive every step in
    // the loop.
    const QByteArray open = SnippetMarkup::open.toUtf8(), close = SnippetMarkup::close.toUtf8();
    QList<double> rawSamples, ourSamples, plainSamples;
    qsizetype i = 0;
    for (auto _ : state) {
        const QString &query = queries[i++ % queries.size()];
        // Parsed before the timer starts, so the raw time excludes it, while the index below is
        // handed the query text. The bytes last for this round only, which is enough because each
        // statement is bound anew before it is stepped again.
        const QByteArray match = SearchQueryParser::parse(query.trimmed()).ftsQuery.toUtf8();
        QElapsedTimer timer;
        timer.start();
        // The last round left the statement stepped, and SQLite refuses new bindings until it is
        // reset.
        sqlite3_reset(ranked.statement);
        sqlite3_bind_text(ranked.statement, 1, open.constData(), int(open.size()), SQLITE_STATIC);
        sqlite3_bind_text(ranked.statement, 2, close.constData(), int(close.size()), SQLITE_STATIC);
        sqlite3_bind_text(ranked.statement, 3, match.constData(), int(match.size()), SQLITE_STATIC);
        sqlite3_bind_int64(ranked.statement, 4, 30);
        int rows = 0;
        while (sqlite3_step(ranked.statement) == SQLITE_ROW) {
            for (int column = 0; column < 3; ++column)
                benchmark::DoNotOptimize(sqlite3_column_text(ranked.statement, column));
            ++rows;
        }
        rawSamples.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        sqlite3_reset(plain.statement);
        sqlite3_bind_text(plain.statement, 1, open.constData(), int(open.size()), SQLITE_STATIC);
        sqlite3_bind_text(plain.statement, 2, close.constData(), int(close.size()), SQLITE_STATIC);
        sqlite3_bind_text(plain.statement, 3, match.constData(), int(match.size()), SQLITE_STATIC);
        sqlite3_bind_int64(plain.statement, 4, 30);
        int plainRows = 0;
        while (sqlite3_step(plain.statement) == SQLITE_ROW) {
            for (int column = 0; column < 3; ++column)
                benchmark::DoNotOptimize(sqlite3_column_text(plain.statement, column));
            ++plainRows;
        }
        plainSamples.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        const QList<SearchIndex::Result> results = fixture.index->search(query, 30);
        const double ours = timer.nsecsElapsed() / 1e6;
        ourSamples.append(ours);
        // Milliseconds back to the seconds the library expects. Neither SQLite search counts
        // towards the iteration time.
        state.SetIterationTime(ours / 1000);
        // All three searches share the limit of 30 and must return equally many hits; otherwise
        // the ratio would compare different work, and the run is marked as failed.
        if (results.size() != rows || plainRows != rows)
            state.SkipWithError("the index and SQLite alone disagree on the number of hits");
    }
    state.counters["raw_p50_ms"] = median(rawSamples);
    state.counters["ours_p50_ms"] = median(ourSamples);
    // A ratio of the two medians, not a median of per-query ratios, so a few slow rounds on either
    // side hardly move it.
    state.counters["ratio"] = median(ourSamples) / median(rawSamples);
    state.counters["plain_p50_ms"] = median(plainSamples);
    state.SetLabel((BenchSupport::benchNotesLabel(int(state.range(0))) + (state.range(1) == 0 ? u", rare word"_qs : u", query mix"_qs))
                       .toStdString());
}
// The 140 rounds give each of the seven mixed queries 20 turns. The largest size runs with the
// rare word only.
BENCHMARK(BM_FullTextSearchAgainstRaw)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({50000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(140);
