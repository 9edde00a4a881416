#include "RealPages.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelStore/UnsavedTyping.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// Keeping the typing of a note of `megabytes` outside the vault, as is done every half second
// while it is typed in (on a background thread, which on a machine of two cores competes with the
// window's). The reference is the raw write of the same text's UTF-8 to a file of its own.
void keepUnsavedTyping(benchmark::State &state)
{
    const QString text = VaultGenerator::joinedRealPages(state.range(0) * 1024 * 1024);
    QTemporaryDir support;
    const QByteArray previous = qgetenv("TOVEL_SUPPORT_DIR");
    qputenv("TOVEL_SUPPORT_DIR", support.path().toUtf8());
    const UnsavedTyping::Kept kept{support.filePath(QStringLiteral("vault")), QStringLiteral("Joined.md"),
                                   support.filePath(QStringLiteral("vault/Joined.md")), text};
    using Clock = std::chrono::steady_clock;
    double keepMs = 0;
    double rawMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!UnsavedTyping::keep(kept))
            state.SkipWithError("the typing could not be kept");
        const auto keptAt = Clock::now();
        FileAccess::writeAtomically(support.filePath(QStringLiteral("raw.md")), text.toUtf8(), true);
        const auto written = Clock::now();
        const double keepSeconds = std::chrono::duration<double>(keptAt - start).count();
        state.SetIterationTime(keepSeconds);
        keepMs += keepSeconds * 1e3;
        rawMs += std::chrono::duration<double, std::milli>(written - keptAt).count();
        ++rounds;
    }
    UnsavedTyping::forget(kept.vaultRoot, kept.noteId);
    UnsavedTyping::waitForBackgroundWrites();
    if (previous.isNull())
        qunsetenv("TOVEL_SUPPORT_DIR");
    else
        qputenv("TOVEL_SUPPORT_DIR", previous);
    state.counters["keep_ms"] = keepMs / rounds;
    state.counters["raw_write_ms"] = rawMs / rounds;
    state.counters["ratio"] = rawMs > 0 ? keepMs / rawMs : 0;
}

} // namespace

BENCHMARK(keepUnsavedTyping)->Name("BM_KeepUnsavedTyping")->Arg(1)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
