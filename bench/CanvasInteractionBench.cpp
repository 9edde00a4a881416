#include "BoardGenerator.h"
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasKit/CanvasDocument.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A generated board of `cards` nodes topped up to `edges` edges between pseudo-random cards.
CanvasDocument interactionBoard(int cards, int edges)
{
    CanvasDocument document(BoardGenerator::board(cards));
    const QList<CanvasDocument::Node> &nodes = document.nodes();
    quint64 state = 7;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    for (int i = int(document.edges().size()); i < edges; ++i) {
        const QString from = nodes[qsizetype(next() % nodes.size())].id();
        const QString to = nodes[qsizetype(next() % nodes.size())].id();
        if (from != to)
            document.insertEdge(QJsonObject{{"id", QStringLiteral("extra%1").arg(i)}, {"fromNode", from}, {"toNode", to}});
    }
    return document;
}

struct InteractionBoard {
    CanvasScrollView scroll;
    CanvasBoardView *view;
    InteractionBoard() : view(new CanvasBoardView(interactionBoard(2000, 3000)))
    {
        scroll.setMagnificationRange(0.1, 3);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setBoard(view);
        scroll.resize(1440, 900);
    }
};

} // namespace

// One pointer move's hit tests over empty board, where none stops early: cards, connectors and
// edges each walk the whole board.
static void BM_CanvasPointerMove(benchmark::State &state)
{
    InteractionBoard board;
    const QRectF frame(QPointF(0, 0), board.view->frameSize());
    qsizetype i = 0;
    for (auto _ : state) {
        // Points spread over the board, so hits and misses mix as the pointer wanders.
        const QPointF point(frame.width() * double((i * 37) % 101) / 101, frame.height() * double((i * 53) % 97) / 97);
        ++i;
        benchmark::DoNotOptimize(board.view->node(point));
        benchmark::DoNotOptimize(board.view->nearestConnector(point));
        benchmark::DoNotOptimize(board.view->edge(point));
    }
}
BENCHMARK(BM_CanvasPointerMove)->Unit(benchmark::kMicrosecond);

// One commit of a moved card: the document installed, caches pruned, bounds recomputed.
static void BM_CanvasApply(benchmark::State &state)
{
    InteractionBoard board;
    CanvasDocument edited = board.view->document();
    const QString id = edited.nodes().first().id();
    QRectF frame = edited.nodes().first().frame();
    for (auto _ : state) {
        frame.translate(1, 0);
        edited.updateNodeFrame(id, frame);
        board.view->apply(edited);
    }
}
BENCHMARK(BM_CanvasApply)->Unit(benchmark::kMicrosecond);

// Reading and parsing a board file of about 1 MB, as the pane's load does.
static void BM_CanvasOpenLargeBoard(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Large.canvas"));
    int count = 1000;
    QByteArray bytes = BoardGenerator::board(count);
    while (bytes.size() < 1'000'000)
        bytes = BoardGenerator::board(count *= 2);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("could not write the board");
        return;
    }
    file.close();
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasDocument::contentsOf(path));
}
BENCHMARK(BM_CanvasOpenLargeBoard)->Unit(benchmark::kMillisecond);
