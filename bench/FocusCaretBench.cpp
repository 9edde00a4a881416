/*
 * Times focus dimming, typewriter centring and the smooth caret on a text view that holds a long
 * note. The fixture ties the view's focus painter to a scheduler on a virtual clock, so fades and
 * blinks move on when a benchmark advances time, not with the wall clock. The benchmark argument
 * picks the note, and the focus benchmarks switch between two distant carets so that successive
 * passes work on different passages.
 */
#include "TovelEditorKit/EditorCaretBlinker.h"
#include "TovelEditorKit/EditorFocusPainter.h"
#include "TovelEditorKit/EditorTypewriter.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

// Argument 0: a note of 10,000 lines; 1: a note of 1 MB.
QString noteFor(int kind)
{
    if (kind == 0)
        return BenchSupport::longNote(10000);
    const QString block = BenchSupport::longNote(1000) + QStringLiteral("\n\n");
    QString note;
    // The size counts UTF-16 units, not bytes, and whole blocks are added, so the note ends at or
    // a little past 1,000,000.
    while (note.size() < 1000 * 1000)
        note += block;
    return note;
}

// Members are destroyed in reverse order, so the painter goes before the view and scheduler it
// points to.
struct FocusFixture {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    TextView view;
    EditorFocusPainter painter{&view, &scheduler};
    QString text;
    explicit FocusFixture(int kind) : text(noteFor(kind))
    {
        view.resize(800, 600);
        view.setCaretBlinks(false);
        view.setString(text);
        painter.dim = Color(QColor(160, 160, 160));
    }
    // Two carets in prose far apart, so that every move changes the focused passage.
    std::pair<qsizetype, qsizetype> carets() const { return {text.size() / 3, 2 * text.size() / 3}; }
};

} // namespace

static void BM_FocusRangePerCaretMove(benchmark::State &state)
{
    FocusFixture f(int(state.range(0)));
    const auto [a, b] = f.carets();
    bool first = false;
    for (auto _ : state) {
        first = !first;
        benchmark::DoNotOptimize(EditorFocusPainter::focusRange(f.text, first ? a : b));
    }
}
BENCHMARK(BM_FocusRangePerCaretMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The whole-text repaint of an immediate change: the temporary colour removed and added again.
static void BM_FocusApplyImmediatePerCaretMove(benchmark::State &state)
{
    FocusFixture f(int(state.range(0)));
    const auto [a, b] = f.carets();
    bool first = false;
    for (auto _ : state) {
        first = !first;
        f.view.setSelectedRange({first ? a : b, 0});
        f.painter.apply(true, false);
    }
}
BENCHMARK(BM_FocusApplyImmediatePerCaretMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_FocusFadeTick(benchmark::State &state)
{
    FocusFixture f(int(state.range(0)));
    const auto [a, b] = f.carets();
    f.view.setSelectedRange({a, 0});
    f.painter.apply(true, false);
    // The caret already stands at a, so starting from true makes the first flip go to b; from
    // false, the first fade would lead to the passage already in focus.
    bool first = true;
    for (auto _ : state) {
        // A fade runs out after some ticks. The next one is then started at the other caret with
        // timing paused, so the result covers the scheduler steps alone.
        if (!f.painter.isFading()) {
            state.PauseTiming();
            first = !first;
            f.view.setSelectedRange({first ? a : b, 0});
            f.painter.apply(true, true);
            state.ResumeTiming();
        }
        f.scheduler.advance(16);
    }
}
BENCHMARK(BM_FocusFadeTick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_TypewriterCentreOnOneLine(benchmark::State &state)
{
    FocusFixture f(int(state.range(0)));
    EditorTypewriter typewriter;
    f.view.setSelectedRange({f.carets().first, 0});
    // This call takes the first move to the caret's line, so the loop times the repeated call with
    // the caret unmoved.
    typewriter.centre(f.view, 8, false);
    for (auto _ : state)
        typewriter.centre(f.view, 8, false);
}
BENCHMARK(BM_TypewriterCentreOnOneLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What one smooth-blink frame computes: the caret's colour at the moment and the strip to repaint.
static void BM_SmoothBlinkTick(benchmark::State &state)
{
    FocusFixture f(int(state.range(0)));
    EditorCaretBlinker blinker(&f.scheduler);
    f.view.setSelectedRange({f.carets().first, 0});
    const Color caret(QColor(0, 120, 255));
    for (auto _ : state) {
        // Moving the clock gives the blinker a new moment to compute in each pass, without asking
        // the scheduler to run anything.
        f.clock.advance(33);
        benchmark::DoNotOptimize(blinker.appearance(EditorCaretStyle::Blink::smooth, true, caret, f.view));
        benchmark::DoNotOptimize(EditorCaretBlinker::strip(f.view));
    }
    blinker.setRunning(false, f.view);
}
BENCHMARK(BM_SmoothBlinkTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
