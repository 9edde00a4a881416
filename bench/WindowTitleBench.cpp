#include "BenchStore.h"
#include "BoardGenerator.h"
#include "Tovel/Toolbar/TovelWindowTitle.h"
#include "TovelStore/VaultStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

namespace {

const QString boardId = QStringLiteral("Large board.canvas");

// A store on a vault of one board of 5,000 cards, the board selected.
struct TitleRig : BenchStore {
    QString root;

    TitleRig()
    {
        root = folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        QFile file(root + QLatin1Char('/') + boardId);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the board");
        file.write(BoardGenerator::board(5000));
        file.close();
        open(root);
        store->reloadNotes();
        executor.runAll();
        store->setSelectedNoteID(boardId);
        executor.runAll();
        if (!store->selectedNote())
            qFatal("cannot select the board");
    }
};

} // namespace

// The window title with a board of 5,000 cards selected: each refresh reads and parses the board
// for its summary. The reference is Qt's JSON reader over the same file, read from disk each time.
static void BM_WindowTitleLargeBoard(benchmark::State &state)
{
    static TitleRig rig;
    const QString path = rig.root + QLatin1Char('/') + boardId;
    QElapsedTimer timer;
    qint64 titleNs = 0;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(TovelWindowTitle::windowTitle(*rig.store));
        titleNs += timer.nsecsElapsed();
    }
    timer.start();
    for (qint64 i = 0; i < state.iterations(); ++i) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QJsonDocument::fromJson(file.readAll()));
    }
    const qint64 referenceNs = timer.nsecsElapsed();
    const double runs = double(std::max<qint64>(state.iterations(), 1));
    state.counters["title_ms"] = double(titleNs) / 1e6 / runs;
    state.counters["reference_ms"] = double(referenceNs) / 1e6 / runs;
    state.counters["ratio"] = referenceNs > 0 ? double(titleNs) / double(referenceNs) : 0;
    state.SetLabel(QStringLiteral("5,000 cards, %1 KB; ref: read + QJsonDocument").arg(QFile(path).size() / 1024).toStdString());
}
BENCHMARK(BM_WindowTitleLargeBoard)->Unit(benchmark::kMillisecond);
