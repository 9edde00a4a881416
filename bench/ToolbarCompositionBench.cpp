/*
 * Times one toolbar composition pass, which reads the window, looks up the centre spacer's frame
 * and solves the layout, against a plain Qt walk of the same widget tree. Both benchmarks share
 * one window, built by whichever asks first, so its set-up stays outside the timed loops. The pass
 * also reports the widget count, the size of tree its time belongs to.
 */
#include "Shared/UIComponents/Toolbar.h"
#include "Shared/UIComponents/ToolbarComposerAnchor.h"
#include "Shared/UIComponents/ToolbarComposerSpacer.h"
#include "Shared/UIComponents/ToolbarComposition.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A shown window with a 40-item tool bar and a content tree of about 13,700 widgets, eight deep.
struct BenchWindow {
    BenchWindow()
    {
        window.resize(1400, 800);
        auto *bar = new QToolBar(&window);
        bar->setMovable(false);
        window.addToolBar(bar);
        new QToolBarToolbar(bar, &window);
        QStringList centre, trail;
        for (int i = 0; i < 40; ++i) {
            const QString id = QStringLiteral("item.%1").arg(i);
            // Runs before item 10's own action is added, so the spacer sits between items 9 and
            // 10.
            if (i == 10)
                bar->addAction(ToolbarComposerSpacer::centre(composition.get(), bar));
            QAction *action = bar->addAction(QString::number(i));
            action->setObjectName(id);
            (i >= 6 && i < 10 ? centre : i >= 10 && i < 13 ? trail : QStringList()) << id;
        }
        composition->setSpec(ToolbarCompositionSpec(centre, {trail}));
        auto *content = new QWidget;
        grow(content, 0);
        new ToolbarComposerAnchor(ToolbarComposerRegion::content, content);
        window.setCentralWidget(content);
        window.show();
        // Handles the events queued by showing the window before a benchmark starts its loop.
        QApplication::processEvents();
    }

    static void grow(QWidget *parent, int depth)
    {
        if (depth == 8)
            return;
        // Six children each for the first three levels make 6 + 36 + 216 = 258 widgets; two each
        // for the next five add 13,392, so 13,650 lie below the content widget.
        for (int i = 0; i < (depth < 3 ? 6 : 2); ++i)
            grow(new QWidget(parent), depth + 1);
    }

    // Declared before the window so that it is constructed first and, in reverse order, would be
    // destroyed after it.
    std::unique_ptr<ToolbarComposition> composition =
        std::make_unique<ToolbarComposition>(ToolbarCompositionSpec{});
    QMainWindow window;
};

BenchWindow &benchWindow()
{
    // Built on the first call, since widgets need a running QApplication, and never deleted, so no
    // widget is destroyed after the application at exit.
    static BenchWindow *window = new BenchWindow;
    return *window;
}

} // namespace

// What one composition pass measures and solves.
static void BM_ToolbarCompositionPass(benchmark::State &state)
{
    BenchWindow &w = benchWindow();
    const Toolbar &toolbar = *Toolbar::of(&w.window);
    for (auto _ : state) {
        auto reading = ToolbarComposition::read(&w.window, w.composition->spec());
        const auto visibleIds = *toolbar.visibleItems();
        auto spacer = ToolbarComposition::itemFrame(ToolbarComposerSpacer::centreIdentifier, toolbar,
                                                    QSet<QString>(visibleIds.begin(), visibleIds.end()));
        benchmark::DoNotOptimize(spacer);
        // 1400 repeats the width the constructor gives the window; keep the two in step.
        benchmark::DoNotOptimize(ToolbarComposition::solve(*reading, w.composition->spec(), 1400, std::nullopt));
    }
    state.counters["widgets"] = double(w.window.findChildren<QWidget *>().size());
}
BENCHMARK(BM_ToolbarCompositionPass)->Unit(benchmark::kMicrosecond);

// Reference: Qt's own walk of the same window's widget tree.
static void BM_ToolbarCompositionTreeWalkReference(benchmark::State &state)
{
    BenchWindow &w = benchWindow();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.window.findChildren<QWidget *>().size());
}
BENCHMARK(BM_ToolbarCompositionTreeWalkReference)->Unit(benchmark::kMicrosecond);
