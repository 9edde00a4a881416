#pragma once

#include "Shared/MathReading/MathNode.h"

#include <QString>

#include <variant>

// Reads the accepted TeX subset into a tree of MathNodes. Bounded by construction: the source length,
// the nesting depth and the size of environments are checked while reading, so no input makes it
// recurse or allocate without limit. Anything outside the subset is an error with a short reason.
namespace MathParser {

inline constexpr qsizetype maxSourceLength = 2000; // UTF-16 units
inline constexpr int maxNesting = 48;              // groups, arguments, scripts, fractions, ... together
inline constexpr int maxRows = 64;
inline constexpr int maxColumns = 32;

struct Error
{
    QString reason;
};

std::variant<MathList, Error> parse(const QString &latex);

} // namespace MathParser
