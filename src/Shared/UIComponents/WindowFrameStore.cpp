/*
 * Remembers window frames in the preferences and puts them back when a window is adopted. Frames
 * are kept with y growing upwards from the bottom of the primary screen; frameOf() and setFrame()
 * convert from and to Qt's downward coordinates. adopt() restores first and then listens to the
 * window's WindowEvents, so that later moves, finished resizes and the close lead to write(), the
 * one place that stores a frame. Overrides, the pending size, the suppression deadline and the
 * adopted windows live in one shared state().
 */
#include "Shared/UIComponents/WindowFrameStore.h"

#include "Shared/UIComponents/WindowEvents.h"
#include "Shared/UIComponents/WindowFrameStoreText.h"
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

const QString WindowFrameStore::key = QStringLiteral("HalvoDocumentWindowFrame");
const QString WindowFrameStore::welcomeKey = QStringLiteral("HalvoWelcomeWindowFrame");
const QSizeF WindowFrameStore::minimumSize(480, 400);
const QSizeF WindowFrameStore::welcomeMinimumSize(320, 240);

namespace {

const QString category = QStringLiteral("window");

// What the store holds for one adopted window: the connections to undo on release, and the
// baseline against which saveIfMoved() tells a user's change from Qt's own.
struct Adoption {
    QList<QMetaObject::Connection> connections;
    // The frame the store last placed or wrote, and the window's inner geometry then. Qt reports a
    // move and a resize when a window is first shown, which the user never made; those leave the
    // frame where it was.
    QRectF lastFrame;
    QRect lastInner;
};

struct StoreState {
    WindowFrameStore::LogHook log = [](const QString &, const QString &) {};
    // A one-off request that takes precedence over the stored frame; restore() clears it as it
    // uses it.
    std::optional<QSizeF> sizeForNextWindow;
    std::optional<qint64> suppressedUntilMs;
    // Keyed by identity only; the connections die with their window, and the entry with it too.
    QHash<const QWidget *, Adoption> adopted;
    // Null stands for the standard preferences and the system clock; these pointers are not owned.
    Preferences *preferences = nullptr;
    Clock *clock = nullptr;
    std::optional<WindowFrameScreens> screens;
};

StoreState &state()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static StoreState s;
    return s;
}

void report(const QString &message)
{
    // setLog() accepts an empty hook, and calling an empty std::function would throw.
    if (state().log)
        state().log(category, message);
}

Preferences &preferences()
{
    return state().preferences ? *state().preferences : Preferences::standard();
}

const Clock &storeClock()
{
    return state().clock ? *state().clock : SystemClock::instance();
}

WindowFrameScreens screens()
{
    return state().screens ? *state().screens : WindowFrameScreens::current();
}

double maxX(const QRectF &r) { return r.x() + r.width(); }
// With y growing upwards this is the top edge of the frame, and y() is the bottom.
double maxY(const QRectF &r) { return r.y() + r.height(); }

QRectF centredOn(const QRectF &visible, const QSizeF &size)
{
    return QRectF(visible.center().x() - size.width() / 2, visible.center().y() - size.height() / 2,
                  size.width(), size.height());
}

void release(const QWidget *window)
{
    const auto entry = state().adopted.constFind(window);
    if (entry == state().adopted.constEnd())
        return;
    // Copied out because erasing the entry destroys its list. A window with no entry is ignored,
    // so releasing twice does no harm.
    const QList<QMetaObject::Connection> connections = entry->connections;
    state().adopted.erase(entry);
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
}

QList<QRectF> openFrames(const QWidget *excluding)
{
    QList<QRectF> frames;
    // Top-level widgets exist only under a QApplication; without one there is nothing to avoid.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return frames;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        // Hidden windows and those never adopted do not push a new window aside.
        if (window != excluding && window->isVisible() && state().adopted.contains(window))
            frames.append(WindowFrameStore::frameOf(window));
    }
    return frames;
}

