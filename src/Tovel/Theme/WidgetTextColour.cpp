/*
 * Writes one colour into a copy of the widget's palette and sets that copy back, leaving the other
 * roles as they were.
 */
#include "Tovel/Theme/WidgetTextColour.h"

#include <QPalette>
#include <QWidget>

void setWidgetTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}
