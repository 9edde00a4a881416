#include "BoardGenerator.h"
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasEdgeLabelPlacement.h"
#include "Shared/CanvasBoardKit/CanvasEdgeSegment.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasKit/CanvasDocument.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// The card rectangles (groups left out) of a generated board, made once per size.
const QList<QRectF> &cardRects(int nodeCount)
{
    static QHash<int, QList<QRectF>> cache;
    auto found = cache.find(nodeCount);
    if (found == cache.end()) {
        const CanvasDocument document(BoardGenerator::board(nodeCount));
        QList<QRectF> rects;
        for (const CanvasDocument::Node &node : document.nodes())
            if (node.type() != CanvasDocument::NodeType::group)
                rects.append(node.frame());
        found = cache.insert(nodeCount, rects);
    }
    return *found;
}

// 300 labelled straight links of the board: 299 of its own edges and one long diagonal from the
// first card to the last, whose search region holds every card.
const QList<CanvasEdgeSegment::LabelRequest> &labelRequests(int nodeCount)
{
    static QHash<int, QList<CanvasEdgeSegment::LabelRequest>> cache;
    auto found = cache.find(nodeCount);
    if (found == cache.end()) {
        const CanvasDocument document(BoardGenerator::board(nodeCount));
        QHash<QString, QRectF> frames;
        for (const CanvasDocument::Node &node : document.nodes())
            frames.insert(node.id(), node.frame());
        QList<CanvasEdgeSegment::LabelRequest> requests;
        for (const CanvasDocument::Edge &edge : document.edges()) {
            if (requests.size() == 299)
                break;
            const std::optional<CanvasEdgeSegment> segment =
                CanvasEdgeSegment::between(frames.value(edge.fromNode()), frames.value(edge.toNode()), 0);
            if (segment)
                requests.append({edge.id(), *segment, QSizeF(64, 21)});
        }
        const QList<QRectF> &cards = cardRects(nodeCount);
        requests.append({QStringLiteral("diagonal"), *CanvasEdgeSegment::between(cards.first(), cards.last(), 0),
                         QSizeF(64, 21)});
        found = cache.insert(nodeCount, requests);
    }
    return *found;
}

} // namespace

// The labels of one drawing pass: 300 straight links among the board's cards. Argument 2 picks
// the plain search (0, the reference) or the one through a grid of the cards (1).
static void BM_CanvasPlaceLabels(benchmark::State &state)
{
    const int nodeCount = int(state.range(0));
    const QList<QRectF> &cards = cardRects(nodeCount);
    const QList<CanvasEdgeSegment::LabelRequest> &requests = labelRequests(nodeCount);
    const bool indexed = state.range(1) == 1;
    for (auto _ : state) {
        if (indexed)
            benchmark::DoNotOptimize(CanvasEdgeSegment::placeLabelsIndexed(requests, cards, {}, 4));
        else
            benchmark::DoNotOptimize(CanvasEdgeSegment::placeLabels(requests, cards, {}, 4));
    }
    state.SetLabel(indexed ? "grid" : "plain");
}
BENCHMARK(BM_CanvasPlaceLabels)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

// One curved edge's pill among the 200 cards nearest its middle, where the middle is covered and
// most places around it are too.
static void BM_CanvasCurvePill(benchmark::State &state)
{
    const QList<QRectF> &cards = cardRects(5000);
    const QPointF middle = cards.at(cards.size() / 2).center();
    QList<QRectF> near = cards;
    std::sort(near.begin(), near.end(), [&](const QRectF &a, const QRectF &b) {
        const QPointF da = a.center() - middle, db = b.center() - middle;
        return QPointF::dotProduct(da, da) < QPointF::dotProduct(db, db);
    });
    near.resize(200);
    const CanvasEdgeLabelPlacement::Curve curve{middle - QPointF(300, 0), middle - QPointF(100, 80),
                                                middle + QPointF(100, 80), middle + QPointF(300, 0)};
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasEdgeLabelPlacement::pill(QSizeF(64, 21), curve, near, {}, 4));
}
BENCHMARK(BM_CanvasCurvePill)->Unit(benchmark::kMicrosecond);

