#include "TovelCore/Daily/WordCount.h"

#include <benchmark/benchmark.h>

// The status bar recounts the open note on every refresh; a folder count runs over every note.
static void BM_WordCountNote(benchmark::State &state)
{
    QString note;
    while (note.size() < 200 * 1024)
        note += QStringLiteral("## Heading\n1. Some prose with *marks*, naïve café, 中文 and an emoji 😀 here.\n- item\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(WordCount::count(note));
    state.SetBytesProcessed(state.iterations() * note.size() * 2);
}
BENCHMARK(BM_WordCountNote);
