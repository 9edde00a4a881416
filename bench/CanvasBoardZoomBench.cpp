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
    double firstTiles = 0;
    for (auto _ : state) {
        double next = board.scroll->magnification() * factor;
        if (next > board.scroll->maxMagnification() || next < board.scroll->minMagnification()) {
            factor = factor > 1 ? 1 / 1.13 : 1.15;
            next = board.scroll->magnification() * factor;
        }
        const quint64 tilesBefore = board.view->tilesDrawnCount();
        board.scroll->setMagnification(next);
        ShownBoard::settle();
        state.PauseTiming();
        firstTiles += double(board.view->tilesDrawnCount() - tilesBefore);
        QElapsedTimer complete;
        complete.start();
        for (int turn = 0; turn < 200; ++turn)
            ShownBoard::settle();
        completeMs += double(complete.elapsed());
        state.ResumeTiming();
    }
    state.counters["completeMs"] = benchmark::Counter(completeMs, benchmark::Counter::kAvgIterations);
    // Tiles of the new scale drawn by the first paint.
    state.counters["firstTiles"] = benchmark::Counter(firstTiles, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CanvasBoardZoomStepToNewMagnification)->ArgName("m%")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(30);

namespace {

// The top of the board's cards, and the middle of its width, in board coordinates.
std::pair<double, double> boardTopAndMiddle(const CanvasDocument &document)
{
    double top = 0, left = 0, right = 0;
    bool any = false;
    for (const CanvasDocument::Node &node : document.nodes()) {
        const QRectF frame = node.frame();
        top = any ? std::min(top, frame.top()) : frame.top();
        left = any ? std::min(left, frame.left()) : frame.left();
        right = any ? std::max(right, frame.right()) : frame.right();
        any = true;
    }
    return {top, (left + right) / 2};
}

// Edits of the shown board, each followed by the window's next paint: a card set ten grid pitches
// above everything (the board grows at the top, every card moves in the view's coordinates), or
// set in the middle of the board out of sight (the board keeps its bounds).
void measureEdits(benchmark::State &state, bool aboveEverything)
{
    ShownBoard board(state.range(0) / 100.0);
    board.view->repaint();
    int added = 0;
    for (auto _ : state) {
        CanvasDocument document = board.view->document();
        const auto [top, middle] = boardTopAndMiddle(document);
        const QRectF frame = aboveEverything ? QRectF(middle, top - 220, 200, 100)
                                             : QRectF(middle + 40 * (added % 50), 2000 + 40 * (added / 50), 200, 100);
        document.addTextNode(QStringLiteral("Added %1").arg(added++), frame);
        board.view->apply(document);
        board.view->repaint();
        ShownBoard::settle();
    }
}

} // namespace

// A card added above the whole board and the window's next paint, at a magnification in
// hundredths (3,000 cards).
static void BM_CanvasBoardEditGrowingAtTop(benchmark::State &state)
{
    measureEdits(state, true);
}
BENCHMARK(BM_CanvasBoardEditGrowingAtTop)->ArgName("m%")->Arg(25)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond);

// The same kind of edit inside the board's bounds, out of sight: what an edit costs when no card
// moves.
static void BM_CanvasBoardEditInside(benchmark::State &state)
{
    measureEdits(state, false);
}
BENCHMARK(BM_CanvasBoardEditInside)->ArgName("m%")->Arg(25)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond);

// The reference: the window's paint after every tile is dropped (another look and back), as an
// edit that grows the board drew before.
static void BM_CanvasBoardRedrawEveryTile(benchmark::State &state)
{
    ShownBoard board(state.range(0) / 100.0);
    const CanvasBoardLook look = board.view->look();
    CanvasBoardLook other = look;
    other.dotPitch = look.dotPitch + 1;
    for (auto _ : state) {
        state.PauseTiming();
        board.view->setLook(other);
        board.view->repaint();
        board.view->setLook(look);
        state.ResumeTiming();
        board.view->repaint();
        ShownBoard::settle();
    }
}
BENCHMARK(BM_CanvasBoardRedrawEveryTile)->ArgName("m%")->Arg(25)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond);
