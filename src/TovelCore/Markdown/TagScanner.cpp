#include "TovelCore/Markdown/TagScanner.h"

#include <unicode/uchar.h>

namespace TovelParser {

namespace {

// What may stand before the "#": the line starts of the pattern's "^" (multi-line) and the white
// space of its "\s". Both are made of characters of the basic plane, so one code unit decides.
bool opensTag(char16_t before)
{
    switch (before) {
    case u' ': case u'\t': case u'\n': case 0x0B: case u'\f': case u'\r': case 0x85:
        return true;
    default:
        return before >= 0x80 && (U_MASK(u_charType(before)) & U_GC_Z_MASK) != 0;
    }
}

bool isAsciiNameCharacter(char16_t c, bool first)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
        || (!first && (c == u'/' || c == u'-'));
}

// The code point at `at` and how many code units it takes; a lone surrogate stands for itself.
char32_t codePointAt(QStringView text, qsizetype at, qsizetype &units)
{
    const char16_t c = text[at].unicode();
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode())) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[at + 1].unicode());
    }
    units = 1;
    return c;
}

// The length in code units of the name character at `at`, or 0 when none stands there.
qsizetype nameCharacterLength(QStringView text, qsizetype at, bool first)
{
    const char16_t c = text[at].unicode();
    if (c < 0x80)
        return isAsciiNameCharacter(c, first) ? 1 : 0;
    qsizetype units = 1;
    const char32_t point = codePointAt(text, at, units);
    const uint32_t mask = U_MASK(u_charType(UChar32(point)));
    return (mask & (first ? U_GC_L_MASK : U_GC_L_MASK | U_GC_M_MASK)) != 0 ? units : 0;
}

} // namespace

std::optional<qsizetype> tagEnd(QStringView text, qsizetype hash)
{
    if (hash > 0 && !opensTag(text[hash - 1].unicode()))
        return std::nullopt;
    qsizetype end = hash + 1;
    for (bool first = true; end < text.size(); first = false) {
        const qsizetype length = nameCharacterLength(text, end, first);
        if (length == 0)
            break;
        end += length;
    }
    if (end == hash + 1)
        return std::nullopt;
    return end;
}

QStringList tagNamesAfterHashes(const QString &text)
{
    QStringList names;
    const QStringView view(text);
    qsizetype hash = view.indexOf(u'#');
    while (hash >= 0) {
        const std::optional<qsizetype> end = tagEnd(view, hash);
        if (end)
            names.append(text.mid(hash + 1, *end - hash - 1));
        // A name never holds "#", so the next one can only begin after it.
        const qsizetype next = end ? *end : hash + 1;
        hash = next < view.size() ? view.indexOf(u'#', next) : -1;
    }
    return names;
}

} // namespace TovelParser
