#include "BenchSupport.h"
#include "TovelCore/Vault/TovelTreeNode.h"
#include "TovelCore/Vault/Vault.h"

#include <benchmark/benchmark.h>

// Loading a whole vault: listing, reading, decoding and splitting the frontmatter of every note
// (parallel from 65 files on, at most 4 workers).
static void BM_VaultLoadAllNotes(benchmark::State &state)
{
    const Vault vault(BenchSupport::vault(int(state.range(0))));
    BenchSupport::resetPeakMemory();
    for (auto _ : state) {
        const QList<TovelNote> notes = vault.loadAllNotes();
        benchmark::DoNotOptimize(notes.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_VaultLoadAllNotes)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sidebar's folder tree over every note and folder, in name order.
static void BM_FolderTreeBuild(benchmark::State &state)
{
    const QList<TovelNote> &notes = BenchSupport::loadedNotes(int(state.range(0)));
    const QStringList folders = Vault(BenchSupport::vault(int(state.range(0)))).listFolderPaths();
    BenchSupport::resetPeakMemory();
    for (auto _ : state)
        benchmark::DoNotOptimize(TovelTreeBuilder::build(notes, folders).size());
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_FolderTreeBuild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
