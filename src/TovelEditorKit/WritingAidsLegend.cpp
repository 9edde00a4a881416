/*
 * Builds a static key to the marks: a heading, a row of four tinted swatches, two sample words
 * with a line drawn on them, and a closing hint. Layouts place the rows, while the blocks and
 * sample words paint themselves. Swatches and samples hold a function for their mark colour and
 * call it on each paint, whereas label colours are resolved once, during construction.
 */
#include "TovelEditorKit/WritingAidsLegend.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelEditorKit/WritingAidsSettingsLabel.h"
#include "TovelText/Font.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal legendTextSize = 10.5;

// The sample "word" with a line through or under it, drawn in the line's own colour.
class MarkedSample : public QWidget {
public:
    enum class Line { strike, underline };

    MarkedSample(Line line, std::function<QColor()> lineColour, QWidget *parent)
        : QWidget(parent), m_line(line), m_lineColour(std::move(lineColour))
    {
        setFont(Font::systemFont(legendTextSize).qfont());
        // Fixed in both directions, so the layout gives the widget the size from sizeHint() and
        // does not stretch it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The word is painted rather than held in a label, so assistive tools would otherwise find
        // no text here.
        setAccessibleName(QStringLiteral("word"));
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Rounded up so that a fractional width does not clip the last letter. The two extra units
        // of height give room to the underline, which paintEvent() draws 2 below the baseline even
        // when the font's descent is small.
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height() + 2)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF metrics(font());
        const qreal baseline = metrics.ascent();
        painter.setPen(ZanthTheme::textPrimary().resolved());
        painter.drawText(QPointF(0, baseline), text());
        const qreal width = metrics.horizontalAdvance(text());
        // The strike runs through the middle of the lower-case letters. With an ascent of 10 and
        // an x-height of 6, it lies at 10 - 3 = 7 and the underline at 12.
        const qreal y = m_line == Line::strike ? baseline - metrics.xHeight() / 2 : baseline + 2;
        painter.setPen(QPen(m_lineColour(), 1));
        painter.drawLine(QPointF(0, y), QPointF(width, y));
    }

private:
    static QString text() { return QStringLiteral("word"); }

    Line m_line;
    std::function<QColor()> m_lineColour;
};

// Puts a sample and its meaning side by side. The sample arrives without a parent and is handed to
// the row, which from then on owns and deletes it; the trailing stretch keeps both at the left.
QWidget *sampleRow(QWidget *sample, const QString &meaning, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    sample->setParent(row);
    line->addWidget(sample, 0, Qt::AlignVCenter);
    line->addWidget(writingAidsSettingsLabel(meaning, legendTextSize, ZanthTheme::textSecondary().resolved(), false, row),
                    0, Qt::AlignVCenter);
    line->addStretch(1);
    return row;
}

} // namespace

class WritingAidsLegendSwatch::Block : public QWidget {
public:
    // The back pointer needs no ownership: the constructor below passes the swatch as parent too,
    // so the block goes when the swatch does.
    explicit Block(const WritingAidsLegendSwatch *swatch, QWidget *parent) : QWidget(parent), m_swatch(swatch)
    {
        setFixedSize(10, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Asked for on each paint, so a change in what the colour function returns shows at the
        // next repaint.
        painter.setBrush(m_swatch->fill());
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    const WritingAidsLegendSwatch *m_swatch;
};

WritingAidsLegendSwatch::WritingAidsLegendSwatch(const QString &label, std::function<QColor()> colour, QWidget *parent)
    : QWidget(parent), m_colour(std::move(colour))
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(new Block(this, this), 0, Qt::AlignVCenter);
    m_label = writingAidsSettingsLabel(label, 9.5, ZanthTheme::textSecondary().resolved(), false, this);
    line->addWidget(m_label, 0, Qt::AlignVCenter);
    setAccessibleName(label);
}

QString WritingAidsLegendSwatch::label() const
{
    return m_label->text();
}

QColor WritingAidsLegendSwatch::fill() const
{
    QColor colour = m_colour();
    // Replaces the colour's own alpha instead of multiplying it: a colour that comes in at 0.5
    // also leaves at 0.35.
    colour.setAlphaF(opacity);
    return colour;
}

WritingAidsLegend::WritingAidsLegend(QWidget *parent) : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7);

    const QColor secondary = ZanthTheme::textSecondary().resolved();
    m_heading = writingAidsSettingsLabel(QStringLiteral("On the page").toUpper(), legendTextSize, secondary, false, this,
                                         QFont::DemiBold);
    QFont headingFont = m_heading->font();
    // Absolute spacing adds 0.7 pixels between letters whatever the font size. The font is copied,
    // changed and set again because QLabel hands it out by const reference.
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    m_heading->setFont(headingFont);
    stack->addWidget(m_heading);

    auto *rhythm = new QWidget(this);
    auto *swatchLine = new QHBoxLayout(rhythm);
    swatchLine->setContentsMargins(0, 0, 0, 0);
    swatchLine->setSpacing(9);
    const std::pair<const char *, Color (*)()> swatches[] = {{"Short", &SystemColors::systemTeal},
                                                             {"Medium", &SystemColors::systemGreen},
                                                             {"Long", &SystemColors::systemOrange},
                                                             {"Very long", &SystemColors::systemRed}};
    for (const auto &entry : swatches) {
        // The lambda captures this pointer by value, so the swatch can call it long after the loop
        // and the local table are gone.
        Color (*colour)() = entry.second;
        auto *swatch = new WritingAidsLegendSwatch(QString::fromLatin1(entry.first), [colour] { return colour().resolved(); },
                                                   rhythm);
        swatchLine->addWidget(swatch, 0, Qt::AlignVCenter);
        m_swatches.append(swatch);
    }
    swatchLine->addStretch(1);
    stack->addWidget(rhythm);

    stack->addWidget(sampleRow(new MarkedSample(MarkedSample::Line::strike,
                                                [] { return ZanthTheme::textSecondary().resolved(); }, nullptr),
                               QStringLiteral("may be removable"), this));
    stack->addWidget(sampleRow(new MarkedSample(MarkedSample::Line::underline,
                                                [] { return SystemColors::systemTeal().resolved(); }, nullptr),
                               QStringLiteral("point at an underline to name it"), this));
    stack->addWidget(writingAidsSettingsLabel(
        QStringLiteral("Right-click any mark to ignore it here, always ignore it, or turn off that aid."), legendTextSize,
        secondary, true, this));
}

// Collects the labels at any depth, in the order of the child tree. That matches the screen
// because the constructor creates the rows from top to bottom; a row created out of turn would
// come out of turn here as well. The painted sample word is not a QLabel and is not in the list.
QStringList WritingAidsLegend::texts() const
{
    QStringList found;
    for (QLabel *label : findChildren<QLabel *>())
        found.append(label->text());
    return found;
}
