#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include "BenchSupport.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

struct Editor {
    TextStorage storage;
    LayoutManager manager;
    TextContainer container{QSizeF(700, TextContainer::unboundedHeight)};

    explicit Editor(int lines)
    {
        manager.addTextContainer(&container);
        manager.setDefaultFont(Font(QStringLiteral("DejaVu Sans"), 15));
        storage.addLayoutManager(&manager);
        storage.replaceCharacters({0, 0}, BenchSupport::longNote(lines));
    }
};

} // namespace

static void BM_TextFullLayout(benchmark::State &state)
{
    BenchSupport::resetPeakMemory();
    for (auto _ : state) {
        Editor editor(int(state.range(0)));
        benchmark::DoNotOptimize(editor.manager.usedRectForTextContainer(&editor.container));
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_TextFullLayout)->Arg(10000)->Unit(benchmark::kMillisecond);

// One typed character in the middle of the note, then what the view asks for: the new size and
// the caret.
static void BM_TextRelayoutAfterKeystroke(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    editor.manager.usedRectForTextContainer(&editor.container);
    const qsizetype at = editor.storage.length() / 2;
    bool insert = true;
    for (auto _ : state) {
        if (insert)
            editor.storage.replaceCharacters({at, 0}, QStringLiteral("x"));
        else
            editor.storage.replaceCharacters({at, 1}, QString());
        insert = !insert;
        benchmark::DoNotOptimize(editor.manager.usedRectForTextContainer(&editor.container));
        benchmark::DoNotOptimize(editor.manager.insertionPointRect(at + 1));
    }
}
BENCHMARK(BM_TextRelayoutAfterKeystroke)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A new paragraph: the paragraph list changes shape.
static void BM_TextRelayoutAfterNewline(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    editor.manager.usedRectForTextContainer(&editor.container);
    const qsizetype at = editor.storage.length() / 2;
    bool insert = true;
    for (auto _ : state) {
        if (insert)
            editor.storage.replaceCharacters({at, 0}, QStringLiteral("\n"));
        else
            editor.storage.replaceCharacters({at, 1}, QString());
        insert = !insert;
        benchmark::DoNotOptimize(editor.manager.usedRectForTextContainer(&editor.container));
    }
}
BENCHMARK(BM_TextRelayoutAfterNewline)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_TextHitTest(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    const qreal height = editor.manager.usedRectForTextContainer(&editor.container).height();
    QRandomGenerator random(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.manager.insertionIndexForPoint(QPointF(random.bounded(700.0), random.bounded(height)), &editor.container));
}
BENCHMARK(BM_TextHitTest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_TextCaretLocation(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    editor.manager.usedRectForTextContainer(&editor.container);
    QRandomGenerator random(7);
    const int length = int(editor.storage.length());
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.manager.insertionPointRect(random.bounded(length)));
}
BENCHMARK(BM_TextCaretLocation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
