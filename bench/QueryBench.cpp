/*
 * Times the query engine alone on synthetic notes held in memory, at three sizes. Notes, query and
 * clock are all prepared before the timed loop, so neither parsing nor note construction counts.
 */
#include "TovelCore/Query/NoteQueryEngine.h"

#include <benchmark/benchmark.h>

// A table query of the kind a project dashboard holds: three conditions and a date sort over a
// vault of 10,000 notes with a handful of properties each.
static void BM_QueryThreeConditionsDateSort(benchmark::State &state)
{
    const int count = int(state.range(0));
    static const char *statuses[] = {"open", "done", "[open, waiting]", "Waiting"};
    QList<QueryNote> notes;
    notes.reserve(count);
    const QDate start(2023, 1, 1);
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("Folder %1/Note %2.md").arg(i % 40).arg(i);
        // The multipliers scatter values so that neighbouring notes differ: priority runs over 0
        // to 12, and due over 700 days, with i = 20 giving day 40, 2023-02-10.
        QHash<QString, QString> properties{
            {QStringLiteral("status"), QString::fromLatin1(statuses[i % 4])},
            {QStringLiteral("priority"), QString::number((i * 7) % 13)},
            {QStringLiteral("due"), start.addDays((i * 37) % 700).toString(u"yyyy-MM-dd")},
            {QStringLiteral("owner"), i % 3 ? QStringLiteral("Ann Lee") : QStringLiteral("Bo")},
        };
        notes.append(QueryNote(path, QStringLiteral("Note %1").arg(i), path,
                               {QStringLiteral("project"), QStringLiteral("tag%1").arg(i % 9)}, properties,
                               QDateTime(start.addDays(i % 500), QTime(9, 0), QTimeZone::utc())));
    }
    const NoteQuery query = NoteQuery::parse(QStringLiteral(
        "where: status = open and priority > 3 and due < today\nsort: due desc"));
    // A fixed clock keeps "today" from changing the matches between runs. Due days 0 to 516 fall
    // before it, 517 and later do not.
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());
    for (auto _ : state)
        benchmark::DoNotOptimize(NoteQueryEngine::run(query, notes, now, QTimeZone::utc()));
    // Counts notes scanned, not matches, so throughput compares across sizes.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_QueryThreeConditionsDateSort)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
