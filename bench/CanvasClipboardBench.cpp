/*
 * Times the board's bulk operations: exporting a picture of a very wide board, pasting many cards
 * and dropping many files. The boards come from one grid builder, so their size and layout are the
 * same on every run. The export is paired with a reference that encodes a blank picture of equal
 * size, and the gap between the two hints at what drawing the board costs. Paste and drop change
 * the board, so each of their rounds builds a new one while the clock is paused.
 */
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasClipboard.h"
#include "Shared/CanvasBoardKit/CanvasDropItem.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelText/Pasteboard.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

// `cards` text cards in a grid, each joined to the next.
CanvasDocument grid(int cards, double spacing = 300)
{
    CanvasDocument document;
    QString previous;
    for (int i = 0; i < cards; ++i) {
        // Rows hold 25 cards: with the default spacing, card 27 falls in column 2 of row 1, at
        // (600, 300).
        const std::optional<QString> id =
            document.addTextNode(QStringLiteral("Card %1").arg(i), QRectF((i % 25) * spacing, (i / 25) * spacing, 200, 120));
        // The first card has nothing before it, so n cards get n - 1 edges.
        if (!previous.isEmpty())
            document.addEdge(previous, *id, std::nullopt, std::nullopt);
        previous = *id;
    }
    return document;
}

} // namespace

// The whole board's PNG when one card lies 200,000 points away: the picture cap keeps it small.
static void BM_CanvasExportHugePNG(benchmark::State &state)
{
    CanvasDocument document = grid(10);
    document.addTextNode(QStringLiteral("far"), QRectF(200000, 200000, 200, 120));
    CanvasBoardView view(document);
    qint64 pixels = 0;
    for (auto _ : state) {
        const QImage image = view.exportImage();
        // The PNG is encoded into memory, which keeps disk speed out of the timing.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        // Widening the first factor makes the multiplication 64-bit, so a large picture cannot
        // overflow int.
        pixels = qint64(image.width()) * image.height();
        benchmark::DoNotOptimize(png.size());
    }
    state.counters["pixels"] = double(pixels);
}
BENCHMARK(BM_CanvasExportHugePNG)->Unit(benchmark::kMillisecond)->Iterations(2);

// Reference: a bitmap of the same size filled and written as PNG, without the board's drawing.
static void BM_CanvasExportHugePNGReference(benchmark::State &state)
{
    CanvasDocument document = grid(10);
    document.addTextNode(QStringLiteral("far"), QRectF(200000, 200000, 200, 120));
    CanvasBoardView view(document);
    // One untimed export supplies the size, so any cap on the picture applies to the reference
    // too.
    const QSize size = view.exportImage().size();
    for (auto _ : state) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A QImage made from a size starts with uninitialised pixels, so it is filled before
        // encoding.
        image.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        benchmark::DoNotOptimize(png.size());
    }
}
BENCHMARK(BM_CanvasExportHugePNGReference)->Unit(benchmark::kMillisecond)->Iterations(2);

// Pasting 500 cards with their 499 edges onto a board of 500.
static void BM_CanvasPaste500Cards(benchmark::State &state)
{
    const CanvasDocument source = grid(500);
    QSet<QString> all;
    for (const CanvasDocument::Node &node : source.nodes())
        all.insert(node.id());
    MemoryPasteboard pasteboard;
    // Written once, before the timing: every round pastes the same contents.
    CanvasClipboard::make(source, all)->write(pasteboard);
    for (auto _ : state) {
        state.PauseTiming();
        CanvasScrollView scroll;
        // Pasting into the same view again would make each round start from a bigger board than
        // the last.
        auto *view = new CanvasBoardView(source);
        scroll.setBoard(view);
        scroll.resize(1440, 900);
        state.ResumeTiming();
        view->paste(pasteboard);
        benchmark::DoNotOptimize(view->document().nodes().size());
    }
}
BENCHMARK(BM_CanvasPaste500Cards)->Unit(benchmark::kMillisecond);

// Dropping 200 files laid out in rows.
static void BM_CanvasDrop200Files(benchmark::State &state)
{
    QList<CanvasDropItem> items;
    for (int i = 0; i < 200; ++i)
        items.append(CanvasDropItem::externalFile(QStringLiteral("/nowhere/file%1.txt").arg(i)));
    for (auto _ : state) {
        state.PauseTiming();
        CanvasScrollView scroll;
        auto *view = new CanvasBoardView(grid(100));
        scroll.setBoard(view);
        scroll.resize(1440, 900);
        state.ResumeTiming();
        view->place(items, view->centreOfViewport(), false);
        benchmark::DoNotOptimize(view->document().nodes().size());
    }
}
BENCHMARK(BM_CanvasDrop200Files)->Unit(benchmark::kMillisecond);
