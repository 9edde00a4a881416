#include "RealPages.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Writing a note's file whole, as a save does, at real note sizes: the plain replacement (the
// reference, range(1) == 0) and the one that swaps the new file in and looks at the file it
// displaced (its bytes read and hashed) before letting it go (range(1) == 1). Both sync the file.
static void BM_NoteFileWrite(benchmark::State &state)
{
    const bool checked = state.range(1) != 0;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Note.md"));
    const QByteArray page = VaultGenerator::realSizePage(qsizetype(state.range(0))).toUtf8();
    const QByteArray texts[] = {page, page + "One more line.\n"};
    FileAccess::writeAtomically(path, texts[0]);
    quint64 onDisk = FileAccess::contentHash(texts[0]);
    int next = 1;
    for (auto _ : state) {
        const QByteArray &bytes = texts[next];
        if (checked) {
            if (!FileAccess::replaceIfUnchanged(path, bytes, {onDisk, std::nullopt}))
                state.SkipWithError("the file was not the one expected");
        } else {
            FileAccess::writeAtomically(path, bytes);
        }
        onDisk = FileAccess::contentHash(bytes);
        next = 1 - next;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NoteFileWrite)
    ->ArgsProduct({{10 * 1024, 1024 * 1024, 10 * 1024 * 1024}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
