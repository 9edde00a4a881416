#include "Tovel/Reading/TransclusionText.h"

#include "Tovel/Theme/WidgetTextColour.h"

#include <QFontMetricsF>
#include <QLabel>
#include <algorithm>
#include <cmath>

TransclusionText::TransclusionText(const QString &text, Font font, QColor colour, QWidget *parent)
    : LazyRowsView(parent), m_font(std::move(font)), m_colour(std::move(colour))
{
    // Runs of whole lines, joined again by the line feeds between them: shown one under the other
    // they read as the text does.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype first = 0; first < lines.size(); first += linesPerRun) {
        const QStringList run = lines.mid(first, linesPerRun);
        m_runs.append(run.join(QLatin1Char('\n')));
        QList<int> lengths;
        lengths.reserve(run.size());
        for (const QString &line : run)
            lengths.append(int(line.size()));
        m_lineLengths.append(lengths);
    }
    const QFontMetricsF metrics(m_font.qfont());
    m_lineHeight = metrics.lineSpacing();
    m_characterWidth = std::max<qreal>(1, metrics.averageCharWidth());
    setRowCount(int(m_runs.size()));
}

bool TransclusionText::isLong(const QString &text)
{
    return text.count(QLatin1Char('\n')) >= linesPerRun;
}

QLabel *TransclusionText::builtRun(int run) const
{
    return run >= 0 && run < runCount() ? static_cast<QLabel *>(rowViews(run).value(0)) : nullptr;
}

QList<QWidget *> TransclusionText::makeRow(int run)
{
    auto *label = new QLabel(this);
    // Plain text, as the embed shows its note: nothing in it is rendered or loaded.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(m_runs.at(run));
    label->setFont(m_font.qfont());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setWidgetTextColour(label, m_colour);
    return {label};
}

qreal TransclusionText::estimatedHeight(int run, int width) const
{
    // Wrapped lines from each line's length at an average character width: close enough for a run
    // out of sight, and measured exactly once the run is built.
    const qreal perLine = std::max<qreal>(1, std::floor(std::max(1, width) / m_characterWidth));
    qreal lines = 0;
    for (const int length : m_lineLengths.at(run))
        lines += std::max<qreal>(1, std::ceil(length / perLine));
    return std::ceil(lines * m_lineHeight);
}

qreal TransclusionText::measuredHeight(int, const QList<QWidget *> &views, int width) const
{
    return views.first()->heightForWidth(width);
}

qreal TransclusionText::layOutRow(int, const QList<QWidget *> &views, int width)
{
    // A label asked its height at another width than its own lays its text out three times (at
    // its own width, at the asked one and back); at its own width, once, and its drawing uses it.
    QWidget *label = views.first();
    if (label->width() != width)
        label->resize(width, label->height());
    return label->heightForWidth(width);
}

void TransclusionText::placeRow(const QList<QWidget *> &views, const QRectF &rowRect)
{
    views.first()->setGeometry(rowRect.toAlignedRect());
}
