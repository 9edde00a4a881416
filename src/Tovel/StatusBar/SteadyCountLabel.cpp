#include "Tovel/StatusBar/SteadyCountLabel.h"

#include <QFontMetrics>
#include <QLabel>

namespace SteadyCountLabel {

namespace {

// The text and font the label's size is made for, kept on the label: a new font measures anew.
constexpr char steadyTextKey[] = "tovelSteadyText";

QString withWidestDigits(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    QString steady = text;
    for (QChar &c : steady) {
        if (c.isDigit())
            c = widest;
    }
    return steady;
}

} // namespace

void setText(QLabel &label, const QString &text)
{
    const bool fixed = label.minimumSize() == label.maximumSize();
    if (fixed && label.text() == text)
        return;
    const QString steady = withWidestDigits(text, label.font());
    const QString measured = steady + QLatin1Char('\n') + label.font().key();
    if (fixed && label.property(steadyTextKey).toString() == measured) {
        label.setText(text);
        return;
    }
    // The label's own measure of the steady text, so that the size never depends on which digits
    // the count happens to hold.
    label.setText(steady);
    const QSize size = label.sizeHint();
    label.setText(text);
    label.setProperty(steadyTextKey, measured);
    label.setFixedSize(size);
}

} // namespace SteadyCountLabel
