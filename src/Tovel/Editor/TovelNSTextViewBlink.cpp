// The smooth blink's steps: a step repaints the caret alone, over what was drawn under it once.
#include "Tovel/Editor/TovelNSTextView.h"

#include <QPainter>

bool TovelNSTextView::paintBlinkStep(const QRegion &region)
{
    if (drawingBackdrop)
        return false;
    const std::optional<QRect> step = pendingBlinkStep;
    if (!step || region != QRegion(*step))
        return false;
    if (!selectedRange().isEmpty() || !hasFocus() || !isEditable())
        return false;
    const QPointF scroll = documentPoint({0, 0});
    if (!caretBackdrop.holds(*step, scroll, lastDrawnCaretRect))
        return false;
    pendingBlinkStep.reset();
    QPainter painter(viewport());
    painter.drawPixmap(step->topLeft(), caretBackdrop.picture());
    painter.translate(-scroll);
    paintingRegion = region;
    // Nothing has painted since the backdrop was kept, so the caret stands where it was measured then.
    knownCaretRect = caretBackdrop.caret();
    drawInsertionPoint(painter, caretBackdrop.caret(), insertionPointColor(), isCaretVisible());
    knownCaretRect.reset();
    paintingRegion = QRegion();
    return true;
}

void TovelNSTextView::afterPaint(const QRegion &)
{
    if (drawingBackdrop)
        return;
    pendingBlinkStep.reset();
    // Any other paint may have changed what lies under the caret.
    caretBackdrop.forget();
}

void TovelNSTextView::keepCaretBackdrop(const QRect &area)
{
    const qreal ratio = viewport()->devicePixelRatioF();
    QPixmap picture((QSizeF(area.size()) * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    drawingBackdrop = true;
    viewport()->render(&picture, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    drawingBackdrop = false;
    const TextRange selection = selectedRange();
    caretBackdrop.keep(std::move(picture), area, documentPoint({0, 0}), lastDrawnCaretRect,
                       caretRectForInsertionPoint(selection.location, selectionAffinity()));
}
