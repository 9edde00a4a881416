/*
 * Lays a see-through child over a row and handles the row's drags through an event filter.
 * Entering asks m_accepts once and keeps the answer in m_dragAccepted, which moves repeat and the
 * drop checks before it calls m_onDrop. Leaving or dropping resets that answer and the highlight,
 * which is all that the overlay paints.
 */
#include "Tovel/FolderDropTarget.h"

#include "Shared/Themes/SystemColors.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

// The row must not be null: it becomes the parent, is made to accept drops and is watched for its
// events. The overlay lets the mouse through, so clicks still reach the row.
FolderDropTarget::FolderDropTarget(QWidget *row, Decision accepts, Decision onDrop)
    : QWidget(row), m_accepts(std::move(accepts)), m_onDrop(std::move(onDrop))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    row->setAcceptDrops(true);
    row->installEventFilter(this);
    setGeometry(row->rect());
    raise();
}

void FolderDropTarget::update(Decision accepts, Decision onDrop)
{
    m_accepts = std::move(accepts);
    m_onDrop = std::move(onDrop);
}

// The first valid URL wins and later ones are ignored. Without one, the text "/home/a" becomes a
// file URL, while "notes/a" gives nothing.
std::optional<QUrl> FolderDropTarget::draggedUrl(const QMimeData *mime)
{
    if (!mime)
        return std::nullopt;
    for (const QUrl &url : mime->urls()) {
        if (url.isValid())
            return url;
    }
    if (mime->hasText()) {
        const QString text = mime->text();
        // Only an absolute path names a file without knowing where the drag came from.
        if (text.startsWith(QLatin1Char('/')))
            return QUrl::fromLocalFile(text);
    }
    return std::nullopt;
}

bool FolderDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true below keeps the drag events from the row's own handlers; a resize returns
    // false because the row needs it as well.
    if (watched != parentWidget())
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        setGeometry(parentWidget()->rect());
        return false;
    case QEvent::DragEnter:
        dragEntered(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::DragMove: {
        // The answer given on entering holds while the drag stays over the row.
        auto *move = static_cast<QDragMoveEvent *>(event);
        if (m_dragAccepted) {
            move->setDropAction(Qt::MoveAction);
            move->accept();
        } else {
            move->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_dragAccepted = false;
        setTargeted(false);
        return true;
    case QEvent::Drop:
        dropped(static_cast<QDropEvent *>(event));
        return true;
    default:
        return false;
    }
}

void FolderDropTarget::dragEntered(QDropEvent *event)
{
    const std::optional<QUrl> url = draggedUrl(event->mimeData());
    // A drag without a usable URL, or a target without a decision callback, is refused.
    m_dragAccepted = url && m_accepts && m_accepts(*url);
    if (m_dragAccepted) {
        setTargeted(true);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void FolderDropTarget::dropped(QDropEvent *event)
{
    // The highlight goes first, whatever the drop does.
    setTargeted(false);
    // No leave event follows a drop, so the stored answer is reset here, while its old value still
    // decides this drop.
    const bool accepted = std::exchange(m_dragAccepted, false);
    const std::optional<QUrl> url = draggedUrl(event->mimeData());
    // The callback has the last word: if it returns false, the drag source is told that nothing
    // was moved.
    if (accepted && url && m_onDrop && m_onDrop(*url)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void FolderDropTarget::setTargeted(bool targeted)
{
    if (m_isTargeted == targeted)
        return;
    m_isTargeted = targeted;
    // Qualified because this class's own update(), which takes two callbacks, hides the repaint
    // call.
    QWidget::update();
}

void FolderDropTarget::paintEvent(QPaintEvent *)
{
    if (!m_isTargeted)
        return;
    const QColor accent = SystemColors::controlAccent().resolved();
    QColor fill = accent;
    fill.setAlphaF(0.18f);
    QPainterPath path;
    // The inset leaves room for the outline: a pen 1.5 wide reaches 0.75 beyond the path, within
    // the 1 left free on each side.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.setPen(QPen(accent, 1.5));
    painter.drawPath(path);
}
