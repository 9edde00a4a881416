/*
 * Times the two stages of showing a formula separately: typesetting LaTeX, and drawing an already
 * typeset image into pixels. Both stages run on a short formula and on a 40-row one, through a
 * helper that ends the benchmark with an error when the math fonts are missing.
 */
#include "Shared/MathReading/MathTypesetter.h"

#include <benchmark/benchmark.h>

// Typesetting and drawing formulas: the quadratic formula, as a note shows it inline and in display,
// and a 40-row aligned derivation, the largest formula a note plausibly holds.
namespace {

const QString quadratic = QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}");

QString alignedRows(int rows)
{
    QString body;
    // Both %1 markers take the row number, so row 3 reads f_{3} with x^k over 3, and no two rows
    // are the same.
    for (int i = 0; i < rows; ++i)
        body += QStringLiteral("f_{%1} &= \\sum_k \\frac{x^k}{%1} \\\\ ").arg(i + 1);
    return QStringLiteral("\\begin{aligned} %1 \\end{aligned}").arg(body);
}

// Does not end the program on failure: it marks the benchmark as skipped and returns an empty
// image. The caller's timed loop then runs no iterations, so that image is not drawn.
MathImage typesetOrDie(const QString &latex, benchmark::State &state)
{
    auto result = MathTypesetter::typeset(latex, 16, Qt::black, MathStyle::display);
    if (auto *image = std::get_if<MathImage>(&result))
        return *image;
    state.SkipWithError(std::get<MathError>(result).reason.toUtf8().constData());
    return {};
}

void typesetBench(benchmark::State &state, const QString &latex)
{
    if (!MathTypesetter::fontsAvailable()) {
        state.SkipWithError("math fonts not found");
        return;
    }
    for (auto _ : state) {
        auto result = MathTypesetter::typeset(latex, 16, Qt::black, MathStyle::display);
        benchmark::DoNotOptimize(result);
    }
}

void imageBench(benchmark::State &state, const QString &latex)
{
    if (!MathTypesetter::fontsAvailable()) {
        state.SkipWithError("math fonts not found");
        return;
    }
    // Typeset once ahead of the loop, so that only the drawing is timed.
    const MathImage image = typesetOrDie(latex, state);
    for (auto _ : state) {
        QImage pixels = image.toImage(2);
        benchmark::DoNotOptimize(pixels.constBits());
    }
}

} // namespace

static void BM_MathTypesetQuadratic(benchmark::State &state)
{
    typesetBench(state, quadratic);
}
// Run with one thread and then with two at once, so that contention between simultaneous typeset
// calls would show in the second figure.
BENCHMARK(BM_MathTypesetQuadratic)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(2);

static void BM_MathTypesetAligned40(benchmark::State &state)
{
    typesetBench(state, alignedRows(40));
}
BENCHMARK(BM_MathTypesetAligned40)->Unit(benchmark::kMicrosecond);

static void BM_MathImageQuadratic(benchmark::State &state)
{
    imageBench(state, quadratic);
}
BENCHMARK(BM_MathImageQuadratic)->Unit(benchmark::kMicrosecond);

static void BM_MathImageAligned40(benchmark::State &state)
{
    imageBench(state, alignedRows(40));
}
BENCHMARK(BM_MathImageAligned40)->Unit(benchmark::kMicrosecond);
