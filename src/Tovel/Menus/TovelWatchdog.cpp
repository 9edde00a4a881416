/*
 * Posts a time-stamped tick from a second thread to the main thread and treats the time it waited
 * there as the main thread's delay. Each arrival goes through tick, which adds long delays to the
 * stall tallies and hands the window count to the census. The tallies need no lock because they
 * are touched on the main thread alone.
 */
#include "Tovel/Menus/TovelWatchdog.h"

#include "Tovel/AppWindows.h"
#include "Tovel/TovelAppDelegate.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>

// The peak can rise repeatedly, but the time of the first duplicate is set once and then kept.
void WindowCensus::record(int editorLike, const QDateTime &at)
{
    peak = std::max(peak, editorLike);
    if (editorLike > 1 && !firstDuplicateAt)
        firstDuplicateAt = at;
}

TovelWatchdog::TovelWatchdog(QObject *parent) : QObject(parent) {}

TovelWatchdog::~TovelWatchdog()
{
    shutDown();
}

namespace {

void shutDownShared()
{
    TovelWatchdog::shared().shutDown();
}

} // namespace

TovelWatchdog &TovelWatchdog::shared()
{
    // Never destroyed: the tallies are read until the very end; the thread stops with the application.
    static TovelWatchdog *const instance = [] {
        auto *watchdog = new TovelWatchdog;
        qAddPostRoutine(shutDownShared);
        return watchdog;
    }();
    return *instance;
}

void TovelWatchdog::start(Now now)
{
    // The pointer stays set after shutDown, so a stopped watchdog does not start again.
    if (m_thread)
        return;
    if (!now)
        now = [] { return QDateTime::currentDateTimeUtc(); };
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("tovel.watchdog"));
    // Made without a parent, because Qt refuses to move an object that has one to another thread.
    auto *timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(tickMs);
    timer->moveToThread(m_thread);
    // The handler runs on the watchdog's thread: it only reads the clock and posts the tick.
    connect(timer, &QTimer::timeout, timer, [this, now] {
        const QDateTime sent = now();
        QMetaObject::invokeMethod(
            this,
            [this, now, sent] {
                const QDateTime arrived = now();
                tick(double(sent.msecsTo(arrived)) / 1000.0, arrived, currentWindowStates());
            },
            Qt::QueuedConnection);
    });
    // A timer must be started from the thread it lives on, hence the start through the thread's
    // own signal.
    connect(m_thread, &QThread::started, timer, qOverload<>(&QTimer::start));
    connect(m_thread, &QThread::finished, timer, &QObject::deleteLater);
    ++m_timersStarted;
    m_thread->start(QThread::LowPriority);
}

void TovelWatchdog::shutDown()
{
    if (!m_thread || !m_thread->isRunning())
        return;
    m_thread->quit();
    m_thread->wait();
}

void TovelWatchdog::tick(double latency, const QDateTime &at, const QList<WindowChoice::State> &windows)
{
    // The threshold itself counts: a delay of exactly 0.5 s is a stall.
    if (latency >= stallThreshold) {
        ++m_stalls.count;
        m_stalls.total += latency;
        m_stalls.worst = std::max(m_stalls.worst, latency);
        m_stalls.lastAt = at;
    }
    m_census.record(editorLikeCount(windows), at);
}

int TovelWatchdog::editorLikeCount(const QList<WindowChoice::State> &windows)
{
    return int(std::count_if(windows.cbegin(), windows.cend(), [](const WindowChoice::State &state) {
        return WindowChoice::isPlainCandidate(state) && (state.isVisible || state.isMiniaturized);
    }));
}

QList<WindowChoice::State> TovelWatchdog::currentWindowStates() const
{
    if (windowStates)
        return windowStates();
    return TovelAppDelegate::windowStates(QtAppWindows().windows());
}
