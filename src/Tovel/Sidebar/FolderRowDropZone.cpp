#include "Tovel/Sidebar/FolderRowDropZone.h"

#include "Tovel/FolderDropTarget.h"
#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"

#include <QCoreApplication>
#include <QDragMoveEvent>

FolderRowDropZone::FolderRowDropZone(TovelOutlineSidebar *outline, Decision accepts, Decision onDrop)
    : QObject(outline), m_outline(outline), m_accepts(std::move(accepts)), m_onDrop(std::move(onDrop)),
      m_row(new QWidget(outline->viewport()))
{
    // The row stand-in only carries the target's highlight; the tree keeps the pointer.
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->hide();
    m_target = new FolderDropTarget(
        m_row, [this](const QUrl &url) { return !m_folder.isNull() && m_accepts && m_accepts(m_folder, url); },
        [this](const QUrl &url) { return !m_folder.isNull() && m_onDrop && m_onDrop(m_folder, url); });
    m_outline->viewport()->setAcceptDrops(true);
    m_outline->viewport()->installEventFilter(this);
}

bool FolderRowDropZone::follow(QDropEvent *event)
{
    const QModelIndex index = m_outline->indexAt(event->position().toPoint());
    const OutlineTreeModel::Item *item = m_outline->outlineModel().item(index);
    if (!item || !item->isFolder) {
        leave();
        return false;
    }
    if (m_index == index && m_row->isVisible())
        return true;
    leave();
    m_index = index;
    m_folder = item->node.path();
    m_row->setGeometry(m_outline->rowRect(index));
    m_row->show();
    QDragEnterEvent enter(event->position().toPoint(), event->possibleActions(), event->mimeData(), event->buttons(),
                          event->modifiers());
    forward(&enter);
    return true;
}

void FolderRowDropZone::leave()
{
    if (m_row->isVisible()) {
        m_row->hide();
        QDragLeaveEvent leaving;
        forward(&leaving);
    }
    m_index = QPersistentModelIndex();
    m_folder = QString();
}

void FolderRowDropZone::forward(QEvent *event)
{
    // Straight to the target, which watches the row: the application's own delivery of drag
    // events would hand them on to the row's parents and to the drag's current widget instead.
    static_cast<QObject *>(m_target)->eventFilter(m_row, event);
}

bool FolderRowDropZone::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_outline->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        // Accepted everywhere so that the drag keeps reporting its moves; only a folder that
        // wants the file shows the copy or move action.
        move->accept();
        if (!follow(move) || !m_target->isTargeted()) {
            move->setDropAction(Qt::IgnoreAction);
            return true;
        }
        move->setDropAction(Qt::MoveAction);
        return true;
    }
    case QEvent::DragLeave:
        leave();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!follow(drop)) {
            drop->ignore();
            return true;
        }
        forward(drop);
        const bool accepted = drop->isAccepted();
        m_row->hide();
        m_index = QPersistentModelIndex();
        m_folder = QString();
        drop->setAccepted(accepted);
        return true;
    }
    default:
        return false;
    }
}
