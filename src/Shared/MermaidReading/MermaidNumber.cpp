#include "Shared/MermaidReading/MermaidNumber.h"

#include <charconv>

std::optional<double> MermaidNumber::decimal(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // from_chars takes a minus sign but no plus sign.
    if (bytes.startsWith('+') && !bytes.startsWith("+-"))
        bytes.remove(0, 1);
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}
