#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

// About 5,000 lines and 200 KB of everything a note holds: headings, prose with marks, wikilinks,
// tags and highlights, lists and tasks, quotes and callouts, tables and code.
QString largeNote()
{
    static const QStringList blocks{
        QStringLiteral("## Section heading with #tag\n"),
        QStringLiteral("Prose with *emphasis*, **strong**, `code`, a [[Linked note|link]] and ==highlight== here,\n"
                       "and a second line of the same paragraph, with café 😀 and more words in it.\n"),
        QStringLiteral("- item one with www.example.com\n- [ ] task open\n- [x] task done\n"),
        QStringLiteral("> [!note] Callout title\n> quoted text with [a link](https://example.org)\n"),
        QStringLiteral("| a | b |\n|:--|--:|\n| 1 | 2 |\n"),
        QStringLiteral("```swift\nlet x = 1\n```\n"),
        QStringLiteral("Term\n: Definition line\n"),
    };
    QString note;
    int index = 0;
    while (note.size() < 200 * 1024)
        note += blocks[index++ % blocks.size()] + QLatin1Char('\n');
    return note;
}

} // namespace

// A full parse of a large note, as when the editor opens it.
static void BM_MarkdownParseLargeNote(benchmark::State &state)
{
    const QString note = largeNote();
    state.counters["lines"] = double(note.count(QLatin1Char('\n')));
    BenchSupport::resetPeakMemory();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = note + QString::number(++round); // a new text each time: no cache hit
        state.ResumeTiming();
        benchmark::DoNotOptimize(TovelMarkdown::parse(text));
    }
    BenchSupport::reportPeakMemory(state);
    state.SetBytesProcessed(state.iterations() * note.size() * 2);
}
BENCHMARK(BM_MarkdownParseLargeNote)->Unit(benchmark::kMillisecond);

// The CommonMark parse alone, without the application's syntax pass.
static void BM_MarkdownCommonMarkLargeNote(benchmark::State &state)
{
    const QString note = largeNote();
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParser::parse(note, MarkdownParser::gfmExtensions(), true));
    state.SetBytesProcessed(state.iterations() * note.size() * 2);
}
BENCHMARK(BM_MarkdownCommonMarkLargeNote)->Unit(benchmark::kMillisecond);

// The same without extensions or footnotes: what cmark-gfm's own block and inline parse costs.
static void BM_MarkdownCommonMarkNoExtensions(benchmark::State &state)
{
    const QString note = largeNote();
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParser::parse(note, {}, false));
}
BENCHMARK(BM_MarkdownCommonMarkNoExtensions)->Unit(benchmark::kMillisecond);

// The outline, the styling and the editing commands all ask again for the note just parsed.
static void BM_MarkdownParseCacheHit(benchmark::State &state)
{
    const QString note = largeNote();
    TovelMarkdown::parse(note);
    for (auto _ : state)
        benchmark::DoNotOptimize(TovelMarkdown::parse(note));
}
BENCHMARK(BM_MarkdownParseCacheHit)->Unit(benchmark::kMicrosecond);
