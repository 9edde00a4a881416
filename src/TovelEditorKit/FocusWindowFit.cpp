/*
 * Computes a narrower frame for a window, moves the window there, and later restores the earlier
 * frame. enter reads a remembered frame from the preferences, asks focusFrame for a target and
 * keeps the current geometry in m_before; leave stores the geometry under the same key and goes
 * back. m_before links the two: when enter changes nothing it stays as it was, and leave without
 * it neither stores nor moves. Both move the window through setFrame.
 */
#include "TovelEditorKit/FocusWindowFit.h"

#include "Shared/UIComponents/WindowFrameStoreText.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/FocusViewMetrics.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Frames below this width are leftovers of a window squeezed by hand, not a width worth keeping.
constexpr qreal rememberedMinimumWidth = 400;

std::optional<QRectF> screenFrame(const QWidget &window)
{
    QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return QRectF(screen->availableGeometry());
}

bool isFullScreen(const QWidget &window)
{
    return window.windowState().testFlag(Qt::WindowFullScreen);
}

} // namespace

FocusWindowFit::FocusWindowFit(Preferences &defaults, VisibleFrame visibleFrame)
    : m_defaults(defaults), m_visibleFrame(visibleFrame ? std::move(visibleFrame) : VisibleFrame(screenFrame))
{
}

FocusWindowFit::~FocusWindowFit()
{
    if (m_animation)
        m_animation->stop();
}

std::optional<QRectF> FocusWindowFit::focusFrame(const QRectF &current, const QRectF &visible, qreal measure,
                                                 const std::optional<QRectF> &remembered, bool isFullScreen)
{
    if (isFullScreen)
        return std::nullopt;
    qreal wanted = measure + 2 * FocusViewMetrics::windowAir;
    // Only the width of the remembered frame is used, not its position. A measure of 700 wants 700
    // + 2 * 120 = 940; a remembered width of 1000 replaces that, while one of 380 is ignored.
    if (remembered && remembered->width() > rememberedMinimumWidth)
        wanted = remembered->width();
    // The screen's limit is applied last, so it wins over the minimum: a wanted 500 becomes 760,
    // but on a screen 700 wide it becomes 700.
    const qreal width = std::min(std::max(wanted, FocusViewMetrics::windowMinimumWidth), visible.width());
    // Focus never widens a window, and a point of difference is not worth a move.
    if (!(width < current.width() - 1))
        return std::nullopt;
    const qreal height = std::min(current.height(), visible.height());
    // The left edge is applied last. A window at x 100 and 1600 wide has its centre at 900, so a
    // width of 940 gives x = 900 - 470 = 430 before the limits.
    const qreal x = std::max(std::min(current.center().x() - width / 2, visible.right() - width), visible.left());
    const qreal y = std::min(current.top(), visible.bottom() - height);
    return QRectF(x, y, width, height);
}

void FocusWindowFit::enter(QWidget *window, qreal measure, const QString &frameKey, bool reduceMotion)
{
    if (!window)
        return;
    const std::optional<QRectF> visible = m_visibleFrame(*window);
    if (!visible)
        return;
    std::optional<QRectF> remembered;
    if (const std::optional<QString> text = m_defaults.stringValue(frameKey)) {
        const QRectF frame = WindowFrameText::toRect(*text);
        // A null rectangle counts as nothing remembered, so the measure decides the width.
        if (!frame.isNull())
            remembered = frame;
    }
    const QRectF current = window->geometry();
    const std::optional<QRectF> target = focusFrame(current, *visible, measure, remembered, isFullScreen(*window));
    if (!target)
        return;
    m_before = current;
    setFrame(*window, *target, reduceMotion);
}

void FocusWindowFit::leave(QWidget *window, const QString &frameKey, bool reduceMotion)
{
    // In full screen the geometry is the screen's, so it is not stored, and the old frame is
    // forgotten.
    if (!window || isFullScreen(*window)) {
        m_before.reset();
        return;
    }
    if (!m_before)
        return;
    // Read before setFrame, which would replace this geometry with the old frame.
    m_defaults.setValue(frameKey, WindowFrameText::fromRect(window->geometry()));
    const QRectF before = *m_before;
    m_before.reset();
    setFrame(*window, before, reduceMotion);
}

void FocusWindowFit::setFrame(QWidget &window, const QRectF &frame, bool reduceMotion)
{
    // Two animations on the same geometry would fight, so the running one ends first. Stopping
    // deletes it, and the QPointer then clears itself.
    if (m_animation)
        m_animation->stop();
    const QRect target = frame.toRect();
    if (reduceMotion || !window.isVisible()) {
        window.setGeometry(target);
        return;
    }
    auto *animation = new QPropertyAnimation(&window, "geometry", &window);
    animation->setDuration(int(std::lround(FocusViewMetrics::enterDuration * 1000)));
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(window.geometry());
    animation->setEndValue(target);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
