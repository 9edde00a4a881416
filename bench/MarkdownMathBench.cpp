#include "Shared/MathReading/MarkdownMath.h"
#include "Shared/MermaidReading/TovelMermaidBlock.h"

#include <benchmark/benchmark.h>

// The picture providers of the reading view, the editor and the HTML export: a paragraph of 20
// distinct formulas substituted as the reading view does on every update (with and without cached bitmaps), a note of 200 formulas embedded
// as the export does, and a diagram picture asked for again (the cache hit every redraw makes).
namespace {

const QStringList formulas{
    QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}"),
    QStringLiteral("e^{i\\pi} + 1 = 0"),
    QStringLiteral("\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}"),
    QStringLiteral("\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}"),
    QStringLiteral("a^2 + b^2 = c^2"),
};

QString paragraph(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Step %1 gives $%2 + %1$ and so on. ").arg(i + 1).arg(formulas[i % formulas.size()]);
    return text;
}

QString noteHtml(int count)
{
    QString html;
    for (int i = 0; i < count; ++i) {
        QString latex = formulas[i % formulas.size()] + QStringLiteral(" + %1").arg(i + 1);
        latex.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
        html += i % 4 == 3 ? QStringLiteral("<p>$$%1$$</p>\n").arg(latex)
                           : QStringLiteral("<p>Line %1 holds $%2$ inline.</p>\n").arg(i + 1).arg(latex);
    }
    return html;
}

} // namespace

static void BM_MathSubstituteParagraph20(benchmark::State &state)
{
    if (!MarkdownMath::fontsAvailable()) {
        state.SkipWithError("math fonts not found");
        return;
    }
    const AttributedString text(paragraph(20));
    for (auto _ : state) {
        AttributedString result = MarkdownMath::substituting(text, 15, Qt::black);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MathSubstituteParagraph20)->Unit(benchmark::kMillisecond);

// The same without the help of the bitmap cache: a colour not used before on every pass.
static void BM_MathSubstituteParagraph20Uncached(benchmark::State &state)
{
    if (!MarkdownMath::fontsAvailable()) {
        state.SkipWithError("math fonts not found");
        return;
    }
    const AttributedString text(paragraph(20));
    // Counted across repetitions too, so that no pass finds the bitmaps of an earlier one.
    static int pass = 0;
    for (auto _ : state) {
        ++pass;
        AttributedString result = MarkdownMath::substituting(text, 15, QColor::fromRgb(pass % 256, pass / 256 % 256, pass / 65536 % 256));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MathSubstituteParagraph20Uncached)->Unit(benchmark::kMillisecond);

// The reference: the same 20 formulas typeset and drawn at the same scale, with nothing around it.
static void BM_MathTypesetAndDraw20(benchmark::State &state)
{
    if (!MarkdownMath::fontsAvailable()) {
        state.SkipWithError("math fonts not found");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            const QString latex = formulas[i % formulas.size()] + QStringLiteral(" + %1").arg(i + 1);
            auto result = MathTypesetter::typeset(latex, 15, Qt::black, MathStyle::text);
            if (auto *image = std::get_if<MathImage>(&result)) {
                QImage bitmap = image->toImage(MarkdownMath::textImageScale);
                benchmark::DoNotOptimize(bitmap.constBits());
            }
        }
    }
}
BENCHMARK(BM_MathTypesetAndDraw20)->Unit(benchmark::kMillisecond);

static void BM_MathHtmlNote200(benchmark::State &state)
{
    if (!MarkdownMath::fontsAvailable()) {
        state.SkipWithError("math fonts not found");
        return;
    }
    const QString html = noteHtml(200);
    for (auto _ : state) {
        QString result = MarkdownMath::html(html, 16, Qt::black);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MathHtmlNote200)->Unit(benchmark::kMillisecond);

static void BM_MermaidPictureCacheHit(benchmark::State &state)
{
    QString source = QStringLiteral("graph TD\n");
    for (int i = 0; i < 30; ++i)
        source += QStringLiteral("  N%1[Step %1] --> N%2[Step %2]\n").arg(i).arg(i + 1);
    if (!TovelMermaidBlock::picture(source, QStringLiteral("system"), false)) {
        state.SkipWithError("the diagram does not draw");
        return;
    }
    for (auto _ : state) {
        auto picture = TovelMermaidBlock::picture(source, QStringLiteral("system"), false);
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_MermaidPictureCacheHit)->Unit(benchmark::kMicrosecond);
