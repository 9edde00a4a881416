#pragma once

#include "TovelCore/Vault/TovelTreeNode.h"

#include <QImage>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QMouseEvent;
class TovelOutlineSidebar;

// Turns a left-button press on a row's content (right of its indentation) into a click, a
// double-click or, once the pointer has moved 4 points, a drag of the row's file out of the tree.
// A click on a row that is not selected selects it; on the selected row it runs the row's click
// action. Every other event (other buttons, the wheel, hover, presses on the indentation and the
// disclosure triangle) reaches the tree as usual.
class RowDragSource : public QObject {
public:
    // What one row does; asked for when a drag starts or a press ends.
    struct Row {
        // What a drag carries; none (or null) = the row cannot be dragged, the press ends as a click.
        std::function<std::unique_ptr<QMimeData>()> item;
        std::function<QImage()> preview;
        std::function<void()> onClick;
        std::function<void()> onDoubleClick;
        bool togglesFolderOnDoubleClick = false;
    };
    using RowFor = std::function<std::optional<Row>(const TovelTreeNode &)>;
    // Starts the drag of the payload with its image, the press point's offset into the row as the
    // hot spot; replaceable so that a drag can be seen without a drag loop.
    using BeginDrag = std::function<void(std::unique_ptr<QMimeData>, const QImage &, const QPoint &hotSpot)>;

    RowDragSource(TovelOutlineSidebar *outline, RowFor rowFor);

    void setBeginDrag(BeginDrag beginDrag) { m_beginDrag = std::move(beginDrag); }

    const std::optional<QPointF> &pressedAt() const { return m_pressedAt; }
    bool didDrag() const { return m_didDrag; }
    qreal threshold() const { return m_threshold; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pressed(QMouseEvent *event, int clickCount);
    bool dragged(QMouseEvent *event);
    bool released(QMouseEvent *event);
    std::optional<Row> rowAt(const QPersistentModelIndex &index) const;
    void beginDrag(std::unique_ptr<QMimeData> item, const QImage &image, const QPoint &hotSpot);

    TovelOutlineSidebar *m_outline;
    RowFor m_rowFor;
    BeginDrag m_beginDrag;
    std::optional<QPointF> m_pressedAt;
    bool m_didDrag = false;
    qreal m_threshold = 4;
    QPersistentModelIndex m_row;
    int m_clickCount = 0;
};
