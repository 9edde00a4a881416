#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QDropEvent;
class QMimeData;

// Makes a row accept a dragged file. The row itself takes the drag (a drag and a click reach the
// same widget under the pointer), and this widget, laid over the row and transparent to the mouse,
// draws the highlight while an accepted drag is over it. The caller decides with `accepts` and
// performs the drop with `onDrop` (true when it succeeded).
class FolderDropTarget : public QWidget {
public:
    using Decision = std::function<bool(const QUrl &)>;

    FolderDropTarget(QWidget *row, Decision accepts, Decision onDrop);

    // Takes new functions; a highlight already shown stays.
    void update(Decision accepts, Decision onDrop);
    bool isTargeted() const { return m_isTargeted; }

    // The file a drag carries: its URLs first, then plain text that is an absolute path.
    static std::optional<QUrl> draggedUrl(const QMimeData *mime);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setTargeted(bool targeted);
    void dragEntered(QDropEvent *event);
    void dropped(QDropEvent *event);

    Decision m_accepts;
    Decision m_onDrop;
    bool m_isTargeted = false;
    bool m_dragAccepted = false;
};
