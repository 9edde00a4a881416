#include "BoardGenerator.h"
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasKit/CanvasDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A generated board of 3,000 nodes shown in a window of 1,800 x 1,100, drawn as the window draws
// it: with the look the application gives its boards, at magnification m.
struct ShownBoard {
    std::unique_ptr<CanvasScrollView> scroll = std::make_unique<CanvasScrollView>();
    CanvasBoardView *view = new CanvasBoardView(CanvasDocument(BoardGenerator::board(3000)));
    explicit ShownBoard(double m)
    {
        scroll->setMagnificationRange(0.1, 3);
        CanvasBoardLook look;
        look.cardRadius = 10;
        look.dotPitch = 22;
        look.cardCornerRadius = 10;
        look.cardHeaderHeight = 26;
        look.selectionRingWidth = 2;
        view->setLook(look);
        scroll->setBoard(view);
        scroll->resize(1800, 1100);
        scroll->show();
        scroll->setMagnification(m, QPointF(view->frameSize().width() / 2, view->frameSize().height() / 2));
        settle();
    }
    // The window draws what was asked of it.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

// One zoom step (a factor of 1.15 in, then out again) and the window's next paint, at a
// magnification in hundredths (10: the whole board of 3,000 cards in view; target 16 ms of the
// main thread's time).
static void BM_CanvasBoardZoomStep(benchmark::State &state)
{
    ShownBoard board(state.range(0) / 100.0);
    const double base = board.scroll->magnification();
    bool in = true;
    for (auto _ : state) {
        board.scroll->setMagnification(in ? base * 1.15 : base);
        in = !in;
        ShownBoard::settle();
    }
}
BENCHMARK(BM_CanvasBoardZoomStep)->ArgName("m%")->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// One notch of the mouse wheel over the board (down, then up again) and the window's next paint;
// arguments as above (target 16 ms).
static void BM_CanvasBoardWheelScroll(benchmark::State &state)
{
    ShownBoard board(state.range(0) / 100.0);
    QWidget *viewport = board.scroll->viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    int delta = -120;
    for (auto _ : state) {
        QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        delta = -delta;
        ShownBoard::settle();
    }
}
BENCHMARK(BM_CanvasBoardWheelScroll)->ArgName("m%")->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// Zoom steps that keep going one way, each to a magnification not seen before (up by 1.15 to the
// largest, then down by 1.13 to the smallest, and so on), from a magnification in hundredths:
// every step draws its pictures anew. The first paint after the step, then every paint until the
// board is drawn whole at the new magnification (the counter "completeMs", wall time).
static void BM_CanvasBoardZoomStepToNewMagnification(benchmark::State &state)
{
    ShownBoard board(state.range(0) / 100.0);
    double factor = 1.15;
    double completeMs = 0;
    for (auto _ : state) {
        double next = board.scroll->magnification() * factor;
        if (next > board.scroll->maxMagnification() || next < board.scroll->minMagnification()) {
            factor = factor > 1 ? 1 / 1.13 : 1.15;
            next = board.scroll->magnification() * factor;
        }
        board.scroll->setMagnification(next);
        ShownBoard::settle();
        state.PauseTiming();
        QElapsedTimer complete;
        complete.start();
        for (int turn = 0; turn < 200; ++turn)
            ShownBoard::settle();
        completeMs += double(complete.elapsed());
        state.ResumeTiming();
    }
    state.counters["completeMs"] = benchmark::Counter(completeMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CanvasBoardZoomStepToNewMagnification)->ArgName("m%")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(30);
