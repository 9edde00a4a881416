#include "BenchStore.h"
#include "BenchSupport.h"
#include "Tovel/Overlay/MoveNoteList.h"
#include "Tovel/Overlay/MoveNoteOverlay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <memory>

namespace {

constexpr int folderCount = 5000;

// A loaded store over a generated vault filed into `folderCount` folders, a note in the middle
// selected, the move panel asked for.
struct MoveRig : BenchStore {
    explicit MoveRig(int noteCount)
    {
        open(BenchSupport::vault(noteCount, folderCount));
        store->reloadNotes();
        executor.runAll();
        scheduler.advance(10000);
        executor.runAll();
        store->setSelectedNoteID(store->notes().at(store->notes().size() / 2).id());
        store->setOverlay(VaultStore::Overlay::move);
    }
    ~MoveRig() { store.reset(); }
};

MoveRig &rig(int noteCount)
{
    static std::map<int, std::unique_ptr<MoveRig>> rigs;
    auto &slot = rigs[noteCount];
    if (!slot)
        slot = std::make_unique<MoveRig>(noteCount);
    return *slot;
}

void typeKey(QWidget *field, QChar letter)
{
    const int key = letter.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(field, &release);
}

double ms(qint64 nanoseconds, qint64 runs)
{
    return double(nanoseconds) / 1e6 / double(std::max<qint64>(runs, 1));
}

// The calling thread's own processor time, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

// Opening the move panel: built, shown, laid out and painted once by its own repaint, as the
// overlay layer does on Ctrl+Shift+M. "open_ms" is wall time, "open_cpu_ms" the window thread's own.
// "reference_ms" is a plain QListView over a QStringListModel of the same folders, shown and
// painted the same way at the same size in the same run. Target: 50 ms at 50,000 notes in 5,000 folders.
static void BM_MoveNotePanelOpen(benchmark::State &state)
{
    MoveRig &r = rig(int(state.range(0)));
    qint64 panelNs = 0;
    qint64 panelCpuNs = 0;
    qint64 referenceNs = 0;
    qsizetype rows = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const qint64 cpuStart = threadCpuNs();
        {
            MoveNoteOverlay panel(*r.store);
            panel.show();
            // Laid out and painted by the window's own repaint, once, as on screen.
            QApplication::processEvents();
            rows = panel.destinations().size();
        }
        panelCpuNs += threadCpuNs() - cpuStart;
        panelNs += timer.nsecsElapsed();

        timer.start();
        {
            QStringListModel model(r.store->moveDestinations(*r.store->selectedNote()));
            QListView view;
            view.setUniformItemSizes(true);
            view.setModel(&model);
            view.resize(int(MoveNoteOverlay::panelWidth), MoveNoteOverlay::listMaximumHeight);
            view.show();
            QApplication::processEvents();
        }
        referenceNs += timer.nsecsElapsed();
    }
    const double panelMs = ms(panelNs, state.iterations());
    const double referenceMs = ms(referenceNs, state.iterations());
    state.counters["open_ms"] = panelMs;
    state.counters["open_cpu_ms"] = ms(panelCpuNs, state.iterations());
    state.counters["reference_ms"] = referenceMs;
    state.counters["ratio"] = referenceMs > 0 ? panelMs / referenceMs : 0;
    state.counters["target_ms"] = 50;
    state.SetLabel(QStringLiteral("%1 destinations; ref: QListView + QStringListModel").arg(rows).toStdString());
}

// One keystroke in the open panel's field: the folders narrowed, the rows laid out and the panel
// painted again by its own repaint. Typed a letter at a time ("pro", then cleared untimed); "longest_ms" is the
// slowest key's wall time, "mean_cpu_ms" and "longest_cpu_ms" the window thread's own. Target: 8 ms.
static void BM_MoveNotePanelKeystroke(benchmark::State &state)
{
    MoveRig &r = rig(int(state.range(0)));
    MoveNoteOverlay panel(*r.store);
    panel.show();
    QApplication::processEvents();
    const QString word = QStringLiteral("pro");
    int next = 0;
    qint64 longestNs = 0;
    qint64 longestCpuNs = 0;
    qint64 cpuNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        if (next % word.size() == 0) {
            state.PauseTiming();
            panel.field()->clear();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        timer.start();
        const qint64 cpuStart = threadCpuNs();
        typeKey(panel.field(), word.at(next++ % word.size()));
        // The rows laid out and the panel painted by its own repaint, once, as on screen.
        QApplication::processEvents();
        const qint64 cpu = threadCpuNs() - cpuStart;
        cpuNs += cpu;
        longestCpuNs = std::max(longestCpuNs, cpu);
        longestNs = std::max(longestNs, timer.nsecsElapsed());
    }
    state.counters["longest_ms"] = double(longestNs) / 1e6;
    state.counters["mean_cpu_ms"] = ms(cpuNs, state.iterations());
    state.counters["longest_cpu_ms"] = double(longestCpuNs) / 1e6;
    state.counters["target_ms"] = 8;
    state.SetLabel(QStringLiteral("%1 destinations shown last").arg(panel.destinations().size()).toStdString());
}

// The destinations read when the folders changed since the last time: the store sorts every
// folder path again. Part of the first open after a folder is made.
static void BM_MoveNoteDestinationsAfterFolderChange(benchmark::State &state)
{
    MoveRig &r = rig(int(state.range(0)));
    const TovelNote note = *r.store->selectedNote();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(r.store->vault()->rootUrl()).mkpath(QStringLiteral("Bench folder %1").arg(++round));
        r.store->refreshFolderPaths();
        r.executor.runAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(r.store->moveDestinations(note).size());
    }
    // The generated vault is kept for later runs: left as it was made.
    for (int made = 1; made <= round; ++made)
        QDir(r.store->vault()->rootUrl()).rmdir(QStringLiteral("Bench folder %1").arg(made));
    r.store->refreshFolderPaths();
    state.counters["target_ms"] = 50;
}

BENCHMARK(BM_MoveNotePanelOpen)->Arg(15000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveNotePanelKeystroke)->Arg(15000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveNoteDestinationsAfterFolderChange)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);
