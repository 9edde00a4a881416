#pragma once

#include <QStringView>
#include <charconv>
#include <optional>

namespace DecimalText {

// The whole text read as a decimal number in the C locale, whatever the user's locale: one
// optional leading "+" or "-", then digits with an optional fraction (and, with the general
// format, an exponent; "nan" and "inf" read too, as the C library reads them). No spaces.
std::optional<double> parse(QStringView text, std::chars_format format = std::chars_format::general);

} // namespace DecimalText
