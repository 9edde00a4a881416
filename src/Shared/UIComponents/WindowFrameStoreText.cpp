/*
 * Turns rectangles, sizes and seconds into text, and text back into rectangles. Writing tries a
 * plain whole-number form first and falls back to the shortest digits that read back unchanged.
 * Reading is strict: one pattern must match the entire text before its four numbers are taken.
 */
#include "Shared/UIComponents/WindowFrameStoreText.h"

#include <QRegularExpression>
#include <cmath>

namespace WindowFrameText {

namespace {

QString shortest(double value)
{
    // Digits are added until the text parses back to the same double: 0.1 stops at precision 1,
    // 0.125 at 3. NaN equals nothing, itself included, so it falls through to the last line.
    for (int precision = 1; precision < 17; ++precision) {
        const QString text = QString::number(value, 'g', precision);
        if (text.toDouble() == value)
            return text;
    }
    return QString::number(value, 'g', 17);
}

} // namespace

QString number(double value)
{
    // 'g' switches to exponents for large whole numbers, which the stored form never uses.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return shortest(value);
}

QString seconds(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value)) + QStringLiteral(".0");
    return shortest(value);
}

QString fromRect(const QRectF &frame)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(frame.x()), number(frame.y()), number(frame.width()), number(frame.height()));
}

QString fromSize(const QSizeF &size)
{
    return QStringLiteral("{%1, %2}").arg(number(size.width()), number(size.height()));
}

QRectF toRect(const QString &text)
{
    static const QString numberPattern = QStringLiteral(R"(\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*)");
    // `arg` puts the number pattern in at every `%1`, so captures 1 to 4 are x, y, width and
    // height.
    static const QRegularExpression shape(QStringLiteral(R"(^\s*\{\s*\{%1,%1\}\s*,\s*\{%1,%1\}\s*\}\s*$)")
                                              .arg(numberPattern));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return {};
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = match.captured(i + 1).toDouble(&ok);
        // A number such as 1e999 fits the pattern but overflows a double, so matching alone is not
        // enough.
        if (!ok || !std::isfinite(values[i]))
            return {};
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace WindowFrameText
