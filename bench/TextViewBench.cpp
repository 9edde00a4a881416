#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

QString longNote(int lines)
{
    QString note;
    for (int i = 0; i < lines; ++i) {
        if (i % 4 == 2)
            note += QStringLiteral("A long paragraph of prose that goes on well past the width of the editor so that it wraps "
                                   "over two or three lines, with a [[Link]] and a #tag in it. %1\n")
                        .arg(i);
        else
            note += QStringLiteral("Line %1 with a few words\n").arg(i);
    }
    return note;
}

struct Window {
    TextView view;
    QImage frame{800, 600, QImage::Format_ARGB32_Premultiplied};

    explicit Window(int lines)
    {
        view.layoutManager()->setDefaultFont(Font(QStringLiteral("DejaVu Sans"), 15));
        view.setCaretBlinks(false);
        view.resize(800, 600);
        view.show();
        view.setString(longNote(lines));
        paint();
    }
    void paint() { view.viewport()->render(&frame); }
};

} // namespace

// A typed character in the middle of the note, then the repaint of the window.
static void BM_TextViewKeystrokeToRepaint(benchmark::State &state)
{
    Window window(int(state.range(0)));
    const qsizetype middle = window.view.string().size() / 2;
    window.view.setSelectedRange({middle, 0});
    window.view.scrollRangeToVisible({middle, 0});
    for (auto _ : state) {
        window.view.insertText(QStringLiteral("x"));
        window.paint();
    }
}
BENCHMARK(BM_TextViewKeystrokeToRepaint)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scrolling down one 20-point step per frame, each frame painted.
static void BM_TextViewScrollFrame(benchmark::State &state)
{
    Window window(int(state.range(0)));
    QScrollBar *bar = window.view.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 20 >= bar->maximum() ? 0 : bar->value() + 20);
        window.paint();
    }
}
BENCHMARK(BM_TextViewScrollFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);
