/*
 * Turns left-button presses, moves and releases on the tree's viewport into clicks, double-clicks
 * and drags by filtering events before the tree sees them. A press on a row's content is swallowed
 * and remembered; later moves are measured against it, and the release either ends a drag or
 * carries out the click. As the tree never gets that press, focus, selection and folder toggling
 * are done here by hand. The remembered press point doubles as the "in progress" flag: without it,
 * moves and releases pass through to the tree.
 */
#include "Tovel/Sidebar/RowDragSource.h"

#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"

#include <QDrag>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <cmath>

RowDragSource::RowDragSource(TovelOutlineSidebar *outline, RowFor rowFor)
    : QObject(outline), m_outline(outline), m_rowFor(std::move(rowFor))
{
    outline->viewport()->installEventFilter(this);
}

bool RowDragSource::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_outline->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return pressed(static_cast<QMouseEvent *>(event), 1);
    case QEvent::MouseButtonDblClick:
        return pressed(static_cast<QMouseEvent *>(event), 2);
    case QEvent::MouseMove:
        return dragged(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return released(static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

bool RowDragSource::pressed(QMouseEvent *event, int clickCount)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = m_outline->indexAt(at);
    // The indentation and the triangle belong to the tree.
    if (!index.isValid() || at.x() < m_outline->visualRect(index).left())
        return false;
    // Held as a persistent index, so that rows inserted or removed while the button is down don't
    // make it point at another row.
    m_row = index;
    m_pressedAt = event->position();
    m_didDrag = false;
    m_clickCount = clickCount;
    return true;
}

bool RowDragSource::dragged(QMouseEvent *event)
{
    if (!m_pressedAt)
        return false;
    if (m_didDrag)
        return true;
    const QPointF moved = event->position() - *m_pressedAt;
    // A move by (3, 2) is about 3.6 and stays a click; (3, 3) is about 4.2 and starts the drag.
    if (std::hypot(moved.x(), moved.y()) < m_threshold)
        return true;
    const std::optional<Row> row = rowAt(m_row);
    std::unique_ptr<QMimeData> item = row && row->item ? row->item() : nullptr;
    // No payload leaves `m_didDrag` false, so the release still counts as a click.
    if (!item)
        return true;
    // Set before the drag starts, as its loop may deliver more moves, which must not start a
    // second one.
    m_didDrag = true;
    QImage image = row->preview ? row->preview() : QImage();
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    const QRect content = m_outline->visualRect(m_row);
    // A press at (50, 70) on a row whose content starts at (20, 64) gives the hot spot (30, 6).
    const QPoint hotSpot = (*m_pressedAt - QPointF(content.left(), content.top())).toPoint();
    if (m_beginDrag)
        m_beginDrag(std::move(item), image, hotSpot);
    else
        beginDrag(std::move(item), image, hotSpot);
    return true;
}

bool RowDragSource::released(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressedAt)
        return false;
    m_pressedAt.reset();
    if (m_didDrag)
        return true;

    // The actions may rebuild the tree; the row is looked up once and followed by a persistent index.
    const QPersistentModelIndex index = m_row;
    const std::optional<Row> row = rowAt(index);
    const auto run = [](const std::function<void()> &action) {
        if (action)
            action();
    };
    if (index.isValid()) {
        if (!m_outline->hasFocus())
            m_outline->setFocus(Qt::MouseFocusReason);
        if (m_outline->selectionModel()->isSelected(index))
            run(row ? row->onClick : nullptr);
        else
            m_outline->setCurrentIndex(index);
    }
    // The release of a double-click has gone through the click branch above as well.
    if (m_clickCount == 2 && row) {
        run(row->onDoubleClick);
        if (row->togglesFolderOnDoubleClick && index.isValid()) {
            if (m_outline->isExpanded(index))
                m_outline->collapse(index);
            else
                m_outline->expand(index);
        }
    }
    return true;
}

std::optional<RowDragSource::Row> RowDragSource::rowAt(const QPersistentModelIndex &index) const
{
    const OutlineTreeModel::Item *item = m_outline->outlineModel().item(index);
    return item && m_rowFor ? m_rowFor(item->node) : std::nullopt;
}

void RowDragSource::beginDrag(std::unique_ptr<QMimeData> item, const QImage &image, const QPoint &hotSpot)
{
    // The drag runs a nested event loop, in which this object may be destroyed.
    const QPointer<RowDragSource> self = this;
    auto *drag = new QDrag(m_outline);
    drag->setMimeData(item.release());
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(hotSpot);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    drag->deleteLater();
    // The drag loop swallows the release; the press ends here.
    if (self)
        m_pressedAt.reset();
}
