/*
 * Turns a cancel request and the loss of keyboard focus in a frameless text view without scroll
 * bars into calls of two optional handlers.
 */
#include "Shared/CanvasBoardKit/CanvasCardEditor.h"

#include <QFocusEvent>

CanvasCardEditor::CanvasCardEditor(QWidget *parent) : TextView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
}

void CanvasCardEditor::cancelOperation()
{
    if (onCancel)
        onCancel();
}

void CanvasCardEditor::focusOutEvent(QFocusEvent *event)
{
    // The base class goes first, because the handler below may remove this object.
    TextView::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    // The handler may remove this editor: it runs on a copy.
    if (const auto end = onEndEditing)
        end();
}
