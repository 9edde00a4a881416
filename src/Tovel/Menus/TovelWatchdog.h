#pragma once

#include "TovelCore/Support/WindowChoice.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class QThread;

// How often and how long the main thread was blocked.
struct StallLog {
    int count = 0;     // ticks whose delay reached the threshold
    double worst = 0;  // seconds
    double total = 0;  // seconds
    std::optional<QDateTime> lastAt;
    friend bool operator==(const StallLog &, const StallLog &) = default;
};

// The most editor-like windows seen at one tick; the application is meant to have one.
struct WindowCensus {
    int peak = 0;
    std::optional<QDateTime> firstDuplicateAt;
    void record(int editorLike, const QDateTime &at);
    friend bool operator==(const WindowCensus &, const WindowCensus &) = default;
};

// Measures, four times a second for the life of the process, how long the main thread takes to
// pick up a posted tick, and counts the editor-like windows at each tick. The timer runs on a
// thread of its own, so a blocked main thread cannot delay the moment a tick is sent; everything
// the tallies hold is read and written on the main thread. Nothing is logged or shown: the
// diagnostics report reads the tallies.
class TovelWatchdog : public QObject {
    Q_OBJECT
public:
    using Now = std::function<QDateTime()>;

    static constexpr int tickMs = 250;
    static constexpr double stallThreshold = 0.5;

    explicit TovelWatchdog(QObject *parent = nullptr);
    ~TovelWatchdog() override;

    // The one instance of the application, made on first use (from the main thread).
    static TovelWatchdog &shared();

    // Starts ticking once, the first tick one period from now; later calls do nothing. `now` is
    // read on the watchdog's thread and on the main thread (the system clock when empty).
    void start(Now now = {});
    // One tick as it reached the main thread: its delay in seconds, when it arrived, the windows.
    void tick(double latency, const QDateTime &at, const QList<WindowChoice::State> &windows);
    // Plain window candidates that are on screen or miniaturised; identifiers play no part.
    static int editorLikeCount(const QList<WindowChoice::State> &windows);

    const StallLog &stalls() const { return m_stalls; }
    const WindowCensus &census() const { return m_census; }
    // How many timers `start` made: one once started, never more.
    int timersStarted() const { return m_timersStarted; }

    // The states of the application's windows at a tick (all top-level windows when empty).
    std::function<QList<WindowChoice::State>()> windowStates;

    // Stops the timer thread; the tallies stay. Only for the end of the process.
    void shutDown();

private:
    QList<WindowChoice::State> currentWindowStates() const;

    StallLog m_stalls;
    WindowCensus m_census;
    QThread *m_thread = nullptr;
    int m_timersStarted = 0;
};
