/*
 * Turns source text into a list of coloured ranges by one left-to-right scan, driven by a table of
 * languages that is built once and kept for the life of the program. A caller looks up a language
 * by its fence name and hands it to the scanner together with the text. The scanner steps over
 * whole grapheme clusters, so a token cannot split one, and converts cluster indexes to UTF-16
 * offsets only when it records a token. At each position it tries comments, strings, numbers and
 * words in that order, and text that fits none of them gets no token.
 */
#include "TovelCore/Html/CodeHighlighter.h"

#include <QTextBoundaryFinder>

namespace CodeHighlighter {

namespace {

// Cuts on spaces, and the set drops repeats. Runs of spaces leave no empty word behind, so a stray
// space in a list does no harm.
QSet<QString> words(const char *list)
{
    QSet<QString> set;
    for (const QString &word : QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        set.insert(word);
    return set;
}

// The order of the add() calls is the lookup order, so if two rows shared a name the earlier would
// win. The keyword lists are adjacent literals that are joined into one, so each piece but the
// last needs its trailing space: without it "operator " and "private" would become a single word.
QList<Language> makeLanguages()
{
    const QStringList slashes{QStringLiteral("//")};
    const QStringList hash{QStringLiteral("#")};
    const QList<BlockComment> cBlock{{QStringLiteral("/*"), QStringLiteral("*/")}};
    const QChar dq = QLatin1Char('"'), sq = QLatin1Char('\''), bq = QLatin1Char('`');
    QList<Language> languages;
    // The lists come in by value so that they can be moved into the row. escapesInStrings is not a
    // parameter and keeps its default of true in each row.
    auto add = [&](const char *names, QStringList line, QList<BlockComment> block, QList<QChar> delimiters,
                   const char *keywords, const char *types) {
        Language language;
        language.names = words(names);
        language.lineComments = std::move(line);
        language.blockComments = std::move(block);
        language.stringDelimiters = std::move(delimiters);
        language.keywords = words(keywords);
        language.types = words(types);
        languages.append(language);
    };
    add("swift", slashes, cBlock, {dq, sq},
        "associatedtype class deinit enum extension fileprivate func import init inout internal let open operator "
        "private protocol public rethrows static struct subscript typealias var actor async await break case "
        "continue default defer do else fallthrough for guard if in repeat return switch where while as catch false "
        "is nil self super throw throws true try some any lazy weak unowned override final mutating @escaping "
        "@MainActor",
        "String Int Double Float Bool Array Dictionary Set Optional Data URL Date Error Result Void Character Task "
        "Range NSRange UInt Any AnyObject");
    add("python py", hash, {}, {dq, sq},
        "and as assert async await break class continue def del elif else except finally for from global if import "
        "in is lambda nonlocal not or pass raise return try while with yield True False None self match case",
        "int str float bool list dict set tuple bytes object type Exception");
    add("javascript js jsx typescript ts tsx", slashes, cBlock, {dq, sq, bq},
        "as async await break case catch class const continue debugger default delete do else enum export extends "
        "false finally for from function if implements import in instanceof interface let new null of return static "
        "super switch this throw true try type typeof undefined var void while yield readonly public private "
        "protected",
        "String Number Boolean Object Array Promise Map Set Date Error RegExp JSON Math console string number "
        "boolean any unknown never");
    // No comment markers and no type names: whatever stands in double quotes, keys included,
    // becomes a string.
    add("json", {}, {}, {dq}, "true false null", "");
    add("yaml yml", hash, {}, {dq, sq}, "true false null yes no on off", "");
    add("bash sh shell zsh console terminal", hash, {}, {dq, sq},
        "if then else elif fi for while until do done case esac function return export local readonly source alias "
        "set unset echo cd exit",
        "");
    // Matching is exact, so upper-case forms are listed beside the lower-case ones: "select" and
    // "SELECT" are coloured, "Select" is not.
    add("sql", {QStringLiteral("--")}, cBlock, {dq, sq},
        "select from where insert into values update set delete create table alter drop index join left right inner "
        "outer on group by order having limit offset distinct as and or not null is in between like union all case "
        "when then else end primary key foreign references default SELECT FROM WHERE INSERT INTO VALUES UPDATE SET "
        "DELETE CREATE TABLE JOIN GROUP ORDER BY LIMIT",
        "");
    add("go golang", slashes, cBlock, {dq, bq},
        "break case chan const continue default defer else fallthrough for func go goto if import interface map "
        "package range return select struct switch type var nil true false",
        "string int int64 float64 bool byte rune error any");
    add("rust rs", slashes, cBlock, {dq, sq},
        "as async await break const continue crate dyn else enum extern false fn for if impl in let loop match mod "
        "move mut pub ref return self static struct super trait true type unsafe use where while",
        "String str Vec Option Result Box i32 i64 u32 u64 usize f64 bool char");
    add("ruby rb", hash, {}, {dq, sq},
        "def end class module if elsif else unless case when while until for do begin rescue ensure raise return "
        "yield self nil true false and or not require attr_accessor attr_reader puts",
        "");
    add("java kotlin kt", slashes, cBlock, {dq, sq},
        "abstract assert break case catch class const continue default do else enum extends final finally for if "
        "implements import instanceof interface native new package private protected public return static super "
        "switch synchronized this throw throws try void volatile while true false null val var fun when object data",
        "String Integer Boolean Double Float Long List Map Set Object int boolean double float long char");
    // The directives carry their "#", which works because isWordMark() lets "#" begin a word.
    add("c cpp c++ objc objective-c h hpp", slashes, cBlock, {dq, sq},
        "auto break case char const continue default do double else enum extern float for goto if int long register "
        "return short signed sizeof static struct switch typedef union unsigned void volatile while class namespace "
        "template public private protected virtual new delete nullptr true false #include #define #pragma #ifdef "
        "#endif",
        "");
    add("css scss less", {}, cBlock, {dq, sq}, "important media import supports keyframes root", "");
    add("php", {QStringLiteral("//"), QStringLiteral("#")}, cBlock, {dq, sq},
        "abstract and array as break callable case catch class clone const continue declare default do echo else "
        "elseif empty enddeclare endfor endforeach endif endswitch endwhile extends final finally fn for foreach "
        "function global if implements include instanceof interface isset list namespace new or print private "
        "protected public require return static switch throw trait try unset use var while true false null",
        "");
    return languages;
}

// The text as a list of characters (grapheme clusters), with the UTF-16 offset of each.
struct Characters {
    // Only a reference: the text must outlive this object, as `code` does in tokens().
    const QString &text;
    QList<qsizetype> starts; // one more entry than characters: the text's length

    explicit Characters(const QString &text) : text(text)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        // For "a\r\nb" the entries become 0, 1, 3, 4: three characters, with the CRLF pair
        // counting as one.
        starts.append(0);
        qsizetype next;
        // The finder returns -1 once it is past the last boundary, which ends the loop.
        while ((next = finder.toNextBoundary()) > 0)
            starts.append(next);
        // Makes sure the last entry is the text's length, on which count(), at() and range()
        // depend.
        if (starts.last() != text.size())
            starts.append(text.size());
    }

    qsizetype count() const { return starts.size() - 1; }
    // No bounds check: `i` must be below count(), since starts[i + 1] is read.
    QStringView at(qsizetype i) const { return QStringView(text).mid(starts[i], starts[i + 1] - starts[i]); }
    // The code point a character begins with, so "e" plus a combining accent is judged as "e". A
    // lone surrogate comes back as its own code unit.
    char32_t firstScalar(qsizetype i) const
    {
        const QStringView c = at(i);
        if (c.size() >= 2 && c[0].isHighSurrogate() && c[1].isLowSurrogate())
            return QChar::surrogateToUcs4(c[0], c[1]);
        return c.isEmpty() ? 0 : c[0].unicode();
    }
    // May be asked about an index at or past the end, for which it is false. The size test keeps a
    // quote or marker that carries a combining mark from counting as the plain one.
    bool is(qsizetype i, QChar c) const { return i < count() && at(i).size() == 1 && at(i)[0] == c; }
    // A line feed, or a CRLF pair (one character): comments and strings end before either.
    bool isLineFeed(qsizetype i) const { return is(i, QLatin1Char('\n')) || (i < count() && at(i) == u"\r\n"); }
    // True when the characters from `i` on are those of the ASCII `marker`.
    bool matches(qsizetype i, const QString &marker) const
    {
        // An empty marker would otherwise match everywhere. Its length can be compared with a
        // count of characters because an ASCII marker has one unit per character.
        if (marker.isEmpty() || i + marker.size() > count())
            return false;
        for (qsizetype k = 0; k < marker.size(); ++k)
            if (!is(i + k, marker[k]))
                return false;
        return true;
    }
    // `to` is exclusive and may equal count(), thanks to the extra entry in `starts`.
    TextRange range(qsizetype from, qsizetype to) const { return TextRange::fromBounds(starts[from], starts[to]); }
};

// Marks that belong to a word, so that it is looked up whole: "@escaping" is found as a Swift
// keyword, while "$class" in PHP is not taken for "class".
bool isWordMark(char32_t c)
{
    return c == U'_' || c == U'$' || c == U'@' || c == U'#';
}

bool isWordCharacter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c) || isWordMark(c);
}

