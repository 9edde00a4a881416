#include "BenchStore.h"
#include "ReadingFirstFrame.h"
#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Tovel/Reading/ReadingView.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A heading, then `count` details openings with their summaries and never a closing tag: about
// 39 bytes each, 79 KB for 2,000.
QString unclosedDetailsNote(int count)
{
    QString note = QStringLiteral("# Unclosed\n\n");
    for (int i = 0; i < count; ++i)
        note += QStringLiteral("<details>\n<summary>Part %1</summary>\n\n").arg(i);
    return note;
}

// A store on a vault of that one note.
struct DetailsRig : BenchStore {
    TovelNote note;

    explicit DetailsRig(int count)
    {
        const QString root = folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        QFile file(root + QStringLiteral("/Unclosed.md"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the note");
        file.write(unclosedDetailsNote(count).toUtf8());
        file.close();
        open(root);
        store->reloadNotes();
        executor.runAll();
        note = store->notesByID().value(QStringLiteral("Unclosed.md"));
        if (note.body.isEmpty())
            qFatal("the note did not load");
        // Fonts and styles load once per process: not part of any measured frame.
        ReadingView warm(*store, note);
        warm.resize(1000, 800);
        warm.show();
        warm.grab();
    }
};

} // namespace

// A note of unclosed details tags, from the note value to its first painted frame in Read: what
// the window spends before it answers again (target 50 ms for 2,000). The CPU column is the
// main thread's.
void BM_ReadingUnclosedDetailsFirstFrame(benchmark::State &state)
{
    const DetailsRig rig(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<ReadingView> view = showReadingFirstFrame(*rig.store, rig.note);
        state.PauseTiming();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["note_KB"] = double(rig.note.body.toUtf8().size()) / 1000;
}
BENCHMARK(BM_ReadingUnclosedDetailsFirstFrame)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// The reference: Qt's rich text browser showing the same Markdown.
void BM_ReadingUnclosedDetailsFirstFrameReferenceTextBrowser(benchmark::State &state)
{
    const DetailsRig rig(int(state.range(0)));
    measureReferenceFirstFrame(state, rig.note.body, true);
}
BENCHMARK(BM_ReadingUnclosedDetailsFirstFrameReferenceTextBrowser)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
