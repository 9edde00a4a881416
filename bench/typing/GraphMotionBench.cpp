#include "BenchWindow.h"

#include "Tovel/Graph/ExploreView.h"
#include "Tovel/Graph/ExploreWebArea.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

// A hub with neighbours in every zone of the local graph, and notes around them for the explore
// web's second ring (the web shows at most 30).
QList<std::pair<QString, QString>> graphVault()
{
    QList<std::pair<QString, QString>> files;
    QString hub = QStringLiteral("# Hub\n\n");
    for (int i = 0; i < 8; ++i) {
        hub += QStringLiteral("See [[Child %1]].\n").arg(i);
        files.append({QStringLiteral("Topic/Child %1.md").arg(i),
                      QStringLiteral("Back to [[Hub]], [[Child %1]] and [[Far %2]].\n").arg((i + 1) % 8).arg(i)});
        files.append({QStringLiteral("Parent %1.md").arg(i), QStringLiteral("Leads to [[Hub]].\n")});
        files.append({QStringLiteral("Topic/Sibling %1.md").arg(i), QStringLiteral("Near [[Child %1]].\n").arg(i)});
        files.append({QStringLiteral("Far %1.md").arg(i), QStringLiteral("Out past [[Child %1]].\n").arg(i)});
    }
    files.append({QStringLiteral("Topic/Hub.md"), hub});
    return files;
}

BenchWindow &window()
{
    static BenchWindow *shared = new BenchWindow(graphVault());
    return *shared;
}

// Runs the event loop for `ms` of wall time; returns the main thread's CPU time it took.
double cpuOver(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const double before = BenchWindow::threadCpuMs();
    loop.exec();
    return BenchWindow::threadCpuMs() - before;
}

// Main-thread CPU between one paint of the explore web and the next: the cost of one frame of
// its animation, the step that moved it included.
struct FrameMeter : QObject {
    double last = -1;
    QList<double> frames;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const double now = BenchWindow::threadCpuMs();
            if (last >= 0)
                frames.append(now - last);
            last = now;
        }
        return false;
    }
};

} // namespace

// The window with the local graph panel shown and nothing happening: the share of a core its
// thread spends while the chips drift, and beside it the same window with the panel hidden (the
// editor's caret still blinking). The panel's own share is the difference (target: 1 %).
static void BM_GraphPanelIdle(benchmark::State &state)
{
    BenchWindow &bench = window();
    bench.open(QStringLiteral("Topic/Hub.md"));
    double share = 0;
    double without = 0;
    for (auto _ : state) {
        bench.app().store().setIsGraphShown(false);
        BenchWindow::runUntilIdle(300);
        cpuOver(1000);
        without = cpuOver(3000) / 3000.0;
        bench.app().store().setIsGraphShown(true);
        BenchWindow::runUntilIdle(300);
        cpuOver(1000);
        share = cpuOver(3000) / 3000.0;
    }
    bench.app().store().setIsGraphShown(false);
    BenchWindow::runUntilIdle(300);
    state.counters["core_percent"] = share * 100;
    state.counters["without_panel_core_percent"] = without * 100;
    state.counters["panel_core_percent"] = (share - without) * 100;
}
BENCHMARK(BM_GraphPanelIdle)->Unit(benchmark::kMillisecond)->Iterations(1);

// The explore web settling after it opens: the main-thread CPU of each frame of its animation
// (target: 16 ms for the longest), and the share of a core once it has settled (target: 1 %).
static void BM_ExploreAnimationFrames(benchmark::State &state)
{
    BenchWindow &bench = window();
    bench.open(QStringLiteral("Topic/Hub.md"));
    double longest = 0;
    double mean = 0;
    double settled = 0;
    qsizetype count = 0;
    for (auto _ : state) {
        FrameMeter meter;
        bench.app().store().toggleExplore();
        ExploreView *explore = nullptr;
        QElapsedTimer wait;
        wait.start();
        while (!explore && wait.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            for (ExploreView *view : bench.app().mainWindow().findChildren<ExploreView *>())
                if (view->isVisible())
                    explore = view;
        }
        if (!explore) {
            state.SkipWithError("the explore web never showed");
            return;
        }
        explore->area()->installEventFilter(&meter);
        // The loop sleeps in the dispatcher between frames as the window's own loop does:
        // processEvents with a time limit drops WaitForMoreEvents and polls, and its polling
        // would be counted in every frame. A single-shot timer bounds the wait and wakes it.
        QTimer cutOff;
        cutOff.setSingleShot(true);
        cutOff.start(int(std::max<qint64>(1, 30000 - wait.elapsed())));
        while (explore->isStepping() && cutOff.isActive())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        explore->area()->removeEventFilter(&meter);
        // The first paint lays the web out and is not a frame of the animation.
        if (!meter.frames.isEmpty())
            meter.frames.removeFirst();
        count = meter.frames.size();
        longest = count ? *std::max_element(meter.frames.cbegin(), meter.frames.cend()) : 0;
        mean = 0;
        for (double frame : std::as_const(meter.frames))
            mean += frame;
        mean = count ? mean / double(count) : 0;
        settled = cpuOver(2000) / 2000.0;
        bench.app().store().closeExplore();
        BenchWindow::runUntilIdle(300);
    }
    state.counters["frames"] = double(count);
    state.counters["longest_frame_ms"] = longest;
    state.counters["mean_frame_ms"] = mean;
    state.counters["settled_core_percent"] = settled * 100;
}
BENCHMARK(BM_ExploreAnimationFrames)->Unit(benchmark::kMillisecond)->Iterations(1);
