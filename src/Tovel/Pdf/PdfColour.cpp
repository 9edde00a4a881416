#include "Tovel/Pdf/PdfColour.h"

namespace PdfColour {

std::optional<QColor> fromTovelHex(const QString &hex)
{
    QString digits = hex.startsWith(u'#') ? hex.mid(1) : hex;
    digits = digits.toUpper();
    if (digits.size() != 6)
        return std::nullopt;
    // Checked digit by digit: the number parser would also take a sign or spaces.
    for (QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    const uint value = digits.toUInt(nullptr, 16);
    return QColor::fromRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

QColor markColour(const QString &hex)
{
    // The system's yellow.
    return fromTovelHex(hex).value_or(QColor(255, 204, 0));
}

} // namespace PdfColour
