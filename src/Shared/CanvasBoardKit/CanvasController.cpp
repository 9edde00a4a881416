#include "Shared/CanvasBoardKit/CanvasController.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"

CanvasController::CanvasController(QObject *parent) : QObject(parent) {}

void CanvasController::setSelection(const std::optional<Selection> &selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void CanvasController::bind(CanvasBoardView *board)
{
    m_board = board;
    if (board)
        board->setChrome(this);
}
