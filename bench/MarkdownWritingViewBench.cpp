#include "RichNote.h"
#include "TovelEditorKit/MarkdownWritingView.h"
#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

MarkdownWritingStyle benchStyle(qreal measure, bool typesetsBlocks = true)
{
    MarkdownWritingStyle style(Qt::white, Qt::black, Qt::darkGray, Qt::gray, Qt::lightGray, Qt::blue, Font(QStringLiteral("DejaVu Serif"), 17),
                               6, measure, 40, 60, 120, true, false, true, false, typesetsBlocks, false, false, {}, {}, false);
    return style;
}

// A shown writing view holding `text` through the projection, with one fixed picture per object.
struct WritingViewFixture {
    MarkdownWritingView view;
    std::shared_ptr<TextAttachment> picture;

    WritingViewFixture(const QString &text, qreal measure, bool projected, bool typesetsBlocks = true)
        : view(benchStyle(measure, typesetsBlocks))
    {
        QImage image(400, 80, QImage::Format_ARGB32);
        image.fill(Qt::lightGray);
        picture = std::make_shared<TextAttachment>(image);
        view.resize(900, 700);
        view.textView()->setCaretBlinks(false);
        view.show();
        view.setRichObjectAttachment([this](const MarkdownWritingView::Object &) { return picture; });
        view.setText(text);
        if (projected)
            view.setRichProjectionEnabled(true);
        view.layoutSubtreeIfNeeded();
        // Settled, as a note is some time after it opened: laid out whole, not only on screen.
        view.textView()->layoutManager()->ensureLayoutForTextContainer(view.textView()->textContainer());
    }
};

// One typed or deleted character in the middle of the note: the projection follows the edit and
// the incremental scope is restyled. Each iteration is one keystroke. Arguments: whether the
// deferred layout runs too, and whether block typography (with its footnote numbering of the whole
// note at every pass) is on.
void BM_WritingViewKeystrokeRestyle(benchmark::State &state)
{
    const bool laysOut = state.range(0) != 0;
    const bool typesetsBlocks = state.range(1) != 0;
    static const QString note = richNote(1000);
    WritingViewFixture f(note, 600, true, typesetsBlocks);
    WritingTextView &textView = *f.view.textView();
    const QString display = textView.string();
    const qsizetype at = display.indexOf(QStringLiteral("prose that"), display.size() / 2) + 5;
    bool typed = false;
    for (auto _ : state) {
        if (typed) {
            textView.setSelectedRange({at + 1, 0});
            textView.deleteBackward();
        } else {
            textView.setSelectedRange({at, 0});
            textView.insertText(QStringLiteral("x"));
        }
        typed = !typed;
        if (laysOut)
            f.view.layoutSubtreeIfNeeded();
    }
    state.SetLabel(std::string(laysOut ? "with the deferred layout" : "restyle only") + (typesetsBlocks ? ", blocks" : ", no blocks"));
}
BENCHMARK(BM_WritingViewKeystrokeRestyle)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);

// Laying out a 10,000-line note from scratch in the column.
void BM_WritingViewLayout10kLines(benchmark::State &state)
{
    WritingViewFixture f(BenchSupport::longNote(10000), 600, false);
    LayoutManager &manager = *f.view.textView()->layoutManager();
    const qsizetype length = f.view.textView()->textStorage()->length();
    for (auto _ : state) {
        manager.invalidateLayoutForCharacterRange({0, length});
        f.view.layoutText();
        // The view lays out only what is on screen; the rest is what idle slices would do.
        manager.ensureLayoutForTextContainer(f.view.textView()->textContainer());
    }
}
BENCHMARK(BM_WritingViewLayout10kLines)->Unit(benchmark::kMillisecond);

// The reference: the same note as plain body text, laid out by a plain layout manager in a
// container of the column's width.
void BM_WritingViewLayout10kLinesReference(benchmark::State &state)
{
    const MarkdownWritingStyle style = benchStyle(600);
    TextStorage storage(BenchSupport::longNote(10000), {{TextAttribute::font, style.bodyFont}});
    LayoutManager manager;
    TextContainer container(QSizeF(600, TextContainer::unboundedHeight));
    container.setLineFragmentPadding(0);
    manager.addTextContainer(&container);
    storage.addLayoutManager(&manager);
    for (auto _ : state) {
        manager.invalidateLayoutForCharacterRange({0, storage.length()});
        manager.ensureLayoutForTextContainer(&container);
    }
}
BENCHMARK(BM_WritingViewLayout10kLinesReference)->Unit(benchmark::kMillisecond);

// A window resize that changes the column's width, from a note laid out whole, up to the first
// frame painted after it: every attachment is made again, the queued work of the resize runs and
// the viewport paints. The rest of the 1 MB note is left to idle slices (the next benchmark).
void BM_WritingViewResizeColumn(benchmark::State &state)
{
    static const QString note = richNote(1000);
    WritingViewFixture f(note, 5000, true);
    LayoutManager &manager = *f.view.textView()->layoutManager();
    QWidget &viewport = *f.view.textView()->viewport();
    QImage frame(viewport.size(), QImage::Format_ARGB32_Premultiplied);
    // Somewhere in the middle, so that the lines above the screen are not laid out either.
    f.view.textView()->verticalScrollBar()->setValue(f.view.textView()->verticalScrollBar()->maximum() / 2);
    bool wide = false;
    for (auto _ : state) {
        state.PauseTiming();
        manager.ensureLayoutForTextContainer(f.view.textView()->textContainer());
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        wide = !wide;
        f.view.resize(wide ? 960 : 900, 700);
        f.view.layoutSubtreeIfNeeded();
        QCoreApplication::sendPostedEvents();
        viewport.render(&frame);
    }
    state.SetLabel("to the first frame");
}
BENCHMARK(BM_WritingViewResizeColumn)->Unit(benchmark::kMillisecond);

