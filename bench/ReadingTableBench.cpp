#include "BenchStore.h"
#include "BenchSupport.h"
#include "ReadingFirstFrame.h"
#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Tovel/Reading/ReadingView.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A note of one table of `rows` rows of three columns, between two paragraphs.
QString tableNote(int rows)
{
    QString note = QStringLiteral("# Ledger\n\nThe figures of the year.\n\n| Item | Note | Amount |\n|---|---|--:|\n");
    for (int row = 0; row < rows; ++row)
        note += QStringLiteral("| Item %1 | a *short* note on [[Other]] %1 | %2 |\n").arg(row).arg(row * 7);
    return note + QStringLiteral("\nClosing words.\n");
}

struct TableRig : BenchStore {
    TovelNote note;

    explicit TableRig(int rows)
    {
        const QString root = folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        QFile file(root + QStringLiteral("/Ledger.md"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the note");
        file.write(tableNote(rows).toUtf8());
        file.close();
        open(root);
        store->reloadNotes();
        executor.runAll();
        note = store->notesByID().value(QStringLiteral("Ledger.md"));
        // Fonts and styles load once per process: not part of any measured frame.
        ReadingView warm(*store, note);
        warm.resize(1000, 800);
        warm.show();
        warm.grab();
    }
};

} // namespace

// A note holding one long table, from the note value to its first painted frame in Read, and the
// memory the shown view holds beyond the process before it.
void BM_ReadingTableFirstFrame(benchmark::State &state)
{
    TableRig rig(int(state.range(0)));
    qint64 grown = 0;
    for (auto _ : state) {
        const qint64 before = BenchSupport::residentMemoryBytes();
        std::unique_ptr<ReadingView> view = showReadingFirstFrame(*rig.store, rig.note);
        state.PauseTiming();
        grown = std::max(grown, BenchSupport::residentMemoryBytes() - before);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["grown_MB"] = double(grown) / (1024 * 1024);
}
BENCHMARK(BM_ReadingTableFirstFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The reference: Qt's rich text browser showing the same Markdown.
void BM_ReadingTableFirstFrameReferenceTextBrowser(benchmark::State &state)
{
    TableRig rig(int(state.range(0)));
    for (auto _ : state) {
        auto browser = std::make_unique<QTextBrowser>();
        browser->setMarkdown(rig.note.body);
        browser->resize(1000, 800);
        browser->show();
        benchmark::DoNotOptimize(browser->grab());
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadingTableFirstFrameReferenceTextBrowser)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// Scrolling the 2,000-row table a screen at a time, each screen painted.
void BM_ReadingTableScrollScreen(benchmark::State &state)
{
    TableRig rig(2000);
    ReadingView view(*rig.store, rig.note);
    view.resize(1000, 800);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    const int screen = view.scrollArea()->viewport()->height();
    for (auto _ : state) {
        bar->setValue(bar->value() + screen > bar->maximum() ? 0 : bar->value() + screen);
        benchmark::DoNotOptimize(view.scrollArea()->viewport()->grab());
    }
}
BENCHMARK(BM_ReadingTableScrollScreen)->Unit(benchmark::kMillisecond);

void BM_ReadingTableScrollScreenReferenceTextBrowser(benchmark::State &state)
{
    TableRig rig(2000);
    QTextBrowser browser;
    browser.setMarkdown(rig.note.body);
    browser.resize(1000, 800);
    browser.show();
    QScrollBar *bar = browser.verticalScrollBar();
    const int screen = browser.viewport()->height();
    for (auto _ : state) {
        bar->setValue(bar->value() + screen > bar->maximum() ? 0 : bar->value() + screen);
        benchmark::DoNotOptimize(browser.viewport()->grab());
    }
}
BENCHMARK(BM_ReadingTableScrollScreenReferenceTextBrowser)->Unit(benchmark::kMillisecond);
