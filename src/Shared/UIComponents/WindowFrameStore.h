#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

class Clock;
class Preferences;
class QWidget;

// One screen as the frame rules see it: bottom-left origin on the primary screen, y growing up.
struct WindowFrameScreen {
    QRectF frame;
    QRectF visibleFrame;
};

// The screens in their order, which one is the main screen, and what a window may be told.
struct WindowFrameScreens {
    QList<WindowFrameScreen> screens;
    int mainIndex = -1; // -1: no main screen
    // Converts between the rules' coordinates and Qt's top-left ones.
    double primaryHeight = 0;
    // Some window systems neither tell nor take a window's position; then only sizes travel.
    bool positionsAvailable = true;

    std::optional<QRectF> mainVisibleFrame() const;
    // The screen holding most of `frame`; -1 when it touches none.
    int screenIndexOf(const QRectF &frame) const;

    // The screens of the running application.
    static WindowFrameScreens current();
};

// Remembers top-level windows' frames in the preferences and puts them back: an adopted window gets
// its last frame, saves it when the user finishes moving or resizing it and when it closes, and
// steps down and right when its place is taken by another adopted window. Frames are in
// bottom-left screen coordinates throughout; windows are converted at the edge.
class WindowFrameStore {
public:
    static const QString key;
    static const QString welcomeKey;
    static const QSizeF minimumSize;
    static const QSizeF welcomeMinimumSize;
    static constexpr double cascadeStep = 22;
    // Corners closer than this in both directions count as the same place.
    static constexpr double collisionSlop = 4;
    static constexpr int maximumCascadeSteps = 40;

    using LogHook = std::function<void(const QString &category, const QString &message)>;

    WindowFrameStore() = delete;

    static bool adopt(QWidget *window, const QString &key, const QSizeF &minimumSize);
    static void restore(QWidget *window, const QString &key, const QSizeF &minimumSize);
    static void save(QWidget *window, const QString &key, const QSizeF &minimumSize);
    static std::optional<QRectF> storedFrame(const QString &key, const QSizeF &minimumSize);

    static void suppressSaves(double seconds);
    static bool isSuppressed();
    static void endSuppressionForTesting();
    static void forgetAdoptionsForTesting();
    static bool isAdopted(const QWidget *window);

    static std::optional<QSizeF> sizeForNextWindow();
    static void setSizeForNextWindow(std::optional<QSizeF> size);

    static QSizeF documentSize(const std::optional<QRectF> &visible, const QSizeF &minimum,
                               double widthShare, double heightShare, double maxWidth);
    static QRectF cascaded(const QRectF &frame, const QList<QRectF> &avoiding,
                           const std::optional<QRectF> &within);

    static LogHook log();
    static void setLog(LogHook hook);

    // What the store runs on; null puts back the standard preferences, the system clock and the
    // application's screens.
    static void setPreferences(Preferences *preferences);
    static void setClock(Clock *clock);
    static void setScreensForTesting(std::optional<WindowFrameScreens> screens);

    // A window's outer frame (title bar included) in the rules' coordinates, and setting it.
    static QRectF frameOf(const QWidget *window);
    static void setFrame(QWidget *window, const QRectF &frame);
};
