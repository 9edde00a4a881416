#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A plain-text label in the system font at `pointSize`, drawn in `colour`: the texts of the
// writing-aids settings views, which are placed into a host's form and so set their own look.
QLabel *writingAidsSettingsLabel(const QString &text, qreal pointSize, const QColor &colour, bool wraps,
                                 QWidget *parent, QFont::Weight weight = QFont::Normal);
void setWritingAidsLabelColour(QLabel *label, const QColor &colour);
