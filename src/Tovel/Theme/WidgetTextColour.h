#pragma once

class QColor;
class QWidget;

// Gives a widget's text one colour in every role a label, a button or a field draws its text
// with, so that a themed colour holds whatever kind of widget carries the text.
void setWidgetTextColour(QWidget *widget, const QColor &colour);
