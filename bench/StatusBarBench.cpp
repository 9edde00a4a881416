#include "BenchStore.h"
#include "BenchSupport.h"
#include "BoardGenerator.h"
#include "Tovel/StatusBar/StatusBarView.h"
#include "TovelCore/Daily/ReadingTime.h"
#include "TovelCore/Daily/TextCounts.h"
#include "TovelCore/Daily/WordCount.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelStore/VaultStore.h"
#include "Shared/CanvasKit/CanvasDocument.h"
#include "VaultGenerator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int vaultNotes = 1000;
const QString longNoteId = QStringLiteral("Ten thousand lines.md");
const QString boardId = QStringLiteral("Large board.canvas");

// A real store on a generated vault of its own on disk, with a 10,000-line note and a board of
// 5,000 cards added, and a shown status bar over it. The store's background work is run by hand
// until it is done, so that only the bar's own refresh is timed.
struct StatusBarRig : BenchStore {
    QString root;
    std::unique_ptr<StatusBarView> bar;

    StatusBarRig()
    {
        root = folder.filePath(QStringLiteral("vault"));
        VaultGenerator::generate(root, vaultNotes);
        write(longNoteId, BenchSupport::longNote(10000).toUtf8());
        write(boardId, BoardGenerator::board(5000));
        open(root);
        store->reloadNotes();
        executor.runAll();

        bar = std::make_unique<StatusBarView>(*store, *preferences);
        bar->resize(900, StatusBarView::barHeight);
        bar->show();
    }
    ~StatusBarRig()
    {
        bar.reset();
        store.reset();
    }

    void write(const QString &id, const QByteArray &data) const
    {
        QFile file(root + QLatin1Char('/') + id);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(id));
        file.write(data);
    }

    // The text note with the longest body.
    TovelNote largestNote() const
    {
        TovelNote largest = store->notes().first();
        for (const TovelNote &note : store->notes())
            if (!note.isCanvas() && note.id() != longNoteId && note.body.size() > largest.body.size())
                largest = note;
        return largest;
    }

    void select(const QString &id)
    {
        store->setSelectedNoteID(id);
        executor.runAll();
        if (store->selectedNote().value_or(TovelNote()).id() != id)
            qFatal("cannot select %s", qPrintable(id));
    }
};

StatusBarRig &rig()
{
    static StatusBarRig shared;
    return shared;
}

// The mean time of `work` over `runs` runs, in microseconds.
double meanMicroseconds(qint64 runs, const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (qint64 i = 0; i < runs; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e3 / double(std::max<qint64>(runs, 1));
}

// What a refresh of a text note must do at the least: count the words and the characters and
// turn the words into a reading time.
void countAlone(const QString &text)
{
    const int words = WordCount::count(text);
    benchmark::DoNotOptimize(words);
    benchmark::DoNotOptimize(TextRules::characterCount(text));
    benchmark::DoNotOptimize(ReadingTime::label(words, int(StatusBarView::defaultReadingSpeed)));
}

// Refreshes the bar over and over with `id` selected; "reference_us" is `reference` alone, run as
// often in the same process, and "ratio" the refresh over it.
void refreshWith(benchmark::State &state, const QString &id, const QString &what,
                 const std::function<void()> &reference)
{
    StatusBarRig &r = rig();
    r.select(id);
    StatusBarView &bar = *r.bar;
    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        timer.start();
        bar.refresh();
        nanoseconds += timer.nsecsElapsed();
    }
    const double refreshUs = double(nanoseconds) / 1e3 / double(std::max<qint64>(state.iterations(), 1));
    const double referenceUs = meanMicroseconds(state.iterations(), reference);
    state.counters["refresh_us"] = refreshUs;
    state.counters["reference_us"] = referenceUs;
    state.counters["ratio"] = referenceUs > 0 ? refreshUs / referenceUs : 0;
    state.SetLabel(what.toStdString());
}

} // namespace

