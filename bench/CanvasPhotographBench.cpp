#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasKit/CanvasDocument.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int photographCount = 50;
constexpr int columns = 10;
constexpr QSizeF cardSize(240, 180);
constexpr double gap = 16;

// A folder of 50 twelve-megapixel JPEG photographs (4,000 x 3,000), made once per run. They share
// their pixels (one encode, 49 copies): the view keys its pictures by file reference, so each one
// is still read and decoded on its own.
const QString &photographFolder()
{
    static QTemporaryDir folder;
    static const bool written = [] {
        QImage photograph(4000, 3000, QImage::Format_RGB32);
        // Gradients under noise: a JPEG that costs what a camera's does to decode, not a flat one.
        QRandomGenerator random(7);
        for (int y = 0; y < photograph.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(photograph.scanLine(y));
            for (int x = 0; x < photograph.width(); ++x) {
                const int noise = int(random.bounded(48));
                line[x] = qRgb((x * 255 / 4000 + noise) & 0xff, (y * 255 / 3000 + noise) & 0xff, ((x + y) / 28 + noise) & 0xff);
            }
        }
        const QString first = folder.filePath(QStringLiteral("photo-0.jpg"));
        if (!photograph.save(first, "JPEG", 85))
            return false;
        for (int i = 1; i < photographCount; ++i)
            QFile::copy(first, folder.filePath(QStringLiteral("photo-%1.jpg").arg(i)));
        return true;
    }();
    static const QString path = written ? folder.path() : QString();
    return path;
}

// A board of `count` image cards in rows of ten, each on its own photograph.
CanvasDocument photographBoard(int count)
{
    QJsonArray nodes;
    for (int i = 0; i < count; ++i) {
        nodes.append(QJsonObject{{"id", QStringLiteral("p%1").arg(i)},
                                 {"type", "file"},
                                 {"file", QStringLiteral("photos/photo-%1.jpg").arg(i)},
                                 {"x", (i % columns) * (cardSize.width() + gap)},
                                 {"y", (i / columns) * (cardSize.height() + gap)},
                                 {"width", cardSize.width()},
                                 {"height", cardSize.height()}});
    }
    return CanvasDocument(QJsonDocument(QJsonObject{{"nodes", nodes}, {"edges", QJsonArray()}}).toJson());
}

void resolveIntoFolder(CanvasBoardView &view)
{
    view.resolveImage = [](const QString &file) -> std::optional<QString> {
        return QDir(photographFolder()).filePath(file.section(u'/', -1));
    };
}

QRectF boardArea(int count)
{
    const int rows = (count + columns - 1) / columns;
    return QRectF(-gap, -gap, columns * (cardSize.width() + gap) + gap, rows * (cardSize.height() + gap) + gap);
}

} // namespace

// The first paint of a board of 50 twelve-megapixel photographs: every picture read from disk,
// decoded down to the picture limit and drawn, synchronously on the painting thread. Each run
// paints a new view, so nothing is cached between runs.
static void BM_CanvasPhotographsFirstPaint(benchmark::State &state)
{
    if (photographFolder().isEmpty()) {
        state.SkipWithError("could not write the photographs");
        return;
    }
    const CanvasDocument document = photographBoard(photographCount);
    const QRectF area = boardArea(photographCount);
    int loads = 0;
    for (auto _ : state) {
        CanvasBoardView view(document);
        resolveIntoFolder(view);
        benchmark::DoNotOptimize(view.renderImage(area));
        loads = view.pictureLoads();
    }
    state.counters["loads"] = loads;
}
BENCHMARK(BM_CanvasPhotographsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// A paint after the first of a board whose 20 photographs (about 250 MB decoded) fit the picture
// budget: no picture is read again ("loads" counts those read while timing).
static void BM_CanvasPhotographsSecondPaint(benchmark::State &state)
{
    if (photographFolder().isEmpty()) {
        state.SkipWithError("could not write the photographs");
        return;
    }
    constexpr int count = 20;
    CanvasBoardView view(photographBoard(count));
    resolveIntoFolder(view);
    const QRectF area = boardArea(count);
    view.renderImage(area);
    const int before = view.pictureLoads();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.renderImage(area));
    state.counters["loads"] = view.pictureLoads() - before;
}
BENCHMARK(BM_CanvasPhotographsSecondPaint)->Unit(benchmark::kMillisecond);
