#include "BenchStore.h"
#include "BenchSupport.h"
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"
#include "Tovel/Sidebar/SidebarView.h"
#include "TovelCore/Search/SearchOccurrences.h"
#include "WorkerThreadExecutor.h"

#include <QElapsedTimer>
#include <QMenu>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <memory>
#include <time.h>

namespace {

// A real store over a generated vault of `noteCount` notes, loaded, indexed and searchable, with
// the background work run by hand until none is left.
struct NavigationRig : BenchStore {
    explicit NavigationRig(int noteCount)
    {
        open(BenchSupport::vault(noteCount));
        store->reloadNotes();
        executor.runAll();
        scheduler.advance(10000);
        executor.runAll();
    }
    ~NavigationRig() { store.reset(); }

    // The store's full-text answer for `query`, as the switcher would receive it.
    QList<SearchIndex::Result> fullText(const QString &query)
    {
        QList<SearchIndex::Result> answer;
        store->fullTextResults(query, [&answer](QList<SearchIndex::Result> results) { answer = std::move(results); });
        executor.runAll();
        return answer;
    }
};

NavigationRig &rig(int noteCount)
{
    static std::map<int, std::unique_ptr<NavigationRig>> rigs;
    auto &slot = rigs[noteCount];
    if (!slot)
        slot = std::make_unique<NavigationRig>(noteCount);
    return *slot;
}

const QStringList &queries()
{
    static const QStringList list{QStringLiteral("gard"), QStringLiteral("garde"), QStringLiteral("garden")};
    return list;
}

// A real store over a generated vault with its background work on worker threads, as in the
// application: the main thread only runs what is handed back to it, and waits, untimed by its CPU
// clock, while the workers are busy, as the application's event loop idles.
struct SwitcherRig : BenchStore {
    WorkerThreadExecutor workers;

    explicit SwitcherRig(int noteCount)
    {
        jobs = &workers;
        open(BenchSupport::vault(noteCount));
        store->reloadNotes();
        settle();
        scheduler.advance(10000);
        settle();
    }
    // The store goes before the workers its last jobs may still run on.
    ~SwitcherRig() { store.reset(); }

    // Runs what the workers hand back until none is left; answers the longest of those main-thread
    // slices in the main thread's CPU milliseconds.
    double settle()
    {
        double longest = 0;
        for (;;) {
            if (workers.waitForMainWork()) {
                const double start = threadCpuMs();
                workers.runNextMain();
                longest = std::max(longest, threadCpuMs() - start);
                continue;
            }
            if (store->hasPendingDerivedRebuild()) {
                scheduler.advance(VaultStore::derivedRebuildDelayMs);
                continue;
            }
            return longest;
        }
    }

