#include "Shared/SpecialCharacterKit/SpecialCharacterStore.h"
#include "Shared/SpecialCharacterKit/SpecialCharactersStrings.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPanel.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPanelController.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersView.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int largeSetSize = 10000;
const QString largeSetID = QStringLiteral("user.BENCH");

QStringList ideographs()
{
    QStringList entries;
    for (char32_t cp = 0x4E00; cp < 0x4E00 + largeSetSize; ++cp)
        entries.append(QString::fromUcs4(&cp, 1));
    return entries;
}

// Preferences holding one user set of 10,000 ideographs, chosen and shown as a grid.
std::unique_ptr<Preferences> largeSetDefaults()
{
    auto defaults = std::make_unique<Preferences>(QString());
    SpecialCharacterSet set{largeSetID, QStringLiteral("Large"), ideographs(), {}};
    defaults->setValue(SpecialCharacterStore::userSetsKey, SpecialCharacterSet::encodeList({set}));
    SpecialCharacterStore store(*defaults);
    store.setSelectedSetID(largeSetID);
    store.setDisplayMode(SpecialCharacterStore::DisplayMode::grid);
    return defaults;
}

// The palette showing the large set, drawn once.
struct ShownPalette {
    std::unique_ptr<Preferences> defaults = largeSetDefaults();
    SpecialCharacterStore store{*defaults};
    SpecialCharactersPanelController controller{SpecialCharactersStrings{}, store, defaults.get()};

    ShownPalette()
    {
        controller.showPanel();
        QCoreApplication::processEvents();
        controller.existingPanel()->repaint();
    }
};

// Qt's own view showing as many items as icons, the reference for the palette's grid.
struct ShownListWidget {
    QListWidget list;

    ShownListWidget()
    {
        list.setViewMode(QListView::IconMode);
        list.setGridSize(QSize(40, 40));
        list.setUniformItemSizes(true);
        list.setFont(QFont(list.font().family(), 20));
        for (const QString &entry : ideographs())
            list.addItem(entry);
        list.resize(300, 380);
        list.show();
        QCoreApplication::processEvents();
        list.repaint();
    }
};

} // namespace

// Opening the palette on a user set of 10,000 entries in the grid.
static void BM_SpecialCharactersPaletteShowLargeSet(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto defaults = largeSetDefaults();
        auto store = std::make_unique<SpecialCharacterStore>(*defaults);
        state.ResumeTiming();
        auto controller = std::make_unique<SpecialCharactersPanelController>(SpecialCharactersStrings{}, *store,
                                                                             defaults.get());
        controller->showPanel();
        QCoreApplication::processEvents();
        controller->existingPanel()->repaint();
        state.PauseTiming();
        state.counters["tiles"] = double(controller->view()->tiles().size());
        controller.reset();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpecialCharactersPaletteShowLargeSet)->Unit(benchmark::kMillisecond);

// The same number of items in Qt's own icon view.
static void BM_SpecialCharactersReferenceListWidgetShow(benchmark::State &state)
{
    for (auto _ : state) {
        ShownListWidget shown;
        benchmark::DoNotOptimize(shown.list.count());
        state.PauseTiming();
        shown.list.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpecialCharactersReferenceListWidgetShow)->Unit(benchmark::kMillisecond);

// One reorder in the large set, then the palette drawn again.
static void BM_SpecialCharactersPaletteRedrawAfterChange(benchmark::State &state)
{
    ShownPalette shown;
    SpecialCharactersPanel *panel = shown.controller.existingPanel();
    qsizetype from = 0;
    for (auto _ : state) {
        shown.store.moveCharacter(from, 1 - from, largeSetID);
        from = 1 - from;
        panel->repaint();
    }
}
BENCHMARK(BM_SpecialCharactersPaletteRedrawAfterChange)->Unit(benchmark::kMillisecond);

// The reorder alone, without a palette: the store's own share of the figure above (it writes
// the set back to the preferences).
static void BM_SpecialCharactersStoreMoveAlone(benchmark::State &state)
{
    auto defaults = largeSetDefaults();
    SpecialCharacterStore store(*defaults);
    qsizetype from = 0;
    for (auto _ : state) {
        store.moveCharacter(from, 1 - from, largeSetID);
        from = 1 - from;
    }
}
BENCHMARK(BM_SpecialCharactersStoreMoveAlone)->Unit(benchmark::kMillisecond);

// The same reorder in Qt's icon view.
static void BM_SpecialCharactersReferenceListWidgetRedrawAfterChange(benchmark::State &state)
{
    ShownListWidget shown;
    for (auto _ : state) {
        shown.list.insertItem(1, shown.list.takeItem(0));
        shown.list.repaint();
    }
}
BENCHMARK(BM_SpecialCharactersReferenceListWidgetRedrawAfterChange)->Unit(benchmark::kMillisecond);

// Scrolling the grid a page at a time through the large set: only the tiles in view are built.
static void BM_SpecialCharactersPaletteScrollPage(benchmark::State &state)
{
    ShownPalette shown;
    SpecialCharactersPanel *panel = shown.controller.existingPanel();
    QScrollBar *bar = shown.controller.view()->scrollArea()->verticalScrollBar();
    qsizetype most = 0;
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        panel->repaint();
        // The event loop lets go of the tiles scrolled away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        most = std::max(most, shown.controller.view()->tiles().size());
    }
    state.counters["most tiles"] = double(most);
}
BENCHMARK(BM_SpecialCharactersPaletteScrollPage)->Unit(benchmark::kMillisecond);
