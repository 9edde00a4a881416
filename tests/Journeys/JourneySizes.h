#pragma once

// Helpers for journeys that open big or odd content: how long the window stays busy with what a
// key or a click set off, and the views a note shows in Read.

#include "Journey.h"

#include "Tovel/Reading/ReadingView.h"
#include "Tovel/TovelMainWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>

namespace JourneySizes {

// Milliseconds from the start of `action` until the window next answers an event: the time a
// user waits for the window after that key or click.
inline int busyMilliseconds(const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    Journey::responseMilliseconds();
    return int(timer.elapsed());
}

// The share of one core (0 to 1) the window's thread spends over `milliseconds` in which the user
// does nothing: the thread's own processor time while its event loop waits for work.
inline double idleShare(int milliseconds)
{
    const auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    const double before = threadSeconds();
    loop.exec();
    return (threadSeconds() - before) / (milliseconds / 1000.0);
}

// The longest time the window took to answer, sampled again and again over `milliseconds`.
inline int longestAnswerMilliseconds(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    int longest = 0;
    while (timer.elapsed() < milliseconds) {
        longest = std::max(longest, Journey::responseMilliseconds());
        QThread::msleep(2);
    }
    return longest;
}

inline ReadingView *shownReadingView(const Journey &journey)
{
    for (ReadingView *view : journey.mainWindow().findChildren<ReadingView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

} // namespace JourneySizes
