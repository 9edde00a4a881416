#pragma once

#include <QString>

class QLabel;
class QWidget;

// The look of every explanatory line under a settings control: the caption font in the quiet
// colour, wrapped, at most 440 points wide and set from the leading edge.
QLabel *settingsCaption(QLabel *label);
QLabel *settingsCaption(const QString &text, QWidget *parent = nullptr);