// A link 10,000 units long across the board, tested against every card.
static void BM_CanvasCrossing(benchmark::State &state)
{
    const QList<QRectF> &cards = cardRects(5000);
    const QPointF start = cards.first().center();
    const CanvasEdgeSegment segment(start, start + QPointF(8000, 6000));
    qsizetype crossed = 0;
    for (auto _ : state) {
        const QList<QRectF> result = segment.crossing(cards);
        crossed = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["crossed"] = double(crossed);
}
BENCHMARK(BM_CanvasCrossing)->Unit(benchmark::kMicrosecond);

namespace {

// A generated board in a scroll view of a 2,560 x 1,600 viewport at magnification m.
struct BenchBoard {
    CanvasScrollView scroll;
    CanvasBoardView *view;
    BenchBoard(int nodeCount, double m, bool overCards)
        : view(new CanvasBoardView(nodeCount > 0 ? CanvasDocument(BoardGenerator::board(nodeCount)) : CanvasDocument()))
    {
        scroll.setMagnificationRange(0.05, 4);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setBoard(view);
        scroll.resize(2560, 1600);
        scroll.setMagnification(m);
        CanvasBoardLook look;
        look.labelsAboveCards = overCards;
        look.straightLinksOverCards = overCards;
        view->setLook(look);
    }
    QRectF viewport() const { return scroll.clipBounds(); }
};

} // namespace

// After a first pass, each iteration moves the pointer to the next card on screen and repaints.
static void repaintAfterHoverChanges(benchmark::State &state, BenchBoard &board)
{
    board.view->renderImage(board.viewport());
    QList<QString> shown;
    for (const CanvasDocument::Node &node : board.view->document().nodes())
        if (node.type() != CanvasDocument::NodeType::group && board.view->viewRect(node).intersects(board.viewport()))
            shown.append(node.id());
    qsizetype hover = 0;
    for (auto _ : state) {
        board.view->setHover(shown[hover++ % shown.size()], std::nullopt);
        benchmark::DoNotOptimize(board.view->renderImage(board.viewport()));
    }
    state.counters["cards"] = double(shown.size());
}

// A full repaint of the viewport. Arguments: cards, magnification in hundredths, labels above
// cards and straight links (1) or neither (0). The first pass (pictures, text layout) runs before
// timing, so this is the pass after a hover change: the kept base drawn again round the card
// left and the card entered.
static void BM_CanvasBoardRepaint(benchmark::State &state)
{
    BenchBoard board(int(state.range(0)), state.range(1) / 100.0, state.range(2) != 0);
    repaintAfterHoverChanges(state, board);
}
BENCHMARK(BM_CanvasBoardRepaint)
    ->ArgsProduct({{100, 1000, 5000}, {100, 50, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The reference for the pass above: the same hover changes, each drawing the whole pass. An
// opacity hook that fades nothing stops the board keeping its base, as any host hook does.
static void BM_CanvasBoardRepaintWhole(benchmark::State &state)
{
    BenchBoard board(int(state.range(0)), state.range(1) / 100.0, state.range(2) != 0);
    board.view->edgeOpacity = [](const CanvasDocument::Edge &) { return 1.0; };
    repaintAfterHoverChanges(state, board);
}
BENCHMARK(BM_CanvasBoardRepaintWhole)
    ->ArgsProduct({{1000}, {100, 50, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same repaint after a card moved by a unit (a step of a drag): the pass finds every frame,
// crossing and label place again. Arguments as above.
static void BM_CanvasBoardRepaintAfterMove(benchmark::State &state)
{
    BenchBoard board(int(state.range(0)), state.range(1) / 100.0, state.range(2) != 0);
    board.view->renderImage(board.viewport());
    const CanvasDocument::Node &moved = board.view->document().nodes().constLast();
    const QRectF frame = board.view->viewRect(moved);
    qsizetype step = 0;
    for (auto _ : state) {
        board.view->setLiveFrames({{moved.id(), frame.translated(double(++step % 2), 0)}});
        benchmark::DoNotOptimize(board.view->renderImage(board.viewport()));
    }
}
BENCHMARK(BM_CanvasBoardRepaintAfterMove)
    ->ArgsProduct({{1000, 5000}, {100, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The dot grid alone over the viewport at magnification 0.1 (about 700,000 dots): batched (1) or
// dot by dot through strips too small to batch (0, the reference).
static void BM_CanvasDotGrid(benchmark::State &state)
{
    BenchBoard board(0, 0.1, false);
    const QRectF area = board.viewport();
    for (auto _ : state) {
        if (state.range(0)) {
            // Handed the board again, so that the pass draws the grid rather than reuse its picture.
            board.view->update(board.view->document());
            benchmark::DoNotOptimize(board.view->renderImage(area));
        } else {
            // Strips five dots wide, about 3,300 dots each.
            QImage image(QSize(2560, 1600), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            for (double x = area.left(); x < area.right(); x += 120)
                painter.drawImage(QPointF((x - area.left()) * 0.1, 0),
                                  board.view->renderImage(QRectF(x, area.top(), 120, area.height())));
            benchmark::DoNotOptimize(image);
        }
    }
}
BENCHMARK(BM_CanvasDotGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
