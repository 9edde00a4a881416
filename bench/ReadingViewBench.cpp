#include "BenchStore.h"
#include "BenchSupport.h"
#include "ReadingFirstFrame.h"
#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Reading/ReadingRichText.h"
#include "Tovel/Reading/ReadingTypography.h"
#include "Tovel/Reading/ReadingView.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A note of `blocks` placed blocks: headings, paragraphs with emphasis and code, lists and tasks.
QString readingNote(int blocks)
{
    QStringList parts;
    for (int i = 0; parts.size() < blocks; ++i) {
        switch (i % 5) {
        case 0:
            parts << QStringLiteral("## Section %1").arg(i);
            break;
        case 1:
        case 2:
            parts << QStringLiteral("A paragraph with *emphasis*, **strong** words and `code` number %1, long enough to wrap "
                                    "once in an ordinary reading column of the page.")
                         .arg(i);
            break;
        case 3:
            parts << QStringLiteral("- item %1").arg(i);
            break;
        default:
            parts << QStringLiteral("- [ ] task %1").arg(i);
            break;
        }
    }
    return parts.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

// A store on a vault of one note of the given size.
struct ReadingRig : BenchStore {
    QString root;
    TovelNote note;

    explicit ReadingRig(int blocks)
    {
        root = folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        QFile file(root + QStringLiteral("/Long.md"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the note");
        file.write(readingNote(blocks).toUtf8());
        file.close();
        open(root);
        store->reloadNotes();
        executor.runAll();
        note = store->notesByID().value(QStringLiteral("Long.md"));
        if (MarkdownRenderer::placedBlocks(note.body).size() != blocks)
            qFatal("the note does not place as %d blocks", blocks);
        // Fonts, the font database and the style load once per process: done here, so that the
        // first measured frame (and a single one under callgrind) costs what every later one does.
        if (blocks <= ReadingView::eagerLimit) {
            ReadingView warm(*store, note);
            warm.resize(1000, 800);
            warm.show();
            warm.grab();
            QTextBrowser browser;
            browser.setMarkdown(note.body);
            browser.resize(1000, 800);
            browser.show();
            browser.grab();
        }
    }
};

// From the new note value to the first painted frame.
void BM_ReadingViewFirstFrame(benchmark::State &state)
{
    ReadingRig rig(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<ReadingView> view = showReadingFirstFrame(*rig.store, rig.note);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadingViewFirstFrame)->Arg(400)->Arg(10000)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] std::unique_ptr<QTextBrowser> showReferenceFirstFrame(const ReadingRig &rig)
{
    auto browser = std::make_unique<QTextBrowser>();
    browser->setMarkdown(rig.note.body);
    browser->resize(1000, 800);
    browser->show();
    benchmark::DoNotOptimize(browser->grab());
    return browser;
}

// The reference: Qt's own rich text browser showing the same Markdown.
void BM_ReadingViewFirstFrameReferenceTextBrowser(benchmark::State &state)
{
    ReadingRig rig(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<QTextBrowser> browser = showReferenceFirstFrame(rig);
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadingViewFirstFrameReferenceTextBrowser)->Arg(400)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same, on until every row of the eager column has been laid out by the slices that follow
// the first frame, and the page painted again.
void BM_ReadingViewSettledPage(benchmark::State &state)
{
    ReadingRig rig(int(state.range(0)));
    int slices = 0;
    for (auto _ : state) {
        std::unique_ptr<ReadingView> view = showReadingFirstFrame(*rig.store, rig.note);
        for (slices = 0; view->waitingRowCount() > 0; ++slices)
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view->grab());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["slices"] = slices;
}
BENCHMARK(BM_ReadingViewSettledPage)->Arg(400)->Unit(benchmark::kMillisecond);

// Scrolling the long note by 40 points a frame.
void BM_ReadingViewScrollFrame(benchmark::State &state)
{
    ReadingRig rig(10000);
    ReadingView view(*rig.store, rig.note);
    view.resize(1000, 800);
    view.show();
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 40 > bar->maximum() ? 0 : bar->value() + 40);
        benchmark::DoNotOptimize(view.scrollArea()->viewport()->grab());
    }
    state.counters["rowsBuilt"] = view.builtRowCount();
}
BENCHMARK(BM_ReadingViewScrollFrame)->Unit(benchmark::kMillisecond);

// The reference: the same scroll in Qt's text browser.
void BM_ReadingViewScrollFrameReferenceTextBrowser(benchmark::State &state)
{
    ReadingRig rig(10000);
    QTextBrowser browser;
    browser.setMarkdown(rig.note.body);
    browser.resize(1000, 800);
    browser.show();
    QScrollBar *bar = browser.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 40 > bar->maximum() ? 0 : bar->value() + 40);
        benchmark::DoNotOptimize(browser.viewport()->grab());
    }
}
BENCHMARK(BM_ReadingViewScrollFrameReferenceTextBrowser)->Unit(benchmark::kMillisecond);

// The store hands over the same note again: a placement cache hit and no row made anew.
void BM_ReadingViewUnchangedNote(benchmark::State &state)
{
    ReadingRig rig(400);
    ReadingView view(*rig.store, rig.note);
    view.resize(1000, 800);
    view.show();
    const int builds = view.rowBuilds();
    const quint64 placements = MarkdownRenderer::placementCount();
    for (auto _ : state)
        emit rig.store->changed(VaultStore::Prop::notesByID);
    state.counters["rowBuilds"] = view.rowBuilds() - builds;
    state.counters["placements"] = double(MarkdownRenderer::placementCount() - placements);
}
BENCHMARK(BM_ReadingViewUnchangedNote)->Unit(benchmark::kMicrosecond);

// One paragraph label made and asked its height for a column 640 wide: from the runs it was made
// from (argument 1), or the way QLabel measures itself, reading its HTML back (argument 0).
void BM_ReadingLabelHeight(benchmark::State &state)
{
    const bool fromMarkup = state.range(0) == 1;
    ReadingRig rig(5);
    const Font reading = ReadingTypography::readingFont(*rig.preferences);
    ReadingRichText::Style style;
    style.font = reading;
    style.color = ZanthTheme::textPrimary().resolved();
    style.lineSpacing = ReadingTypography::readingLineSpacing(*rig.preferences);
    const AttributedString text = ReadingTypography::restyled(
        MarkdownRenderer::inlineText(QStringLiteral("A paragraph with *emphasis*, **strong** words and `code` number 7, long enough "
                                                    "to wrap once in an ordinary reading column of the page.")),
        reading);
    for (auto _ : state) {
        ReadingRichLabel label;
        ReadingRichText::show(&label, text, style, true);
        benchmark::DoNotOptimize(fromMarkup ? label.heightForWidth(640) : label.plainHeightForWidth(640));
    }
}
BENCHMARK(BM_ReadingLabelHeight)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

[[gnu::noinline]] std::unique_ptr<ReadingView> showReadingFirstFrame(VaultStore &store, const TovelNote &note)
{
    MarkdownRenderer::emptyPlacedCache();
    auto view = std::make_unique<ReadingView>(store, note);
    view->resize(1000, 800);
    view->show();
    benchmark::DoNotOptimize(view->grab());
    return view;
}

void measureReferenceFirstFrame(benchmark::State &state, const QString &text, bool asMarkdown)
{
    for (auto _ : state) {
        auto browser = std::make_unique<QTextBrowser>();
        if (asMarkdown)
            browser->setMarkdown(text);
        else
            browser->setPlainText(text);
        browser->resize(1000, 800);
        browser->show();
        benchmark::DoNotOptimize(browser->grab());
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
}
