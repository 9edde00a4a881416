#include "BoardGenerator.h"
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QMouseEvent>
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

namespace {

// The interaction board shown in a window (undo needs one), snapping on, with 20 selected cards
// and a card of the selection to grab.
struct DragBoard : InteractionBoard {
    Preferences preferences{QString()};
    QString grabbed;
    DragBoard()
    {
        view->setPreferences(&preferences);
        scroll.show();
        // A press on a card of an inactive window only activates it.
        scroll.activateWindow();
        QApplication::setActiveWindow(&scroll);
        QSet<QString> selection;
        for (const CanvasDocument::Node &card : view->document().nodes()) {
            if (card.type() == CanvasDocument::NodeType::group)
                continue;
            const std::optional<CanvasDocument::Node> top = view->node(view->viewRect(card).center());
            if (grabbed.isEmpty() && top && top->id() == card.id())
                grabbed = card.id();
            if (selection.size() < 19 || card.id() == grabbed || (selection.size() < 20 && selection.contains(grabbed)))
                selection.insert(card.id());
            if (selection.size() >= 20 && !grabbed.isEmpty())
                break;
        }
        view->setSelection(selection);
        scroll.setClipOrigin(view->viewRect(*view->document().node(grabbed)).center() - QPointF(720, 450));
    }
    QPointF grabPoint() const { return view->viewRect(*view->document().node(grabbed)).center(); }
    void mouse(QEvent::Type type, QPointF viewPoint, Qt::MouseButtons buttons)
    {
        const QPointF local = view->toWidget(viewPoint);
        QMouseEvent event(type, local, local, view->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
};

} // namespace

// One drag step of a 20-card selection on a 2,000-card board, snapping against all the others:
// the mouse event, then the frame painted at once.
static void BM_CanvasDragStep(benchmark::State &state)
{
    DragBoard board;
    const QPointF from = board.grabPoint();
    board.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    board.mouse(QEvent::MouseMove, from + QPointF(10, 0), Qt::LeftButton);
    qsizetype i = 0;
    for (auto _ : state) {
        board.mouse(QEvent::MouseMove, from + QPointF(double(i % 200), double((i * 7) % 150)), Qt::LeftButton);
        board.view->repaint();
        ++i;
    }
    state.counters["moving"] = double(board.view->liveFrames().size());
    board.mouse(QEvent::MouseButtonRelease, from, Qt::NoButton);
}
BENCHMARK(BM_CanvasDragStep)->Unit(benchmark::kMillisecond);

// The release that commits that move: frames written, the undo step registered, the document
// installed.
static void BM_CanvasDragRelease(benchmark::State &state)
{
    DragBoard board;
    qsizetype i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Back and forth, so the board keeps its size.
        const QPointF from = board.grabPoint();
        const QPointF to = from + QPointF(i++ % 2 == 0 ? 40 : -40, 0);
        board.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        board.mouse(QEvent::MouseMove, to, Qt::LeftButton);
        state.ResumeTiming();
        board.mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
}
BENCHMARK(BM_CanvasDragRelease)->Unit(benchmark::kMillisecond);

// Deleting 100 selected cards, each deletion installing its document and saving the board file
// as the pane does (serialised and written on every commit).
static void BM_CanvasDeleteHundred(benchmark::State &state)
{
    DragBoard board;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Board.canvas"));
    board.view->onCommit = [&path](const CanvasDocument &document) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(document.serialised());
    };
    const CanvasDocument original = board.view->document();
    QList<QString> ids;
    for (const CanvasDocument::Node &card : original.nodes())
        if (ids.size() < 100 && card.type() != CanvasDocument::NodeType::group)
            ids.append(card.id());
    for (auto _ : state) {
        state.PauseTiming();
        board.view->update(original);
        board.view->setSelection(QSet<QString>(ids.cbegin(), ids.cend()));
        state.ResumeTiming();
        board.view->deleteNodes(ids);
    }
}
BENCHMARK(BM_CanvasDeleteHundred)->Unit(benchmark::kMillisecond)->Iterations(3);
