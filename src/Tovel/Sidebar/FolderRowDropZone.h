#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QUrl>
#include <functional>

class FolderDropTarget;
class QDropEvent;
class TovelOutlineSidebar;
class QWidget;

// Makes every folder row of the tree a drop target. A drag over the tree is handed to one
// `FolderDropTarget`, which lies over the folder row under the pointer and asks about that folder;
// over a note row, or between rows, nothing is accepted.
class FolderRowDropZone : public QObject {
public:
    using Decision = std::function<bool(const QString &folderPath, const QUrl &url)>;

    FolderRowDropZone(TovelOutlineSidebar *outline, Decision accepts, Decision onDrop);

    // The folder row the drag is over; none between drags.
    QString targetFolder() const { return m_folder; }
    FolderDropTarget *target() const { return m_target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the target over the folder row at the point; false when there is none.
    bool follow(QDropEvent *event);
    void leave();
    void forward(QEvent *event);

    TovelOutlineSidebar *m_outline;
    Decision m_accepts;
    Decision m_onDrop;
    QWidget *m_row;
    FolderDropTarget *m_target;
    QPersistentModelIndex m_index;
    QString m_folder;
};
