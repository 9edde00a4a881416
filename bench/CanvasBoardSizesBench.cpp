#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasKit/CanvasDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <memory>
#include <benchmark/benchmark.h>

namespace {

// A text card's text of about `bytes` characters: prose lines with bold marks and wikilinks.
QString longText(qsizetype bytes)
{
    QString text = QStringLiteral("# Long card\n");
    for (int line = 0; text.size() < bytes; ++line)
        text += QStringLiteral("Line %1 with **bold words** and a [[Linked note %2]] among plain words, then more text.\n")
                    .arg(line)
                    .arg(line % 50);
    return text;
}

CanvasDocument boardOf(const QJsonArray &nodes)
{
    return CanvasDocument(QJsonDocument(QJsonObject{{"nodes", nodes}, {"edges", QJsonArray()}}).toJson());
}

constexpr int pictureCount = 30;

// A folder of 30 noisy 2,400 x 1,800 PNG pictures, made once per run.
const QString &pictureFolder()
{
    static QTemporaryDir folder;
    static const bool written = [] {
        QImage picture(2400, 1800, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = qRgb(200 + int(seed >> 29), int(seed >> 28) & 15, int(seed >> 24) & 15);
            }
        }
        const QString first = folder.filePath(QStringLiteral("p0.png"));
        if (!picture.save(first))
            return false;
        for (int i = 1; i < pictureCount; ++i)
            QFile::copy(first, folder.filePath(QStringLiteral("p%1.png").arg(i)));
        return true;
    }();
    static const QString path = written ? folder.path() : QString();
    return path;
}

CanvasDocument pictureBoard()
{
    QJsonArray nodes;
    for (int i = 0; i < pictureCount; ++i)
        nodes.append(QJsonObject{{"id", QStringLiteral("p%1").arg(i)}, {"type", "file"}, {"file", QStringLiteral("pics/p%1.png").arg(i)},
                                 {"x", (i % 6) * 300}, {"y", (i / 6) * 240}, {"width", 280}, {"height", 210}});
    return boardOf(nodes);
}

} // namespace

// Opening a board whose one text card holds `bytes` of text, to its first paint of a window-sized
// area (target for 2.4 MB: 200 ms). Reference in the same run: the same board with a short card
// (argument 0).
static void BM_CanvasLongTextCardOpen(benchmark::State &state)
{
    const QString text = state.range(0) > 0 ? longText(state.range(0)) : QStringLiteral("# Short card\nA line.");
    const CanvasDocument document = boardOf(QJsonArray{QJsonObject{
        {"id", "long"}, {"type", "text"}, {"text", text}, {"x", 0}, {"y", 0}, {"width", 360}, {"height", 240}}});
    for (auto _ : state) {
        CanvasBoardView view(document);
        view.resize(1280, 800);
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_CanvasLongTextCardOpen)->Arg(0)->Arg(144'000)->Arg(2'400'000)->Arg(5'000'000)->Unit(benchmark::kMillisecond);

// A board of 30 picture cards to its first paint in the window (target: 150 ms): pictures are
// read on workers meanwhile, so the paint does not wait for them. Reference in the same run: the
// same board rendered outside the window, where every picture is read before drawing.
static void BM_CanvasPictureBoardFirstPaint(benchmark::State &state)
{
    if (pictureFolder().isEmpty()) {
        state.SkipWithError("could not write the pictures");
        return;
    }
    const bool window = state.range(0) != 0;
    const CanvasDocument document = pictureBoard();
    double closeMs = 0;
    for (auto _ : state) {
        auto view = std::make_unique<CanvasBoardView>(document);
        view->resolveImage = [](const QString &file) -> std::optional<QString> {
            return QDir(pictureFolder()).filePath(file.section(u'/', -1));
        };
        // Every card in view: all 30 pictures are wanted by the first paint.
        view->resize(1800, 1200);
        if (window)
            benchmark::DoNotOptimize(view->grab());
        else
            benchmark::DoNotOptimize(view->renderImage(QRectF(QPointF(0, 0), QSizeF(1800, 1200))));
        state.PauseTiming();
        // The workers finish before the next round, so that rounds do not overlap.
        while (view->pictureLoads() < pictureCount)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Closing the board gives back its 30 read pictures (some 360 MB): the board's closing,
        // not the next one's opening, so apart (wall time).
        QElapsedTimer closing;
        closing.start();
        view.reset();
        closeMs += double(closing.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["closeMs"] = benchmark::Counter(closeMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CanvasPictureBoardFirstPaint)->ArgName("window")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
