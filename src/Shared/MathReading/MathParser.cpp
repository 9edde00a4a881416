/*
 * Turns LaTeX math source into a tree of MathNode, or into an Error that carries a reason. parse()
 * refuses overlong source and unbalanced braces, tokenize() cuts the text into tokens, and a
 * recursive-descent Parser reads those once from left to right. parseList() loops over the items
 * of one list and attaches scripts and limits to the item before them; parseAtom() and
 * parseCommand() build single nodes and call back into parseArgument() and parseList() for nested
 * parts. The methods share the token position, nesting depth, alphabet and first error, so callers
 * test failed() or an empty optional before they use a result.
 */
#include "Shared/MathReading/MathParser.h"

#include "Shared/MathReading/MathSymbols.h"

#include <QSet>

namespace MathParser {

namespace {

struct Token
{
    // `end` means the end of the input. The LaTeX command \end arrives as a `command` token with
    // the name "end".
    enum Type { character, command, open, close, superscript, subscript, alignment, whitespace, tie, end };
    // A default token is an end token, which peek() relies on when it reads past the last one.
    Type type = end;
    char32_t code = 0; // for `character`
    QString name;           // for `command`, without the backslash
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Works in UTF-16 units and needs no knowledge of which commands exist. For example `\frac1{x}`
// becomes command "frac", character 1, open, character x, close.
std::variant<std::vector<Token>, Error> tokenize(const QString &source)
{
    std::vector<Token> tokens;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = source.at(i);
        Token token;
        if (c == u'\\') {
            // A backslash needs at least one unit after it, because the code below reads the next
            // position without another test.
            if (i + 1 >= n)
                return Error{QStringLiteral("trailing backslash")};
            qsizetype j = i + 1;
            // A run of letters makes one name, so `\alpha2` gives "alpha" and then the character
            // 2. Anything else makes a name of one character, so `\,` gives "," and `\\` gives a
            // single backslash. A surrogate pair counts as one character and is kept whole.
            if (isAsciiLetter(source.at(j))) {
                while (j < n && isAsciiLetter(source.at(j)))
                    ++j;
            } else {
                j += (source.at(j).isHighSurrogate() && j + 1 < n && source.at(j + 1).isLowSurrogate()) ? 2 : 1;
            }
            token.type = Token::command;
            token.name = source.mid(i + 1, j - i - 1);
            i = j;
        } else if (c == u'%') {
            // The comment stops before the newline, which the next round reads as whitespace. `\%`
            // does not get here, since the backslash branch has already taken both characters.
            while (i < n && source.at(i) != u'\n')
                ++i;
            continue;
        } else if (c.isSpace()) {
            // A run of spaces and newlines gives one token. Two whitespace tokens can still be
            // neighbours when a comment stands between them.
            while (i < n && source.at(i).isSpace())
                ++i;
            token.type = Token::whitespace;
        } else {
            char32_t code = c.unicode();
            qsizetype width = 1;
            // Characters outside the basic plane take two units, so both the code and the step
            // width have to change. A surrogate without its partner falls to the branch below and
            // ends the parse.
            if (c.isHighSurrogate() && i + 1 < n && source.at(i + 1).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, source.at(i + 1));
                width = 2;
            } else if (c.isSurrogate()) {
                return Error{QStringLiteral("invalid UTF-16")};
            }
            switch (code) {
            case '{': token.type = Token::open; break;
            case '}': token.type = Token::close; break;
            case '^': token.type = Token::superscript; break;
            case '_': token.type = Token::subscript; break;
            case '&': token.type = Token::alignment; break;
            case '~': token.type = Token::tie; break;
            default: token.type = Token::character; token.code = code; break;
            }
            i += width;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// What ends the list being read; every other terminator met on the way is an error.
struct Stops
{
    bool close = false;   // "}"
    bool bracket = false; // "]" closing the index of \sqrt
    bool right = false;   // \right and \middle
    bool cell = false;    // "&", "\\" and \end
};

using Alphabet = MathSymbols::Alphabet;

// Holds the state of one parse. The position only moves forward and run() does not reset it, so an
// instance serves for a single run.
class Parser
{
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    std::variant<MathList, Error> run()
    {
        MathList list = parseList({});
        if (failed())
            return Error{m_error};
        // With no stops set, parseList() leaves only at the end of the tokens or after a failure.
        // This check guards that agreement should a new stop be added.
        if (peek().type != Token::end)
            return Error{QStringLiteral("unexpected input")};
        return list;
    }

private:
    // One level of nesting for as long as it lives; past the limit the parse fails.
    struct Level
    {
        explicit Level(Parser &parser) : m_parser(parser)
        {
            // A depth equal to maxNesting is still allowed. Scripts and braces count separately:
            // `x^{y^{z}}` reaches 4, one for each "^" and one for each braced argument. The
            // destructor takes the level back even when the constructor has failed the parse, so
            // the count stays even.
            if (++m_parser.m_depth > maxNesting)
                m_parser.fail(QStringLiteral("nesting too deep"));
        }
        ~Level() { --m_parser.m_depth; }
        Parser &m_parser;
    };

    // Switches the alphabet for one argument and puts the old one back on every way out, early
    // returns included. In `\mathbf{a\mathrm{b}c}` the inner scope ends after b, so c is bold
    // again.
    struct AlphabetScope
    {
        // The old alphabet is saved in the initialiser list, before the body overwrites it.
        AlphabetScope(Parser &parser, Alphabet alphabet) : m_parser(parser), m_saved(parser.m_alphabet)
        {
            m_parser.m_alphabet = alphabet;
        }
        ~AlphabetScope() { m_parser.m_alphabet = m_saved; }
        Parser &m_parser;
        Alphabet m_saved;
    };

    // A non-empty m_error is the only failure flag, so each reason given to fail() must have some
    // text.
    bool failed() const { return !m_error.isEmpty(); }
    // Keeps the first reason. Callers further out may report a follow-up error while the parse
    // unwinds, and that must not hide the real cause.
    void fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
    }

    // Past the last token this returns a shared end token, so callers need no bounds test. The
    // reference stays valid while parsing goes on because m_tokens does not change after
    // construction.
    const Token &peek() const
    {
        static const Token endToken;
        return m_position < m_tokens.size() ? m_tokens[m_position] : endToken;
    }
    // Returns a copy and stands still at the end, so repeated calls there keep giving an end
    // token.
    Token next()
    {
        Token token = peek();
        if (m_position < m_tokens.size())
            ++m_position;
        return token;
    }
    void skipWhitespace()
    {
        while (peek().type == Token::whitespace)
            ++m_position;
    }
    bool peekCommand(const char *name) const
    {
        return peek().type == Token::command && peek().name == QLatin1String(name);
    }
    bool peekCharacter(char32_t c) const { return peek().type == Token::character && peek().code == c; }

    // These three tokens end a cell. The name compared with "\\" is one backslash, which is how
    // tokenize() stores the row break.
    static bool isCellEnd(const Token &t)
    {
        return t.type == Token::alignment
            || (t.type == Token::command && (t.name == QLatin1String("\\") || t.name == QLatin1String("end")));
    }
    static bool isRightOrMiddle(const Token &t)
    {
        return t.type == Token::command && (t.name == QLatin1String("right") || t.name == QLatin1String("middle"));
    }

    // Reads items until a terminator and leaves that terminator unread for the caller to check and
    // consume. Only the stops of the innermost list count: in a matrix, `{a & b}` fails, because
    // the braced list does not accept "&" although the cell around it does. After a failure the
    // list returned is partial, so callers test failed() first.
    MathList parseList(Stops stops)
    {
        MathList list;
        while (!failed()) {
            const Token &t = peek();
            if (t.type == Token::end)
                break;
            if (t.type == Token::whitespace) {
                ++m_position;
                continue;
            }
            if (t.type == Token::close) {
                if (!stops.close)
                    fail(QStringLiteral("unbalanced braces"));
                break;
            }
            // "]" is special only in the list that belongs to the index of \sqrt. Inside braces in
            // that index the nested list has its own stops, so "]" is read there as an ordinary
            // character.
            if (stops.bracket && peekCharacter(']'))
                break;
            if (isRightOrMiddle(t)) {
                if (!stops.right)
                    fail(QStringLiteral("\\%1 without \\left").arg(t.name));
                break;
            }
            if (isCellEnd(t)) {
                if (!stops.cell)
                    fail(t.type == Token::alignment || t.name == QLatin1String("\\")
                             ? QStringLiteral("alignment outside an environment")
                             : QStringLiteral("\\end without \\begin"));
                break;
            }
            if (t.type == Token::superscript || t.type == Token::subscript) {
                const bool isSuperscript = t.type == Token::superscript;
                next();
                // A script with nothing before it, as in `^2`, gets an empty group as its base, so
                // every script hangs on a node.
                if (list.empty()) {
                    MathNode empty;
                    empty.kind = MathNode::Kind::group;
                    empty.lists.emplace_back();
                    list.push_back(std::move(empty));
                }
                // Scripts belong to the last node read. `x_a^b` and `x^b_a` therefore fill the
                // same two slots of x, while `x^a^b` finds the slot taken and fails. The reference
                // survives the nested parse, which builds its own list and leaves this one alone.
                MathNode &base = list.back();
                std::optional<MathList> &slot = isSuperscript ? base.superscript : base.subscript;
                if (slot) {
                    fail(isSuperscript ? QStringLiteral("double superscript") : QStringLiteral("double subscript"));
                    break;
                }
                Level level(*this);
                MathList script = parseArgument(isSuperscript ? "^" : "_");
                if (failed())
                    break;
                slot = std::move(script);
                continue;
            }
            if (peekCommand("limits") || peekCommand("nolimits")) {
                const bool limits = next().name == QLatin1String("limits");
                // Both big operators and named operators carry the class op, so the test covers
                // either. The operator may already have scripts: `\sum_a\limits` still finds \sum
                // at the back of the list. When several of these commands follow one operator, the
                // last wins.
                if (list.empty() || list.back().atomClass != MathAtomClass::op) {
                    fail(QStringLiteral("\\limits without an operator"));
                    break;
                }
                list.back().limits = limits ? MathNode::Limits::limits : MathNode::Limits::noLimits;
                continue;
            }
            // An empty optional comes with a recorded error, so leaving the loop here does not
            // lose a failure.
            std::optional<MathNode> node = parseAtom();
            if (!node)
                break;
            list.push_back(std::move(*node));
        }
        return list;
    }

    // A braced group, or a single atom: the argument of a command or a script.
    MathList parseArgument(const char *owner)
    {
        skipWhitespace();
        const Token &t = peek();
        // An empty list is also the valid result of `{}`, so callers must tell the two apart with
        // failed().
        const auto missing = [&] {
            fail(QStringLiteral("missing argument for %1").arg(QLatin1String(owner)));
            return MathList{};
        };
        // A terminator or another script sign cannot be an argument. It is left unread, and the
        // error names the command that wanted it.
        if (t.type == Token::end || t.type == Token::close || t.type == Token::superscript
            || t.type == Token::subscript || isCellEnd(t) || isRightOrMiddle(t))
            return missing();
        if (t.type == Token::open) {
            next();
            Level level(*this);
            MathList list = parseList({.close = true});
            if (!failed() && next().type != Token::close)
                fail(QStringLiteral("unbalanced braces"));
            return list;
        }
        // Without braces the argument is exactly one atom. `\frac12` takes 1 and then 2, and
        // `x^12` raises only the 1. If the atom is a command, it takes its own arguments as well,
        // so `x^\frac12` raises the whole fraction.
        std::optional<MathNode> node = parseAtom();
        if (!node)
            return {};
        MathList list;
        list.push_back(std::move(*node));
        return list;
    }

    static MathNode symbolNode(char32_t c, MathAtomClass atomClass)
    {
        MathNode node;
        node.character = c;
        node.atomClass = atomClass;
        return node;
    }

    // The group keeps the default class ord whatever it holds. One effect is that `{\sum}\limits`
    // fails, since the node before \limits is no longer an operator.
    static MathNode groupNode(MathList list)
    {
        MathNode node;
        node.kind = MathNode::Kind::group;
        node.lists.push_back(std::move(list));
        return node;
    }

    std::optional<MathNode> parseAtom()
    {
        const Token t = next();
        switch (t.type) {
        case Token::character: {
            const char32_t c = t.code;
            // Letters and digits take the alphabet in force. Other characters must be known to
            // MathSymbols, which also supplies their class and may replace the character.
            const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (letterOrDigit)
                return symbolNode(MathSymbols::styled(c, m_alphabet), MathAtomClass::ord);
            const auto symbol = MathSymbols::character(c);
            if (!symbol) {
                fail(QStringLiteral("unexpected character"));
                return std::nullopt;
            }
            return symbolNode(symbol->character, symbol->atomClass);
        }
        case Token::tie: {
            MathNode node;
            node.kind = MathNode::Kind::space;
            // MathSymbols must keep an entry for "~", because its width is read here without a
            // test.
            node.space = *MathSymbols::space(QStringLiteral("~"));
            return node;
        }
        case Token::open: {
            Level level(*this);
            MathList list = parseList({.close = true});
            if (failed())
                return std::nullopt;
            if (next().type != Token::close) {
                fail(QStringLiteral("unbalanced braces"));
                return std::nullopt;
            }
            return groupNode(std::move(list));
        }
        case Token::command:
            return parseCommand(t.name);
        // parseList() and parseArgument() deal with the remaining token types before they call
        // this method, so this branch is a backstop.
        default:
            fail(QStringLiteral("unexpected token"));
            return std::nullopt;
        }
    }

    // The tables are asked first and the structural commands after them, so a name added to a
    // table takes precedence over a command of the same name handled below.
    std::optional<MathNode> parseCommand(const QString &name)
    {
        if (const auto symbol = MathSymbols::command(name)) {
            // Greek letters follow the alphabet in force; other symbols keep their form.
            const bool greek = symbol->character >= 0x391 && symbol->character <= 0x3F5;
            return symbolNode(greek ? MathSymbols::styled(symbol->character, m_alphabet) : symbol->character,
                              symbol->atomClass);
        }
        if (const auto width = MathSymbols::space(name)) {
            MathNode node;
            node.kind = MathNode::Kind::space;
            node.space = *width;
            return node;
        }
        if (const auto alphabet = MathSymbols::alphabet(name)) {
            // The scope has to be alive while the argument is read, because letters are styled as
            // they are parsed and not later.
            AlphabetScope scope(*this, *alphabet);
            Level level(*this);
            MathList list = parseArgument("\\mathrm");
            if (failed())
                return std::nullopt;
            return groupNode(std::move(list));
        }
        if (const auto op = MathSymbols::bigOperator(name)) {
            MathNode node = symbolNode(op->character, MathAtomClass::op);
            node.kind = MathNode::Kind::bigOperator;
            node.takesLimits = op->takesLimits;
            return node;
        }
        if (const auto function = MathSymbols::namedFunction(name)) {
            MathList letters;
            // The letters are stored unstyled, so an enclosing alphabet command does not change
            // them. They go to lists[0] as symbols, the same shape that \operatorname produces,
            // and `text` stays empty.
            for (QChar c : function->text)
                letters.push_back(symbolNode(c.unicode(), MathAtomClass::ord));
            MathNode node;
            node.kind = MathNode::Kind::operatorName;
            node.atomClass = MathAtomClass::op;
            node.takesLimits = function->takesLimits;
            node.lists.push_back(std::move(letters));
            return node;
        }
        if (const auto accent = MathSymbols::accent(name)) {
            // The level is taken before the argument is read, so that a chain such as `\hat\hat x`
            // counts towards the nesting limit although it has no braces.
            Level level(*this);
            MathList base = parseArgument("an accent");
            if (failed())
                return std::nullopt;
            MathNode node = symbolNode(accent->character, MathAtomClass::ord);
            node.kind = MathNode::Kind::accent;
            node.stretchy = accent->stretchy;
            node.lists.push_back(std::move(base));
            return node;
        }
        if (name == QLatin1String("frac") || name == QLatin1String("dfrac") || name == QLatin1String("tfrac")
            || name == QLatin1String("binom"))
            return parseFraction(name);
        if (name == QLatin1String("sqrt"))
            return parseRadical();
        if (name == QLatin1String("overline") || name == QLatin1String("underline")) {
            Level level(*this);
            MathList base = parseArgument("\\overline");
            if (failed())
                return std::nullopt;
            MathNode node;
            node.kind = name == QLatin1String("overline") ? MathNode::Kind::overline : MathNode::Kind::underline;
            node.lists.push_back(std::move(base));
            return node;
        }
        if (name == QLatin1String("operatorname")) {
            bool starred = false;
            // The star must follow the name directly, as whitespace is not skipped here. It lets
            // the operator take limits above and below.
            if (peekCharacter('*')) {
                next();
                starred = true;
            }
            // Roman applies only to the name itself, and the former alphabet is back in force for
            // its scripts.
            AlphabetScope scope(*this, Alphabet::roman);
            Level level(*this);
            MathList letters = parseArgument("\\operatorname");
            if (failed())
                return std::nullopt;
            MathNode node;
            node.kind = MathNode::Kind::operatorName;
            node.atomClass = MathAtomClass::op;
            node.takesLimits = starred;
            node.lists.push_back(std::move(letters));
            return node;
        }
        if (name == QLatin1String("text"))
            return parseText();
        if (name == QLatin1String("left"))
            return parseLeftRight();
        if (const auto big = bigDelimiter(name))
            return parseBig(big->first, big->second);
        if (name == QLatin1String("begin"))
            return parseEnvironment();
        fail(QStringLiteral("unknown command \\%1").arg(name));
        return std::nullopt;
    }

    // Splits the name into a size and a suffix that sets the atom class. "Biggr" first matches the
    // stem "Big", whose rest "gr" is no suffix, then matches "Bigg" with the rest "r" and gives
    // size 4 and class close. A name with another rest, such as "bigx", gives nothing.
    static std::optional<std::pair<int, MathAtomClass>> bigDelimiter(const QString &name)
    {
        static const char *const sizes[] = {"big", "Big", "bigg", "Bigg"};
        for (int size = 0; size < 4; ++size) {
            const QLatin1String stem(sizes[size]);
            if (!name.startsWith(stem))
                continue;
            const QStringView rest = QStringView(name).mid(stem.size());
            if (rest.isEmpty())
                return std::pair{size + 1, MathAtomClass::ord};
            if (rest == u"l")
                return std::pair{size + 1, MathAtomClass::open};
            if (rest == u"r")
                return std::pair{size + 1, MathAtomClass::close};
            if (rest == u"m")
                return std::pair{size + 1, MathAtomClass::rel};
        }
        return std::nullopt;
    }

    // Reads the one token after \left, \middle, \right or a \big command. The owner's name serves
    // only the error message. Callers test the optional and not the character, because 0 is a
    // valid result that stands for the empty delimiter.
    std::optional<char32_t> parseDelimiter(const QString &owner)
    {
        skipWhitespace();
        const Token t = next();
        std::optional<char32_t> delimiter;
        if (t.type == Token::character)
            delimiter = MathSymbols::delimiter(QString::fromUcs4(&t.code, 1), false);
        else if (t.type == Token::command)
            delimiter = MathSymbols::delimiter(t.name, true);
        if (!delimiter)
            fail(t.type == Token::end ? QStringLiteral("missing delimiter after \\%1").arg(owner)
                                      : QStringLiteral("bad delimiter after \\%1").arg(owner));
        return delimiter;
    }

    // All four commands share one shape, with the numerator in lists[0] and the denominator in
    // lists[1]. \binom is a fraction without a bar that has parentheses at its sides.
    std::optional<MathNode> parseFraction(const QString &name)
    {
        Level level(*this);
        MathList numerator = parseArgument("\\frac");
        if (failed())
            return std::nullopt;
        MathList denominator = parseArgument("\\frac");
        if (failed())
            return std::nullopt;
        MathNode node;
        node.kind = MathNode::Kind::fraction;
        node.lists.push_back(std::move(numerator));
        node.lists.push_back(std::move(denominator));
        if (name == QLatin1String("dfrac"))
            node.fractionStyle = MathNode::FractionStyle::display;
        else if (name == QLatin1String("tfrac"))
            node.fractionStyle = MathNode::FractionStyle::text;
        else if (name == QLatin1String("binom")) {
            node.hasBar = false;
            node.left = '(';
            node.right = ')';
        }
        return node;
    }

    std::optional<MathNode> parseRadical()
    {
        Level level(*this);
        MathNode node;
        node.kind = MathNode::Kind::radical;
        MathList index;
        skipWhitespace();
        // The index comes first in the source but second in `lists`. It is pushed even when
        // absent, so a radical has two lists, and `hasIndex` separates `\sqrt[]{x}` from
        // `\sqrt{x}`.
        if (peekCharacter('[')) {
            next();
            index = parseList({.bracket = true});
            if (failed())
                return std::nullopt;
            // The list also ends at the end of the input, so the bracket has to be checked before
            // it is consumed.
            if (!peekCharacter(']')) {
                fail(QStringLiteral("missing ] after the index of \\sqrt"));
                return std::nullopt;
            }
            next();
            node.hasIndex = true;
        }
        MathList radicand = parseArgument("\\sqrt");
        if (failed())
            return std::nullopt;
        node.lists.push_back(std::move(radicand));
        node.lists.push_back(std::move(index));
        return node;
    }

    // Collects plain text from the tokens instead of building nodes. Inner braces are dropped and
    // a run of spaces counts as one, so `\text{a {b}  c}` gives "a b c". Characters are not looked
    // up in MathSymbols, so letters that have no math symbol are accepted here.
    std::optional<MathNode> parseText()
    {
        skipWhitespace();
        if (peek().type != Token::open) {
            fail(QStringLiteral("missing argument for \\text"));
            return std::nullopt;
        }
        next();
        Level level(*this);
        QString text;
        // The opening brace is already consumed, so the count starts at 1 and reaches 0 at the
        // matching close.
        int braces = 1;
        while (!failed()) {
            const Token t = next();
            switch (t.type) {
            case Token::end:
                fail(QStringLiteral("unbalanced braces"));
                break;
            case Token::open:
                ++braces;
                break;
            case Token::close:
                --braces;
                break;
            case Token::whitespace:
            case Token::tie:
                text += u' ';
                break;
            case Token::character:
                text += QString::fromUcs4(&t.code, 1);
                break;
            case Token::command: {
                // The names hold the escaped character without its backslash, so a match can be
                // appended as it is. `\{` and `\}` are command tokens and leave the brace count
                // alone.
                static const QSet<QString> escaped = {
                    QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("$"), QStringLiteral("%"),
                    QStringLiteral("&"), QStringLiteral("_"), QStringLiteral("#"), QStringLiteral(" "),
                };
                if (!escaped.contains(t.name)) {
                    fail(QStringLiteral("unknown command \\%1 in \\text").arg(t.name));
                    break;
                }
                text += t.name;
                break;
            }
            case Token::superscript: text += u'^'; break;
            case Token::subscript: text += u'_'; break;
            case Token::alignment:
                fail(QStringLiteral("alignment inside \\text"));
                break;
            }
            // A `break` inside the switch leaves only the switch. The loop ends here at the
            // matching brace, or through failed() after an error.
            if (braces == 0)
                break;
            // Braces are counted here and not parsed by recursion, so their number is added to the
            // current depth to hold them to the same nesting limit.
            if (m_depth + braces > maxNesting) {
                fail(QStringLiteral("nesting too deep"));
                break;
            }
        }
        if (failed())
            return std::nullopt;
        MathNode node;
        node.kind = MathNode::Kind::text;
        node.text = text;
        return node;
    }

    // Builds alternating delimiters and parts, always with one more delimiter than lists. `\left(
    // a \middle| b \right)` gives three delimiters and two lists.
    std::optional<MathNode> parseLeftRight()
    {
        Level level(*this);
        MathNode node;
        node.kind = MathNode::Kind::leftRight;
        node.atomClass = MathAtomClass::inner;
        const auto left = parseDelimiter(QStringLiteral("left"));
        if (!left)
            return std::nullopt;
        node.delimiters.push_back(*left);
        while (!failed()) {
            node.lists.push_back(parseList({.right = true}));
            if (failed())
                return std::nullopt;
            if (peek().type == Token::end) {
                fail(QStringLiteral("\\left without \\right"));
                return std::nullopt;
            }
            // Having neither failed nor reached the end, the list can only have stopped at \right
            // or \middle, so the name of this token says which.
            const Token t = next();
            const auto delimiter = parseDelimiter(t.name);
            if (!delimiter)
                return std::nullopt;
            node.delimiters.push_back(*delimiter);
            if (t.name == QLatin1String("right"))
                return node;
            // maxRows also serves as the limit on delimiters. It is tested only after \middle, as
            // \right has already returned.
            if (node.delimiters.size() > size_t(maxRows)) {
                fail(QStringLiteral("too many \\middle"));
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<MathNode> parseBig(int size, MathAtomClass atomClass)
    {
        const auto delimiter = parseDelimiter(QStringLiteral("big"));
        if (!delimiter)
            return std::nullopt;
        // The suffix of the command sets the class, not the delimiter itself: `\bigl)` is an
        // opening atom.
        MathNode node = symbolNode(*delimiter, atomClass);
        node.kind = MathNode::Kind::sizedDelimiter;
        node.bigSize = size;
        return node;
    }

    std::optional<QString> parseEnvironmentName(const char *command)
    {
        skipWhitespace();
        if (next().type != Token::open) {
            fail(QStringLiteral("missing environment name after \\%1").arg(QLatin1String(command)));
            return std::nullopt;
        }
        QString name;
        // Reading m_tokens directly is in range, because peek() has just returned a character
        // token and its end token has another type. A space in the name or a name over the length
        // limit stops the loop early, and the test for the closing brace then fails.
        while (peek().type == Token::character && name.size() < 32)
            name += QString::fromUcs4(&m_tokens[m_position++].code, 1);
        if (next().type != Token::close) {
            fail(QStringLiteral("bad environment name"));
            return std::nullopt;
        }
        return name;
    }

    std::optional<MathNode> parseEnvironment()
    {
        static const QSet<QString> known = {
            QStringLiteral("matrix"), QStringLiteral("pmatrix"), QStringLiteral("bmatrix"),
            QStringLiteral("vmatrix"), QStringLiteral("cases"), QStringLiteral("aligned"),
        };
        const auto name = parseEnvironmentName("begin");
        if (!name)
            return std::nullopt;
        if (!known.contains(*name)) {
            fail(QStringLiteral("unknown environment %1").arg(*name));
            return std::nullopt;
        }
        Level level(*this);
        MathNode node;
        node.kind = MathNode::Kind::environment;
        node.atomClass = MathAtomClass::inner;
        node.environment = *name;
        node.cells.emplace_back();
        while (!failed()) {
            // This level lasts for one cell, so depth does not grow with the number of cells.
            Level cellLevel(*this);
            node.cells.back().push_back(parseList({.cell = true}));
            if (failed())
                return std::nullopt;
            const Token t = next();
            if (t.type == Token::end) {
                fail(QStringLiteral("\\begin{%1} without \\end").arg(*name));
                return std::nullopt;
            }
            if (t.type == Token::alignment) {
                // The current cell is already stored, so a row that holds maxColumns cells may end
                // but may not go on with another "&".
                if (node.cells.back().size() >= size_t(maxColumns)) {
                    fail(QStringLiteral("too many columns"));
                    return std::nullopt;
                }
                continue;
            }
            if (t.name == QLatin1String("\\")) {
                // The same holds for rows: the limit is tested before a new one is opened.
                if (node.cells.size() >= size_t(maxRows)) {
                    fail(QStringLiteral("too many rows"));
                    return std::nullopt;
                }
                node.cells.emplace_back();
                continue;
            }
            // Only \end is left at this point. Its name must match \begin, which also catches
            // environments closed in the wrong order.
            const auto end = parseEnvironmentName("end");
            if (!end)
                return std::nullopt;
            if (*end != *name) {
                fail(QStringLiteral("\\begin{%1} ended by \\end{%2}").arg(*name, *end));
                return std::nullopt;
            }
            break;
        }
        // A "\\" before \end ends the last row rather than opening an empty one.
        if (node.cells.size() > 1 && node.cells.back().size() == 1 && node.cells.back().front().empty())
            node.cells.pop_back();
        return node;
    }

    std::vector<Token> m_tokens;
    size_t m_position = 0;
    // Number of Level objects alive; back to 0 once the outermost list is done.
    int m_depth = 0;
    // Plain letters are italic until an AlphabetScope says otherwise.
    Alphabet m_alphabet = Alphabet::italic;
    QString m_error;
};

} // namespace

// The length is checked in UTF-16 units before any other work, which bounds the number of tokens
// and the cost of every later step.
std::variant<MathList, Error> parse(const QString &latex)
{
    if (latex.size() > maxSourceLength)
        return Error{QStringLiteral("formula too long")};
    auto tokenized = tokenize(latex);
    if (auto *error = std::get_if<Error>(&tokenized))
        return *error;
    auto &tokens = std::get<std::vector<Token>>(tokenized);
    qsizetype balance = 0;
    for (const Token &t : tokens) {
        // Escaped braces are command tokens and do not count. Stopping at the first negative value
        // matters: `}{` would otherwise add up to 0 and pass.
        balance += t.type == Token::open ? 1 : t.type == Token::close ? -1 : 0;
        if (balance < 0)
            break;
    }
    if (balance != 0)
        return Error{QStringLiteral("unbalanced braces")};
    return Parser(std::move(tokens)).run();
}

} // namespace MathParser
