#include "Tovel/StatusBar/SteadyCountLabel.h"

#include <QFontMetrics>
#include <QLabel>

namespace SteadyCountLabel {

namespace {

QChar widestDigit(const QFontMetrics &metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    return widest;
}

} // namespace

void setText(QLabel &label, const QString &text)
{
    if (label.text() == text && label.minimumSize() == label.maximumSize())
        return;
    label.setText(text);
    const QFontMetrics metrics(label.font());
    const QChar widest = widestDigit(metrics);
    QString steady = text;
    for (QChar &c : steady) {
        if (c.isDigit())
            c = widest;
    }
    // The label's own hint for the text, widened by what the widest digits add.
    const QSize hint = label.sizeHint();
    const QSize size(hint.width() + std::max(0, metrics.horizontalAdvance(steady) - metrics.horizontalAdvance(text)), hint.height());
    if (label.minimumSize() != size || label.maximumSize() != size)
        label.setFixedSize(size);
}

} // namespace SteadyCountLabel
