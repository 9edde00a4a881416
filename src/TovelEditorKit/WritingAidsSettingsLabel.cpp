/*
 * The label carries its own font and palette, so its look does not depend on the form it is placed
 * in, and its colour can be changed later without building it again.
 */
#include "TovelEditorKit/WritingAidsSettingsLabel.h"

#include "TovelText/Font.h"

#include <QLabel>

QLabel *writingAidsSettingsLabel(const QString &text, qreal pointSize, const QColor &colour, bool wraps,
                                 QWidget *parent, QFont::Weight weight)
{
    auto *label = new QLabel(text, parent);
    // Left to itself, QLabel guesses the format, and a shown pattern such as <b> could be taken
    // for markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Font::systemFont(pointSize, weight).qfont());
    label->setWordWrap(wraps);
    setWritingAidsLabelColour(label, colour);
    return label;
}

void setWritingAidsLabelColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}
