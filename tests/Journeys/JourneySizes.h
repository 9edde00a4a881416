#pragma once

// Helpers for journeys that open big or odd content: how long the window stays busy with what a
// key or a click set off, and the views a note shows in Read.

#include "Journey.h"

#include "Tovel/Reading/ReadingView.h"
#include "Tovel/TovelMainWindow.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>
#include <functional>
#include <qpa/qplatformbackingstore.h>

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

// The processor time the calling thread has spent, in seconds.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The share of one core (0 to 1) the window's thread spends over `milliseconds` in which the user
// does nothing: the thread's own processor time while its event loop waits for work.
inline double idleShare(int milliseconds)
{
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

// The pixels the window holds for `widget` now, as last painted into the window (not drawn
// again, as grab() does).
inline QImage shownPixels(QWidget &widget)
{
    QBackingStore *store = widget.window()->backingStore();
    if (!store || !store->handle())
        return {};
    const QImage window = store->handle()->toImage();
    const qreal ratio = window.devicePixelRatio() > 0 ? window.devicePixelRatio() : 1;
    const QRect area(widget.mapTo(widget.window(), QPoint(0, 0)) * ratio, widget.size() * ratio);
    QImage part = window.copy(area).convertToFormat(QImage::Format_ARGB32);
    part.setDevicePixelRatio(ratio);
    return part;
}

// Where other widgets shown over `widget` (the window's controls floating on it) cover it, in its
// pixels.
inline QList<QRect> overlaid(QWidget &widget)
{
    QList<QRect> covered;
    const qreal ratio = widget.devicePixelRatioF();
    const QRect own(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
    for (QWidget *other : widget.window()->findChildren<QWidget *>()) {
        if (!other->isVisible() || other == &widget || other->isAncestorOf(&widget) || widget.isAncestorOf(other)
            || other->isWindow())
            continue;
        const QRect area = QRect(other->mapTo(widget.window(), QPoint(0, 0)), other->size()) & own;
        if (!area.isEmpty())
            covered.append(QRect((area.topLeft() - own.topLeft()) * ratio, area.size() * ratio));
    }
    return covered;
}

// How far two pictures of one size stand apart outside `skipped`: the mean difference of a
// channel (0 to 255), and the share of pixels with a channel more than 48 apart.
struct Difference {
    double mean = 0;
    double farShare = 0;
};
inline Difference difference(const QImage &a, const QImage &b, const QList<QRect> &skipped = {})
{
    Difference result;
    qint64 sum = 0;
    qint64 far = 0;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (std::any_of(skipped.cbegin(), skipped.cend(), [&](const QRect &r) { return r.contains(x, y); }))
                continue;
            ++count;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int largest = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            far += largest > 48;
        }
    const double counted = std::max<double>(1, double(count));
    result.mean = double(sum) / (3 * counted);
    result.farShare = double(far) / counted;
    return result;
}

inline ReadingView *shownReadingView(const Journey &journey)
{
    for (ReadingView *view : journey.mainWindow().findChildren<ReadingView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// Ctrl+2, as a user turns to Read: the reading view it shows, or null (the failure recorded).
inline ReadingView *switchToRead(Journey &journey)
{
    journey.press(Qt::Key_2, Qt::ControlModifier);
    if (!Journey::waitUntil([&] { return shownReadingView(journey) != nullptr; }))
        ADD_FAILURE() << "Ctrl+2 showed no reading view";
    return shownReadingView(journey);
}

} // namespace JourneySizes
