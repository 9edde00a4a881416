#pragma once

#include <QString>

#include <optional>
#include <vector>

// TeX's atom classes; they choose the space between neighbouring atoms.
enum class MathAtomClass { ord, op, bin, rel, open, close, punct, inner };

struct MathNode;
using MathList = std::vector<MathNode>;

// One item of a parsed formula. Which fields mean something depends on `kind`.
struct MathNode
{
    enum class Kind {
        symbol,         // `character` in the math face
        operatorName,   // `text` set upright as one operator (\sin, \operatorname)
        bigOperator,    // `character`, enlarged in display style
        group,          // lists[0]
        fraction,       // lists[0] over lists[1]; `hasBar`, `fractionStyle`, `left`/`right` for \binom
        radical,        // lists[0] under the sign, lists[1] the index when `hasIndex`
        accent,         // `character` over lists[0]; `stretchy` for the wide accents
        overline,       // lists[0]
        underline,      // lists[0]
        leftRight,      // lists are the parts between `delimiters` (left, middles, right)
        sizedDelimiter, // `character` at `bigSize` (1 to 4: \big to \Bigg)
        text,           // `text` in the text face
        space,          // `space` ems (negative for \!)
        environment,    // `environment` with `cells` (rows of cells)
    };
    enum class Limits { automatic, limits, noLimits };
    enum class FractionStyle { automatic, display, text };

    Kind kind = Kind::symbol;
    MathAtomClass atomClass = MathAtomClass::ord;
    char32_t character = 0;
    QString text;
    std::vector<MathList> lists;
    std::optional<MathList> superscript;
    std::optional<MathList> subscript;

    Limits limits = Limits::automatic;
    bool takesLimits = false; // displays its limits above and below in display style
    bool hasBar = true;
    FractionStyle fractionStyle = FractionStyle::automatic;
    bool hasIndex = false;
    bool stretchy = false;
    char32_t left = 0;  // delimiters of \binom; 0 for none
    char32_t right = 0;
    std::vector<char32_t> delimiters; // 0 stands for the empty delimiter "."
    int bigSize = 0;
    double space = 0;
    QString environment;
    std::vector<std::vector<MathList>> cells;
};
