#include "Shared/Themes/ColorExtensions.h"

#include <algorithm>
#include <cmath>

namespace {

int hexDigit(QChar c)
{
    if (c.unicode() >= 0x80)
        return -1;
    return int(QStringLiteral("0123456789abcdef").indexOf(c, 0, Qt::CaseInsensitive));
}

// Reads a hexadecimal number the way the text parsers of the platform the colours were designed on
// do: an optional 0x or 0X, then digits up to the first other character; the value read so far
// counts. A "0x" with no digit after it reads as the single digit 0. No digit at all is a failure.
std::optional<quint64> scanHex(QStringView text)
{
    qsizetype i = 0;
    if (text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigit(text[2]) >= 0)
        i = 2;
    quint64 value = 0;
    qsizetype digits = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        value = (value << 4) | quint64(digit);
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

qreal srgbEncoded(qreal linear)
{
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

} // namespace

std::optional<Color> colorFromHexString(const QString &input)
{
    QString text = input.trimmed();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    if (text.size() == 8 && text.startsWith(QLatin1String("00")))
        text.remove(0, 2);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    const std::optional<quint64> value = scanHex(text);
    if (!value)
        return std::nullopt;
    const qreal alpha = text.size() == 8 ? qreal((*value >> 24) & 0xFF) / 255 : 1.0;
    const qreal red = qreal((*value >> 16) & 0xFF) / 255;
    const qreal green = qreal((*value >> 8) & 0xFF) / 255;
    const qreal blue = qreal(*value & 0xFF) / 255;
    return zanthSRGB(red, green, blue, alpha);
}

Color zanthWhite(qreal white, qreal alpha)
{
    const qreal level = srgbEncoded(std::pow(std::clamp<qreal>(white, 0, 1), 2.2));
    return zanthSRGB(level, level, level, alpha);
}

Color zanthSRGB(qreal red, qreal green, qreal blue, qreal alpha)
{
    auto unit = [](qreal v) { return float(std::clamp<qreal>(v, 0, 1)); };
    return Color(QColor::fromRgbF(unit(red), unit(green), unit(blue), unit(alpha)));
}

RgbComponents zanthRGB(const Color &color)
{
    const std::optional<QColor> srgb = color.toSrgb();
    if (!srgb)
        return {};
    return {srgb->redF(), srgb->greenF(), srgb->blueF(), srgb->alphaF()};
}

HsbComponents zanthHSB(const Color &color)
{
    const std::optional<QColor> srgb = color.toSrgb();
    if (!srgb)
        return {};
    float hue, saturation, value, alpha;
    srgb->getHsvF(&hue, &saturation, &value, &alpha);
    return {hue < 0 ? 0.0 : qreal(hue), saturation, value, alpha};
}

Font italicised(const Font &font)
{
    return font.withItalic(true);
}
