/*
 * Times the focus row's refresh and the goal sheet's folder count against a bare word count of the
 * same text. Both benchmarks share one large store, built on first use. Each adds up its own timer
 * around the measured call and hands the sum to a report, which runs the reference as many times
 * and publishes both means and their ratio as counters.
 */
#include "BenchStore.h"
#include "BenchSupport.h"
#include "Tovel/Focus/TovelFocusChromeRow.h"
#include "Tovel/Goals/WritingGoalSheet.h"
#include "TovelCore/Daily/WordCount.h"
#include "TovelStore/VaultStore.h"
#include "VaultGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// This total includes the goal folder's notes, so the generator is asked for 9,000; the focus
// draft comes on top.
constexpr int vaultNotes = 10000;
constexpr int folderNotes = 1000;
const QString goalFolder = QStringLiteral("Goal folder");
const QString draftId = QStringLiteral("Focus draft.md");

QString words(int count)
{
    const QStringList pool = {QStringLiteral("the"), QStringLiteral("quiet"), QStringLiteral("river"),
                              QStringLiteral("ran"), QStringLiteral("on,"), QStringLiteral("Ünïcode"),
                              QStringLiteral("words."), QStringLiteral("**bold**")};
    QString text;
    // The eight pool words average about six characters with their separator, so seven per word
    // leaves room: 100,000 words need some 600,000 of the 700,000 reserved.
    text.reserve(count * 7);
    for (int i = 0; i < count; ++i) {
        text += pool.at(i % pool.size());
        // A line ends after 40 words, which is five full rounds of the pool.
        text += (i % 40 == 39) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

// A store on a generated vault of 9,000 notes plus a folder of 1,000, with a note in focus mode
// whose editor holds a 100,000-word draft.
struct FocusRig : BenchStore {
    QString root;
    QString draft = words(100000);

    FocusRig()
    {
        root = folder.filePath(QStringLiteral("vault"));
        VaultGenerator::generate(root, vaultNotes - folderNotes);
        QDir().mkpath(root + QLatin1Char('/') + goalFolder);
        // Lengths run from 300 to 499 words and repeat after 200 notes, which makes 399,500 words
        // written in the folder.
        for (int i = 0; i < folderNotes; ++i)
            write(goalFolder + QStringLiteral("/Note %1.md").arg(i), words(300 + i % 200).toUtf8());
        // The stored body has four words, so a refresh is costly only if it counts the live draft
        // registered below.
        write(draftId, "A short stored body.\n");
        open(root);
        // Queued work is run after the reload and again after the selection, so the notes are in
        // place before the draft is selected, and the selection is settled before focus is
        // toggled.
        store->reloadNotes();
        executor.runAll();
        store->setSelectedNoteID(draftId);
        executor.runAll();
        store->toggleFocus();
        store->registerLiveDraft(draft, draftId);
    }
    // The store is released here, while the draft and the base's other members still exist.
    ~FocusRig() { store.reset(); }

    void write(const QString &id, const QByteArray &data) const
    {
        QFile file(root + QLatin1Char('/') + id);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(id));
        file.write(data);
    }
};

FocusRig &rig()
{
    // The benchmark library may call a function several times to settle its iteration count; the
    // static keeps those calls, and the second benchmark, from generating the vault again.
    static FocusRig shared;
    return shared;
}

double meanMicroseconds(qint64 runs, const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (qint64 i = 0; i < runs; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e3 / double(std::max<qint64>(runs, 1));
}

// Call this after the timed loop, when the iteration count is final. For example, 4,000,000 ns
// over 10 iterations gives 400 us; with a reference of 320 us the ratio is 1.25. A reference of
// zero gives a ratio of 0 instead of a division by zero.
void report(benchmark::State &state, qint64 nanoseconds, const std::function<void()> &reference, const QString &what)
{
    const double us = double(nanoseconds) / 1e3 / double(std::max<qint64>(state.iterations(), 1));
    const double referenceUs = meanMicroseconds(state.iterations(), reference);
    state.counters["us"] = us;
    state.counters["reference_us"] = referenceUs;
    state.counters["ratio"] = referenceUs > 0 ? us / referenceUs : 0;
    state.SetLabel(what.toStdString());
}

} // namespace

// The focus row refreshed as at every keystroke: the draft's words are counted again each time.
// The reference is the word count alone over the same draft.
static void BM_FocusChromeRowRefreshLargeDraft(benchmark::State &state)
{
    FocusRig &r = rig();
    TovelFocusChromeRow row(*r.store, *r.preferences);
    row.resize(900, row.height());
    row.show();
    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        timer.start();
        row.refresh();
        nanoseconds += timer.nsecsElapsed();
    }
    const QString draft = r.draft;
    report(state, nanoseconds, [&draft] { benchmark::DoNotOptimize(WordCount::count(draft)); },
           QStringLiteral("100,000-word draft; ref: WordCount::count alone"));
}
BENCHMARK(BM_FocusChromeRowRefreshLargeDraft)->Unit(benchmark::kMillisecond);

// The goal sheet's count for a folder of 1,000 notes in a vault of 10,000. The reference counts
// the same notes' bodies directly.
static void BM_WritingGoalSheetFolderCount(benchmark::State &state)
{
    FocusRig &r = rig();
    const auto prompt = VaultStore::WritingGoalPrompt::folder(goalFolder);
    QStringList bodies;
    for (const TovelNote &note : r.store->notes())
        if (note.id().startsWith(goalFolder + QLatin1Char('/')))
            bodies.append(note.body);
    // With another count the sheet and the reference would measure different work, so the run ends
    // here.
    if (bodies.size() != folderNotes)
        qFatal("the folder holds %d notes", int(bodies.size()));
    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(WritingGoalSheet::current(*r.store, prompt));
        nanoseconds += timer.nsecsElapsed();
    }
    report(state, nanoseconds,
           [&bodies] {
               int total = 0;
               for (const QString &body : bodies)
                   total += WordCount::count(body);
               benchmark::DoNotOptimize(total);
           },
           QStringLiteral("1,000 of 10,000 notes; ref: counting the bodies alone"));
}
BENCHMARK(BM_WritingGoalSheetFolderCount)->Unit(benchmark::kMillisecond);
