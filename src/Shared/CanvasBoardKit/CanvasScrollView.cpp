/*
 * Keeps a magnification and a clip origin in view coordinates as the true view state, with the
 * scroll bars as a rounded copy in screen pixels. Zooms and programmatic scrolls go through one
 * placing step that clamps the origin, updates the bars, repaints and signals; user scrolling
 * comes back from the bars. Animations feed interpolated values into the same step, at most one at
 * a time, with its completion held beside it.
 */
#include "Shared/CanvasBoardKit/CanvasScrollView.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

CanvasScrollView::CanvasScrollView(QWidget *parent) : QAbstractScrollArea(parent), m_settings(&SystemSettings::shared())
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

CanvasScrollView::~CanvasScrollView()
{
    // Stops the steps while the members they use still exist. Stopping midway emits no finished
    // signal, so a waiting completion is dropped, not run.
    if (m_animation)
        m_animation->stop();
}

void CanvasScrollView::setBoard(CanvasBoardView *board)
{
    m_board = board;
    setViewport(board);
    // Qt hands a viewport's focus to its scroll area, which would take the board's keys: the board
    // keeps the keyboard itself, and the scroll area passes it on.
    board->setFocusProxy(nullptr);
    board->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(board);
    // The unique connections keep a second call with the same board from doubling its
    // notifications.
    connect(this, &CanvasScrollView::clipBoundsChanged, board, &CanvasBoardView::clipViewChanged,
            Qt::UniqueConnection);
    connect(this, &CanvasScrollView::clipFrameChanged, board, &CanvasBoardView::viewportResized,
            Qt::UniqueConnection);
    // The board paints its own canvas; the scroll view adds no background.
    viewport()->setAutoFillBackground(false);
    board->applyBounds();
    reflectScrolledClipView();
}

void CanvasScrollView::setMagnificationRange(double minimum, double maximum)
{
    m_minMagnification = minimum;
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds.
    // Setting the current magnification again then brings it into the new range.
    m_maxMagnification = std::max(minimum, maximum);
    setMagnification(m_magnification);
}

QSizeF CanvasScrollView::visibleSize(double magnification) const
{
    const QSize size = viewport() ? viewport()->size() : QSize();
    return QSizeF(size.width() / magnification, size.height() / magnification);
}

QPointF CanvasScrollView::clamped(QPointF origin, double magnification) const
{
    const QSizeF content = m_board ? m_board->frameSize() : QSizeF();
    const QSizeF visible = visibleSize(magnification);
    const auto axis = [](double value, double contentLength, double visibleLength) {
        // With 1000 of content and 400 visible the origin may run from 0 to 600; content smaller
        // than the view leaves only 0. A NaN or infinite value becomes 0, since std::clamp would
        // let NaN through.
        const double limit = std::max(contentLength - visibleLength, 0.0);
        return std::isfinite(value) ? std::clamp(value, 0.0, limit) : 0.0;
    };
    return QPointF(axis(origin.x(), content.width(), visible.width()),
                   axis(origin.y(), content.height(), visible.height()));
}

void CanvasScrollView::place(double magnification, QPointF origin)
{
    const QPointF next = clamped(origin, magnification);
    // An unchanged view sends no signal. Otherwise both values are stored before the bars and
    // listeners hear of it, so that clipBounds() already gives the new rectangle to whoever
    // handles the signal.
    if (magnification == m_magnification && next == m_clipOrigin)
        return;
    m_magnification = magnification;
    m_clipOrigin = next;
    reflectScrolledClipView();
    viewport()->update();
    emit clipBoundsChanged();
}

void CanvasScrollView::setMagnification(double magnification, QPointF centre)
{
    // A zoom the user asks for now wins over one still animating, whose next frame would undo it.
    endAnimations();
    zoomAbout(magnification, centre);
}

