#include "TovelCore/Support/Regex.h"

#include <benchmark/benchmark.h>

// A wikilink-shaped pattern over a 200 KB note: the cost every finder pays per note.
static void BM_RegexScanNote(benchmark::State &state)
{
    static const Regex link(QStringLiteral("\\[\\[([^\\]\\n]+)\\]\\]"));
    QString note;
    while (note.size() < 200 * 1024)
        note += QStringLiteral("Some prose with a [[Link to note]] and more words here.\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(link.numberOfMatches(note));
    state.SetBytesProcessed(state.iterations() * note.size() * 2);
}
BENCHMARK(BM_RegexScanNote);
