/*
 * Puts a content widget in a top-level window, places it beside an anchor rectangle and deletes it
 * once closed. A transient popover leaves outside clicks to Qt's popup handling, while a
 * semitransient one watches the whole application's events from construction to destruction.
 * Either way closeEvent() runs the closing callback.
 */
#include "Shared/UIComponents/Popover.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

Popover::Popover(Behavior behavior, QWidget *content) : QWidget(nullptr), m_behavior(behavior), m_content(content)
{
    // A popup window closes itself on a click outside and takes the focus, as a transient popover
    // should; a tool window that takes no focus serves hover cards.
    if (behavior == Behavior::transient)
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    else
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    // Closing destroys the popover and its content, so it must be made with new and not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating, behavior == Behavior::semitransient);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    if (behavior == Behavior::semitransient)
        qApp->installEventFilter(this);
}

Popover::~Popover()
{
    if (m_behavior == Behavior::semitransient)
        qApp->removeEventFilter(this);
}

void Popover::showRelativeTo(QWidget *anchor, const QRect &anchorRect)
{
    adjustSize();
    const QRect global(anchor->mapToGlobal(anchorRect.topLeft()), anchorRect.size());
    QPoint topLeft(global.left() + (global.width() - width()) / 2, global.bottom() + 1);
    if (const QScreen *screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // It goes above only if it overflows below and fits above; otherwise it stays below.
        if (topLeft.y() + height() > available.bottom() && global.top() - height() >= available.top())
            topLeft.setY(global.top() - height());
        // The inner maximum keeps the upper bound from falling under the lower one, which
        // std::clamp requires, when the popover is wider than the screen.
        topLeft.setX(std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() - width())));
    }
    move(topLeft);
    if (m_animated) {
        // Made transparent before show(), so it does not flash. The animation has no start value
        // and so begins from this 0.
        setWindowOpacity(0);
        auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(150);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    show();
    if (m_behavior == Behavior::transient)
        m_content->setFocus();
}

bool Popover::eventFilter(QObject *watched, QEvent *event)
{
    // Semitransient: a press in another of our windows closes it.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // The filter also sees objects that are not widgets, hence the type check before the cast.
        // The press is not consumed and still reaches its target.
        QWidget *widget = static_cast<QWidget *>(watched);
        if (widget->window() != this)
            close();
    }
    return QWidget::eventFilter(watched, event);
}

void Popover::closeEvent(QCloseEvent *event)
{
    if (m_onClose) {
        // The callback is moved out and the member cleared first, so a second close event, even
        // one raised inside the callback, does not run it again.
        const std::function<void()> onClose = std::move(m_onClose);
        m_onClose = nullptr;
        onClose();
    }
    QWidget::closeEvent(event);
}
