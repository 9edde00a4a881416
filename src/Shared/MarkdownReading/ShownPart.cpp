/*
 * Walks from a widget up to its window, clipping its rectangle by each parent in turn, then maps
 * what is left back to the widget's own coordinates.
 */
#include "ShownPart.h"

#include <QWidget>

QRect shownPartOf(const QWidget &widget)
{
    if (!widget.isVisible())
        return {};
    QRect shown = widget.rect();
    QPoint offset;
    const QWidget *current = &widget;
    while (!current->isWindow() && current->parentWidget()) {
        offset += current->pos();
        shown = shown.translated(current->pos()) & current->parentWidget()->rect();
        current = current->parentWidget();
    }
    return shown.isEmpty() ? QRect() : shown.translated(-offset);
}
