/*
 * Cuts text into word tokens by giving each character a class and gathering runs of letters,
 * digits and marks, with apostrophes and hyphens kept only between word characters. tokens() steps
 * through the text by the widths classify() returns, which are at least 1, so it advances even
 * over broken surrogates. Each token keeps its offsets in the original text, while its lower-cased
 * form is built separately and may differ in length.
 */
#include "Shared/WritingAids/Tokenizer.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace Tokenizer {

namespace {

CharacterClass classOfScalar(char32_t scalar)
{
    const int8_t type = u_charType(UChar32(scalar));
    // Marks are tested before letters because some combining marks, such as Indic vowel signs, are
    // alphabetic too and would otherwise be counted as letters.
    if (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK)
        return CharacterClass::mark;
    if (u_hasBinaryProperty(UChar32(scalar), UCHAR_ALPHABETIC))
        return CharacterClass::letter;
    // Any numeric type counts, so "½" and "²" are digits here as well as the decimal digits of
    // other scripts.
    if (u_getIntPropertyValue(UChar32(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE)
        return CharacterClass::digit;
    return CharacterClass::other;
}

// Unicode default full lower-casing in the root locale ("İ" becomes two units, for one).
QString lowerCased(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Lower-casing can lengthen the text, so eight spare units let most short words succeed in one
    // pass.
    QString lowered(text.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(reinterpret_cast<UChar *>(lowered.data()), int32_t(lowered.size()),
                                  reinterpret_cast<const UChar *>(text.constData()), int32_t(text.size()), "", &status);
    // On overflow ICU still returns the full length needed, which sizes the second attempt. The
    // status has to be reset first, since ICU calls do nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lowered.resize(length);
        status = U_ZERO_ERROR;
        length = u_strToLower(reinterpret_cast<UChar *>(lowered.data()), int32_t(lowered.size()),
                              reinterpret_cast<const UChar *>(text.constData()), int32_t(text.size()), "", &status);
    }
    if (U_FAILURE(status))
        return text.toLower();
    lowered.resize(length);
    return lowered;
}

bool isWordCharacter(CharacterClass characterClass)
{
    return characterClass == CharacterClass::letter || characterClass == CharacterClass::digit;
}

} // namespace

Classified classify(QStringView units, qsizetype at, qsizetype limit)
{
    limit = std::min(limit, units.size());
    if (at < 0 || at >= limit)
        return {};
    const char16_t unit = units[at].unicode();
    if (unit <= 0x7F) {
        if (unit >= u'0' && unit <= u'9')
            return {CharacterClass::digit, 1};
        if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'))
            return {CharacterClass::letter, 1};
        if (unit == u'\'' || unit == u'-')
            return {CharacterClass::joiner, 1};
        return {};
    }
    if (unit == 0x2019)
        return {CharacterClass::joiner, 1};
    if (QChar::isHighSurrogate(unit)) {
        // A pair cut by `limit` is treated like a lone surrogate: class other, width 1.
        if (at + 1 < limit && QChar::isLowSurrogate(units[at + 1].unicode()))
            return {classOfScalar(QChar::surrogateToUcs4(unit, units[at + 1].unicode())), 2};
        return {};
    }
    if (QChar::isLowSurrogate(unit))
        return {};
    return {classOfScalar(unit), 1};
}

QList<Token> tokens(QStringView units, qsizetype from, qsizetype to)
{
    QList<Token> found;
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, units.size());
    qsizetype index = from;
    while (index < to) {
        const Classified first = classify(units, index, to);
        // A mark may open a token, but a joiner may not, so the quote before 'tis is skipped and
        // the token starts at "t".
        if (!isWordCharacter(first.characterClass) && first.characterClass != CharacterClass::mark) {
            ++index;
            continue;
        }
        Token token;
        token.start = index;
        QString text;
        // For "don’t-" the loop takes "don", keeps the apostrophe because "t" follows, and stops
        // at the hyphen: the token is [0,5) with lower "don't" and 4 letters. In "a--b" the first
        // hyphen has no word character after it, so two tokens result.
        while (index < to) {
            const Classified current = classify(units, index, to);
            if (isWordCharacter(current.characterClass) || current.characterClass == CharacterClass::mark) {
                text.append(units.mid(index, current.width));
                if (current.characterClass != CharacterClass::mark) {
                    ++token.letters;
                    token.hasLetter = token.hasLetter || current.characterClass == CharacterClass::letter;
                }
                index += current.width;
            } else if (current.characterClass == CharacterClass::joiner
                       && isWordCharacter(classify(units, index + 1, to).characterClass)) {
                text.append(units[index] == u'-' ? u'-' : u'\'');
                index += 1;
            } else {
                break;
            }
        }
        token.end = index;
        token.lower = lowerCased(text);
        found.append(std::move(token));
    }
    return found;
}

} // namespace Tokenizer