// The same resize until the whole note is laid out in the new width: the first frame, then the
// event loop running idle layout slices (and the repaints they ask for) until none is left.
// Argument: whether the view is scrolled to the middle of the note, where every slice above the
// screen moves the scroll position to keep the text in place and so repaints, or rests at the top.
void BM_WritingViewResizeColumnSettled(benchmark::State &state)
{
    static const QString note = richNote(1000);
    WritingViewFixture f(note, 5000, true);
    LayoutManager &manager = *f.view.textView()->layoutManager();
    QWidget &viewport = *f.view.textView()->viewport();
    QImage frame(viewport.size(), QImage::Format_ARGB32_Premultiplied);
    const bool middle = state.range(0) != 0;
    if (middle)
        f.view.textView()->verticalScrollBar()->setValue(f.view.textView()->verticalScrollBar()->maximum() / 2);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        f.view.resize(wide ? 960 : 900, 700);
        f.view.layoutSubtreeIfNeeded();
        QCoreApplication::sendPostedEvents();
        viewport.render(&frame);
        while (!manager.hasLaidOutAll())
            QCoreApplication::processEvents();
    }
    state.SetLabel(middle ? "until laid out whole, in the middle" : "until laid out whole, at the top");
}
BENCHMARK(BM_WritingViewResizeColumnSettled)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A key typed on screen right after such a resize, while the rest of the note still waits for
// idle slices: the text above the caret must not be laid out first. Undone outside the timing.
void BM_WritingViewKeyAfterResize(benchmark::State &state)
{
    static const QString note = richNote(1000);
    WritingViewFixture f(note, 5000, true);
    WritingTextView &textView = *f.view.textView();
    LayoutManager &manager = *textView.layoutManager();
    textView.verticalScrollBar()->setValue(textView.verticalScrollBar()->maximum() / 2);
    bool wide = false;
    for (auto _ : state) {
        state.PauseTiming();
        manager.ensureLayoutForTextContainer(textView.textContainer());
        wide = !wide;
        f.view.resize(wide ? 960 : 900, 700);
        f.view.layoutSubtreeIfNeeded();
        QCoreApplication::sendPostedEvents();
        textView.setSelectedRange({textView.characterIndexForInsertionAtPoint(textView.documentPoint({200, 300})), 0});
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&textView, &press);
        state.PauseTiming();
        textView.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WritingViewKeyAfterResize)->Unit(benchmark::kMillisecond);

// The reference: the view's display text as plain body text, laid out by a plain layout manager
// in the same two column widths. What the resize costs beyond it is the view's own.
void BM_WritingViewResizeColumnReference(benchmark::State &state)
{
    static const QString note = richNote(1000);
    WritingViewFixture f(note, 5000, true);
    const qreal narrow = f.view.textView()->textContainer()->width();
    const MarkdownWritingStyle style = benchStyle(5000);
    TextStorage storage(f.view.textView()->string(), {{TextAttribute::font, style.bodyFont}});
    LayoutManager manager;
    TextContainer container(QSizeF(narrow, TextContainer::unboundedHeight));
    container.setLineFragmentPadding(0);
    manager.addTextContainer(&container);
    storage.addLayoutManager(&manager);
    manager.ensureLayoutForTextContainer(&container);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        container.setSize({wide ? narrow + 60 : narrow, TextContainer::unboundedHeight});
        manager.ensureLayoutForTextContainer(&container);
    }
}
BENCHMARK(BM_WritingViewResizeColumnReference)->Unit(benchmark::kMillisecond);

// One key typed into prose in the middle of the 1 MB note with its 1,000 objects, through the
// whole editing path: the change check, the projection following the display, the incremental
// restyle and the change report to the host. Outside the timing the key is undone and a digit is
// added near the end, so that no two keys meet the same text in the parser's cache.
void BM_WritingViewTypedKey(benchmark::State &state)
{
    static const QString note = richNote(1000);
    WritingViewFixture f(note, 600, true);
    qsizetype reported = 0;
    f.view.onTextChange = [&](const QString &source) { reported += source.size(); };
    f.view.onTextEdit = [&](TextRange range, qsizetype) { reported += range.location; };
    WritingTextView &textView = *f.view.textView();
    const QString display = textView.string();
    const qsizetype at = display.indexOf(QStringLiteral("prose that"), display.size() / 2) + 5;
    const qsizetype far = display.size() - 200;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        textView.setSelectedRange({far, 0});
        textView.insertText(QString::number(++round % 10));
        textView.setSelectedRange({at, 0});
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&textView, &press);
        state.PauseTiming();
        textView.undo();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(reported);
}
BENCHMARK(BM_WritingViewTypedKey)->Unit(benchmark::kMillisecond);

// Deleting a selection of prose in that note: the change check parses the blocks around the
// selection to learn whether it stands for more than its characters (it does not), and the text
// view then deletes it. Undone outside the timing, with a digit added near the end so that the parser's cache
// never holds the text.
void BM_WritingViewDeleteSelection(benchmark::State &state)
{
    static const QString note = richNote(1000);
    WritingViewFixture f(note, 600, true);
    WritingTextView &textView = *f.view.textView();
    const QString display = textView.string();
    const qsizetype at = display.indexOf(QStringLiteral("Words of prose"), display.size() / 2);
    const qsizetype far = display.size() - 200;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        textView.setSelectedRange({far, 0});
        textView.insertText(QString::number(++round % 10));
        textView.setSelectedRange({at, 40});
        state.ResumeTiming();
        textView.deleteBackward();
        state.PauseTiming();
        textView.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WritingViewDeleteSelection)->Unit(benchmark::kMillisecond);

} // namespace
