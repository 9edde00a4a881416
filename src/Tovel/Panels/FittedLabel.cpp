/*
 * Breaks plain text into lines with QTextLayout and draws them itself, so the height asked for and
 * the lines painted come from the same breaking. linesFor() wraps and elides; heightForWidth()
 * counts its lines for a proposed width, and paintEvent() draws them for the current one. No lines
 * are cached: each call works from the text and font of the moment.
 */
#include "Tovel/Panels/FittedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

// A negative limit becomes 0, which means no limit.
FittedLabel::FittedLabel(const QString &text, int maximumLines, QWidget *parent)
    : QLabel(text, parent), m_maximumLines(std::max(0, maximumLines))
{
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(m_maximumLines != 1);
    setSizePolicy(policy);
}

QStringList FittedLabel::linesFor(qreal width) const
{
    QString shown = text();
    // QTextLayout breaks at a line separator, not at a newline. One character replaces one, so
    // textStart() and textLength() still index `shown`.
    shown.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(m_maximumLines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The margins can leave a proposed width of 0 or less; the layout gets at least 1.
        line.setLineWidth(std::max<qreal>(width, 1));
        const QString piece = shown.mid(line.textStart(), line.textLength());
        // lines.size() + 1 is the number of the line in hand. With a limit of 2 and 60 characters,
        // of which line one took 25, line two arrives with size 1; if it ends before 60,
        // everything from 25 on is elided.
        if (m_maximumLines > 0 && lines.size() + 1 == m_maximumLines && line.textStart() + line.textLength() < shown.size()) {
            // The last line allowed: the rest of the text, cut to the width with an ellipsis.
            lines.append(fontMetrics().elidedText(shown.mid(line.textStart()).replace(QChar::LineSeparator, u' '), Qt::ElideRight,
                                                  int(std::floor(width))));
            break;
        }
        // Without wrapping a line can run past the width even when it holds the whole text, so a
        // single line is elided here too.
        lines.append(m_maximumLines == 1 ? fontMetrics().elidedText(piece, Qt::ElideRight, int(std::floor(width))) : piece);
    }
    layout.endLayout();
    // A break leaves its space at the end of the line, where it would shift centred or
    // right-aligned text.
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

QStringList FittedLabel::shownLines() const
{
    return linesFor(contentsRect().width());
}

QSize FittedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    qreal widest = 0;
    // The ideal width is that of the widest unwrapped paragraph; the height is one line, and
    // heightForWidth() adds the rest.
    for (const QString &line : text().split(u'\n'))
        widest = std::max<qreal>(widest, fontMetrics().horizontalAdvance(line));
    return QSize(int(std::ceil(widest)) + 1 + margins.left() + margins.right(), fontMetrics().height() + margins.top() + margins.bottom());
}

QSize FittedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // Room for the ellipsis alone, so a layout may shrink the label far below its text.
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + margins.left() + margins.right(),
                 fontMetrics().height() + margins.top() + margins.bottom());
}

int FittedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qsizetype lines = std::max<qsizetype>(1, linesFor(width - margins.left() - margins.right()).size());
    // The last line takes its height, the others a line spacing each: with spacing 17 and height
    // 15, three lines need 34 + 15 = 49 plus the margins. paintEvent() uses the same sum to place
    // the block.
    return int(std::ceil(fontMetrics().lineSpacing() * (lines - 1) + fontMetrics().height())) + margins.top() + margins.bottom();
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QStringList lines = linesFor(area.width());
    const qreal blockHeight = fontMetrics().lineSpacing() * (lines.size() - 1) + fontMetrics().height();
    qreal y = area.top();
    if (alignment() & Qt::AlignVCenter)
        y += (area.height() - blockHeight) / 2;
    else if (alignment() & Qt::AlignBottom)
        y += area.height() - blockHeight;
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask);
    for (const QString &line : lines) {
        painter.drawText(QRectF(area.left(), y, area.width(), fontMetrics().height()), int(horizontal | Qt::AlignTop | Qt::TextSingleLine), line);
        y += fontMetrics().lineSpacing();
    }
}
