/*
 * Builds the descriptive texts for a palette entry, which may hold several code points. Names come
 * from ICU's transliterator, and whenever it yields none the code point notation takes their
 * place, so tooltips and strip names can rely on a name being supplied. Labels for invisible
 * characters are worked out separately, from a table first and from the Unicode category second.
 */
#include "Shared/SpecialCharacterKit/SpecialCharacterInfo.h"

#include "Shared/SpecialCharacterKit/SpecialCharacterText.h"

#include <QStringList>

#include <memory>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace SpecialCharacterInfo {

namespace {

// Upper-case hexadecimal with at least four digits, never through the process locale.
QString hex(char32_t cp) { return QString::number(cp, 16).toUpper().rightJustified(4, u'0'); }

// Both libraries hold UTF-16, so the buffer is copied with its length and no conversion.
QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// A transliterator is costly to build and not safe to share between threads: one per thread.
const icu::Transliterator *nameTransform()
{
    thread_local std::unique_ptr<icu::Transliterator> transform = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance(icu::UnicodeString("Any-Name"), UTRANS_FORWARD, status));
        // A failed creation leaves a null pointer. The lambda runs once per thread, so that thread
        // keeps the null and does not try again.
        if (U_FAILURE(status))
            t.reset();
        return t;
    }();
    return transform.get();
}

} // namespace

QString codePoints(const QString &entry)
{
    QStringList groups;
    // Going through UCS-4 joins surrogate pairs, so 0x1F600 gives the single group "U+1F600".
    for (char32_t cp : entry.toUcs4())
        groups.append(QStringLiteral("U+") + hex(cp));
    return groups.join(u' ');
}

QString name(const QString &entry)
{
    const icu::Transliterator *transform = nameTransform();
    if (!transform)
        return codePoints(entry);
    icu::UnicodeString text = toIcu(entry);
    transform->transliterate(text);
    // ICU writes each character as \N{NAME}. An e followed by a combining acute splits into an
    // empty piece, "LATIN SMALL LETTER E}" and "COMBINING ACUTE ACCENT}", which end up as "Latin
    // Small Letter E + Combining Acute Accent".
    const QStringList pieces = toQString(text).split(QStringLiteral("\\N{"));
    QStringList names;
    static const icu::Locale britishEnglish("en_GB");
    // Piece 0 is whatever stood before the first marker, so it is skipped.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype close = pieces[i].indexOf(u'}');
        const QString raw = close < 0 ? pieces[i] : pieces[i].left(close);
        if (raw.isEmpty())
            continue;
        icu::UnicodeString word = toIcu(raw);
        // The fixed locale keeps the casing independent of the user's system language.
        word.toTitle(nullptr, britishEnglish);
        names.append(toQString(word));
    }
    if (names.isEmpty())
        return codePoints(entry);
    return names.join(QStringLiteral(" + "));
}

QString tooltip(const QString &entry, const std::optional<QString> &customName)
{
    QStringList lines;
    if (customName && !customName->isEmpty())
        lines.append(*customName);
    lines.append(name(entry));
    lines.append(codePoints(entry));
    return lines.join(u'\n');
}

QString stripName(const QString &entry, const std::optional<QString> &customName)
{
    if (customName && !customName->isEmpty())
        return *customName + QStringLiteral(" (") + name(entry) + u')';
    return name(entry);
}

std::optional<QString> invisibleLabel(const QString &entry)
{
    static const std::pair<char16_t, const char *> labels[] = {
        {0x00A0, "NBSP"}, {0x202F, "NNBSP"}, {0x2009, "THSP"}, {0x2002, "ENSP"}, {0x2003, "EMSP"},
        {0x200A, "HSP"},  {0x2007, "FSP"},   {0x2008, "PSP"},  {0x200B, "ZWSP"}, {0x200C, "ZWNJ"},
        {0x200D, "ZWJ"},  {0x2060, "WJ"},    {0x00AD, "SHY"},  {0x2011, "NBHY"},
    };
    const QString key = SpecialCharacterText::key(entry);
    // The table holds single UTF-16 units, so longer keys cannot match it.
    if (key.size() == 1)
        for (const auto &[cp, label] : labels)
            if (key.at(0).unicode() == cp)
                return QString::fromLatin1(label);
    // Entries of several code points get no label, even if all are invisible.
    const QList<uint> scalars = entry.toUcs4();
    if (scalars.size() != 1)
        return std::nullopt;
    switch (u_charType(UChar32(scalars.first()))) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
        // An ideographic space, 0x3000, is a space separator missing from the table and is
        // labelled "3000".
        return hex(scalars.first());
    default:
        return std::nullopt;
    }
}

} // namespace SpecialCharacterInfo