bool meetsMinimum(const QSizeF &size, const QSizeF &minimum)
{
    return size.width() >= minimum.width() && size.height() >= minimum.height();
}

// Saves and answers whether the frame was written.
bool write(QWidget *window, const QString &key, const QSizeF &minimumSize);

void saveIfMoved(QWidget *window, const QString &key, const QSizeF &minimumSize)
{
    const auto entry = state().adopted.find(window);
    if (entry != state().adopted.end()) {
        if (entry->lastFrame == WindowFrameStore::frameOf(window))
            return;
        // Only the decorations changed: a window placed before it was shown learns its frame
        // margins late. Saving now would grow the stored frame by them at every launch.
        if (entry->lastInner == window->geometry()) {
            // Suppose an 800 by 600 window gains a 30 pixel title bar: its frame now measures 800
            // by 630 with the same inner geometry. Setting the old frame again shrinks the inside
            // to 570, so the outside stays at 600.
            WindowFrameStore::setFrame(window, entry->lastFrame);
            entry->lastInner = window->geometry();
            return;
        }
    }
    write(window, key, minimumSize);
}

} // namespace

std::optional<QRectF> WindowFrameScreens::mainVisibleFrame() const
{
    if (mainIndex < 0 || mainIndex >= screens.size())
        return std::nullopt;
    return screens[mainIndex].visibleFrame;
}

