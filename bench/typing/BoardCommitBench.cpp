#include "BenchWindow.h"
#include "BoardGenerator.h"
#include "VaultGenerator.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Tovel/Canvas/CanvasSurface.h"
#include "Tovel/Canvas/CanvasVaultLookups.h"
#include "Tovel/Canvas/CanvasView.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

const QString boardPath = QStringLiteral("Large.canvas");

// A generated vault of 15,000 notes with a generated board of 3,000 cards in it.
QList<std::pair<QString, QString>> largeVault()
{
    QTemporaryDir folder;
    VaultGenerator::generate(folder.path(), 15000);
    QList<std::pair<QString, QString>> files;
    QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.append({path.mid(folder.path().size() + 1), QString::fromUtf8(file.readAll())});
    }
    files.append({boardPath, QString::fromUtf8(BoardGenerator::board(3000))});
    return files;
}

BenchWindow &window()
{
    static BenchWindow *shared = [] {
        auto *bench = new BenchWindow(largeVault());
        VaultStore &store = bench->app().store();
        QElapsedTimer loading;
        loading.start();
        while (!(store.notes().size() > 15000 && store.stubNoteIDs().isEmpty()) && loading.elapsed() < 180000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return bench;
    }();
    return *shared;
}

CanvasBoardView *shownBoard(const BenchWindow &bench)
{
    for (CanvasView *view : bench.app().mainWindow().findChildren<CanvasView *>())
        if (view->isVisible() && view->surface() && view->surface()->board())
            return view->surface()->board();
    return nullptr;
}

// The window thread's CPU time spent drawing the board, in milliseconds: each paint event is
// handed on from here and timed.
struct DrawingTime : QObject {
    double ms = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const double started = BenchWindow::threadCpuMs();
        watched->event(event);
        ms += BenchWindow::threadCpuMs() - started;
        return true;
    }
};

} // namespace

// One edit of a 3,000-card board in a 15,000-note vault, committed as the board pane commits it:
// the main thread's CPU for the commit itself (target: 5 ms), for taking the write's outcome in
// once it is on disk, and, beside them, the same board saved at once on the main thread (how a
// commit was written before) and the board drawn again around the new card.
static void BM_BoardCommitInLargeVault(benchmark::State &state)
{
    BenchWindow &bench = window();
    VaultStore &store = bench.app().store();
    store.setSelectedNoteID(boardPath);
    CanvasBoardView *board = nullptr;
    QElapsedTimer wait;
    wait.start();
    while (!(board = shownBoard(bench)) && wait.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!board) {
        state.SkipWithError("the board never showed");
        return;
    }
    BenchWindow::runUntilIdle(500);
    DrawingTime drawing;
    board->installEventFilter(&drawing);
    double commit = 0;
    double settle = 0;
    double drawn = 0;
    double drawnInside = 0;
    double saved = 0;
    int step = 0;
    for (auto _ : state) {
        CanvasDocument next = board->document();
        next.addTextNode(QStringLiteral("Pasted %1").arg(step), QRectF(40.0 * step, -400, 260, 160));
        ++step;
        drawing.ms = 0;
        const double before = BenchWindow::threadCpuMs();
        board->apply(next);
        const double committed = BenchWindow::threadCpuMs();
        commit += committed - before;
        // The write runs in the background; its outcome comes back to the main thread.
        while (store.hasBackgroundWrites())
            QThread::msleep(1);
        // Only the settling is recorded when run under perf (see BenchWindow::perfControl).
        BenchWindow::perfControl("enable\n");
        const double spent = BenchWindow::runUntilIdle(300);
        BenchWindow::perfControl("disable\n");
        settle += spent - drawing.ms;
        drawn += drawing.ms;
        // The first card lies above the board and grows it at the top: all of it moves and is
        // drawn again. The others land inside.
        if (step > 1)
            drawnInside += drawing.ms;

        // The reference: the same kind of edit written at once on the main thread.
        CanvasDocument other = board->document();
        other.addTextNode(QStringLiteral("Saved %1").arg(step), QRectF(40.0 * step, -700, 260, 160));
        const TovelNote note = store.notesByID().value(boardPath);
        const double start = BenchWindow::threadCpuMs();
        store.saveCanvas(other, note);
        saved += BenchWindow::threadCpuMs() - start;
        BenchWindow::runUntilIdle(300);
    }
    board->removeEventFilter(&drawing);
    const double n = double(state.iterations());
    state.counters["commit_ms"] = commit / n;
    state.counters["settle_ms"] = settle / n;
    state.counters["board_drawn_ms"] = drawn / n;
    state.counters["board_drawn_inside_ms"] = n > 1 ? drawnInside / (n - 1) : 0;
    state.counters["saved_at_once_ms"] = saved / n;
}
BENCHMARK(BM_BoardCommitInLargeVault)->Unit(benchmark::kMillisecond)->Iterations(10);

// What a paste asks the vault for each pasted text: the note it names, by id or by exact title,
// in the 15,000-note vault. Beside it, the walk over every note that answered it before, measured
// in the same run. A text naming no note is the common case (a line of text) and the longest walk.
static void BM_BoardPasteNameLookup(benchmark::State &state)
{
    BenchWindow &bench = window();
    const VaultStore &store = bench.app().store();
    const QStringList texts{QStringLiteral("A pasted line that names no note"), store.notes().constLast().title(),
                            store.notes().constFirst().id()};
    const auto walked = [&store](const QString &text) -> std::optional<QString> {
        const QString name = text.trimmed();
        if (store.notesByID().contains(name))
            return name;
        for (const TovelNote &note : store.notes())
            if (!note.isCanvas() && note.title() == name)
                return note.id();
        return std::nullopt;
    };
    // The first lookup after the note set changed builds the table of titles once.
    const double building = BenchWindow::threadCpuMs();
    CanvasVaultLookups::resolveDroppedNote(store, texts.constFirst());
    const double built = BenchWindow::threadCpuMs() - building;
    double lookedUp = 0;
    double walkedMs = 0;
    for (auto _ : state) {
        for (const QString &text : texts) {
            double started = BenchWindow::threadCpuMs();
            const std::optional<QString> found = CanvasVaultLookups::resolveDroppedNote(store, text);
            lookedUp += BenchWindow::threadCpuMs() - started;
            started = BenchWindow::threadCpuMs();
            const std::optional<QString> reference = walked(text);
            walkedMs += BenchWindow::threadCpuMs() - started;
            if (found != reference)
                state.SkipWithError("the lookup and the walk disagree");
            benchmark::DoNotOptimize(found);
        }
    }
    const double n = double(state.iterations()) * double(texts.size());
    state.counters["table_built_ms"] = built;
    state.counters["lookup_us"] = 1000 * lookedUp / n;
    state.counters["walk_us"] = 1000 * walkedMs / n;
}
BENCHMARK(BM_BoardPasteNameLookup)->Unit(benchmark::kMicrosecond)->Iterations(50);
