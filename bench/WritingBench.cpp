/*
 * Times two kinds of editor work: mapping a rich note between source and display text, and styling
 * paragraphs as a book. The projection benchmarks share one note and cover the build, position
 * lookups and one typed character, with the scan alone as a baseline. The paragraph pair applies
 * the same styling to the reach of a caret and to the whole text.
 */
#include "RichNote.h"
#include "Shared/MarkdownRichContent/MarkdownRichProjection.h"
#include "TovelEditorKit/BookParagraphs.h"
#include "TovelText/Font.h"
#include "TovelText/TextStorage.h"

#include <benchmark/benchmark.h>

namespace {

const QString &note()
{
    static const QString text = richNote(1000);
    return text;
}

void BM_RichProjectionBuild(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownRichProjection(note(), MarkdownRichProjection::defaultKinds()));
}
BENCHMARK(BM_RichProjectionBuild)->Unit(benchmark::kMillisecond);

// The parse and scan alone, the reference for the build.
void BM_RichProjectionScanReference(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownRichContent::scan(note()));
}
BENCHMARK(BM_RichProjectionScanReference)->Unit(benchmark::kMillisecond);

void BM_RichProjectionMaps(benchmark::State &state)
{
    const MarkdownRichProjection projection(note(), MarkdownRichProjection::defaultKinds());
    const qsizetype length = projection.display().size();
    qsizetype at = 0;
    for (auto _ : state) {
        // Jumps ahead and wraps, so lookups land far apart: with a length of 20000 the positions
        // run 7919, 15838, 3757. The display must not be empty, as its length is the divisor.
        at = (at + 7919) % length;
        benchmark::DoNotOptimize(projection.sourceRange({at, 0}));
        benchmark::DoNotOptimize(projection.displayLocation(at, MarkdownRichProjection::Affinity::after));
    }
}
BENCHMARK(BM_RichProjectionMaps);

void BM_RichProjectionKeystroke(benchmark::State &state)
{
    const MarkdownRichProjection projection(note(), MarkdownRichProjection::defaultKinds());
    QString typed = projection.display();
    // Rounds the midpoint down to a multiple of 80, then adds 10: for 1000 characters, 500 becomes
    // 480 and the insertion lands at 490.
    typed.insert(typed.size() / 2 - (typed.size() / 2) % 80 + 10, u'x');
    for (auto _ : state) {
        const auto edit = projection.edit(typed);
        benchmark::DoNotOptimize(edit ? projection.applyingProseEdit(*edit, typed) : std::nullopt);
    }
}
BENCHMARK(BM_RichProjectionKeystroke)->Unit(benchmark::kMicrosecond);

QString paragraphs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += i % 25 == 0 ? QStringLiteral("## Section\n\n") : QStringLiteral("A paragraph of prose, set as a book.\n\n");
    return text;
}

void BM_BookParagraphsKeystroke(benchmark::State &state)
{
    const QString text = paragraphs(10'000);
    TextStorage storage(text);
    const Font body(QStringLiteral("Serif"), 16);
    const TextRange scope = BookParagraphs::reach({text.size() / 2, 0}, text);
    // The storage is not reset between rounds, so from the second one on the range already carries
    // this styling.
    for (auto _ : state)
        BookParagraphs::apply(storage, text, scope, body, false, 22);
}
BENCHMARK(BM_BookParagraphsKeystroke)->Unit(benchmark::kMicrosecond);

void BM_BookParagraphsWholeNote(benchmark::State &state)
{
    const QString text = paragraphs(10'000);
    TextStorage storage(text);
    const Font body(QStringLiteral("Serif"), 16);
    for (auto _ : state)
        BookParagraphs::apply(storage, text, {0, text.size()}, body, false, 22);
}
BENCHMARK(BM_BookParagraphsWholeNote)->Unit(benchmark::kMillisecond);

} // namespace
