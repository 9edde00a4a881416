/*
 * Times the force layout, one tick at a time and settled in full, and the building of the two note
 * graphs at growing sizes. The layouts run on a synthetic ring, so their load depends on the body
 * count alone. The graphs are built from loaded notes around the note with the highest link
 * degree, and their index and lookups are prepared before timing starts.
 */
#include "BenchSupport.h"
#include "TovelCore/Graph/ForceLayout.h"
#include "TovelCore/Graph/LocalGraph.h"
#include "TovelCore/Graph/NoteWebGraph.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Support/Preferences.h"

#include <benchmark/benchmark.h>

namespace {

// A ring of bodies with a chord across every fourth: about two springs per body.
ForceLayout<QString> ringLayout(int count)
{
    QList<QString> ids;
    for (int i = 0; i < count; ++i)
        ids.append(QString::number(i));
    QList<ForceLayout<QString>::Link> links;
    for (int i = 0; i < count; ++i) {
        // The modulo closes the ring. With 100 bodies there are 100 ring links and 25 chords, and
        // body 0 is tied to 1, 99 and 50.
        links.append({ids[i], ids[(i + 1) % count], 124});
        if (i % 4 == 0)
            links.append({ids[i], ids[(i + count / 2) % count], 124});
    }
    ForceLayout<QString> layout(ids, [](const QString &) { return 34.0; }, links, ids.value(0), {},
                                [](const QString &id) { return id == u"0" ? 0.0 : 155.0; });
    layout.setBoundsHalfWidth(330);
    layout.setBoundsHalfHeight(250);
    layout.setOrbitAspect(1.32);
    return layout;
}

// The note with the most links into it: a busy centre for the graphs.
const TovelNote &busiestNote(const QList<TovelNote> &notes, const NoteIndex &index)
{
    // The list must not be empty, and the result refers into it, so the list has to outlive the
    // result.
    const TovelNote *best = &notes.first();
    // Starting below zero lets a note without links win when no other has one. The strict
    // comparison below keeps the earliest on a tie: degrees 2, 5, 5 pick the second note.
    int bestDegree = -1;
    for (const TovelNote &note : notes) {
        // Degrees are keyed by lowercased title, so notes that share a title share a degree, and a
        // title missing from the table counts as 0.
        const int degree = index.linkDegreeByLowercasedTitle().value(note.title().toLower(), 0);
        if (degree > bestDegree) {
            best = &note;
            bestDegree = degree;
        }
    }
    return *best;
}

} // namespace

// One frame of the explore web's animation.
static void BM_ForceLayoutTick(benchmark::State &state)
{
    ForceLayout<QString> layout = ringLayout(int(state.range(0)));
    for (auto _ : state) {
        // The same layout is carried from pass to pass, so later ticks start from the positions
        // the earlier ones left.
        layout.tick();
        benchmark::DoNotOptimize(layout.bodies().data());
    }
    // This is the N against which the quadratic fit requested at registration is made.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ForceLayoutTick)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNSquared);

// Settling at once, as with reduced motion: at most 400 ticks.
static void BM_ForceLayoutSettle(benchmark::State &state)
{
    const ForceLayout<QString> fresh = ringLayout(int(state.range(0)));
    for (auto _ : state) {
        // Settling changes the layout, so each pass starts from an unsettled copy; the copying is
        // part of the measured time.
        ForceLayout<QString> layout = fresh;
        layout.settle();
        benchmark::DoNotOptimize(layout.bodies().data());
    }
}
BENCHMARK(BM_ForceLayoutSettle)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BM_LocalGraphBuild(benchmark::State &state)
{
    const QList<TovelNote> &notes = BenchSupport::loadedNotes(int(state.range(0)));
    const NoteIndex index(notes);
    const TovelNote &active = busiestNote(notes, index);
    const Preferences preferences{QString()};
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalGraph::build(active, notes, index, preferences));
}
BENCHMARK(BM_LocalGraphBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_NoteWebGraphBuild(benchmark::State &state)
{
    const QList<TovelNote> &notes = BenchSupport::loadedNotes(int(state.range(0)));
    const NoteIndex index(notes);
    // The builder takes its notes by id, so the table is filled once, outside the timing.
    QHash<QString, TovelNote> byId;
    for (const TovelNote &note : notes)
        byId.insert(note.id(), note);
    const QString centre = busiestNote(notes, index).id();
    NoteWebGraph::Options options;
    options.depth = 2;
    options.includeShared = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(NoteWebGraph::build(centre, byId, index, options));
}
BENCHMARK(BM_NoteWebGraphBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
