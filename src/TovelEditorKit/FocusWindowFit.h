#pragma once

#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class Preferences;
class QPropertyAnimation;
class QWidget;

// Narrows a wide window around the text column on entering focus and gives the old frame back on
// leaving, remembering the frame the writer left focus with for the next time. Frames are in the
// screen's coordinates, y downward: the window keeps its top edge and horizontal centre, moving up
// only as far as its bottom must to stay on the screen.
class FocusWindowFit {
public:
    // The screen area a window may fill; none when the window has no screen.
    using VisibleFrame = std::function<std::optional<QRectF>(const QWidget &window)>;

    // `defaults` keeps the remembered frames; `visibleFrame` defaults to the available geometry of
    // the window's screen, else the primary screen.
    explicit FocusWindowFit(Preferences &defaults, VisibleFrame visibleFrame = {});
    ~FocusWindowFit();

    // The narrowed frame, or none when the window stays as it is (full screen, or not wider than
    // the target).
    static std::optional<QRectF> focusFrame(const QRectF &current, const QRectF &visible, qreal measure,
                                            const std::optional<QRectF> &remembered, bool isFullScreen);

    void enter(QWidget *window, qreal measure, const QString &frameKey, bool reduceMotion);
    void leave(QWidget *window, const QString &frameKey, bool reduceMotion);

    // The frame before focus narrowed the window; none while idle.
    const std::optional<QRectF> &before() const { return m_before; }

private:
    void setFrame(QWidget &window, const QRectF &frame, bool reduceMotion);

    Preferences &m_defaults;
    VisibleFrame m_visibleFrame;
    std::optional<QRectF> m_before;
    QPointer<QPropertyAnimation> m_animation;
};
