#pragma once

#include <QString>

#include <optional>

// The case of an enumeration type whose `rawValue()` is exactly `rawValue`; nothing otherwise.
// `Kind` offers `allCases()` and `rawValue()`.
template <typename Kind>
std::optional<Kind> caseWithRawValue(const QString &rawValue)
{
    for (const Kind kind : Kind::allCases()) {
        if (kind.rawValue() == rawValue)
            return kind;
    }
    return std::nullopt;
}
