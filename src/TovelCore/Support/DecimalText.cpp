#include "TovelCore/Support/DecimalText.h"

#include <QByteArray>

namespace DecimalText {

std::optional<double> parse(QStringView text, std::chars_format format)
{
    const QByteArray bytes = text.toUtf8();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // from_chars takes a minus sign but no plus sign: step over one, and never over "+-".
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+'))
            return std::nullopt;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, format);
    if (begin == end || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace DecimalText
