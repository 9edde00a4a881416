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
    const TextRange selection = selectedRange();
    if (!selection.isEmpty() || !hasFocus() || !isEditable())
        return false;
    const QRectF caret = caretRectForInsertionPoint(selection.location, selectionAffinity());
    const QPointF scroll = documentPoint({0, 0});
    if (!caretBackdrop.holds(*step, scroll, caret))
        return false;
    pendingBlinkStep.reset();
    QPainter painter(viewport());
    painter.drawPixmap(step->topLeft(), caretBackdrop.picture());
    painter.translate(-scroll);
    paintingRegion = region;
    drawInsertionPoint(painter, caret, insertionPointColor(), isCaretVisible());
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
    caretBackdrop.keep(std::move(picture), area, documentPoint({0, 0}), caretRectForInsertionPoint(selection.location, selectionAffinity()));
}
