#pragma once

#include "Shared/CanvasBoardKit/CanvasShape.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <optional>

class CanvasBoardView;
class Scheduler;

// The link between a board and the chrome floating over it: the board publishes a summary of its
// selection and its zoom here; the chrome reads them. Neither side keeps the other alive.
class CanvasController : public QObject {
    Q_OBJECT
public:
    // What the selection toolbar needs to know about the selected cards.
    struct Selection {
        // Relative to the visible area, in screen points.
        QRectF frame;
        std::optional<QString> colour;
        CanvasShape shape = CanvasShape::rectangle;
        bool canReshape = false;
        bool canEdit = false;
        bool canConnect = false;
        bool canGroup = false;
        bool isGroup = false;
        QSizeF viewport;

        int buttonCount() const { return 3 + canReshape + canEdit + canConnect + canGroup + isGroup; }
        friend bool operator==(const Selection &, const Selection &) = default;
    };

    explicit CanvasController(QObject *parent = nullptr);

    const std::optional<Selection> &selection() const { return m_selection; }
    void setSelection(const std::optional<Selection> &selection);
    int zoomPercent() const { return m_zoomPercent; }
    CanvasBoardView *board() const;

    // Binds this controller and the board to each other, both weakly.
    void bind(CanvasBoardView *board);

    // Where the deferred publication of the zoom runs; a zero-delay timer of the thread's event
    // loop when none is set.
    void setScheduler(Scheduler *scheduler) { m_scheduler = scheduler; }
    // The board's magnification after a scroll or zoom. The percentage is published on a later
    // turn, and only when it still differs then, so a burst of changes ends at the last one.
    void noteMagnification(double magnification);

    // The chrome's commands, each forwarded to the bound board; once the board is gone they do
    // nothing. The zoom commands need the board to sit in a scroll view.
    void recolour(const std::optional<QString> &colour);
    void reshape(CanvasShape shape);
    // Edits the only selected card in place; nothing unless exactly one is selected.
    void edit();
    void connect();
    void group();
    void selectContents();
    void deleteSelection();
    void addCard();
    void addNote(const QString &path);
    void addLink(const QString &url);
    // What a drop of the files would add, placed as one step at the centre of the visible area.
    void addFiles(const QList<QUrl> &files);
    void takeKeyboard();
    void zoomIn();
    void zoomOut();
    void actualSize();
    void zoomToFit();
    void zoomToSelection();
    void undo();
    void redo();

    static constexpr double zoomStep = 1.15;

signals:
    void selectionChanged();
    void zoomPercentChanged(int percent);

private:
    std::optional<Selection> m_selection;
    int m_zoomPercent = 100;
    QPointer<CanvasBoardView> m_board;
    Scheduler *m_scheduler = nullptr;
    // The percentage of the newest publication still waiting.
    std::optional<int> m_requestedPercent;
};
