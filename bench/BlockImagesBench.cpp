#include "Shared/MarkdownRichContent/MarkdownRichContent.h"
#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/Regex.h"
#include "TovelEditorKit/BlockImages.h"
#include "TovelText/TextStorage.h"

#include <benchmark/benchmark.h>

namespace {

// A note of `blocks` × 5 lines (and two more per diagram) holding one formula per block, inline and
// display over three lines in turn, with prices that stay text, code holding dollars, and now and
// then a diagram and an embed.
QString mathNote(int blocks)
{
    QString note;
    note.reserve(blocks * 200);
    for (int b = 0; b < blocks; ++b) {
        if (b % 2 == 0) {
            note += QStringLiteral("The area $a_{%1} = \\pi r^2$ of circle %1 costs $5 and $10.\n").arg(b);
            note += QStringLiteral("Prose line %1 with **bold** and a [[Link %1]] in it.\n").arg(b);
            note += b % 50 == 0 ? QStringLiteral("![[Embedded %1]]\n").arg(b) : QStringLiteral("- item %1\n").arg(b);
            note += b % 100 == 0 ? QStringLiteral("```mermaid\ngraph TD\n```\n") : QStringLiteral("`code $x$ %1`\n").arg(b);
        } else {
            note += QStringLiteral("$$\n\\sum_{k=0}^{%1} k = \\frac{n(n+1)}{2}\n$$\n").arg(b);
            note += QStringLiteral("Prose line %1 with **bold** and a [[Link %1]] in it.\n").arg(b);
        }
        note += u'\n';
    }
    return note;
}

const QString &benchNote()
{
    // 2,000 formulas over 10,040 lines.
    static const QString note = mathNote(2000);
    return note;
}

BlockImages::Picture fakePicture()
{
    static const BlockImages::Picture picture = BlockPicture::fromDrawing(QSizeF(40, 18), [](QPainter &, const QRectF &, bool) {});
    return picture;
}

} // namespace

static void BM_MathSpans(benchmark::State &state)
{
    const QString &note = benchNote();
    qsizetype found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = MarkdownMathSyntax::spans(note).size());
    state.counters["spans"] = double(found);
}
BENCHMARK(BM_MathSpans)->Unit(benchmark::kMillisecond);

// The reference: the four patterns' raw matches over the same note, with no checks.
static void BM_MathSpansRawPatterns(benchmark::State &state)
{
    const QString &note = benchNote();
    static const Regex patterns[] = {
        Regex(QStringLiteral("\\$\\$(.+?)\\$\\$"), Regex::DotMatchesLineSeparators),
        Regex(QStringLiteral("\\\\\\[(.+?)\\\\\\]"), Regex::DotMatchesLineSeparators),
        Regex(QStringLiteral("\\$([^\\$\\n]+?)\\$")),
        Regex(QStringLiteral("\\\\\\((.+?)\\\\\\)")),
    };
    for (auto _ : state) {
        qsizetype matches = 0;
        for (const Regex &pattern : patterns)
            matches += pattern.numberOfMatches(note);
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_MathSpansRawPatterns)->Unit(benchmark::kMillisecond);

// The three whole-text marking passes of one restyle, with closures that draw at once.
static void BM_BlockImageMarking(benchmark::State &state)
{
    const QString &note = benchNote();
    const TextStorage fresh(note);
    TextStorage storage(note);
    for (auto _ : state) {
        state.PauseTiming();
        storage.setAttributedString(fresh);
        state.ResumeTiming();
        // Inside one editing batch, as the restyle runs them.
        storage.beginEditing();
        BlockImages::markMath(storage, note, [](const QString &, bool) { return fakePicture(); });
        BlockImages::markDiagrams(storage, note, [](const QString &) { return fakePicture(); });
        BlockImages::markEmbeds(storage, note, [](const QString &) { return fakePicture(); });
        storage.endEditing();
    }
}
BENCHMARK(BM_BlockImageMarking)->Unit(benchmark::kMillisecond);

// The rich-content scan of the whole note, parse included; each run scans a text of its own so
// that no cached parse is reused.
static void BM_RichContentScan(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownRichContent::scan(QString::number(++run) + benchNote()).size());
}
BENCHMARK(BM_RichContentScan)->Unit(benchmark::kMillisecond);

// The reference for the scan: the parse alone.
static void BM_RichContentScanParseOnly(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TovelMarkdown::parse(QString::number(++run) + benchNote()).children.size());
}
BENCHMARK(BM_RichContentScanParseOnly)->Unit(benchmark::kMillisecond);