// The bar refreshed with the vault's largest note selected: the words, characters and reading
// time are counted again each time. The reference is that counting alone over the same body.
static void BM_StatusBarRefreshLargestNote(benchmark::State &state)
{
    const TovelNote note = rig().largestNote();
    const QString body = note.body;
    refreshWith(state, note.id(),
                QStringLiteral("%1 of %2 notes, %3 KB; ref: counting alone")
                    .arg(note.id())
                    .arg(vaultNotes)
                    .arg(body.size() / 1024),
                [&body] { countAlone(body); });
}
BENCHMARK(BM_StatusBarRefreshLargestNote)->Unit(benchmark::kMicrosecond);

// The same with a note of 10,000 lines selected.
static void BM_StatusBarRefreshLongNote(benchmark::State &state)
{
    rig().select(longNoteId);
    const QString body = rig().store->selectedNote()->body;
    refreshWith(state, longNoteId,
                QStringLiteral("10,000 lines, %1 KB; ref: counting alone").arg(body.size() / 1024),
                [&body] { countAlone(body); });
}
BENCHMARK(BM_StatusBarRefreshLongNote)->Unit(benchmark::kMicrosecond);

// The bar refreshed with a board of 5,000 cards selected: each refresh reads and parses the
// board's file for its summary. The reference is Qt's JSON reader over the same file, read from
// disk each time as well.
static void BM_StatusBarRefreshLargeBoard(benchmark::State &state)
{
    const QString path = rig().root + QLatin1Char('/') + boardId;
    refreshWith(state, boardId,
                QStringLiteral("5,000 cards, %1 KB; ref: read + QJsonDocument").arg(QFile(path).size() / 1024),
                [&path] {
                    QFile file(path);
                    file.open(QIODevice::ReadOnly);
                    benchmark::DoNotOptimize(QJsonDocument::fromJson(file.readAll()));
                });
}
BENCHMARK(BM_StatusBarRefreshLargeBoard)->Unit(benchmark::kMillisecond);

// The board reader alone over the same file, to tell the summary's share from the parse.
static void BM_StatusBarBoardReadAlone(benchmark::State &state)
{
    const QString path = rig().root + QLatin1Char('/') + boardId;
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasDocument::contentsOf(path).summary());
}
BENCHMARK(BM_StatusBarBoardReadAlone)->Unit(benchmark::kMillisecond);

// The counts the bar shows after one typed character in the middle of a 5 MB note, kept from the
// lines before with the edit; the reference is a full count of the same text.
static void BM_StatusBarCountsAfterAKeystroke5MB(benchmark::State &state)
{
    QString text = BenchSupport::longNote(1);
    while (text.size() < 5 * 1024 * 1024)
        text += BenchSupport::longNote(2000);
    TextCounts counts;
    counts.recount(text);
    const qsizetype middle = text.size() / 2;
    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    bool typed = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Typing and taking back, so that every run sees a changed text of the same size.
        if (typed)
            text.remove(middle, 1);
        else
            text.insert(middle, QLatin1Char('x'));
        const TextEdit edit = typed ? TextEdit{middle, 1, 0} : TextEdit{middle, 0, 1};
        typed = !typed;
        state.ResumeTiming();
        timer.start();
        benchmark::DoNotOptimize(counts.apply(text, edit));
        nanoseconds += timer.nsecsElapsed();
    }
    const double keptUs = double(nanoseconds) / 1e3 / double(std::max<qint64>(state.iterations(), 1));
    const double fullUs = meanMicroseconds(std::min<qint64>(state.iterations(), 20), [&text] {
        benchmark::DoNotOptimize(TextCounts::counted(text, 0, text.size()));
    });
    state.counters["kept_us"] = keptUs;
    state.counters["reference_us"] = fullUs;
    state.counters["ratio"] = fullUs > 0 ? keptUs / fullUs : 0;
    state.SetLabel(QStringLiteral("%1 K characters; ref: a full count").arg(text.size() / 1024).toStdString());
}
BENCHMARK(BM_StatusBarCountsAfterAKeystroke5MB)->Unit(benchmark::kMicrosecond);
