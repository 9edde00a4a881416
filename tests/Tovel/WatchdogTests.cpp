/*
 * Feeds a watchdog ticks by hand, each with its delay, its time and the windows open at that
 * moment, and reads back two running records: the stalls and the window census. A separate table
 * checks which windows count as editors. The last test starts the real timer, which needs the
 * event loop to run before its ticks arrive.
 */
#include "Tovel/Menus/TovelWatchdog.h"

#include "ShellTestSupport.h"

#include <QTest>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>

namespace {

// The other times are offsets from this fixed UTC moment, so neither the machine's clock nor its
// time zone affects a result.
const QDateTime start(QDate(2025, 3, 2), QTime(9, 5), Qt::UTC);

// An editor window as the window choice sees it.
WindowChoice::State editorWindow()
{
    WindowChoice::State state;
    state.canBecomeMain = true;
    state.hasContentView = true;
    state.width = 900;
    state.isResizable = true;
    state.isVisible = true;
    return state;
}

} // namespace

TEST(TovelWatchdog, TicksQueuedBehindABlockedMainThreadAreMeasuredOneByOne)
{
    TovelWatchdog watchdog;
    // Blocked for 2 seconds: the ticks sent meanwhile arrive together, each with its own delay.
    const QDateTime released = start.addSecs(2);
    for (int i = 0; i < 8; ++i)
        watchdog.tick(2.0 - 0.25 * i, released, {});
    // The delays run from 2.0 down to 0.25 in quarters, and the eighth lies under the threshold of
    // 0.5. The other seven add up to 8.75.
    EXPECT_EQ(watchdog.stalls().count, 7);
    EXPECT_DOUBLE_EQ(watchdog.stalls().total, 2.0 + 1.75 + 1.5 + 1.25 + 1.0 + 0.75 + 0.5);
    EXPECT_DOUBLE_EQ(watchdog.stalls().worst, 2.0);
    EXPECT_EQ(watchdog.stalls().lastAt, released);

    // The threshold itself counts; just below it does not.
    TovelWatchdog edge;
    edge.tick(0.49, start, {});
    EXPECT_EQ(edge.stalls(), StallLog{});
    edge.tick(0.5, start.addSecs(1), {});
    EXPECT_EQ(edge.stalls(), (StallLog{1, 0.5, 0.5, start.addSecs(1)}));
    // A short delay after a stall leaves the time of the last stall alone.
    edge.tick(0.3, start.addSecs(2), {});
    EXPECT_EQ(edge.stalls().lastAt, start.addSecs(1));
}

TEST(TovelWatchdog, EditorLikeWindows)
{
    // Builds a state that differs from a good editor window in just the given change, so each row
    // of the table tests that one property.
    const auto with = [](auto change) {
        WindowChoice::State state = editorWindow();
        change(state);
        return state;
    };
    const struct {
        const char *what;
        WindowChoice::State state;
        // The width must be more than 400, not equal to it. A hidden window counts if it is
        // miniaturised, and being called an editor scene doesn't make up for a width of 300.
        bool editorLike;
    } cases[] = {
        {"editor window", editorWindow(), true},
        {"panel", with([](auto &s) { s.isPanel = true; }), false},
        {"400 wide", with([](auto &s) { s.width = 400; }), false},
        {"401 wide", with([](auto &s) { s.width = 401; }), true},
        {"fixed size", with([](auto &s) { s.isResizable = false; }), false},
        {"hidden", with([](auto &s) { s.isVisible = false; }), false},
        {"miniaturised", with([](auto &s) { s.isVisible = false; s.isMiniaturized = true; }), true},
        {"no content", with([](auto &s) { s.hasContentView = false; }), false},
        {"cannot become main", with([](auto &s) { s.canBecomeMain = false; }), false},
        {"launcher-sized but called an editor", with([](auto &s) { s.isEditorScene = true; s.width = 300; }), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TovelWatchdog::editorLikeCount({c.state}), c.editorLike ? 1 : 0) << c.what;
    // The panel from the table stands between two editor windows and is passed over, which leaves
    // 2.
    EXPECT_EQ(TovelWatchdog::editorLikeCount({editorWindow(), cases[1].state, editorWindow()}), 2);
}

TEST(TovelWatchdog, ASecondEditorWindowIsRememberedForGood)
{
    TovelWatchdog watchdog;
    watchdog.tick(0, start, {editorWindow()});
    EXPECT_EQ(watchdog.census(), (WindowCensus{1, std::nullopt}));
    watchdog.tick(0, start.addSecs(1), {editorWindow(), editorWindow()});
    watchdog.tick(0, start.addSecs(2), {editorWindow()});
    watchdog.tick(0, start.addSecs(3), {editorWindow(), editorWindow()});
    watchdog.tick(0, start.addSecs(4), {});
    // The count goes 1, 2, 1, 2, 0. The record keeps the peak of 2 and the first moment it was
    // reached, one second in, and neither the second rise nor the empty list changes it.
    EXPECT_EQ(watchdog.census(), (WindowCensus{2, start.addSecs(1)}));
}

TEST(TovelWatchdog, StartsOneTimerWhoseTicksReachTheMainThread)
{
    TovelWatchdog watchdog;
    int ticks = 0;
    watchdog.windowStates = [&] {
        ++ticks;
        return QList<WindowChoice::State>{editorWindow(), editorWindow()};
    };
    // A clock that runs a second further at every reading: each tick arrives a second after it was sent.
    auto readings = std::make_shared<std::atomic<int>>(0);
    const auto clock = [readings] { return start.addSecs(readings->fetch_add(1)); };
    watchdog.start(clock);
    watchdog.start(clock);
    // The second start must not add a timer, or each stall could be counted twice.
    EXPECT_EQ(watchdog.timersStarted(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 5000));
    // Each tick seems at least a second late, which is over the threshold. More than one may have
    // arrived by now, so only a lower bound is checked.
    EXPECT_GE(watchdog.stalls().count, 1);
    EXPECT_EQ(watchdog.census().peak, 2);
    // The state callback refers to ticks, which is destroyed before the watchdog, so the watchdog
    // is shut down while ticks is still alive.
    watchdog.shutDown();
}