    QList<SearchIndex::Result> fullText(const QString &query)
    {
        QList<SearchIndex::Result> answer;
        store->fullTextResults(query, [&answer](QList<SearchIndex::Result> results) { answer = std::move(results); });
        settle();
        return answer;
    }

    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
};

SwitcherRig &switcherRig(int noteCount)
{
    static std::map<int, std::unique_ptr<SwitcherRig>> rigs;
    auto &slot = rigs[noteCount];
    if (!slot)
        slot = std::make_unique<SwitcherRig>(noteCount);
    return *slot;
}

// One keystroke in the quick stage, everything the main thread does for it: the field's text
// changes, the title rows ranked on a worker are adopted and drawn, and after the pause the text
// rows, counted on a worker, are adopted and drawn. The full-text answers are fetched beforehand,
// so that the database's share is left out. The CPU column is the main thread's alone ("cpu_ms"
// per keystroke, "longest_slice_ms" the longest single hand-over). Target: 4 ms at 50,000 notes.
void BM_QuickSwitcherKeystroke(benchmark::State &state)
{
    SwitcherRig &r = switcherRig(int(state.range(0)));
    QHash<QString, QList<SearchIndex::Result>> answers;
    for (const QString &query : queries())
        answers.insert(query, r.fullText(query));
    r.store->setOverlayQuery(QString());
    QuickSwitcherView view(*r.store, r.scheduler);
    view.setFullTextSource([&answers](const QString &query, std::function<void(QList<SearchIndex::Result>)> done) {
        done(answers.value(query));
    });
    view.show();
    r.settle();
    int next = 0;
    double cpuMs = 0;
    double longestSliceMs = 0;
    for (auto _ : state) {
        const double start = SwitcherRig::threadCpuMs();
        double slice = SwitcherRig::threadCpuMs();
        r.store->setOverlayQuery(queries().at(next++ % queries().size()));
        longestSliceMs = std::max(longestSliceMs, SwitcherRig::threadCpuMs() - slice);
        longestSliceMs = std::max(longestSliceMs, r.settle());
        slice = SwitcherRig::threadCpuMs();
        r.scheduler.advance(QuickSwitcherView::passPauseMs);
        longestSliceMs = std::max(longestSliceMs, SwitcherRig::threadCpuMs() - slice);
        longestSliceMs = std::max(longestSliceMs, r.settle());
        cpuMs += SwitcherRig::threadCpuMs() - start;
        benchmark::DoNotOptimize(view.textHits().size());
    }
    state.counters["cpu_ms"] = cpuMs / double(std::max<qint64>(state.iterations(), 1));
    state.counters["longest_slice_ms"] = longestSliceMs;
    state.counters["target_ms"] = 4;
    state.SetLabel(QStringLiteral("%1 title rows, %2 text rows").arg(view.titleHits().size()).arg(view.textHits().size()).toStdString());
}

// What the all stage does off the main thread for one answer: every matching line of up to 120
// notes.
void BM_QuickSwitcherGrouping(benchmark::State &state)
{
    NavigationRig &r = rig(int(state.range(0)));
    const QString query = queries().last();
    QStringList bodies;
    for (const SearchIndex::Result &result : r.fullText(query))
        bodies.append(r.store->notesByID().value(result.id).body);
    qint64 occurrences = 0;
    for (auto _ : state) {
        occurrences = 0;
        for (const QString &body : bodies)
            occurrences += SearchOccurrences::scan(query, body).size();
        benchmark::DoNotOptimize(occurrences);
    }
    state.SetLabel(QStringLiteral("%1 notes, %2 lines").arg(bodies.size()).arg(occurrences).toStdString());
}

// The tag and folder choices worked out when the switcher opens.
void BM_QuickSwitcherFilterChoices(benchmark::State &state)
{
    NavigationRig &r = rig(int(state.range(0)));
    QStringList paths;
    for (const TovelNote &note : r.store->notes())
        paths.append(note.relativePath);
    QuickSwitcherView::FilterChoices choices;
    for (auto _ : state) {
        choices = QuickSwitcherView::FilterChoices::make(r.store->index().tagCounts(), r.store->index().tagDisplayNames(), paths);
        benchmark::DoNotOptimize(choices.tags.size());
    }
    state.SetLabel(QStringLiteral("%1 tags, %2 folders offered").arg(choices.tags.size()).arg(choices.folders.size()).toStdString());
}

// The sidebar's menu for one note, built as a right click builds it: moves to every folder, every
// tag, the link candidates, the applications that open the file. "reference_us" is a QMenu with
// the same entries added as plain texts, built as often in the same run.
void BM_SidebarNoteMenu(benchmark::State &state)
{
    NavigationRig &r = rig(int(state.range(0)));
    SidebarView sidebar(*r.store);
    const TovelNote note = r.store->notesSortedByTitle().at(r.store->notes().size() / 2);
    QList<QPair<QString, QStringList>> shape;
    qint64 nanoseconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        std::unique_ptr<QMenu> menu(sidebar.noteMenu(note));
        nanoseconds += timer.nsecsElapsed();
        if (shape.isEmpty()) {
            for (QAction *action : menu->actions()) {
                QStringList entries;
                if (QMenu *sub = action->menu())
                    for (QAction *entry : sub->actions())
                        entries.append(entry->text());
                shape.append({action->text(), entries});
            }
        }
    }
    const qint64 runs = std::max<qint64>(state.iterations(), 1);
    timer.start();
    qint64 entries = 0;
    for (qint64 i = 0; i < runs; ++i) {
        QMenu menu;
        for (const auto &[title, subEntries] : shape) {
            if (subEntries.isEmpty() && title.isEmpty()) {
                menu.addSeparator();
                continue;
            }
            if (subEntries.isEmpty()) {
                menu.addAction(title);
                continue;
            }
            QMenu *sub = menu.addMenu(title);
            for (const QString &entry : subEntries)
                sub->addAction(entry);
            entries += subEntries.size();
        }
    }
    const double menuUs = double(nanoseconds) / 1e3 / double(runs);
    const double referenceUs = double(timer.nsecsElapsed()) / 1e3 / double(runs);
    state.counters["menu_us"] = menuUs;
    state.counters["reference_us"] = referenceUs;
    state.counters["ratio"] = referenceUs > 0 ? menuUs / referenceUs : 0;
    state.SetLabel(QStringLiteral("%1 submenu entries; ref: plain QMenu").arg(entries / runs).toStdString());
}

} // namespace

BENCHMARK(BM_QuickSwitcherKeystroke)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSwitcherGrouping)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSwitcherFilterChoices)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SidebarNoteMenu)->Arg(10000)->Unit(benchmark::kMillisecond);
