/*
 * Drives the manual scheduler and executor step by step, with a virtual clock in place of waiting,
 * and then checks the timer-based scheduler against the real event loop. Time in the manual tests
 * moves only through advance(), so due times can be checked to the millisecond.
 */
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/Scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(ManualScheduler, FiresInDueOrderWithTheClockAtEachDueTime)
{
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    QList<std::pair<int, qint64>> fired;
    scheduler.schedule(300, [&] { fired.append({3, clock.monotonicMs()}); });
    scheduler.schedule(100, [&] {
        fired.append({1, clock.monotonicMs()});
        // The delay counts from the clock at the time of the call, 100, so this is due at 150 and
        // still fires within the same advance(250).
        scheduler.schedule(50, [&] { fired.append({2, clock.monotonicMs()}); });
    });
    const auto cancelled = scheduler.schedule(200, [&] { fired.append({9, 0}); });
    scheduler.cancel(cancelled);
    // Cancelling an id that was never handed out has no effect.
    scheduler.cancel(12345);
    scheduler.advance(250);
    EXPECT_EQ(fired, (QList<std::pair<int, qint64>>{{1, 100}, {2, 150}}));
    EXPECT_EQ(clock.monotonicMs(), 250);
    EXPECT_EQ(scheduler.nextDelay(), 50);
    scheduler.advance(50);
    EXPECT_EQ(fired.size(), 3);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(ManualScheduler, DebounceByCancelAndRestart)
{
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    int builds = 0;
    // Zero stands for "nothing pending", so the first cancel() in the loop must not touch a task.
    Scheduler::TaskId pending = 0;
    for (int i = 0; i < 10; ++i) {
        scheduler.cancel(pending);
        // Each task is cancelled 500 ms into its 1500. The last is scheduled at 4500 and due at
        // 6000; the loop ends at 5000, so 999 more is one short.
        pending = scheduler.schedule(1500, [&] { ++builds; });
        scheduler.advance(500);
    }
    EXPECT_EQ(builds, 0);
    scheduler.advance(999);
    EXPECT_EQ(builds, 0);
    scheduler.advance(1);
    EXPECT_EQ(builds, 1);
}

TEST(ManualExecutor, RunsJobsWhenToldAndDropsOnesForDeadContexts)
{
    ManualExecutor executor;
    QList<int> order;
    auto *gone = new QObject;
    QObject alive;
    executor.runInBackground([&] {
        order.append(1);
        executor.runOnMain(&alive, [&] { order.append(2); });
    });
    executor.runOnMain(gone, [&] { order.append(9); });
    delete gone;
    EXPECT_TRUE(order.isEmpty());
    // Three jobs are taken: the background one, the one dropped with its deleted context, and the
    // one queued while runAll() was already running.
    EXPECT_EQ(executor.runAll(), 3);
    EXPECT_EQ(order, (QList<int>{1, 2}));
}

TEST(TimerScheduler, RealTimersFireAndCancel)
{
    TimerScheduler scheduler;
    int fired = 0;
    scheduler.schedule(1, [&] { ++fired; });
    // Adds 10 rather than 1, so a cancelled task that fired anyway would show in the total.
    scheduler.cancel(scheduler.schedule(1, [&] { fired += 10; }));
    QElapsedTimer timer;
    timer.start();
    while (fired == 0 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Gives a timer that wrongly survived cancel() another chance to fire before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
}
