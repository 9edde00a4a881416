#include "BoardGenerator.h"
#include "Shared/CanvasKit/CanvasDocument.h"
#include "Tovel/Canvas/CanvasFind.h"

#include <benchmark/benchmark.h>

namespace {

const CanvasDocument &findBoard()
{
    static const CanvasDocument board(BoardGenerator::board(2000));
    return board;
}

} // namespace

// What one refresh of the canvas pane costs find in canvas on a 2,000-card board: the matches
// worked out three times (the hand-over to the board, the focused match and the count), as the
// pane reads them. Well under a frame (16.7 ms) is the aim.
static void BM_CanvasFindRefresh(benchmark::State &state)
{
    const std::optional<CanvasDocument> board = findBoard();
    const QString query = QStringLiteral("caf\u00E9");
    for (auto _ : state) {
        const QStringList handedOver = CanvasFind::matches(board, query);
        const std::optional<QString> focused = CanvasFind::focusedMatch(CanvasFind::matches(board, query), 3);
        const QString count = CanvasFind::countText(CanvasFind::matches(board, query), 3);
        benchmark::DoNotOptimize(handedOver);
        benchmark::DoNotOptimize(focused);
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = double(CanvasFind::matches(board, query).size());
}
BENCHMARK(BM_CanvasFindRefresh)->Unit(benchmark::kMicrosecond);

// Reference: the same three passes with Qt's own case-insensitive search of the raw texts, with no
// lower-casing or composing of either side.
static void BM_CanvasFindRefreshQtContainsReference(benchmark::State &state)
{
    const CanvasDocument &board = findBoard();
    const QString query = QStringLiteral("caf\u00E9");
    const auto pass = [&] {
        QStringList ids;
        for (const CanvasDocument::Node &node : board.nodes()) {
            const auto holds = [&](const std::optional<QString> &value) {
                return value && value->contains(query, Qt::CaseInsensitive);
            };
            if (holds(node.text()) || holds(node.file()) || holds(node.url()) || holds(node.label()))
                ids.append(node.id());
        }
        return ids;
    };
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const QStringList ids = pass();
            benchmark::DoNotOptimize(ids);
        }
    }
}
BENCHMARK(BM_CanvasFindRefreshQtContainsReference)->Unit(benchmark::kMicrosecond);
