#include "BoardGenerator.h"
#include "Shared/CanvasKit/CanvasDocument.h"
#include "Shared/CanvasKit/CanvasPlacement.h"
#include "Shared/CanvasKit/CanvasSnapping.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <benchmark/benchmark.h>

namespace {

const QByteArray &boardBytes(int nodeCount)
{
    static QHash<int, QByteArray> boards;
    auto found = boards.find(nodeCount);
    if (found == boards.end())
        found = boards.insert(nodeCount, BoardGenerator::board(nodeCount));
    return *found;
}

const CanvasDocument &board(int nodeCount)
{
    static QHash<int, CanvasDocument> documents;
    auto found = documents.find(nodeCount);
    if (found == documents.end())
        found = documents.insert(nodeCount, CanvasDocument(boardBytes(nodeCount)));
    return *found;
}

// Every tenth card, as a selection spread over the whole drawing order.
QList<CanvasDocument::Node> spreadSelection(const CanvasDocument &document, int count)
{
    QList<CanvasDocument::Node> chosen;
    for (qsizetype i = document.nodes().size() - 1; i >= 0 && chosen.size() < count; i -= 10)
        chosen.append(document.nodes().at(i));
    return chosen;
}

QList<QRectF> frames(const CanvasDocument &document)
{
    QList<QRectF> result;
    result.reserve(document.nodes().size());
    for (const CanvasDocument::Node &node : document.nodes())
        result.append(node.frame());
    return result;
}

} // namespace

// Reading a board file into a document, against Qt's JSON reader alone on the same bytes.
static void BM_CanvasRead(benchmark::State &state)
{
    const QByteArray &bytes = boardBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasDocument(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_CanvasRead)->Arg(5000)->Unit(benchmark::kMillisecond);

static void BM_CanvasReadReferenceQtJson(benchmark::State &state)
{
    const QByteArray &bytes = boardBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_CanvasReadReferenceQtJson)->Arg(5000)->Unit(benchmark::kMillisecond);

// Writing the board with sorted keys, against Qt's indented JSON writer on the same object.
static void BM_CanvasWrite(benchmark::State &state)
{
    const CanvasDocument &document = board(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(document.serialised());
}
BENCHMARK(BM_CanvasWrite)->Arg(5000)->Unit(benchmark::kMillisecond);

static void BM_CanvasWriteReferenceQtJson(benchmark::State &state)
{
    const QJsonDocument json = QJsonDocument::fromJson(boardBytes(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(json.toJson(QJsonDocument::Indented));
}
BENCHMARK(BM_CanvasWriteReferenceQtJson)->Arg(5000)->Unit(benchmark::kMillisecond);

// Dragging 500 selected cards by one step: one frame update each, on a copy of the board as the
// board view makes one (the copy kept for undo shares everything until the first edit).
static void BM_CanvasMoveSelection(benchmark::State &state)
{
    const CanvasDocument &original = board(int(state.range(0)));
    const QList<CanvasDocument::Node> selection = spreadSelection(original, 500);
    for (auto _ : state) {
        CanvasDocument document = original;
        for (const CanvasDocument::Node &node : selection)
            document.updateNodeFrame(node.id(), node.frame().translated(13, 7));
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_CanvasMoveSelection)->Arg(5000)->Unit(benchmark::kMillisecond);

// Deleting a card with its edges and undoing it.
static void BM_CanvasRemoveAndRestore(benchmark::State &state)
{
    const CanvasDocument &original = board(int(state.range(0)));
    const QString id = original.edges().at(original.edges().size() / 2).fromNode();
    for (auto _ : state) {
        CanvasDocument document = original;
        const auto removed = document.removeNode(id);
        document.restore(*removed);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_CanvasRemoveAndRestore)->Arg(5000)->Unit(benchmark::kMicrosecond);

static void BM_CanvasMoveToFront(benchmark::State &state)
{
    const CanvasDocument &original = board(int(state.range(0)));
    QSet<QString> ids;
    for (const CanvasDocument::Node &node : spreadSelection(original, 500))
        ids.insert(node.id());
    for (auto _ : state) {
        CanvasDocument document = original;
        benchmark::DoNotOptimize(document.moveNodes(ids, true));
    }
}
BENCHMARK(BM_CanvasMoveToFront)->Arg(5000)->Unit(benchmark::kMicrosecond);

static void BM_CanvasSnap(benchmark::State &state)
{
    const QList<QRectF> others = frames(board(int(state.range(0))));
    const QRectF moving = others.at(others.size() / 2).translated(3, -4);
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasSnapping::snap(moving, others, 8));
}
BENCHMARK(BM_CanvasSnap)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A new card in the middle of a crowded board: every candidate near the point is taken, so all
// of them are tried against every card.
static void BM_CanvasFreeFrame(benchmark::State &state)
{
    const QList<QRectF> avoiding = frames(board(int(state.range(0))));
    const QPointF centre = avoiding.at(avoiding.size() / 2).center();
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasPlacement::freeFrame(QSizeF(260, 140), centre, avoiding, 24));
}
BENCHMARK(BM_CanvasFreeFrame)->Arg(5000)->Unit(benchmark::kMicrosecond);
