#include "BoardGenerator.h"
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasKit/CanvasDocument.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

namespace {

struct AccessBoard {
    CanvasScrollView scroll;
    CanvasBoardView *view;
    AccessBoard() : view(new CanvasBoardView(CanvasDocument(BoardGenerator::board(2000))))
    {
        scroll.setMagnificationRange(0.1, 3);
        scroll.setBoard(view);
        scroll.resize(1440, 900);
        view->setSelection({view->document().nodes().first().id()});
    }
};

} // namespace

// What a screen reader walking a 2,000-card board asks: every child's name, role, state and
// place, the children made afresh for each request.
static void BM_CanvasAccessibilityChildren(benchmark::State &state)
{
    AccessBoard board;
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(board.view);
    for (auto _ : state) {
        const int count = group->childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface *card = group->child(i);
            benchmark::DoNotOptimize(card->text(QAccessible::Name));
            benchmark::DoNotOptimize(card->role());
            benchmark::DoNotOptimize(card->state());
            benchmark::DoNotOptimize(card->rect());
        }
    }
}
BENCHMARK(BM_CanvasAccessibilityChildren)->Unit(benchmark::kMillisecond);

// Space pressed and released over the same board: the cursor list is rebuilt and applied twice.
static void BM_CanvasCursorRectsAtSpace(benchmark::State &state)
{
    AccessBoard board;
    for (auto _ : state) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(board.view, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(board.view, &up);
        benchmark::DoNotOptimize(board.view->cursorRects().size());
    }
}
BENCHMARK(BM_CanvasCursorRectsAtSpace)->Unit(benchmark::kMicrosecond);