void CanvasScrollView::zoomAbout(double magnification, QPointF centre)
{
    // NaN would pass through std::clamp and stay in the view state.
    if (std::isnan(magnification))
        return;
    const double next = std::clamp(magnification, m_minMagnification, m_maxMagnification);
    // The centre's place on screen, (centre − origin) × m, stays.
    const QPointF origin = centre - (centre - m_clipOrigin) * (m_magnification / next);
    // Going from 1 to 2 about x = 100 with the origin at 0 gives origin 50: the point was at 100
    // on screen and (100 − 50) × 2 is 100 again. Near the board's edges the clamp in place() wins
    // and the centre may shift.
    place(next, origin);
}

void CanvasScrollView::setMagnification(double magnification)
{
    setMagnification(magnification, clipBounds().center());
}

void CanvasScrollView::magnify(const QRectF &toFit)
{
    endAnimations();
    const QSize size = viewport()->size();
    // Written as "not greater than 0" so that NaN sizes are turned away too, before the divisions.
    if (!(toFit.width() > 0) || !(toFit.height() > 0) || size.isEmpty())
        return;
    // The tighter side decides: a 400 × 200 rectangle in an 800 × 600 viewport allows 2 across and
    // 3 down, so 2 is taken.
    const double fit = std::min(size.width() / toFit.width(), size.height() / toFit.height());
    const double next = std::clamp(fit, m_minMagnification, m_maxMagnification);
    const QSizeF visible = visibleSize(next);
    place(next, toFit.center() - QPointF(visible.width() / 2, visible.height() / 2));
}

QRectF CanvasScrollView::clipBounds() const
{
    return QRectF(m_clipOrigin, visibleSize(m_magnification));
}

void CanvasScrollView::setClipOrigin(QPointF origin)
{
    place(m_magnification, origin);
}

void CanvasScrollView::reflectScrolledClipView()
{
    const QSizeF content = m_board ? m_board->frameSize() : QSizeF();
    const QSize size = viewport()->size();
    const int width = int(std::ceil(content.width() * m_magnification));
    const int height = int(std::ceil(content.height() * m_magnification));
    // Changing a bar's range or value calls scrollContentsBy, which would read the origin back
    // from a rounded pixel: an origin of 10.3 at magnification 1 would become 10. The flag keeps
    // the exact origin.
    m_reflecting = true;
    horizontalScrollBar()->setPageStep(size.width());
    verticalScrollBar()->setPageStep(size.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, width - size.width()));
    verticalScrollBar()->setRange(0, std::max(0, height - size.height()));
    horizontalScrollBar()->setValue(int(std::lround(m_clipOrigin.x() * m_magnification)));
    verticalScrollBar()->setValue(int(std::lround(m_clipOrigin.y() * m_magnification)));
    m_reflecting = false;
}

void CanvasScrollView::documentSizeChanged()
{
    // place() returns early when the origin is still valid, yet the bars' ranges depend on the
    // board's size, so they are refreshed and the board repainted either way.
    place(m_magnification, m_clipOrigin);
    reflectScrolledClipView();
    viewport()->update();
}

void CanvasScrollView::scrollContentsBy(int, int)
{
    if (m_reflecting)
        return;
    // Bar values are screen pixels: 100 at magnification 2 is 50 in view coordinates.
    const QPointF origin(horizontalScrollBar()->value() / m_magnification,
                         verticalScrollBar()->value() / m_magnification);
    if (origin == m_clipOrigin)
        return;
    // Moved by whole pixels, what stays in view is moved on screen as it is and only the strip
    // brought into view is drawn; children (an editor in place) are placed by the board itself.
    const QPointF shift = (m_clipOrigin - origin) * m_magnification;
    const QPoint whole(int(std::lround(shift.x())), int(std::lround(shift.y())));
    // The shift can be fractional when the old origin did not fall on a bar position; moving the
    // pixels would then misplace them, so everything is repainted. The tolerance absorbs the
    // rounding of dividing and multiplying by the magnification.
    const bool byWholePixels = std::abs(shift.x() - whole.x()) < 1e-6 && std::abs(shift.y() - whole.y()) < 1e-6;
    m_clipOrigin = origin;
    // At a ratio such as 1.5 a whole logical pixel is not a whole number of device pixels. A shift
    // as large as the viewport leaves nothing to reuse.
    const double ratio = viewport()->devicePixelRatioF();
    if (byWholePixels && ratio == std::round(ratio) && std::abs(whole.x()) < viewport()->width()
        && std::abs(whole.y()) < viewport()->height())
        viewport()->scroll(whole.x(), whole.y(), viewport()->rect());
    else
        viewport()->update();
    emit clipBoundsChanged();
}

