#include "Shared/MermaidReading/MermaidGlyphInk.h"
#include "Shared/MermaidReading/MermaidGlyphs.h"
#include "Shared/MermaidReading/MermaidSVG.h"
#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// 2,000 labelled boxes on a 50 × 40 grid and 2,000 smooth, labelled, two-ended lines with a corner each.
// Already a dense layout (20-point gaps, tighter than any layout engine's spacing): its 4,040 × 1,840
// points (29.7 million pixels at scale 2) are what 2,000 boxes of this size take, not padding.
MermaidScene largeScene()
{
    const int columns = 50;
    MermaidScene scene(QSizeF(columns * 80 + 40, 40 * 45 + 40));
    for (int i = 0; i < 2000; ++i) {
        const qreal x = 20 + (i % columns) * 80;
        const qreal y = 20 + (i / columns) * 45;
        MermaidScene::Box box{{x, y, 60, 22}, MermaidScene::Shape(i % 8), QStringLiteral("Node %1").arg(i)};
        box.tint = (i % 3 == 0) ? std::optional<int>(i) : std::nullopt;
        scene.boxes.append(box);
        MermaidScene::Line line{{{x + 30, y + 22}, {x + 30, y + 33}, {x + 110, y + 33}, {x + 110, y + 22}}};
        line.label = QStringLiteral("edge %1").arg(i);
        line.arrowAtStart = true;
        line.startMark = MermaidScene::Line::EndMark::diamond();
        line.dashed = i % 4 == 0;
        scene.lines.append(line);
    }
    return scene;
}

const MermaidScene &scene()
{
    static const MermaidScene built = largeScene();
    return built;
}

void BM_MermaidDrawScale2(benchmark::State &state)
{
    for (auto _ : state) {
        const MermaidPicture picture = scene().image(MermaidStyle::print(), 2);
        benchmark::DoNotOptimize(picture.bitmap.constBits());
    }
}
// Painting runs on more than one thread (ours and Qt's): wall-clock time, and the CPU time of all.
BENCHMARK(BM_MermaidDrawScale2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_MermaidPngScale3(benchmark::State &state)
{
    for (auto _ : state) {
        const auto png = scene().png(MermaidStyle::print(), 3);
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_MermaidPngScale3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The reference: the same pixels made ready and nothing drawn, to tell painting from allocation.
void BM_MermaidEmptyPictureScale2(benchmark::State &state)
{
    const MermaidScene empty(scene().size);
    for (auto _ : state) {
        const MermaidPicture picture = empty.image(MermaidStyle::print(), 2);
        benchmark::DoNotOptimize(picture.bitmap.constBits());
    }
}
BENCHMARK(BM_MermaidEmptyPictureScale2)->Unit(benchmark::kMillisecond);

// The label lines of the scene, each shaped and placed on its baseline, as the drawing sets them:
// box labels centred in their boxes, line labels on the line's midpoint.
struct PlacedLabel {
    std::shared_ptr<const MermaidGlyphs::Line> glyphs;
    QPointF baseline;
};

QList<PlacedLabel> placedLabels(const Font &font)
{
    const QFontMetricsF metrics = MermaidText::metrics(font);
    QList<PlacedLabel> placed;
    const auto place = [&](const QString &text, QPointF centre) {
        const MermaidText::Measured measured = MermaidText::measure(text, font);
        const QPointF baseline(centre.x() - measured.widths.first() / 2,
                               centre.y() - measured.size.height() / 2 + metrics.ascent());
        placed.append({MermaidGlyphs::shaped(text, font.qfont()), baseline});
    };
    for (const MermaidScene::Box &box : scene().boxes)
        place(box.label, box.frame.center());
    for (const MermaidScene::Line &line : scene().lines)
        place(*line.label, MermaidScene::midpoint(line.points));
    return placed;
}

// Only the label glyphs of the scene (about 32,000) at scale 2, on one thread, onto a page-coloured
// picture: through the painter's drawGlyphRun (the reference) or blended directly.
void labelGlyphs(benchmark::State &state, bool direct)
{
    const MermaidStyle style = MermaidStyle::print();
    const Font font = MermaidText::systemFont(style.fontSize);
    const QList<PlacedLabel> labels = placedLabels(font);
    QImage picture((scene().size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    picture.setDevicePixelRatio(2);
    qint64 glyphs = 0;
    for (const PlacedLabel &label : labels)
        glyphs += label.glyphs ? label.glyphs->indexes.size() : 0;
    for (auto _ : state) {
        state.PauseTiming();
        picture.fill(style.page);
        state.ResumeTiming();
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QImage device = MermaidText::referenceDevice();
        const QRawFont raw = QRawFont::fromFont(QFont(font.qfont(), &device));
        std::optional<MermaidGlyphInk> ink = direct ? MermaidGlyphInk::on(painter) : std::nullopt;
        painter.setPen(style.secondary);
        for (const PlacedLabel &label : labels) {
            if (!label.glyphs)
                continue;
            if (ink && ink->draw(raw, label.glyphs->indexes, label.glyphs->positions, label.baseline, style.secondary))
                continue;
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(label.glyphs->indexes);
            run.setPositions(label.glyphs->positions);
            painter.drawGlyphRun(label.baseline, run);
        }
    }
    state.counters["glyphs"] = double(glyphs);
}

void BM_MermaidLabelGlyphsPainter(benchmark::State &state)
{
    labelGlyphs(state, false);
}
BENCHMARK(BM_MermaidLabelGlyphsPainter)->Unit(benchmark::kMillisecond);

void BM_MermaidLabelGlyphsDirect(benchmark::State &state)
{
    labelGlyphs(state, true);
}
BENCHMARK(BM_MermaidLabelGlyphsDirect)->Unit(benchmark::kMillisecond);

void BM_MermaidSvgLines(benchmark::State &state)
{
    const auto context = MermaidSVG::LineContext::from(MermaidStyle::print());
    for (auto _ : state) {
        QString out;
        for (const MermaidScene::Line &line : scene().lines)
            MermaidSVG::writeLine(out, line, context);
        benchmark::DoNotOptimize(out.constData());
    }
}
BENCHMARK(BM_MermaidSvgLines)->Unit(benchmark::kMillisecond);

void BM_MermaidWrap200Words(benchmark::State &state)
{
    QStringList words;
    for (int i = 0; i < 200; ++i)
        words.append(QStringLiteral("word%1").arg(i * 7919 % 1000));
    const QString label = words.join(QLatin1Char(' '));
    const Font font = MermaidText::systemFont(13);
    for (auto _ : state)
        benchmark::DoNotOptimize(MermaidText::wrap(label, font, 180));
}
BENCHMARK(BM_MermaidWrap200Words)->Unit(benchmark::kMicrosecond);

} // namespace
