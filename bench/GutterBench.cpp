#include "Shared/UIComponents/LineNumberGutter.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

// The line-number gutter on a 100,000-line source note: rebuilding the line starts from the whole
// text, following the edits of typing, and drawing one screen of numbers by binary search.

namespace {

QString sourceNote(int lines)
{
    QString text;
    text.reserve(lines * 40);
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("- item %1 with a few words of text\n").arg(i);
    return text;
}

const QString &hundredThousandLines()
{
    static const QString text = sourceNote(100000);
    return text;
}

void BM_GutterTextDidChange100kLines(benchmark::State &state)
{
    LineNumberGutter gutter;
    const QString &text = hundredThousandLines();
    for (auto _ : state) {
        gutter.textDidChange(text);
        benchmark::DoNotOptimize(gutter.lineCount());
    }
    state.counters["lines"] = double(gutter.lineCount());
}
BENCHMARK(BM_GutterTextDidChange100kLines)->Unit(benchmark::kMillisecond);

// A character typed in the middle of the note, and now and then a Return and its Backspace: the
// gutter follows each edit, as it does behind every key in the editor.
void BM_GutterTypingInTheMiddle100kLines(benchmark::State &state)
{
    LineNumberGutter gutter;
    QString text = hundredThousandLines();
    gutter.textDidChange(text);
    qsizetype at = text.size() / 2;
    int typed = 0;
    // The text's own edits, which move its tail, are left out of the time.
    for (auto _ : state) {
        const bool lineBreak = ++typed % 20 == 0;
        state.PauseTiming();
        text.insert(at, lineBreak ? QLatin1Char('\n') : QLatin1Char('x'));
        state.ResumeTiming();
        gutter.textDidEdit(text, {at, 1}, 1);
        ++at;
        if (lineBreak) {
            state.PauseTiming();
            text.remove(at - 1, 1);
            state.ResumeTiming();
            gutter.textDidEdit(text, {at - 1, 0}, -1);
            --at;
        }
    }
    benchmark::DoNotOptimize(gutter.lineNumber(at));
    state.counters["lines"] = double(gutter.lineCount());
}
BENCHMARK(BM_GutterTypingInTheMiddle100kLines)->Unit(benchmark::kMicrosecond);

void BM_GutterDrawScreenFileLines100kLines(benchmark::State &state)
{
    TextView view;
    view.resize(900, 1000);
    view.setString(hundredThousandLines());
    auto *gutter = new LineNumberGutter;
    gutter->setTextView(&view);
    gutter->resize(48, view.viewport()->height());
    gutter->textDidChange(hundredThousandLines());
    view.show();
    QCoreApplication::processEvents();
    // A screen in the middle of the note.
    view.layoutManager()->ensureLayoutForTextContainer(view.textContainer());
    QCoreApplication::processEvents();
    const qsizetype middle = hundredThousandLines().size() / 2;
    const QRectF line = view.layoutManager()->lineFragmentRectForGlyph(view.layoutManager()->glyphIndexForCharacter(middle));
    view.verticalScrollBar()->setValue(int(line.top()));
    QCoreApplication::processEvents();
    QImage image(gutter->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        gutter->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["numbers"] = double(gutter->numbersIn(gutter->rect()).size());
    state.counters["scroll"] = view.verticalScrollBar()->value();
}
BENCHMARK(BM_GutterDrawScreenFileLines100kLines)->Unit(benchmark::kMillisecond);

} // namespace
