#include "BenchStore.h"
#include "BenchSupport.h"
#include "Tovel/Window/SplitPaneHeaderView.h"
#include "TovelStore/VaultStore.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A store holding a generated vault's notes, with two tabs open and the split on the first.
struct HeaderRig : BenchStore {

    explicit HeaderRig(int noteCount)
    {
        open(BenchSupport::vault(noteCount));
        const QList<TovelNote> &notes = BenchSupport::loadedNotes(noteCount);
        store->setNotes(store->sorted(notes), false);
        store->setOpenTabs({notes.at(0).id(), notes.at(1).id()});
        store->assignSelectedNoteID(notes.at(1).id());
        store->assignSplitNoteID(notes.at(0).id());
        store->assignIsSplit(true);
    }
};

// Opening the pane menu: its two sections built from the store and the menu laid out and shown.
void BM_SplitPaneHeaderMenu(benchmark::State &state)
{
    HeaderRig rig(int(state.range(0)));
    SplitPaneHeaderView header(*rig.store, rig.store->notesByID().value(rig.store->openTabs().at(0)));
    BenchSupport::resetPeakMemory();
    qsizetype items = 0;
    for (auto _ : state) {
        std::unique_ptr<QMenu> menu(header.makeMenu());
        menu->popup(QPoint(0, 0));
        menu->hide();
        items = menu->actions().size();
    }
    state.counters["items"] = double(items);
    BenchSupport::reportPeakMemory(state);
}

// The reference: Qt's own menu filled with the same number of ready-made titles, shown the same way.
void BM_SplitPaneHeaderMenuQtReference(benchmark::State &state)
{
    HeaderRig rig(int(state.range(0)));
    QStringList titles;
    for (const TovelNote &note : rig.store->notesSortedByTitle())
        titles.append(note.title());
    BenchSupport::resetPeakMemory();
    for (auto _ : state) {
        QMenu menu;
        menu.addSection(QStringLiteral("Open"));
        menu.addAction(titles.value(0));
        menu.addSection(QStringLiteral("Vault"));
        for (const QString &title : std::as_const(titles))
            menu.addAction(title);
        menu.popup(QPoint(0, 0));
        menu.hide();
    }
    BenchSupport::reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_SplitPaneHeaderMenu)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitPaneHeaderMenuQtReference)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
