#pragma once

#include <QString>
#include <optional>

namespace MermaidNumber {

// The whole text read as a decimal number in the C locale whatever the user's locale: an optional
// sign, digits with an optional fraction and exponent ("nan" and "inf" read too, as the C library
// reads them). No surrounding spaces.
std::optional<double> decimal(const QString &text);

} // namespace MermaidNumber
