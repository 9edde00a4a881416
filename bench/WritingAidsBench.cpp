#include "Shared/WritingAids/Tokenizer.h"
#include "Shared/WritingAids/WritingAidsWordLists.h"

#include <benchmark/benchmark.h>

// Every word check, count and ignore key rests on the tokens of the paragraph being analysed.
static void BM_WritingAidsTokenizeMegabyte(benchmark::State &state)
{
    QString prose;
    while (prose.size() < 512 * 1024) // 1 MB of UTF-16
        prose += QStringLiteral("It's a well-known fact, in order to succeed, that naïve writers don’t re-read "
                                "their 3.5 drafts; they simply begin again. ");
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokenizer::tokens(prose, 0, prose.size()));
    state.SetBytesProcessed(state.iterations() * prose.size() * 2);
}
BENCHMARK(BM_WritingAidsTokenizeMegabyte)->Unit(benchmark::kMillisecond);

// What the first analysis of a session pays before it can check anything.
static void BM_WritingAidsFirstWordListLoad(benchmark::State &state)
{
    const std::optional<QString> bundle = WritingAidsWordLists::locateBundle();
    for (auto _ : state)
        benchmark::DoNotOptimize(WritingAidsWordLists::load(bundle));
}
BENCHMARK(BM_WritingAidsFirstWordListLoad)->Unit(benchmark::kMillisecond);
