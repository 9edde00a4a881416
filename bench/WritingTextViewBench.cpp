#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/LayoutManager.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QPaintEvent>
#include <benchmark/benchmark.h>

namespace {

// Counts the pixels the viewport paints.
struct PaintArea : QObject {
    qint64 pixels = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }
};

// A focused writing view on a note of 10,000 lines with its caret in the middle.
struct FadeFixture {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    WritingTextView view{nullptr, &scheduler};
    PaintArea area;
    FadeFixture()
    {
        view.resize(800, 600);
        view.setCaretBlinks(false);
        const QString text = BenchSupport::longNote(10000);
        view.setString(text);
        view.show();
        view.activateWindow();
        view.setFocus();
        view.setSelectedRange({text.size() / 2, 0});
        view.scrollRangeToVisible(view.selectedRange());
        view.setCaretStyle(EditorCaretStyle{EditorCaretStyle::Shape::bar, EditorCaretStyle::Weight::regular,
                                            EditorCaretStyle::Blink::smooth});
        QApplication::processEvents();
        view.viewport()->installEventFilter(&area);
    }
};

} // namespace

// One tick of the fading caret, with the repaint it asks for.
static void BM_WritingViewFadeTick(benchmark::State &state)
{
    FadeFixture f;
    for (auto _ : state) {
        f.scheduler.advance(33);
        QApplication::processEvents();
    }
    state.counters["pixels"] = benchmark::Counter(double(f.area.pixels) / double(state.iterations()));
}
BENCHMARK(BM_WritingViewFadeTick)->Unit(benchmark::kMicrosecond);

// Reference: the same view repainted whole once.
static void BM_WritingViewWholeRepaint(benchmark::State &state)
{
    FadeFixture f;
    f.view.setCaretStyle(std::nullopt);
    for (auto _ : state)
        f.view.viewport()->repaint();
    state.counters["pixels"] = benchmark::Counter(double(f.area.pixels) / double(state.iterations()));
}
BENCHMARK(BM_WritingViewWholeRepaint)->Unit(benchmark::kMicrosecond);
