/*
 * A label that shows a word count and, in its tooltip, the change since a baseline. The
 * constructor and both setters store their values and call refresh, which rebuilds text, tooltip
 * and colour together.
 */
#include "TovelEditorKit/FocusWordCount.h"

#include "TovelText/Font.h"

#include <QLocale>

#include <cstdlib>

FocusWordCount::FocusWordCount(int words, int baseline, Color colour, QWidget *parent)
    : QLabel(parent), m_words(words), m_baseline(baseline), m_colour(std::move(colour))
{
    setFont(Font::systemFont(12).qfont());
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    refresh();
}

void FocusWordCount::setCounts(int words, int baseline)
{
    if (words == m_words && baseline == m_baseline)
        return;
    m_words = words;
    m_baseline = baseline;
    refresh();
}

void FocusWordCount::setColour(Color colour)
{
    m_colour = std::move(colour);
    refresh();
}

QString FocusWordCount::countText(int words)
{
    return QLocale().toString(words) + QStringLiteral(" words");
}

QString FocusWordCount::help(int words, int baseline)
{
    // Widened before subtracting, because the difference of two ints may not fit in an int.
    const qint64 change = qint64(words) - qint64(baseline);
    // The sign is written apart from the magnitude, so the locale formats a non-negative number:
    // 1500 against 1234 gives +266.
    const QString sign = change < 0 ? QString(QChar(0x2212)) : QStringLiteral("+");
    return QLocale().toString(words) + QStringLiteral(" words · ") + sign + QLocale().toString(std::llabs(change))
        + QStringLiteral(" this session");
}

void FocusWordCount::refresh()
{
    setText(countText(m_words));
    setToolTip(help(m_words, m_baseline));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_colour.resolved());
    setPalette(palette);
}
