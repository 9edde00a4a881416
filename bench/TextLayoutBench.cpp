#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include "BenchSupport.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// A 10,000-line note of prose, headings, list items and long paragraphs that wrap.
QString longNote(int lines)
{
    QString note;
    for (int i = 0; i < lines; ++i) {
        switch (i % 5) {
        case 0:
            note += QStringLiteral("## Heading number %1\n").arg(i);
            break;
        case 1:
            note += QStringLiteral("- a list item with **bold** and `code` %1\n").arg(i);
            break;
        case 2:
            note += QStringLiteral("A long paragraph of prose that goes on well past the width of the editor so that it wraps "
                                   "over two or three lines, with a [[Link]] and a #tag in it. %1\n")
                        .arg(i);
            break;
        default:
            note += QStringLiteral("Short line %1\n").arg(i);
        }
    }
    return note;
}

struct Editor {
    TextStorage storage;
    LayoutManager manager;
    TextContainer container{QSizeF(700, TextContainer::unboundedHeight)};

    explicit Editor(int lines)
    {
        manager.addTextContainer(&container);
        manager.setDefaultFont(Font(QStringLiteral("DejaVu Sans"), 15));
        storage.addLayoutManager(&manager);
        storage.replaceCharacters({0, 0}, longNote(lines));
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