// Full-width digits and letters count too, beside the ASCII ones.
bool isHexDigit(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F')
        || (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) || (c >= 0xFF41 && c <= 0xFF46);
}

bool continuesNumber(QStringView c, char32_t first)
{
    if (c.size() > 2 || (c.size() == 2 && !c[0].isHighSurrogate()))
        return false; // a cluster with combining marks is no digit
    // Besides hex digits this lets in the point, the separator "_" and the prefix and exponent
    // letters, so "0xFF" and "1.5e3" are each one number, while "12px" ends after "12".
    return isHexDigit(first) || QStringLiteral("._xXbBoOeE").contains(QChar(char16_t(first)));
}

} // namespace

QString className(Token token)
{
    // Without a default case a compiler can warn when a new Token has no word here. The return
    // after the switch serves only a value outside the enum.
    switch (token) {
    case Token::comment: return QStringLiteral("comment");
    case Token::string: return QStringLiteral("string");
    case Token::number: return QStringLiteral("number");
    case Token::keyword: return QStringLiteral("keyword");
    case Token::type: return QStringLiteral("type");
    }
    return QString();
}

const QList<Language> &all()
{
    // Built on the first call and never changed, so the pointers that language() returns stay
    // valid until the program ends.
    static const QList<Language> languages = makeLanguages();
    return languages;
}

