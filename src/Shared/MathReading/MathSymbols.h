#pragma once

#include "Shared/MathReading/MathNode.h"

#include <QString>

#include <optional>

// The vocabulary of the accepted TeX subset: which commands and characters exist, what they stand
// for in Unicode and which atom class they take. Everything not listed here is an error.
namespace MathSymbols {

struct Symbol
{
    char32_t character = 0;
    MathAtomClass atomClass = MathAtomClass::ord;
};

struct BigOperator
{
    char32_t character = 0;
    bool takesLimits = true; // false for integrals, whose scripts sit beside them
};

struct NamedFunction
{
    QString text;
    bool takesLimits = false;
};

struct Accent
{
    char32_t character = 0;
    bool stretchy = false;
};

// The Unicode alphabets that \mathrm, \mathbf, ... choose; letters are italic by default.
enum class Alphabet { italic, roman, bold, sansSerif, monospace, doubleStruck, script, fraktur };

// A symbol command without arguments (\alpha, \le, \to, \infty, ...), by name without the backslash.
std::optional<Symbol> command(const QString &name);
// A character typed in a formula, with the glyph it stands for ("-" is the minus sign) and its
// class; letters are not styled here. None for characters TeX gives another meaning (# $ & ^ _ ...).
std::optional<Symbol> character(char32_t c);
std::optional<BigOperator> bigOperator(const QString &name);
std::optional<NamedFunction> namedFunction(const QString &name);
std::optional<Accent> accent(const QString &name);
std::optional<Alphabet> alphabet(const QString &name);
// The width of a spacing command (\, \quad "\ " ...) in ems.
std::optional<double> space(const QString &name);
// The delimiter a token after \left, \right, \middle or \big names: a character such as "(" or a
// command name such as "langle" (`isCommand`). 0 is the empty delimiter ".".
std::optional<char32_t> delimiter(const QString &token, bool isCommand);

// `c` (a Latin letter, a digit or a Greek letter) in `alphabet`; other characters are unchanged.
char32_t styled(char32_t c, Alphabet alphabet);

} // namespace MathSymbols
