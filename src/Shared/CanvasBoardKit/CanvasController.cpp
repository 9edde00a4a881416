#include "Shared/CanvasBoardKit/CanvasController.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "TovelCore/Support/Scheduler.h"

#include <QTimer>
#include <cmath>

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
    m_requestedPercent = percent;
    QPointer<CanvasController> self(this);
    auto publish = [self, percent] {
        if (!self)
            return;
        if (self->m_requestedPercent == percent)
            self->m_requestedPercent.reset();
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

namespace {

// The board and its scroll view, when the controller drives one.
CanvasScrollView *scrollOf(CanvasBoardView *board)
{
    return board ? board->enclosingScrollView() : nullptr;
}

constexpr double zoomStep = 1.15;

} // namespace

void CanvasController::zoomIn()
{
    if (CanvasScrollView *scroll = scrollOf(m_board))
        scroll->setMagnification(scroll->magnification() * zoomStep);
}

void CanvasController::zoomOut()
{
    if (CanvasScrollView *scroll = scrollOf(m_board))
        scroll->setMagnification(scroll->magnification() / zoomStep);
}

void CanvasController::actualSize()
{
    if (CanvasScrollView *scroll = scrollOf(m_board))
        scroll->setMagnification(1.0, scroll->clipBounds().center());
}

void CanvasController::zoomToFit()
{
    if (CanvasScrollView *scroll = scrollOf(m_board))
        m_board->zoomToFit(scroll);
}
