/*
 * Counts words in one pass: each code point is sorted into blank, line break, word character or
 * mark, and the scan keeps just a few flags about the token it is in. Blanks and line breaks close
 * the token, which counts when it held a word character and was not a list number opening its
 * line. Both count overloads end in the same scan, so a range is counted as a text of its own, its
 * start taken as a line start.
 */
#include "TovelCore/Daily/WordCount.h"

#include <QLocale>
#include <QStringView>

namespace WordCount {

namespace {

enum class CharacterClass { space, lineBreak, word, mark };

// The tests run upward through the code points and rely on the ones before them having returned,
// so a new range must go in at its place in the order. U+2028, for instance, has to be caught as a
// line break before the test below U+20C0 would make it a mark.
constexpr CharacterClass classify(char32_t c)
{
    using enum CharacterClass;
    if (c < 0x80) {
        if (c == 0x09 || c == 0x20)
            return space;
        if (c >= 0x0A && c <= 0x0D)
            return lineBreak;
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            return word;
        return mark;
    }
    if (c < 0x100) {
        if (c == 0x85)
            return lineBreak;
        if (c == 0xA0)
            return space;
        if (c <= 0x9F)
            return word;
        switch (c) {
        case 0xAA: case 0xB2: case 0xB3: case 0xB5: case 0xB9: case 0xBA: case 0xBC: case 0xBD: case 0xBE:
            return word;
        case 0xD7: case 0xF7:
            return mark;
        default:
            return c >= 0xC0 ? word : mark;
        }
    }
    if (c < 0x2000)
        return c == 0x1680 ? space : word;
    if (c <= 0x200A || c == 0x202F || c == 0x205F || c == 0x3000)
        return space;
    if (c == 0x2028 || c == 0x2029)
        return lineBreak;
    if (c < 0x20C0)
        return mark;
    if (c <= 0x217F)
        return word;
    if (c < 0x2400)
        return mark;
    if (c <= 0x24FF)
        return word;
    if (c < 0x2C00)
        return mark;
    if (c <= 0x2FFF)
        return word;
    if (c < 0x3001)
        return mark;
    // Variation selectors show nothing by themselves, so one that follows an emoji must not turn
    // it into a word.
    if (c <= 0xFFFF)
        return (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ? mark : word;
    if (c <= 0x1EFFF)
        return word;
    if (c <= 0x1FFFF)
        return mark;
    return word;
}

int countView(QStringView text)
{
    int words = 0;
    // The open token: its length in code points, whether it holds a word character, whether it is
    // the first token of its line, and whether it still looks like "12." / "3)".
    qsizetype tokenLength = 0;
    bool tokenHasWord = false;
    bool tokenStartsLine = false;
    bool tokenIsNumberMarker = false;
    bool tokenEndedWithDelimiter = false;
    bool atLineStart = true;

    const auto finishToken = [&] {
        if (tokenLength == 0)
            return;
        // One to nine digits and a delimiter: "12." has length 3 and is skipped, while ten digits
        // and a full stop make 11 and count as a word.
        const bool numberMarker = tokenStartsLine && tokenIsNumberMarker && tokenEndedWithDelimiter
            && tokenLength >= 2 && tokenLength <= 10;
        if (tokenHasWord && !numberMarker)
            ++words;
        // The other flags are set afresh when the next token opens.
        tokenLength = 0;
        tokenHasWord = false;
    };

    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is one code point and adds one to the length.
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        const CharacterClass kind = classify(c);
        if (kind == CharacterClass::space) {
            finishToken();
            continue;
        }
        if (kind == CharacterClass::lineBreak) {
            finishToken();
            atLineStart = true;
            continue;
        }
        if (tokenLength == 0) {
            // Blanks leave atLineStart alone, so an indented "3)" still opens its line.
            tokenStartsLine = atLineStart;
            atLineStart = false;
            tokenIsNumberMarker = true;
            tokenEndedWithDelimiter = false;
        }
        ++tokenLength;
        if (kind == CharacterClass::word)
            tokenHasWord = true;
        if (tokenIsNumberMarker) {
            // Digits, then exactly one "." or ")" as the last character.
            if (tokenEndedWithDelimiter)
                tokenIsNumberMarker = false;
            else if (c == u'.' || c == u')')
                tokenEndedWithDelimiter = tokenLength >= 2;
            else if (c < u'0' || c > u'9')
                tokenIsNumberMarker = false;
            // A delimiter as the first character, as in ".5", rules the marker out at once.
            if (!tokenEndedWithDelimiter && (c == u'.' || c == u')'))
                tokenIsNumberMarker = false;
        }
    }
    finishToken();
    return words;
}

} // namespace

int count(const QString &text)
{
    return countView(text);
}

int count(const QString &text, TextRange range)
{
    if (range.location < 0 || range.length <= 0 || range.location + range.length > text.size())
        return 0;
    return countView(QStringView(text).mid(range.location, range.length));
}

QString label(int count)
{
    if (count == 1)
        return QStringLiteral("1 word");
    return QLocale().toString(count) + QStringLiteral(" words");
}

} // namespace WordCount
