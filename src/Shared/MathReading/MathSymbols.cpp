/*
 * Answers what a TeX command name or a typed character stands for: a Unicode code point together
 * with what layout needs to know, such as its atom class, limits or stretchiness, or else an
 * alphabet or a width. The name lookups search hashes that are built from fixed tables on first
 * use and not changed afterwards, so calls may come in any order. An unknown name gives nullopt,
 * which lets a caller try one lookup after another. styled() is a separate step that moves a plain
 * letter or digit into a mathematical alphabet.
 */
#include "Shared/MathReading/MathSymbols.h"

#include <QHash>

namespace MathSymbols {

namespace {

using C = MathAtomClass;

// One row of symbolEntries. Several names may share a code point, as le and leq do, but a name
// should appear once: table() lets a later row replace an earlier one.
struct Entry
{
    const char *name;
    char32_t character;
    // Stored per name, not per code point, because one glyph can play several roles: the single
    // bar is open for lvert, close for rvert and ord for vert.
    MathAtomClass atomClass;
};

// clang-format off
const Entry symbolEntries[] = {
    // Greek: lower case is made italic by the default alphabet, upper case stays upright.
    {"alpha", 0x3B1, C::ord}, {"beta", 0x3B2, C::ord}, {"gamma", 0x3B3, C::ord}, {"delta", 0x3B4, C::ord},
    {"epsilon", 0x3F5, C::ord}, {"varepsilon", 0x3B5, C::ord}, {"zeta", 0x3B6, C::ord}, {"eta", 0x3B7, C::ord},
    {"theta", 0x3B8, C::ord}, {"vartheta", 0x3D1, C::ord}, {"iota", 0x3B9, C::ord}, {"kappa", 0x3BA, C::ord},
    {"varkappa", 0x3F0, C::ord}, {"lambda", 0x3BB, C::ord}, {"mu", 0x3BC, C::ord}, {"nu", 0x3BD, C::ord},
    {"xi", 0x3BE, C::ord}, {"omicron", 0x3BF, C::ord}, {"pi", 0x3C0, C::ord}, {"varpi", 0x3D6, C::ord},
    {"rho", 0x3C1, C::ord}, {"varrho", 0x3F1, C::ord}, {"sigma", 0x3C3, C::ord}, {"varsigma", 0x3C2, C::ord},
    {"tau", 0x3C4, C::ord}, {"upsilon", 0x3C5, C::ord}, {"phi", 0x3D5, C::ord}, {"varphi", 0x3C6, C::ord},
    {"chi", 0x3C7, C::ord}, {"psi", 0x3C8, C::ord}, {"omega", 0x3C9, C::ord},
    {"Gamma", 0x393, C::ord}, {"Delta", 0x394, C::ord}, {"Theta", 0x398, C::ord}, {"Lambda", 0x39B, C::ord},
    {"Xi", 0x39E, C::ord}, {"Pi", 0x3A0, C::ord}, {"Sigma", 0x3A3, C::ord}, {"Upsilon", 0x3A5, C::ord},
    {"Phi", 0x3A6, C::ord}, {"Psi", 0x3A8, C::ord}, {"Omega", 0x3A9, C::ord},
    // Ordinary symbols.
    {"infty", 0x221E, C::ord}, {"partial", 0x2202, C::ord}, {"nabla", 0x2207, C::ord}, {"forall", 0x2200, C::ord},
    {"exists", 0x2203, C::ord}, {"nexists", 0x2204, C::ord}, {"emptyset", 0x2205, C::ord}, {"varnothing", 0x2205, C::ord},
    {"hbar", 0x210F, C::ord}, {"ell", 0x2113, C::ord}, {"aleph", 0x2135, C::ord}, {"Re", 0x211C, C::ord},
    {"Im", 0x2111, C::ord}, {"wp", 0x2118, C::ord}, {"angle", 0x2220, C::ord}, {"triangle", 0x25B3, C::ord},
    {"neg", 0xAC, C::ord}, {"lnot", 0xAC, C::ord}, {"prime", 0x2032, C::ord}, {"top", 0x22A4, C::ord},
    {"bot", 0x22A5, C::ord}, {"imath", 0x1D6A4, C::ord}, {"jmath", 0x1D6A5, C::ord}, {"degree", 0xB0, C::ord},
    {"clubsuit", 0x2663, C::ord}, {"diamondsuit", 0x2662, C::ord}, {"heartsuit", 0x2661, C::ord},
    {"spadesuit", 0x2660, C::ord}, {"checkmark", 0x2713, C::ord}, {"surd", 0x221A, C::ord},
    {"ldots", 0x2026, C::inner}, {"dots", 0x2026, C::inner}, {"cdots", 0x22EF, C::inner},
    {"vdots", 0x22EE, C::ord}, {"ddots", 0x22F1, C::inner},
    {"{", '{', C::open}, {"}", '}', C::close}, {"lbrace", '{', C::open}, {"rbrace", '}', C::close},
    {"langle", 0x27E8, C::open}, {"rangle", 0x27E9, C::close}, {"lfloor", 0x230A, C::open},
    {"rfloor", 0x230B, C::close}, {"lceil", 0x2308, C::open}, {"rceil", 0x2309, C::close},
    {"lvert", '|', C::open}, {"rvert", '|', C::close}, {"lVert", 0x2016, C::open}, {"rVert", 0x2016, C::close},
    {"vert", '|', C::ord}, {"Vert", 0x2016, C::ord}, {"|", 0x2016, C::ord}, {"backslash", '\\', C::ord},
    {"#", '#', C::ord}, {"$", '$', C::ord}, {"%", '%', C::ord}, {"&", '&', C::ord}, {"_", '_', C::ord},
    // Binary operators.
    {"pm", 0xB1, C::bin}, {"mp", 0x2213, C::bin}, {"times", 0xD7, C::bin}, {"div", 0xF7, C::bin},
    {"cdot", 0x22C5, C::bin}, {"ast", 0x2217, C::bin}, {"star", 0x22C6, C::bin}, {"circ", 0x2218, C::bin},
    {"bullet", 0x2219, C::bin}, {"cap", 0x2229, C::bin}, {"cup", 0x222A, C::bin}, {"wedge", 0x2227, C::bin},
    {"land", 0x2227, C::bin}, {"vee", 0x2228, C::bin}, {"lor", 0x2228, C::bin}, {"setminus", 0x2216, C::bin},
    {"oplus", 0x2295, C::bin}, {"ominus", 0x2296, C::bin}, {"otimes", 0x2297, C::bin}, {"oslash", 0x2298, C::bin},
    {"odot", 0x2299, C::bin}, {"sqcap", 0x2293, C::bin}, {"sqcup", 0x2294, C::bin}, {"uplus", 0x228E, C::bin},
    {"amalg", 0x2A3F, C::bin}, {"dagger", 0x2020, C::bin}, {"ddagger", 0x2021, C::bin}, {"wr", 0x2240, C::bin},
    // Relations and arrows.
    {"le", 0x2264, C::rel}, {"leq", 0x2264, C::rel}, {"ge", 0x2265, C::rel}, {"geq", 0x2265, C::rel},
    {"ne", 0x2260, C::rel}, {"neq", 0x2260, C::rel}, {"approx", 0x2248, C::rel}, {"equiv", 0x2261, C::rel},
    {"sim", 0x223C, C::rel}, {"simeq", 0x2243, C::rel}, {"cong", 0x2245, C::rel}, {"propto", 0x221D, C::rel},
    {"in", 0x2208, C::rel}, {"notin", 0x2209, C::rel}, {"ni", 0x220B, C::rel}, {"subset", 0x2282, C::rel},
    {"supset", 0x2283, C::rel}, {"subseteq", 0x2286, C::rel}, {"supseteq", 0x2287, C::rel},
    {"subsetneq", 0x228A, C::rel}, {"supsetneq", 0x228B, C::rel}, {"ll", 0x226A, C::rel}, {"gg", 0x226B, C::rel},
    {"prec", 0x227A, C::rel}, {"succ", 0x227B, C::rel}, {"preceq", 0x2AAF, C::rel}, {"succeq", 0x2AB0, C::rel},
    {"perp", 0x27C2, C::rel}, {"parallel", 0x2225, C::rel}, {"mid", 0x2223, C::rel}, {"nmid", 0x2224, C::rel},
    {"vdash", 0x22A2, C::rel}, {"dashv", 0x22A3, C::rel}, {"models", 0x22A7, C::rel}, {"asymp", 0x224D, C::rel},
    {"doteq", 0x2250, C::rel}, {"coloneqq", 0x2254, C::rel}, {"triangleq", 0x225C, C::rel},
    {"to", 0x2192, C::rel}, {"rightarrow", 0x2192, C::rel}, {"gets", 0x2190, C::rel}, {"leftarrow", 0x2190, C::rel},
    {"leftrightarrow", 0x2194, C::rel}, {"Rightarrow", 0x21D2, C::rel}, {"Leftarrow", 0x21D0, C::rel},
    {"Leftrightarrow", 0x21D4, C::rel}, {"implies", 0x27F9, C::rel}, {"impliedby", 0x27F8, C::rel},
    {"iff", 0x27FA, C::rel}, {"mapsto", 0x21A6, C::rel}, {"longrightarrow", 0x27F6, C::rel},
    {"longleftarrow", 0x27F5, C::rel}, {"longleftrightarrow", 0x27F7, C::rel}, {"Longrightarrow", 0x27F9, C::rel},
    {"Longleftarrow", 0x27F8, C::rel}, {"Longleftrightarrow", 0x27FA, C::rel}, {"longmapsto", 0x27FC, C::rel},
    {"uparrow", 0x2191, C::rel}, {"downarrow", 0x2193, C::rel}, {"updownarrow", 0x2195, C::rel},
    {"Uparrow", 0x21D1, C::rel}, {"Downarrow", 0x21D3, C::rel}, {"Updownarrow", 0x21D5, C::rel},
    {"nearrow", 0x2197, C::rel}, {"searrow", 0x2198, C::rel}, {"swarrow", 0x2199, C::rel}, {"nwarrow", 0x2196, C::rel},
    {"hookrightarrow", 0x21AA, C::rel}, {"hookleftarrow", 0x21A9, C::rel},
    {"rightleftharpoons", 0x21CC, C::rel}, {"leftrightarrows", 0x21C6, C::rel},
    // Punctuation.
    {"colon", ':', C::punct},
};

// Kept out of symbolEntries, so command() does not find these names. takesLimits puts scripts
// above and below the sign, as for sum; the five integrals have false.
const struct { const char *name; char32_t character; bool takesLimits; } bigOperatorEntries[] = {
    {"sum", 0x2211, true}, {"prod", 0x220F, true}, {"coprod", 0x2210, true}, {"bigcup", 0x22C3, true},
    {"bigcap", 0x22C2, true}, {"bigvee", 0x22C1, true}, {"bigwedge", 0x22C0, true}, {"bigoplus", 0x2A01, true},
    {"bigotimes", 0x2A02, true}, {"bigodot", 0x2A00, true}, {"biguplus", 0x2A04, true}, {"bigsqcup", 0x2A06, true},
    {"int", 0x222B, false}, {"iint", 0x222C, false}, {"iiint", 0x222D, false}, {"oint", 0x222E, false},
    {"oiint", 0x222F, false},
};

const struct { const char *name; bool takesLimits; } namedFunctionEntries[] = {
    {"sin", false}, {"cos", false}, {"tan", false}, {"cot", false}, {"sec", false}, {"csc", false},
    {"arcsin", false}, {"arccos", false}, {"arctan", false}, {"sinh", false}, {"cosh", false}, {"tanh", false},
    {"coth", false}, {"log", false}, {"ln", false}, {"lg", false}, {"exp", false}, {"ker", false}, {"dim", false},
    {"deg", false}, {"arg", false}, {"hom", false}, {"max", true}, {"min", true}, {"sup", true}, {"inf", true},
    {"lim", true}, {"liminf", true}, {"limsup", true}, {"det", true}, {"gcd", true}, {"Pr", true},
};

// The characters are combining marks. hat and widehat share U+0302, so only the stretchy flag
// tells them apart; tilde and widetilde work the same way.
const struct { const char *name; char32_t character; bool stretchy; } accentEntries[] = {
    {"hat", 0x302, false}, {"check", 0x30C, false}, {"tilde", 0x303, false}, {"acute", 0x301, false},
    {"grave", 0x300, false}, {"dot", 0x307, false}, {"ddot", 0x308, false}, {"breve", 0x306, false},
    {"bar", 0x304, false}, {"vec", 0x20D7, false}, {"widehat", 0x302, true}, {"widetilde", 0x303, true},
};
// clang-format on

template<typename Value, typename Entries, typename Make>
QHash<QString, Value> table(const Entries &entries, Make make)
{
    // Keys the rows by command name, while make picks the fields that become the value. The array
    // type is deduced with its length, so a new row is picked up without a count to update.
    QHash<QString, Value> hash;
    for (const auto &entry : entries)
        hash.insert(QString::fromLatin1(entry.name), make(entry));
    return hash;
}

// Moves c to the same place in another run: with from 'A' and to 0x1D400, 'C' is 2 past the start
// and gives 0x1D402. The caller must check that c lies inside the source run, or the result falls
// outside the target run.
char32_t offset(char32_t c, char32_t from, char32_t to)
{
    return to + (c - from);
}

} // namespace

std::optional<Symbol> command(const QString &name)
{
    // Built on the first call; C++ makes concurrent first calls wait for that one construction,
    // and later calls only read the hash.
    static const auto symbols = table<Symbol>(symbolEntries, [](const Entry &e) {
        return Symbol{e.character, e.atomClass};
    });
    const auto it = symbols.constFind(name);
    if (it == symbols.constEnd())
        return std::nullopt;
    return *it;
}

// Works in three stages: ASCII characters with a glyph or class of their own, then control
// characters, then some operators typed as Unicode. What is left is ord as it stands, so 'x' gives
// {'x', ord}.
std::optional<Symbol> character(char32_t c)
{
    switch (c) {
    case '+': return Symbol{'+', C::bin};
    case '-': return Symbol{0x2212, C::bin};
    case '*': return Symbol{0x2217, C::bin};
    case '=': case '<': case '>': return Symbol{c, C::rel};
    // A typed colon is a relation, while \colon gives the same glyph as punctuation; only the
    // spacing differs.
    case ':': return Symbol{':', C::rel};
    case ',': case ';': return Symbol{c, C::punct};
    case '(': case '[': return Symbol{c, C::open};
    // As in TeX, ! and ? are closing atoms, so what follows n! is spaced as after a bracket.
    case ')': case ']': case '!': case '?': return Symbol{c, C::close};
    case '.': case '/': case '|': case '@': case '"': return Symbol{c, C::ord};
    // The font draws its prime raised already, as a superscript would sit.
    case '\'': return Symbol{0x2032, C::ord};
    // These are syntax in TeX. Most can still be had through command(), whose table holds escaped
    // forms such as \% and \{.
    case '#': case '$': case '%': case '&': case '^': case '_': case '~': case '\\': case '{': case '}':
        return std::nullopt;
    default: break;
    }
    // Control characters have no glyph; without this test they would reach the default below and
    // become ord atoms. U+00A0 is the first code point past the refused range.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return std::nullopt;
    // Gives a typed operator the class its command has, so U+2264 is spaced like \le. Entries
    // added here should agree with symbolEntries.
    switch (c) {
    case 0x2264: case 0x2265: case 0x2260: case 0x2248: case 0x2261: case 0x2208: case 0x2192: case 0x2190:
        return Symbol{c, C::rel};
    case 0xB1: case 0xD7: case 0xF7: case 0x22C5: case 0x2212:
        return Symbol{c, C::bin};
    default: return Symbol{c, C::ord};
    }
}

std::optional<BigOperator> bigOperator(const QString &name)
{
    // The rows are of an unnamed struct type, so the lambda has to take them as const auto.
    static const auto operators = table<BigOperator>(bigOperatorEntries, [](const auto &e) {
        return BigOperator{e.character, e.takesLimits};
    });
    const auto it = operators.constFind(name);
    if (it == operators.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<NamedFunction> namedFunction(const QString &name)
{
    static const auto functions = table<NamedFunction>(namedFunctionEntries, [](const auto &e) {
        return NamedFunction{QString::fromLatin1(e.name), e.takesLimits};
    });
    const auto it = functions.constFind(name);
    if (it == functions.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<Accent> accent(const QString &name)
{
    static const auto accents = table<Accent>(accentEntries, [](const auto &e) {
        return Accent{e.character, e.stretchy};
    });
    const auto it = accents.constFind(name);
    if (it == accents.constEnd())
        return std::nullopt;
    return *it;
}

// Yields the enum value that styled() takes. A new alphabet has to be added to the enum, to this
// hash and to the ranges in styled().
std::optional<Alphabet> alphabet(const QString &name)
{
    static const QHash<QString, Alphabet> alphabets = {
        {QStringLiteral("mathrm"), Alphabet::roman},      {QStringLiteral("mathit"), Alphabet::italic},
        {QStringLiteral("mathbf"), Alphabet::bold},       {QStringLiteral("mathsf"), Alphabet::sansSerif},
        {QStringLiteral("mathtt"), Alphabet::monospace},  {QStringLiteral("mathbb"), Alphabet::doubleStruck},
        {QStringLiteral("mathcal"), Alphabet::script},    {QStringLiteral("mathfrak"), Alphabet::fraktur},
    };
    const auto it = alphabets.constFind(name);
    if (it == alphabets.constEnd())
        return std::nullopt;
    return *it;
}

// Widths can be negative: \! pulls the next atom back by 3/18 em. Test the optional, not the sign,
// to detect an unknown name.
std::optional<double> space(const QString &name)
{
    // TeX counts these in mu, 18 to the em, so \, is 3 mu or about 0.167 em. The numerators are
    // doubles because 3 / 18 in integers would be 0.
    static const QHash<QString, double> spaces = {
        {QStringLiteral(","), 3.0 / 18},  {QStringLiteral("thinspace"), 3.0 / 18},
        {QStringLiteral(":"), 4.0 / 18},  {QStringLiteral(">"), 4.0 / 18},
        {QStringLiteral("medspace"), 4.0 / 18},
        {QStringLiteral(";"), 5.0 / 18},  {QStringLiteral("thickspace"), 5.0 / 18},
        {QStringLiteral("!"), -3.0 / 18}, {QStringLiteral("negthinspace"), -3.0 / 18},
        {QStringLiteral("quad"), 1.0},    {QStringLiteral("qquad"), 2.0},
        {QStringLiteral(" "), 1.0 / 3},   {QStringLiteral("~"), 1.0 / 3},
    };
    const auto it = spaces.constFind(name);
    if (it == spaces.constEnd())
        return std::nullopt;
    return *it;
}

// The flag matters because one token can have two meanings: a bare | is the single bar, the
// command \| the double bar U+2016. Likewise a bare brace is refused but \{ is accepted.
std::optional<char32_t> delimiter(const QString &token, bool isCommand)
{
    if (!isCommand) {
        // Keeps at(0) from being called on an empty token, and refuses characters beyond U+FFFF,
        // which take two UTF-16 units.
        if (token.size() != 1)
            return std::nullopt;
        switch (token.at(0).unicode()) {
        // This is an optional that holds 0, so callers must use has_value() to tell the empty
        // delimiter from an unknown one.
        case '.': return char32_t(0);
        case '(': case ')': case '[': case ']': case '|': case '/': return char32_t(token.at(0).unicode());
        case '<': return char32_t(0x27E8);
        case '>': return char32_t(0x27E9);
        default: return std::nullopt;
        }
    }
    // Differs from symbolEntries in more than the missing class: lgroup and rgroup exist only
    // here, and the vertical arrows, relations in command(), serve as fences.
    static const QHash<QString, char32_t> delimiters = {
        {QStringLiteral("{"), '{'},          {QStringLiteral("}"), '}'},
        {QStringLiteral("lbrace"), '{'},     {QStringLiteral("rbrace"), '}'},
        {QStringLiteral("langle"), 0x27E8},  {QStringLiteral("rangle"), 0x27E9},
        {QStringLiteral("lfloor"), 0x230A},  {QStringLiteral("rfloor"), 0x230B},
        {QStringLiteral("lceil"), 0x2308},   {QStringLiteral("rceil"), 0x2309},
        {QStringLiteral("vert"), '|'},       {QStringLiteral("lvert"), '|'},
        {QStringLiteral("rvert"), '|'},      {QStringLiteral("|"), 0x2016},
        {QStringLiteral("Vert"), 0x2016},    {QStringLiteral("lVert"), 0x2016},
        {QStringLiteral("rVert"), 0x2016},   {QStringLiteral("backslash"), '\\'},
        {QStringLiteral("uparrow"), 0x2191}, {QStringLiteral("downarrow"), 0x2193},
        {QStringLiteral("updownarrow"), 0x2195}, {QStringLiteral("Uparrow"), 0x21D1},
        {QStringLiteral("Downarrow"), 0x21D3},   {QStringLiteral("Updownarrow"), 0x21D5},
        {QStringLiteral("lgroup"), 0x27EE},  {QStringLiteral("rgroup"), 0x27EF},
    };
    const auto it = delimiters.constFind(token);
    if (it == delimiters.constEnd())
        return std::nullopt;
    return *it;
}

// Tries the exceptions first, then the Latin and digit runs, then Greek. Roman matches none of
// them, so it returns each character unchanged.
char32_t styled(char32_t c, Alphabet alphabet)
{
    // Where each alphabet's capitals, small letters and digits start (0: left as they are), and the
    // letters Unicode had encoded before the block, which the block leaves as holes.
    struct Ranges
    {
        char32_t upper, lower, digit;
    };
    // Indexed by int(alphabet), so the rows must stay in the order of the Alphabet enum; no
    // compile-time check guards this.
    static constexpr Ranges ranges[] = {
        {0x1D434, 0x1D44E, 0},       // italic
        {0, 0, 0},                   // roman
        {0x1D400, 0x1D41A, 0x1D7CE}, // bold
        {0x1D5A0, 0x1D5BA, 0x1D7E2}, // sans-serif
        {0x1D670, 0x1D68A, 0x1D7F6}, // monospace
        {0x1D538, 0x1D552, 0x1D7D8}, // double-struck
        {0x1D49C, 0x1D4B6, 0},       // script
        {0x1D504, 0x1D51E, 0},       // fraktur
    };
    // By offset alone italic h would be U+1D455, a reserved position, so its row names U+210E. The
    // six Greek variants lie outside the run from U+03B1 to U+03C9 and need rows too; alphabets
    // other than italic leave them unchanged.
    static constexpr struct { Alphabet alphabet; char32_t from, to; } holes[] = {
        {Alphabet::italic, 'h', 0x210E},
        {Alphabet::doubleStruck, 'C', 0x2102}, {Alphabet::doubleStruck, 'H', 0x210D},
        {Alphabet::doubleStruck, 'N', 0x2115}, {Alphabet::doubleStruck, 'P', 0x2119},
        {Alphabet::doubleStruck, 'Q', 0x211A}, {Alphabet::doubleStruck, 'R', 0x211D},
        {Alphabet::doubleStruck, 'Z', 0x2124},
        {Alphabet::script, 'B', 0x212C}, {Alphabet::script, 'E', 0x2130}, {Alphabet::script, 'F', 0x2131},
        {Alphabet::script, 'H', 0x210B}, {Alphabet::script, 'I', 0x2110}, {Alphabet::script, 'L', 0x2112},
        {Alphabet::script, 'M', 0x2133}, {Alphabet::script, 'R', 0x211B}, {Alphabet::script, 'e', 0x212F},
        {Alphabet::script, 'g', 0x210A}, {Alphabet::script, 'o', 0x2134},
        {Alphabet::fraktur, 'C', 0x212D}, {Alphabet::fraktur, 'H', 0x210C}, {Alphabet::fraktur, 'I', 0x2111},
        {Alphabet::fraktur, 'R', 0x211C}, {Alphabet::fraktur, 'Z', 0x2128},
        // Greek symbol variants in italic.
        {Alphabet::italic, 0x3F5, 0x1D716}, {Alphabet::italic, 0x3D1, 0x1D717},
        {Alphabet::italic, 0x3F0, 0x1D718}, {Alphabet::italic, 0x3D5, 0x1D719},
        {Alphabet::italic, 0x3F1, 0x1D71A}, {Alphabet::italic, 0x3D6, 0x1D71B},
    };
    // Must come before the range arithmetic: double-struck 'R' also passes the test for capitals
    // and would become U+1D549 instead of U+211D.
    for (const auto &hole : holes) {
        if (hole.alphabet == alphabet && hole.from == c)
            return hole.to;
    }
    const Ranges &range = ranges[int(alphabet)];
    // The test for a nonzero start matters: without it roman 'A' would become code point 0.
    if (c >= 'A' && c <= 'Z' && range.upper)
        return offset(c, 'A', range.upper);
    if (c >= 'a' && c <= 'z' && range.lower)
        return offset(c, 'a', range.lower);
    // Bold '7' gives 0x1D7CE + 7 = 0x1D7D5, while italic digits stay plain.
    if (c >= '0' && c <= '9' && range.digit)
        return offset(c, '0', range.digit);
    // Greek: small letters are italic by default, capitals stay upright as TeX sets them.
    const bool greekUpper = c >= 0x391 && c <= 0x3A9 && c != 0x3A2;
    // Small letters run from alpha to omega without a gap, final sigma included, so one offset
    // serves them all. The capitals skip U+03A2, which is unassigned.
    const bool greekLower = c >= 0x3B1 && c <= 0x3C9;
    if (alphabet == Alphabet::italic && greekLower)
        return offset(c, 0x3B1, 0x1D6FC);
    // Bold, unlike italic, also moves capitals: Omega is 24 past Alpha and gives 0x1D6A8 + 24 =
    // 0x1D6C0.
    if (alphabet == Alphabet::bold && greekUpper)
        return offset(c, 0x391, 0x1D6A8);
    if (alphabet == Alphabet::bold && greekLower)
        return offset(c, 0x3B1, 0x1D6C2);
    // Operators and Greek in the remaining alphabets end here, so asking for a style cannot fail.
    return c;
}

} // namespace MathSymbols