const Language *language(const QString &info)
{
    // " Swift title" gives "swift". Only a space ends the word, not a tab.
    const QString word = info.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toLower();
    if (word.isEmpty())
        return nullptr;
    // The first row with the name wins. The result points into the shared table, so the caller
    // must not delete it.
    for (const Language &candidate : all())
        if (candidate.names.contains(word))
            return &candidate;
    return nullptr;
}

QList<TokenRange> tokens(const QString &code, const Language &language)
{
    QList<TokenRange> tokens;
    if (code.isEmpty())
        return tokens;
    // From here on `i` and each `end` are character indexes, not UTF-16 offsets; range() converts
    // them.
    const Characters chars(code);
    const qsizetype count = chars.count();
    qsizetype i = 0;
    auto lineEndFrom = [&](qsizetype from) {
        // Stops in front of the line feed, so the break stays outside the token.
        while (from < count && !chars.isLineFeed(from))
            ++from;
        return from;
    };
    // Where the comment that starts at `at` ends, or -1 when none starts there.
    auto commentEnd = [&](qsizetype at) -> qsizetype {
        for (const QString &marker : language.lineComments)
            if (chars.matches(at, marker))
                return lineEndFrom(at + marker.size());
        for (const BlockComment &block : language.blockComments) {
            if (!chars.matches(at, block.open))
                continue;
            qsizetype end = at + block.open.size();
            while (end < count && !chars.matches(end, block.close))
                ++end;
            return end < count ? end + block.close.size() : count;
        }
        return -1;
    };
    // Each branch moves `i` forward by at least one character, so the loop ends. In Swift, "let x
    // = 1 // n" gives a keyword at 0 to 3, a number at 8 to 9 and a comment at 10 to 14; "x" and
    // "=" get nothing.
    while (i < count) {
        // 1 and 2. Line and block comments.
        if (const qsizetype end = commentEnd(i); end >= 0) {
            tokens.append({chars.range(i, end), Token::comment});
            i = end;
            continue;
        }
        // 3. Strings.
        const QStringView current = chars.at(i);
        if (current.size() == 1 && language.stringDelimiters.contains(current[0])) {
            const QChar delimiter = current[0];
            qsizetype end = i + 1;
            // The closing quote belongs to the token. A line feed ends an unclosed string and
            // stays out of it.
            while (end < count) {
                if (chars.is(end, delimiter)) {
                    ++end;
                    break;
                }
                if (chars.isLineFeed(end))
                    break;
                // The character after a backslash is skipped unseen, so an escaped quote does not
                // end the string and an escaped line feed carries it on to the next line. The
                // min() keeps a backslash at the very end of the text from pushing `end` past the
                // count.
                if (language.escapesInStrings && chars.is(end, QLatin1Char('\\')))
                    end = std::min(end + 2, count);
                else
                    ++end;
            }
            tokens.append({chars.range(i, end), Token::string});
            i = end;
            continue;
        }
        const char32_t first = chars.firstScalar(i);
        // 4. Numbers.
        if (QChar::isNumber(first) && (i == 0 || !isWordCharacter(chars.firstScalar(i - 1)))) {
            qsizetype end = i + 1;
            while (end < count && continuesNumber(chars.at(end), chars.firstScalar(end)))
                ++end;
            tokens.append({chars.range(i, end), Token::number});
            i = end;
            continue;
        }
        // 5. Words.
        if (QChar::isLetter(first) || isWordMark(first)) {
            // Digits may follow the first character, so "int32" is looked up as one word and its
            // "int" is not coloured.
            qsizetype end = i + 1;
            while (end < count && isWordCharacter(chars.firstScalar(end)))
                ++end;
            const TextRange range = chars.range(i, end);
            const QString word = range.of(code);
            // Keywords are tested before types, so a word in both sets would be a keyword. A word
            // in neither is stepped over whole, without a token.
            if (language.keywords.contains(word))
                tokens.append({range, Token::keyword});
            else if (language.types.contains(word))
                tokens.append({range, Token::type});
            i = end;
            continue;
        }
        // 6. Anything else.
        ++i;
    }
    return tokens;
}

} // namespace CodeHighlighter
