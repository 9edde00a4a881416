#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include "BenchSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QFile>
#include <benchmark/benchmark.h>

// Each figure of the text view beside Qt's own plain-text editor on the same 10,000-line note, in
// the same run: the ratio between the two pairs is what matters.

namespace {

// The resident set now (not the peak, which earlier benchmarks have raised already).
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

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

const Font &benchFont()
{
    static const Font font(QStringLiteral("DejaVu Sans"), 15);
    return font;
}

// Paints a widget's viewport into an image, as the window system would ask for a frame.
void paintViewport(QWidget *viewport, QImage &frame)
{
    viewport->render(&frame);
}

struct Window {
    TextView view;
    QImage frame{800, 600, QImage::Format_ARGB32_Premultiplied};

    explicit Window(int lines, bool firstFrame = true)
    {
        view.layoutManager()->setDefaultFont(benchFont());
        view.setCaretBlinks(false);
        view.resize(800, 600);
        view.show();
        view.setString(longNote(lines));
        if (firstFrame)
            paint();
    }
    void paint() { paintViewport(view.viewport(), frame); }
    // Background layout finishes, as it would while the user reads.
    void settle()
    {
        while (!view.layoutManager()->hasLaidOutAll())
            QCoreApplication::processEvents();
        paint();
    }
};

struct PlainWindow {
    QPlainTextEdit edit;
    QImage frame{800, 600, QImage::Format_ARGB32_Premultiplied};

    explicit PlainWindow(int lines, bool firstFrame = true)
    {
        edit.setFont(benchFont().qfont());
        edit.resize(800, 600);
        edit.show();
        edit.setPlainText(longNote(lines));
        if (firstFrame)
            paint();
    }
    void paint() { paintViewport(edit.viewport(), frame); }
};

void resize(QWidget &widget, int width)
{
    widget.resize(width, 600);
    QCoreApplication::sendPostedEvents();
}

} // namespace

// Opening a note: the text set and the first frame painted.
static void BM_TextViewFirstFrame(benchmark::State &state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        Window window(lines);
        benchmark::DoNotOptimize(window.frame.bits());
    }
}
BENCHMARK(BM_TextViewFirstFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_PlainTextEditFirstFrame(benchmark::State &state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        PlainWindow window(lines);
        benchmark::DoNotOptimize(window.frame.bits());
    }
}
BENCHMARK(BM_PlainTextEditFirstFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

// A window 10 px narrower (then wider again), to its next paint, scrolled to the middle.
static void BM_TextViewResizeToPaint(benchmark::State &state)
{
    Window window(int(state.range(0)));
    window.settle();
    window.view.verticalScrollBar()->setValue(window.view.verticalScrollBar()->maximum() / 2);
    window.paint();
    bool narrow = true;
    for (auto _ : state) {
        resize(window.view, narrow ? 790 : 800);
        window.paint();
        narrow = !narrow;
    }
}
BENCHMARK(BM_TextViewResizeToPaint)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_PlainTextEditResizeToPaint(benchmark::State &state)
{
    PlainWindow window(int(state.range(0)));
    window.edit.verticalScrollBar()->setValue(window.edit.verticalScrollBar()->maximum() / 2);
    window.paint();
    bool narrow = true;
    for (auto _ : state) {
        resize(window.edit, narrow ? 790 : 800);
        window.paint();
        narrow = !narrow;
    }
}
BENCHMARK(BM_PlainTextEditResizeToPaint)->Arg(10000)->Unit(benchmark::kMillisecond);

// Painting a frame with the whole note selected.
static void BM_TextViewPaintAllSelected(benchmark::State &state)
{
    Window window(int(state.range(0)));
    window.settle();
    window.view.selectAll();
    window.view.verticalScrollBar()->setValue(window.view.verticalScrollBar()->maximum() / 2);
    for (auto _ : state)
        window.paint();
}
BENCHMARK(BM_TextViewPaintAllSelected)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_PlainTextEditPaintAllSelected(benchmark::State &state)
{
    PlainWindow window(int(state.range(0)));
    window.edit.selectAll();
    window.edit.verticalScrollBar()->setValue(window.edit.verticalScrollBar()->maximum() / 2);
    for (auto _ : state)
        window.paint();
}
BENCHMARK(BM_PlainTextEditPaintAllSelected)->Arg(10000)->Unit(benchmark::kMillisecond);

// A typed character in the middle of the note, then the repaint of the window.
static void BM_TextViewKeystrokeToRepaint(benchmark::State &state)
{
    Window window(int(state.range(0)));
    window.settle();
    const qsizetype middle = window.view.string().size() / 2;
    window.view.setSelectedRange({middle, 0});
    window.view.scrollRangeToVisible({middle, 0});
    for (auto _ : state) {
        window.view.insertText(QStringLiteral("x"));
        window.paint();
    }
}
BENCHMARK(BM_TextViewKeystrokeToRepaint)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_PlainTextEditKeystrokeToRepaint(benchmark::State &state)
{
    PlainWindow window(int(state.range(0)));
    QTextCursor cursor(window.edit.document());
    cursor.setPosition(window.edit.document()->characterCount() / 2);
    window.edit.setTextCursor(cursor);
    window.edit.ensureCursorVisible();
    for (auto _ : state) {
        window.edit.insertPlainText(QStringLiteral("x"));
        window.paint();
    }
}
BENCHMARK(BM_PlainTextEditKeystrokeToRepaint)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scrolling down one 20-point step per frame, each frame painted.
static void BM_TextViewScrollFrame(benchmark::State &state)
{
    Window window(int(state.range(0)));
    window.settle();
    QScrollBar *bar = window.view.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 20 >= bar->maximum() ? 0 : bar->value() + 20);
        window.paint();
    }
}
BENCHMARK(BM_TextViewScrollFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The memory of the opened, fully laid out note in a window, against Qt's editor.
static void BM_TextViewMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const qint64 before = residentBytes();
        Window window(int(state.range(0)));
        window.settle();
        window.view.verticalScrollBar()->setValue(window.view.verticalScrollBar()->maximum());
        window.paint();
        state.counters["laid_out_MB"] = double(residentBytes() - before) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_TextViewMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_PlainTextEditMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const qint64 before = residentBytes();
        PlainWindow window(int(state.range(0)));
        window.edit.verticalScrollBar()->setValue(window.edit.verticalScrollBar()->maximum());
        window.paint();
        state.counters["laid_out_MB"] = double(residentBytes() - before) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_PlainTextEditMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