// Picks the screen sharing the largest area with the frame, the earlier one on a tie, and -1 when
// none overlaps. A frame with 600 of its 1000 pixels of width on the first screen and 400 on the
// second belongs to the first.
int WindowFrameScreens::screenIndexOf(const QRectF &frame) const
{
    int best = -1;
    double bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRectF shared = screens[i].frame.intersected(frame);
        const double area = shared.width() * shared.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

WindowFrameScreens WindowFrameScreens::current()
{
    WindowFrameScreens result;
    // Wayland does not tell clients where their windows are, so positions are neither trusted nor
    // applied there.
    result.positionsAvailable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return result;
    result.primaryHeight = primary->geometry().y() + primary->geometry().height();
    // On a primary screen 1080 high, a rectangle at y = 100 with height 400 gets y = 1080 - 500 =
    // 580.
    auto flipped = [&](const QRect &r) {
        return QRectF(r.x(), result.primaryHeight - (r.y() + r.height()), r.width(), r.height());
    };
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        result.screens.append({flipped(screen->geometry()), flipped(screen->availableGeometry())});
    const QWidget *active = QApplication::activeWindow();
    // The main screen is the one holding the active window, and the primary screen when no window
    // is active.
    const QScreen *main = active && active->screen() ? active->screen() : primary;
    result.mainIndex = int(all.indexOf(const_cast<QScreen *>(main)));
    return result;
}

bool WindowFrameStore::adopt(QWidget *window, const QString &key, const QSizeF &minimumSize)
{
    if (!window || state().adopted.contains(window))
        return false;
    // Restored before any signal is connected, so the store's own placement is not taken for a
    // move by the user.
    restore(window, key, minimumSize);

    WindowEvents *events = WindowEvents::of(window);
    QPointer<QWidget> guarded(window);
    auto saveIfMovedWindow = [guarded, key, minimumSize] {
        if (guarded)
            saveIfMoved(guarded, key, minimumSize);
    };
    Adoption adoption;
    // The baseline is read back from the window, not taken from the request, since the window may
    // not have accepted the exact frame.
    adoption.lastFrame = frameOf(window);
    adoption.lastInner = window->geometry();
    QList<QMetaObject::Connection> &connections = adoption.connections;
    // Waiting for the end of the live resize gives one write per drag instead of one per step.
    connections << QObject::connect(events, &WindowEvents::liveResizeEnded, events, saveIfMovedWindow);
    connections << QObject::connect(events, &WindowEvents::moved, events, saveIfMovedWindow);
    connections << QObject::connect(events, &WindowEvents::willClose, events, [guarded, key, minimumSize] {
        if (!guarded)
            return;
        // The close saves without comparing against the baseline, then releases the window, so
        // events that still follow store nothing and the window can be adopted again.
        save(guarded, key, minimumSize);
        release(guarded);
    });
    // A later window may be given the address of this one once it is gone; it must start unadopted.
    const QWidget *identity = window;
    // By now the widget is being torn down, so the pointer serves only as a lookup key and is not
    // dereferenced.
    connections << QObject::connect(window, &QObject::destroyed, [identity] { release(identity); });
    state().adopted.insert(window, adoption);

    report(QStringLiteral("adopted a window for frame persistence under ") + key);
    return true;
}

void WindowFrameStore::restore(QWidget *window, const QString &key, const QSizeF &minimumSize)
{
    if (!window)
        return;
    const WindowFrameScreens layout = screens();

    if (state().sizeForNextWindow) {
        const QSizeF requested = *state().sizeForNextWindow;
        // Cleared at once, so the request applies to one window and the next goes back to the
        // stored frame.
        state().sizeForNextWindow.reset();
        const int own = layout.screenIndexOf(frameOf(window));
        // A window that lies on no screen uses the main one; with no main screen either, the
        // requested size is placed at the origin.
        const std::optional<QRectF> visible = own >= 0 ? std::optional(layout.screens[own].visibleFrame)
                                                       : layout.mainVisibleFrame();
        QRectF frame(QPointF(0, 0), requested);
        if (visible) {
            // A request of 1600 by 1200 on a visible area of 1440 by 860 opens at 1440 by 860.
            frame = centredOn(*visible, QSizeF(std::min(visible->width(), requested.width()),
                                               std::min(visible->height(), requested.height())));
        }
        if (layout.positionsAvailable)
            frame = cascaded(frame, openFrames(window), visible);
        setFrame(window, frame);
        report(QStringLiteral("opened at requested size ") + WindowFrameText::fromSize(requested));
        return;
    }

    const std::optional<QRectF> stored = storedFrame(key, minimumSize);
    // With nothing usable stored, the window keeps the size and place it already had.
    if (!stored)
        return;
    QRectF frame = *stored;
    if (layout.positionsAvailable) {
        const auto onScreen = [&](const QRectF &r) {
            for (const WindowFrameScreen &screen : layout.screens) {
                // Any overlap counts as on screen, so a window the user left partly outside stays
                // where it was.
                if (screen.visibleFrame.intersects(r))
                    return std::optional(screen.visibleFrame);
            }
            return std::optional<QRectF>();
        };
        const std::optional<QRectF> main = layout.mainVisibleFrame();
        if (!onScreen(frame) && main) {
            // Only the position is replaced; the stored size is kept even when the screens have
            // changed.
            frame = centredOn(*main, frame.size());
            report(QStringLiteral("stored frame was off-screen; recentred"));
        }
        std::optional<QRectF> bounds = onScreen(frame);
        if (!bounds)
            bounds = main;
        frame = cascaded(frame, openFrames(window), bounds);
    }
    setFrame(window, frame);
    report(QStringLiteral("restored frame ") + WindowFrameText::fromRect(frame));
}

void WindowFrameStore::save(QWidget *window, const QString &key, const QSizeF &minimumSize)
{
    write(window, key, minimumSize);
}

namespace {

bool write(QWidget *window, const QString &key, const QSizeF &minimumSize)
{
    if (!window || WindowFrameStore::isSuppressed())
        return false;
    // The measured frame is kept apart from the one to store, because the baseline must match what
    // frameOf() returns next time, even where the stored position comes from an earlier session.
    const QRectF placed = WindowFrameStore::frameOf(window);
    QRectF frame = placed;
    const QString text = WindowFrameText::fromRect(frame);
    // A frame below the minimum in either direction is not written, and the last good one stays in
    // the preferences.
    if (!meetsMinimum(frame.size(), minimumSize)) {
        report(QStringLiteral("skipped saving implausible frame ") + text);
        return false;
    }
    QString stored = text;
    if (!screens().positionsAvailable) {
        // The position read here is made up; keep the one saved where positions were real.
        const std::optional<QString> previous = preferences().stringValue(key);
        // With (100, 200) stored at 800 by 600 and a window now 900 by 600, this stores (100, 200)
        // at 900 by 600.
        frame.moveTopLeft(previous ? WindowFrameText::toRect(*previous).topLeft() : QPointF(0, 0));
        stored = WindowFrameText::fromRect(frame);
    }
    preferences().setValue(key, stored);
    report(QStringLiteral("saved frame ") + stored + QStringLiteral(" for ") + key);
    const auto entry = state().adopted.find(window);
    // save() may be called for a window that was never adopted; it then has no baseline to update.
    if (entry != state().adopted.end()) {
        entry->lastFrame = placed;
        entry->lastInner = window->geometry();
    }
    return true;
}

} // namespace

std::optional<QRectF> WindowFrameStore::storedFrame(const QString &key, const QSizeF &minimumSize)
{
    const std::optional<QString> text = preferences().stringValue(key);
    if (!text)
        return std::nullopt;
    const QRectF frame = WindowFrameText::toRect(*text);
    // Text that yields too small a frame is treated as if nothing had been stored.
    if (!meetsMinimum(frame.size(), minimumSize))
        return std::nullopt;
    return frame;
}

void WindowFrameStore::suppressSaves(double seconds)
{
    // Bounded so that absurd lengths stay within the clock's range instead of wrapping round.
    const double ms = std::clamp(seconds * 1000, -1e15, 1e15);
    // The deadline uses the monotonic clock, so changing the system time does not stretch it. A
    // length of 1.5 seconds adds 1500 ms, and a NaN adds nothing. A later call replaces the
    // deadline, even with an earlier one.
    state().suppressedUntilMs = storeClock().monotonicMs() + qint64(std::llround(std::isnan(ms) ? 0 : ms));
    report(QStringLiteral("frame saves suppressed for ") + WindowFrameText::seconds(seconds)
        + QStringLiteral("s (mode transition)"));
}

bool WindowFrameStore::isSuppressed()
{
    if (!state().suppressedUntilMs)
        return false;
    // The deadline itself already counts as over, and the first query past it clears it.
    if (storeClock().monotonicMs() >= *state().suppressedUntilMs) {
        state().suppressedUntilMs.reset();
        return false;
    }
    return true;
}

void WindowFrameStore::endSuppressionForTesting()
{
    state().suppressedUntilMs.reset();
}

void WindowFrameStore::forgetAdoptionsForTesting()
{
    // The keys are copied first because release() removes entries from the hash during the loop.
    const QList<const QWidget *> windows = state().adopted.keys();
    for (const QWidget *window : windows)
        release(window);
}

bool WindowFrameStore::isAdopted(const QWidget *window)
{
    return state().adopted.contains(window);
}

std::optional<QSizeF> WindowFrameStore::sizeForNextWindow()
{
    return state().sizeForNextWindow;
}

void WindowFrameStore::setSizeForNextWindow(std::optional<QSizeF> size)
{
    state().sizeForNextWindow = size;
}

QSizeF WindowFrameStore::documentSize(const std::optional<QRectF> &visible, const QSizeF &minimum,
                                      double widthShare, double heightShare, double maxWidth)
{
    // The negated comparisons also catch NaN, which would pass a plain test for zero or less.
    if (!visible || !(visible->width() > 0) || !(visible->height() > 0))
        return minimum;
    double width = widthShare * visible->width();
    if (!(width > minimum.width()))
        width = minimum.width();
    // The minimum is applied first and the caps after it, so the visible area wins over the
    // minimum. A share of 0.6 of 1440 gives 864; of 400 it gives 240, raised to a minimum of 480
    // and then cut to 400.
    width = std::min({width, maxWidth, visible->width()});
    double height = heightShare * visible->height();
    if (!(height > minimum.height()))
        height = minimum.height();
    height = std::min(height, visible->height());
    return QSizeF(std::round(width), std::round(height));
}

QRectF WindowFrameStore::cascaded(const QRectF &frame, const QList<QRectF> &avoiding,
                                  const std::optional<QRectF> &within)
{
    if (avoiding.isEmpty())
        return frame;
    // Two frames collide when their top left corners nearly coincide, whatever their sizes, since
    // that is when one title bar hides the other.
    const auto collides = [&](const QRectF &candidate) {
        for (const QRectF &occupied : avoiding) {
            if (std::fabs(occupied.x() - candidate.x()) < collisionSlop
                && std::fabs(maxY(occupied) - maxY(candidate)) < collisionSlop)
                return true;
        }
        return false;
    };
    QRectF result = frame;
    int steps = 0;
    // The step limit guarantees an end; once it is reached, the last position is returned even if
    // it still collides.
    while (collides(result) && steps < maximumCascadeSteps) {
        // Subtracting from y moves the frame down, so each step goes right and down.
        QRectF moved = result.translated(cascadeStep, -cascadeStep);
        // A frame that would pass the right or bottom edge starts again at the top left of the
        // area. The offset of steps % 5 keeps successive restarts apart: at step 7 it is two
        // cascade steps.
        if (within && (maxX(moved) > maxX(*within) || within->y() > moved.y()))
            moved.moveTo(within->x() + (steps % 5) * cascadeStep, maxY(*within) - moved.height());
        result = moved;
        ++steps;
    }
    if (steps > 0)
        report(QStringLiteral("cascaded %1 step(s) to avoid an open window").arg(steps));
    return result;
}

WindowFrameStore::LogHook WindowFrameStore::log()
{
    return state().log;
}

void WindowFrameStore::setLog(LogHook hook)
{
    state().log = std::move(hook);
}

void WindowFrameStore::setPreferences(Preferences *preferences)
{
    // The pointer is kept, so the object must live until it is replaced; null returns to the
    // standard preferences.
    state().preferences = preferences;
}

void WindowFrameStore::setClock(Clock *clock)
{
    state().clock = clock;
}

void WindowFrameStore::setScreensForTesting(std::optional<WindowFrameScreens> screens)
{
    state().screens = std::move(screens);
}

QRectF WindowFrameStore::frameOf(const QWidget *window)
{
    // The outer geometry is used, decorations included, so the stored size is that of the whole
    // window.
    const QRect outer = window->frameGeometry();
    const double primaryHeight = screens().primaryHeight;
    return QRectF(outer.x(), primaryHeight - (outer.y() + outer.height()), outer.width(), outer.height());
}

void WindowFrameStore::setFrame(QWidget *window, const QRectF &frame)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const int left = inner.x() - outer.x();
    const int top = inner.y() - outer.y();
    const int horizontal = outer.width() - inner.width();
    const int vertical = outer.height() - inner.height();
    // Qt sizes the inside of a window, so the current decoration margins are taken off the frame,
    // and the result is kept from going below zero.
    const int width = std::max(0, int(std::lround(frame.width())) - horizontal);
    const int height = std::max(0, int(std::lround(frame.height())) - vertical);
    const WindowFrameScreens layout = screens();
    if (!layout.positionsAvailable) {
        window->resize(width, height);
        return;
    }
    // Undoes the flip in frameOf(): 1080 - (580 + 400) gives back 100, to which the top margin is
    // added to reach the inner edge.
    const double qtTop = layout.primaryHeight - (frame.y() + frame.height());
    window->setGeometry(int(std::lround(frame.x())) + left, int(std::lround(qtTop)) + top, width, height);
}