bool CanvasScrollView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        // Ctrl with the wheel zooms: the board takes it.
        if (static_cast<QWheelEvent *>(event)->modifiers() & Qt::ControlModifier)
            return false;
        // The base class turns a plain wheel event into scrolling; returning false, as elsewhere
        // here, lets the event go on to the board.
        return QAbstractScrollArea::viewportEvent(event);
    case QEvent::Resize: {
        emit clipFrameChanged();
        // The board keeps filling the visible area.
        if (m_board)
            m_board->applyBounds();
        const QPointF before = m_clipOrigin;
        // The board's bounds come first because the clamp reads its size. The origin is set
        // directly, not through place(), which would stay silent when only the visible size
        // changed; clipBounds() depends on both, so a change in either is signalled below.
        m_clipOrigin = clamped(m_clipOrigin, m_magnification);
        reflectScrolledClipView();
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (before != m_clipOrigin || resize->size() != resize->oldSize())
            emit clipBoundsChanged();
        return false;
    }
    default: return false;
    }
}

void CanvasScrollView::setSystemSettings(SystemSettings *settings)
{
    m_settings = settings;
}

bool CanvasScrollView::reduceMotion() const
{
    return m_settings && m_settings->reduceMotion();
}

void CanvasScrollView::stopAnimation()
{
    if (m_animation) {
        QVariantAnimation *animation = m_animation;
        // Cleared before stop(), so that a finished signal sent from there finds no match in its
        // handler and cannot run the completion a second time. The animation is deleted later
        // because this may be called from one of its own signals.
        m_animation = nullptr;
        animation->stop();
        animation->deleteLater();
    }
    // Taken out before the call, so that a completion which starts another animation can store a
    // new one without it being overwritten.
    if (std::function<void()> completion = std::exchange(m_completion, {}))
        completion();
}

void CanvasScrollView::endAnimations()
{
    // A completion may begin an animation of its own (a reveal after a zoom): that one ends too.
    while (m_animation || m_completion)
        stopAnimation();
}

void CanvasScrollView::run(const Animation &motion, std::function<void(double)> step,
                           std::function<void()> completion)
{
    stopAnimation();
    // Without motion the final state is applied in one step and the completion runs before this
    // returns; callers must not expect it later.
    if (reduceMotion() || motion.isNone() || motion.durationMs() <= 0) {
        step(1);
        if (completion)
            completion();
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    motion.applyTo(*animation);
    m_animation = animation;
    m_completion = std::move(completion);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [step](const QVariant &value) { step(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        // An animation that has since been replaced must not clear its successor or run the
        // successor's completion.
        if (m_animation != animation)
            return;
        m_animation = nullptr;
        animation->deleteLater();
        if (std::function<void()> completion = std::exchange(m_completion, {}))
            completion();
    });
    animation->start();
}

void CanvasScrollView::animateMagnification(double magnification, QPointF centre, const Animation &motion,
                                            std::function<void()> completion)
{
    const double from = m_magnification;
    // Clamped before interpolating, so the motion spreads over the reachable range: a target of 10
    // with a maximum of 4 eases to 4 instead of stopping early.
    const double to = std::clamp(magnification, m_minMagnification, m_maxMagnification);
    // Steps call zoomAbout, since setMagnification ends animations and would stop this one at its
    // first frame.
    run(
        motion, [this, from, to, centre](double progress) { zoomAbout(from + (to - from) * progress, centre); },
        std::move(completion));
}

void CanvasScrollView::animateScroll(QPointF clipOrigin, const Animation &motion, std::function<void()> completion)
{
    const QPointF from = m_clipOrigin;
    // The target is not clamped here, but each step is: from 0 towards 1000 with a limit of 500,
    // the view reaches the edge at progress 0.5 and rests there until the end.
    run(
        motion, [this, from, clipOrigin](double progress) { setClipOrigin(from + (clipOrigin - from) * progress); },
        std::move(completion));
}
