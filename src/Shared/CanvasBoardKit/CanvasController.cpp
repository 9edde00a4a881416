/*
 * Passes commands from the chrome to the bound board and passes selection and zoom back as
 * signals. Commands run at once and are dropped when no board is bound or it has been destroyed.
 * Selection changes are announced at once, while zoom changes wait for a later turn in
 * `noteMagnification`, with `m_requestedPercent` tracking the newest one still waiting. Both
 * setters of published state store the value before they emit, so a listener that reads it back
 * sees the new one.
 */
#include "Shared/CanvasBoardKit/CanvasController.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasDropClassifier.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/UIComponents/UndoManager.h"
#include "TovelCore/Support/Scheduler.h"

#include <QTimer>
#include <cmath>

CanvasController::CanvasController(QObject *parent) : QObject(parent) {}

void CanvasController::setSelection(const std::optional<Selection> &selection)
{
    // An equal summary is ignored, so the board can send one after every change without waking the
    // listeners.
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

CanvasBoardView *CanvasController::board() const
{
    return m_board.data();
}

void CanvasController::bind(CanvasBoardView *board)
{
    // Skipped only when both sides already agree: a board held here whose chrome is another
    // controller is still given this one. Passing null clears the link on this side only.
    if (m_board == board && (!board || board->chrome() == this))
        return;
    m_board = board;
    if (board)
        board->setChrome(this);
}

void CanvasController::noteMagnification(double magnification)
{
    const int percent = int(std::lround(magnification * 100));
    // Against the last percentage asked for: a change back to the published value while another
    // waits must still be published, after it.
    if (percent == m_requestedPercent.value_or(m_zoomPercent))
        return;
    // Say 100 is published, then 115 and 100 are asked for within one turn. The second call
    // compares with 115, not 100, so it is queued too. The first publication emits 115 and leaves
    // the newer request in place; the second clears it and emits 100.
    m_requestedPercent = percent;
    // A scheduler knows nothing of this object's lifetime, so the closure must notice for itself
    // that the controller has gone.
    QPointer<CanvasController> self(this);
    auto publish = [self, percent] {
        if (!self)
            return;
        if (self->m_requestedPercent == percent)
            self->m_requestedPercent.reset();
        // Several requests may have been queued, so the value is compared again at the time of
        // publishing.
        if (self->m_zoomPercent == percent)
            return;
        self->m_zoomPercent = percent;
        emit self->zoomPercentChanged(percent);
    };
    if (m_scheduler)
        m_scheduler->schedule(0, publish);
    else
        QTimer::singleShot(0, this, publish);
}

// `m_board` reads null once the board is destroyed, which is how this command and those below come
// to do nothing.
void CanvasController::recolour(const std::optional<QString> &colour)
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->commitColor(colour);
}

void CanvasController::reshape(CanvasShape shape)
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->commitShape(shape);
}

void CanvasController::edit()
{
    const QPointer<CanvasBoardView> board = m_board;
    // The count is tested first because an empty set has no first element to dereference.
    if (board && board->selectedIDs().size() == 1)
        board->beginEditing(*board->selectedIDs().cbegin());
}

// This name hides `QObject::connect` inside the class, so signal connections made in its members
// must be written with the `QObject::` prefix.
void CanvasController::connect()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->armConnection();
}

void CanvasController::group()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->createGroup();
}

void CanvasController::selectContents()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->selectGroupContents();
}

void CanvasController::deleteSelection()
{
    // `values()` makes a separate list, so the ids being deleted don't depend on the selection
    // staying unchanged meanwhile.
    if (const QPointer<CanvasBoardView> board = m_board)
        board->deleteNodes(board->selectedIDs().values());
}

void CanvasController::addCard()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->createCard(board->centreOfViewport());
}

void CanvasController::addNote(const QString &path)
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->addNote(path);
}

void CanvasController::addLink(const QString &url)
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->addLink(url);
}

void CanvasController::addFiles(const QList<QUrl> &files)
{
    const QPointer<CanvasBoardView> board = m_board;
    if (!board || files.isEmpty())
        return;
    // No string is passed, so only local files yield items; other URLs are skipped by the
    // classifier.
    const QList<CanvasDropItem> items = CanvasDropClassifier::classify(files, std::nullopt, board->dropContext());
    board->place(items, board->centreOfViewport(), false);
}

void CanvasController::takeKeyboard()
{
    const QPointer<CanvasBoardView> board = m_board;
    // A widget with no parent window is its own `window()`, so focus is taken only when the board
    // sits inside another window.
    if (board && board->window() && board->window() != board)
        board->setFocus(Qt::OtherFocusReason);
}

void CanvasController::zoomIn()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->changeMagnification(zoomStep);
}

void CanvasController::zoomOut()
{
    // The reciprocal, so that a step out undoes a step in: 1.15 times 1 / 1.15 is 1.
    if (const QPointer<CanvasBoardView> board = m_board)
        board->changeMagnification(1 / zoomStep);
}

void CanvasController::actualSize()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->actualSize();
}

void CanvasController::zoomToFit()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->zoomToFit();
}

void CanvasController::zoomToSelection()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        board->zoomToSelection();
}

void CanvasController::undo()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        if (UndoManager *manager = board->undoManager())
            manager->undo();
}

void CanvasController::redo()
{
    if (const QPointer<CanvasBoardView> board = m_board)
        if (UndoManager *manager = board->undoManager())
            manager->redo();
}
