#include "Shared/WritingAids/WritingAids.h"
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/WritingAidsController.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

// Prose paragraphs of about 60 words, with the kinds of words the aids mark, up to `words`.
QString prose(int words)
{
    static const QStringList sentences = {
        QStringLiteral("The team really wanted to utilize the new tools at the end of the day."),
        QStringLiteral("It was very clear that the plan was written in a hurry and needed more care than anyone had time for."),
        QStringLiteral("We think the results are basically fine."),
        QStringLiteral("A free gift arrived with the past history of the project, and nobody could say where it came from or why it had been sent to us in the first place after so many months."),
        QStringLiteral("Short one."),
    };
    QString text;
    int count = 0;
    int paragraph = 0;
    while (count < words) {
        for (const QString &sentence : sentences) {
            text += sentence + u' ';
            count += int(sentence.count(u' ') + 1);
        }
        text += QStringLiteral("Paragraph %1.\n\n").arg(paragraph++);
        count += 2;
    }
    return text;
}

Preferences &enabledDefaults()
{
    static Preferences defaults{QString()};
    defaults.setValue(WritingAidsSettings::tovel().enabledKey(), true);
    defaults.setValue(WritingAidsSettings::tovel().rhythmKey(), true);
    return defaults;
}

WritingAidsWorker::Request requestFor(const QString &text)
{
    return {text, WritingAidsSettings::tovel().options(enabledDefaults()), false, nullptr};
}

// An editor with every mark of the note applied.
struct ControllerFixture {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    TextView view;
    WritingAidsController aids;
    QString text;
    explicit ControllerFixture(int words) : text(prose(words))
    {
        view.resize(800, 600);
        view.setString(text);
        view.setSelectedRange({0, 0});
        aids.setScheduler(&scheduler);
        aids.setExecutor(&executor);
        aids.setDefaults(&enabledDefaults());
        aids.attach(&view);
        aids.analyseNow();
    }
};

} // namespace

// The reference: the shared engine over the whole note at once, without blocks or cache.
static void BM_WritingAidsEngineWholeNote(benchmark::State &state)
{
    const QString text = prose(int(state.range(0)));
    const WritingAidsOptions options = requestFor(text).options;
    for (auto _ : state)
        benchmark::DoNotOptimize(WritingAids::analysis(text, {}, {}, options));
}
BENCHMARK(BM_WritingAidsEngineWholeNote)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The worker's cold analysis: exclusions, blocks, every block analysed, empty cache.
static void BM_WritingAidsWorkerCold(benchmark::State &state)
{
    const WritingAidsWorker::Request request = requestFor(prose(int(state.range(0))));
    for (auto _ : state) {
        WritingAidsWorker worker;
        benchmark::DoNotOptimize(worker.compute(request));
    }
}
BENCHMARK(BM_WritingAidsWorkerCold)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One paragraph of the 100,000-word note changed: only that block is analysed again.
static void BM_WritingAidsWorkerWarmOneParagraph(benchmark::State &state)
{
    const QString text = prose(100000);
    WritingAidsWorker worker;
    worker.compute(requestFor(text));
    const qsizetype middle = text.indexOf(u"Short one.", text.size() / 2);
    const QString changed = QString(text).insert(middle, QStringLiteral("Very "));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(worker.compute(requestFor(flip ? changed : text)));
    }
}
BENCHMARK(BM_WritingAidsWorkerWarmOneParagraph)->Unit(benchmark::kMillisecond);

// The main thread's share of one keystroke: the caret paragraph unpainted and the wait restarted.
static void BM_WritingAidsTextDidChange(benchmark::State &state)
{
    ControllerFixture f(100000);
    f.view.setSelectedRange({f.text.size() / 2, 0});
    for (auto _ : state)
        f.aids.textDidChange();
}
BENCHMARK(BM_WritingAidsTextDidChange)->Unit(benchmark::kMicrosecond);

// Painting every mark and rhythm tint of the 100,000-word note, as applying a result does.
static void BM_WritingAidsRepaintAll(benchmark::State &state)
{
    ControllerFixture f(100000);
    state.counters["marks"] = double(f.aids.marks().size());
    state.counters["sentences"] = double(f.aids.sentences().size());
    for (auto _ : state)
        f.aids.repaintAll();
}
BENCHMARK(BM_WritingAidsRepaintAll)->Unit(benchmark::kMillisecond);

// The same painting into a layout that carries no marks yet, as when a note is first analysed.
static void BM_WritingAidsRepaintAllUnpainted(benchmark::State &state)
{
    ControllerFixture f(100000);
    LayoutManager *manager = f.view.layoutManager();
    const TextRange whole{0, f.text.size()};
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &key : {TextAttribute::strikethroughStyle, TextAttribute::strikethroughColor,
                                   TextAttribute::underlineStyle, TextAttribute::underlineColor,
                                   EditorAttribute::writingAidMark, EditorAttribute::writingAidTint})
            manager->removeTemporaryAttribute(key, whole);
        state.ResumeTiming();
        f.aids.repaintAll();
    }
}
BENCHMARK(BM_WritingAidsRepaintAllUnpainted)->Unit(benchmark::kMillisecond);

// The reference: one key set over the whole painted note, a single pass over the same runs.
static void BM_WritingAidsReferenceOneKeyOverWholeNote(benchmark::State &state)
{
    ControllerFixture f(100000);
    LayoutManager *manager = f.view.layoutManager();
    const TextRange whole{0, f.text.size()};
    const QString key = QStringLiteral("benchReference");
    int value = 0;
    for (auto _ : state)
        manager->addTemporaryAttribute(key, ++value, whole);
    state.counters["runs"] = double(manager->temporaryAttributeRuns().runs().size());
}
BENCHMARK(BM_WritingAidsReferenceOneKeyOverWholeNote)->Unit(benchmark::kMillisecond);

// The caret crossing into another sentence: the sentences left and entered are repainted.
static void BM_WritingAidsSelectionCrossesSentences(benchmark::State &state)
{
    ControllerFixture f(100000);
    const qsizetype a = f.text.indexOf(u"Short one.", f.text.size() / 3) + 2;
    const qsizetype b = f.text.indexOf(u"Short one.", 2 * f.text.size() / 3) + 2;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        f.view.setSelectedRange({flip ? a : b, 0});
        f.aids.selectionDidChange();
    }
}
BENCHMARK(BM_WritingAidsSelectionCrossesSentences)->Unit(benchmark::kMicrosecond);
