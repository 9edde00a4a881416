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

void writeNote(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the note");
    file.write(text.toUtf8());
}

// The ledger, and a short note that embeds it whole.
struct TableRig : BenchStore {
    TovelNote note;
    TovelNote embedding;

    explicit TableRig(int rows)
    {
        const QString root = folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        writeNote(root + QStringLiteral("/Ledger.md"), tableNote(rows));
        writeNote(root + QStringLiteral("/Summary.md"),
                  QStringLiteral("# Summary\n\nThe ledger as it stands:\n\n![[Ledger]]\n\nMore to follow.\n"));
        open(root);
        store->reloadNotes();
        executor.runAll();
        note = store->notesByID().value(QStringLiteral("Ledger.md"));
        embedding = store->notesByID().value(QStringLiteral("Summary.md"));
        // Fonts and styles load once per process: not part of any measured frame.
        ReadingView warm(*store, note);
        warm.resize(1000, 800);
        warm.show();
        warm.grab();
    }
};

// From the note value to its first painted frame in Read, and the memory the shown view holds
// beyond the process before it.
void measureFirstFrame(benchmark::State &state, const TableRig &rig, const TovelNote &note)
{
    qint64 grown = 0;
    for (auto _ : state) {
        const qint64 before = BenchSupport::residentMemoryBytes();
        std::unique_ptr<ReadingView> view = showReadingFirstFrame(*rig.store, note);
        state.PauseTiming();
        grown = std::max(grown, BenchSupport::residentMemoryBytes() - before);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["grown_MB"] = double(grown) / (1024 * 1024);
}

// Scrolling `note` in Read a screen at a time, each screen painted.
void measureScrollScreen(benchmark::State &state, const TableRig &rig, const TovelNote &note)
{
    ReadingView view(*rig.store, note);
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

} // namespace

// A note holding one long table, to its first painted frame in Read.
void BM_ReadingTableFirstFrame(benchmark::State &state)
{
    const TableRig rig(int(state.range(0)));
    measureFirstFrame(state, rig, rig.note);
}
BENCHMARK(BM_ReadingTableFirstFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The reference: Qt's rich text browser showing the same Markdown.
void BM_ReadingTableFirstFrameReferenceTextBrowser(benchmark::State &state)
{
    const TableRig rig(int(state.range(0)));
    measureReferenceFirstFrame(state, rig.note.body, true);
}
BENCHMARK(BM_ReadingTableFirstFrameReferenceTextBrowser)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// Scrolling the 2,000-row table a screen at a time, each screen painted.
void BM_ReadingTableScrollScreen(benchmark::State &state)
{
    const TableRig rig(2000);
    measureScrollScreen(state, rig, rig.note);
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

// A short note embedding the note of one long table, to its first painted frame in Read.
void BM_ReadingEmbeddedTableFirstFrame(benchmark::State &state)
{
    const TableRig rig(int(state.range(0)));
    measureFirstFrame(state, rig, rig.embedding);
}
BENCHMARK(BM_ReadingEmbeddedTableFirstFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The reference: Qt's text browser showing the embedded text as written, as the embed does.
void BM_ReadingEmbeddedTableFirstFrameReferenceTextBrowser(benchmark::State &state)
{
    const TableRig rig(int(state.range(0)));
    measureReferenceFirstFrame(state, rig.note.body, false);
}
BENCHMARK(BM_ReadingEmbeddedTableFirstFrameReferenceTextBrowser)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// Scrolling the note that embeds the 2,000-row table a screen at a time, each screen painted.
void BM_ReadingEmbeddedTableScrollScreen(benchmark::State &state)
{
    const TableRig rig(2000);
    measureScrollScreen(state, rig, rig.embedding);
}
BENCHMARK(BM_ReadingEmbeddedTableScrollScreen)->Unit(benchmark::kMillisecond);
