/*
 * Strips quotes from query text and reads numbers strictly, so that text which is only partly a
 * number gives nothing.
 */
#include "TovelCore/Query/QueryText.h"

#include "TovelCore/Support/TextRules.h"

#include <QVarLengthArray>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace QueryText {

QString unquote(const QString &text)
{
    const QString trimmed = TextRules::trimmedHorizontally(text);
    // A lone quote both starts and ends the text, so the size check keeps it from counting as a
    // pair.
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('"')) && trimmed.endsWith(QLatin1Char('"')))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

std::optional<double> number(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    QVarLengthArray<char, 64> buffer(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0 || c >= 0x80)
            return std::nullopt; // every form strtod accepts is ASCII
        buffer[i] = char(c);
    }
    buffer[text.size()] = '\0';
    // strtod skips leading white space; a number here is the whole text.
    if (buffer[0] == ' ' || (buffer[0] >= '\t' && buffer[0] <= '\r'))
        return std::nullopt;
    // Made once and kept, so that "." is the decimal point whatever locale the program runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(buffer.data(), &end, cLocale);
    // For "12abc" reading stops after 2 of 5 characters, so the text is refused.
    if (end != buffer.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace QueryText
