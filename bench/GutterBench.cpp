#include "Shared/UIComponents/LineNumberGutter.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

// The line-number gutter on a 100,000-line source note: rebuilding the line starts after an edit
// (the whole text, every time) and drawing one screen of numbers by binary search.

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
        benchmark::DoNotOptimize(gutter.lineStarts().size());
    }
    state.counters["lines"] = double(gutter.lineStarts().size());
}
BENCHMARK(BM_GutterTextDidChange100kLines)->Unit(benchmark::kMillisecond);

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
