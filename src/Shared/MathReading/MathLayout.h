#pragma once

#include "Shared/MathReading/MathBox.h"
#include "Shared/MathReading/MathNode.h"

#include <QString>

#include <variant>

class MathGlyphs;

// TeX's rules for setting a formula, with the font's MATH table standing in for TeX's font
// parameters: atom classes and their spacing, the four styles with cramping, scripts, fractions,
// radicals, big operators and their limits, stretchy delimiters, accents and arrays.
namespace MathLayout {

struct Error
{
    QString reason;
};

// Lays out `list` at `fontSize` points in display or text style.
std::variant<MathBox, Error> layout(const MathList &list, const MathGlyphs &glyphs, double fontSize, bool display);

} // namespace MathLayout
