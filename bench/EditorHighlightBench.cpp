#include "TovelEditorKit/TestHighlightHost.h"

#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelText/TextStorage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

// The host as the editor runs it in live preview: picture closures set (giving nothing), so the
// whole-text diagram and embed scans run with every pass.
TestHighlightHost editorHost()
{
    TestHighlightHost host;
    host.bodyFont = Font(QStringLiteral("DejaVu Sans"), 15);
    host.blockTypography = false; // the highlighter alone; block typography has its own benchmark
    host.adjust = [](MarkdownHighlighter::Options &options) {
        options.diagramImage = [](const QString &) { return MarkdownHighlighter::PicturePointer(); };
        options.embedImage = [](const QString &) { return MarkdownHighlighter::PicturePointer(); };
    };
    return host;
}

} // namespace

// Restyling the paragraph that was just typed in, in the middle of the note.
static void BM_HighlightOneParagraph(benchmark::State &state)
{
    TextStorage storage(BenchSupport::longNote(int(state.range(0))));
    const TestHighlightHost host = editorHost();
    host.restyle(storage);
    const qsizetype middle = storage.string().indexOf(QStringLiteral("A long paragraph"), storage.length() / 2);
    // Each keystroke changes the paragraph, so no pass reuses a cached parse.
    for (auto _ : state) {
        storage.replaceCharacters({middle + 1, 0}, QStringLiteral("x"));
        host.restyle(storage, TextRange{middle, 0});
    }
}
BENCHMARK(BM_HighlightOneParagraph)->Arg(10000)->Unit(benchmark::kMillisecond);

// Restyling the whole note, parse included, as on opening it.
static void BM_HighlightWholeNote(benchmark::State &state)
{
    TextStorage storage(BenchSupport::longNote(int(state.range(0))));
    const TestHighlightHost host = editorHost();
    for (auto _ : state) {
        storage.replaceCharacters({0, 0}, QStringLiteral("x"));
        host.restyle(storage);
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_HighlightWholeNote)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reference for the whole note: parsing alone.
static void BM_HighlightWholeNoteParseOnly(benchmark::State &state)
{
    QString note = BenchSupport::longNote(int(state.range(0)));
    for (auto _ : state) {
        note.prepend(u'x');
        benchmark::DoNotOptimize(TovelMarkdown::parse(note));
    }
}
BENCHMARK(BM_HighlightWholeNoteParseOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
