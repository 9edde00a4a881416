#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidTiles.h"
#include "Shared/MermaidReading/TovelMermaidBlock.h"

#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A chain of 1,500 nodes: about 123,000 points tall, far past one sharp bitmap.
const MermaidScene &tallChain()
{
    static const MermaidScene scene = [] {
        QString source = QStringLiteral("flowchart TD\n");
        for (int node = 0; node < 1500; ++node)
            source += QStringLiteral("    N%1 --> N%2\n").arg(node).arg(node + 1);
        std::optional<MermaidScene> made = Mermaid::scene(source, TovelMermaidBlock::style(false));
        if (!made)
            qFatal("the chain was not drawn");
        return *made;
    }();
    return scene;
}

} // namespace

// One screen (800 points tall) of the chain far down, drawn from tiles made anew, at the zoom given
// (percent) on a 2× screen: the cost of scrolling there for the first time. Each screen meets two or
// three tiles; the "per_tile_s" counter is the time per tile made.
void BM_MermaidTallChainScreenOfNewTiles(benchmark::State &state)
{
    const MermaidScene &scene = tallChain();
    const MermaidStyle style = TovelMermaidBlock::style(false);
    const qreal zoom = qreal(state.range(0)) / 100;
    const qreal ratio = 2;
    QImage screen(int(scene.size.width() * zoom * ratio) + 1, int(800 * ratio), QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(ratio);
    qint64 tiles = 0;
    qreal top = scene.size.height() * zoom * 0.9;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<MermaidTiles>(scene, style);
        screen.fill(Qt::white);
        state.ResumeTiming();
        QPainter painter(&screen);
        fresh->paint(painter, QRectF(QPointF(0, -top), scene.size * zoom), QRectF(0, 0, screen.width() / ratio, 800));
        painter.end();
        state.PauseTiming();
        tiles += fresh->keptTiles();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["tiles_per_screen"] = double(tiles) / double(state.iterations());
    // Seconds of CPU per tile made (printed with an SI prefix: "4m" is 4 ms).
    state.counters["per_tile_s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MermaidTallChainScreenOfNewTiles)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The same screen again, every tile kept: the cost of a repaint while scrolling within it.
void BM_MermaidTallChainScreenOfKeptTiles(benchmark::State &state)
{
    const MermaidScene &scene = tallChain();
    const MermaidTiles tiles(scene, TovelMermaidBlock::style(false));
    QImage screen(int(scene.size.width() * 2) + 1, 1600, QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(2);
    const qreal top = scene.size.height() * 0.9;
    for (auto _ : state) {
        QPainter painter(&screen);
        tiles.paint(painter, QRectF(QPointF(0, -top), scene.size), QRectF(0, 0, scene.size.width(), 800));
    }
}
BENCHMARK(BM_MermaidTallChainScreenOfKeptTiles)->Unit(benchmark::kMillisecond);
