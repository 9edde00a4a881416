#include "BenchStore.h"
#include "BenchSupport.h"
#include "Tovel/Inspector/NoteInspectorModel.h"
#include "Tovel/Inspector/NoteInspectorView.h"
#include "TovelCore/Markdown/BacklinkQuote.h"
#include "TovelStore/VaultStore.h"
#include "VaultGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int generatedNotes = 9000;
constexpr int linkingNotes = 1000;
const QString hubId = QStringLiteral("Hub.md");
const QString longNoteId = QStringLiteral("Five thousand lines.md");

// A real store on a 10,000-note vault: 9,000 generated notes, 1,000 notes that link to "Hub" far
// down their text (so every quote scans its note), the hub and a 5,000-line note. The mention scan
// has run, so an evaluation answers from the store's cache as it does once the panel is shown.
struct InspectorRig : BenchStore {
    QString root;

    InspectorRig()
    {
        root = folder.filePath(QStringLiteral("vault"));
        VaultGenerator::generate(root, generatedNotes);
        QDir().mkpath(root + QStringLiteral("/Linkers"));
        QString filler;
        for (int line = 0; line < 40; ++line)
            filler += QStringLiteral("A line of ordinary prose that mentions nothing in particular, number %1.\n").arg(line);
        for (int i = 0; i < linkingNotes; ++i)
            write(QStringLiteral("Linkers/Linker %1.md").arg(i), (filler + QStringLiteral("\nSee [[Hub]] for the overview.\n")).toUtf8());
        write(hubId, QByteArrayLiteral("# Hub\n\nThe centre.\n"));
        write(longNoteId, BenchSupport::longNote(5000).toUtf8());
        open(root);
        store->reloadNotes();
        store->rebuildDerivedIndexes();
        executor.runAll();
        store->unlinkedMentions(note(hubId));
        executor.runAll();
        QCoreApplication::processEvents();
    }

    TovelNote note(const QString &id) const { return store->notesByID().value(id); }

    void write(const QString &id, const QByteArray &data) const
    {
        QFile file(root + QLatin1Char('/') + id);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(id));
        file.write(data);
    }
};

InspectorRig &rig()
{
    static InspectorRig instance;
    return instance;
}

void evaluate(benchmark::State &state, VaultStore::InspectorTab tab, const QString &id)
{
    InspectorRig &r = rig();
    r.store->setInspectorTab(tab);
    r.store->setIsInspectorShown(true);
    const TovelNote note = r.note(id);
    for (auto _ : state) {
        NoteInspectorView view(*r.store, note);
        benchmark::DoNotOptimize(view.content());
    }
}

// The backlinks tab of a note with 1,000 backlinks: one evaluation (lists, quotes, rows).
void BM_InspectorBacklinksTab(benchmark::State &state)
{
    evaluate(state, VaultStore::InspectorTab::backlinks, hubId);
    state.SetLabel("1,000 backlinks in 10,000 notes");
}
BENCHMARK(BM_InspectorBacklinksTab)->Unit(benchmark::kMillisecond);

// Reference: the same tab's data alone, the backlink list and the 1,000 quotes, with no widgets.
void BM_InspectorBacklinksData(benchmark::State &state)
{
    InspectorRig &r = rig();
    const TovelNote hub = r.note(hubId);
    for (auto _ : state) {
        const QList<TovelNote> notes = NoteInspectorModel::backlinkNotes(NoteInspectorModel::linkingNotes(r.store->index(), r.store->notesByID(), hub));
        qsizetype quoted = 0;
        for (const TovelNote &n : notes)
            quoted += BacklinkQuote::line(hub.title(), n.indexedText()).has_value();
        benchmark::DoNotOptimize(quoted);
    }
}
BENCHMARK(BM_InspectorBacklinksData)->Unit(benchmark::kMillisecond);

// The outline tab of a 5,000-line note.
void BM_InspectorOutlineTab(benchmark::State &state)
{
    evaluate(state, VaultStore::InspectorTab::outline, longNoteId);
    state.SetLabel("5,000-line note");
}
BENCHMARK(BM_InspectorOutlineTab)->Unit(benchmark::kMillisecond);

} // namespace
