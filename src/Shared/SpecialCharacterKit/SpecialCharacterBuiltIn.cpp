/*
 * Holds the fixed contents of the palette's built-in sets and converts between a set, its raw
 * value and its prefixed id. Contents are spelled as code points, turned into one string, then
 * split into graphemes with repeats dropped; the spaces set skips that path and is listed entry by
 * entry. All sets are built together on the first request and served from a static table
 * afterwards. That table is filled in the order of the case list but read by enum value, so the
 * two orders have to agree.
 */
#include "Shared/SpecialCharacterKit/SpecialCharacterBuiltIn.h"

#include "Shared/SpecialCharacterKit/SpecialCharacterText.h"

#include <QSet>
#include <initializer_list>
#include <utility>

namespace SpecialCharacterBuiltIns {

namespace {

// An inclusive range: both ends belong to the run, and a single character has `first` equal to
// `last`.
struct CodePointRun {
    char32_t first;
    char32_t last;
};

// The sets are written as runs of code points so that look-alikes (the minus sign, not the hyphen;
// the Greek question mark, not the semicolon) stay exactly what they are, whatever the editor does
// to this file.
QString textOf(std::initializer_list<CodePointRun> runs)
{
    QString text;
    // The run {0x00E0, 0x00EF} appends 16 characters. Converting from UCS-4 also lets a code point
    // above 0xFFFF become its surrogate pair.
    for (const CodePointRun &run : runs)
        for (char32_t cp = run.first; cp <= run.last; ++cp)
            text.append(QString::fromUcs4(&cp, 1));
    return text;
}

// Lets single characters stand beside real ranges in the same initializer list.
CodePointRun one(char32_t cp) { return {cp, cp}; }

// One entry per character, first occurrence kept.
QStringList split(const QString &text)
{
    QStringList entries;
    QSet<QString> seen;
    for (const QString &entry : SpecialCharacterText::graphemes(text)) {
        // The key serves just for the comparison. The list receives the entry itself, so a
        // character whose key is spelled differently still keeps its own code point.
        const QString key = SpecialCharacterText::key(entry);
        if (!seen.contains(key)) {
            seen.insert(key);
            entries.append(entry);
        }
    }
    return entries;
}

// Shared by the Greek and the accented sets, so a change here alters both. The order is small
// letters with tonos, small letters with dialytika, then the capitals.
QString accentedGreek()
{
    return textOf({one(0x03AC), one(0x03AD), one(0x03AE), one(0x03AF), one(0x03CC), one(0x03CD), one(0x03CE),
                   one(0x03CA), one(0x03CB), one(0x0390), one(0x03B0), one(0x0386), one(0x0388), one(0x0389),
                   one(0x038A), one(0x038C), one(0x038E), one(0x038F), one(0x03AA), one(0x03AB)});
}

QStringList build(SpecialCharacterBuiltIn builtIn)
{
    switch (builtIn) {
    case SpecialCharacterBuiltIn::recent:
        // Recent entries change at run time, so the store answers for this set from its own list
        // and this empty one just fills the slot in the table.
        return {};
    case SpecialCharacterBuiltIn::punctuation:
        // Repeats are dropped within one set, not across sets: the degree sign 0x00B0 and the per
        // mille sign 0x2030 are listed here and under maths as well.
        return split(textOf({one(0x2013), one(0x2014), one(0x2026), one(0x00AB), one(0x00BB), one(0x201E),
                             one(0x201C), one(0x201D), one(0x2018), one(0x2019), one(0x201A), one(0x2039),
                             one(0x203A), one(0x2022), one(0x00B7), one(0x00A7), one(0x00B6), one(0x2020),
                             one(0x2021), one(0x2032), one(0x2033), one(0x00A9), one(0x00AE), one(0x2122),
                             one(0x00B0), one(0x2116), one(0x2030), one(0x00BF), one(0x00A1)}));
    case SpecialCharacterBuiltIn::spaces: {
        // A fixed list, not split: the soft hyphen and the zero-width space must stay entries of
        // their own whatever the boundary rules make of them.
        QStringList entries;
        // Each code point becomes exactly one entry, giving eight entries in the order written.
        for (char32_t cp : {0x00A0, 0x202F, 0x2009, 0x2002, 0x2003, 0x200B, 0x00AD, 0x2011})
            entries.append(QString::fromUcs4(&cp, 1));
        return entries;
    }
    case SpecialCharacterBuiltIn::maths:
        return split(textOf({one(0x00B1), one(0x00D7), one(0x00F7), one(0x2212), one(0x2260), one(0x2248),
                             one(0x2264), one(0x2265), one(0x221E), one(0x221A), one(0x2211), one(0x220F),
                             one(0x222B), one(0x2202), one(0x2206), one(0x03C0), one(0x00B5), one(0x00B0),
                             one(0x00B9), one(0x00B2), one(0x00B3), one(0x00BD), one(0x00BC), one(0x00BE),
                             one(0x2153), one(0x2154), one(0x2030), one(0x2032), one(0x2033)}));
    case SpecialCharacterBuiltIn::currency:
        return split(textOf({one(0x20AC), one(0x00A3), one(0x00A5), one(0x00A2), one(0x0024), one(0x20B9),
                             one(0x20BD), one(0x20A9), one(0x20BA), one(0x20B4), one(0x20BF), one(0x20AA),
                             one(0x20AB), one(0x20A6), one(0x0E3F), one(0x20B1), one(0x20A1), one(0x20B2),
                             one(0x20B5), one(0x20B8)}));
    case SpecialCharacterBuiltIn::arrows:
        return split(textOf({one(0x2190), one(0x2192), one(0x2191), one(0x2193), one(0x2194), one(0x2195),
                             one(0x2196), one(0x2197), one(0x2198), one(0x2199), one(0x21D0), one(0x21D2),
                             one(0x21D1), one(0x21D3), one(0x21D4), one(0x21A9), one(0x21AA), one(0x21BA),
                             one(0x21BB), one(0x27F5), one(0x27F6), one(0x2794), one(0x279C), one(0x25B6),
                             one(0x25C0), one(0x25B2), one(0x25BC)}));
    case SpecialCharacterBuiltIn::greek:
        // The capitals break off at 0x03A1 because 0x03A2 is unassigned. The small letters break
        // at the same place so that sigma 0x03C3 comes before final sigma 0x03C2, the reverse of
        // their code point order.
        return split(textOf({{0x0391, 0x03A1}, {0x03A3, 0x03A9}, {0x03B1, 0x03C1}, one(0x03C3), one(0x03C2),
                             {0x03C4, 0x03C9}})
                     + accentedGreek() + textOf({one(0x0387), one(0x037E)}));
    case SpecialCharacterBuiltIn::accented:
        // The gaps in the Latin-1 ranges are deliberate boundaries: 0x00F7 and 0x00D7 are the
        // division and multiplication signs, and 0x00F0, 0x00FE, 0x00D0 and 0x00DE are eth and
        // thorn. Small letters come before capitals in each group.
        return split(textOf({{0x00E0, 0x00EF}, {0x00F1, 0x00F6}, one(0x00F8), one(0x0153), {0x00F9, 0x00FD},
                             one(0x00FF), one(0x00DF), {0x00C0, 0x00CF}, {0x00D1, 0x00D6}, one(0x00D8),
                             one(0x0152), {0x00D9, 0x00DD}, one(0x0178), one(0x0105), one(0x0107), one(0x0119),
                             one(0x0142), one(0x0144), one(0x015B), one(0x017A), one(0x017C), one(0x0104),
                             one(0x0106), one(0x0118), one(0x0141), one(0x0143), one(0x015A), one(0x0179),
                             one(0x017B), one(0x010D), one(0x010F), one(0x011B), one(0x0148), one(0x0159),
                             one(0x0161), one(0x0165), one(0x016F), one(0x017E), one(0x013E), one(0x013A),
                             one(0x0155), one(0x0111), one(0x010C), one(0x010E), one(0x011A), one(0x0147),
                             one(0x0158), one(0x0160), one(0x0164), one(0x016E), one(0x017D), one(0x013D),
                             one(0x0110), one(0x0151), one(0x0171), one(0x0150), one(0x0170), one(0x0103),
                             one(0x0219), one(0x021B), one(0x0102), one(0x0218), one(0x021A), one(0x011F),
                             one(0x0131), one(0x015F), one(0x011E), one(0x0130), one(0x015E)})
                     + accentedGreek());
    }
    return {};
}

} // namespace

// The order must match the enum's declaration, because `characters` uses the enum value as an
// index into a table filled in this order. Swapping two cases here alone would make those sets
// show each other's contents.
const QList<SpecialCharacterBuiltIn> &allCases()
{
    static const QList<SpecialCharacterBuiltIn> cases = {
        SpecialCharacterBuiltIn::recent, SpecialCharacterBuiltIn::punctuation, SpecialCharacterBuiltIn::spaces,
        SpecialCharacterBuiltIn::maths,  SpecialCharacterBuiltIn::currency,    SpecialCharacterBuiltIn::arrows,
        SpecialCharacterBuiltIn::greek,  SpecialCharacterBuiltIn::accented,
    };
    return cases;
}

// These strings end up in set ids, and the store saves the selected id. Changing one turns an id
// saved earlier into an unknown set, and the store then falls back to its default.
QString rawValue(SpecialCharacterBuiltIn builtIn)
{
    switch (builtIn) {
    case SpecialCharacterBuiltIn::recent: return QStringLiteral("recent");
    case SpecialCharacterBuiltIn::punctuation: return QStringLiteral("punctuation");
    case SpecialCharacterBuiltIn::spaces: return QStringLiteral("spaces");
    case SpecialCharacterBuiltIn::maths: return QStringLiteral("maths");
    case SpecialCharacterBuiltIn::currency: return QStringLiteral("currency");
    case SpecialCharacterBuiltIn::arrows: return QStringLiteral("arrows");
    case SpecialCharacterBuiltIn::greek: return QStringLiteral("greek");
    case SpecialCharacterBuiltIn::accented: return QStringLiteral("accented");
    }
    return {};
}

std::optional<SpecialCharacterBuiltIn> fromRawValue(const QString &value)
{
    // The argument is compared by its key, while the raw values are plain ASCII and are used as
    // they are.
    const QString key = SpecialCharacterText::key(value);
    for (SpecialCharacterBuiltIn builtIn : allCases())
        if (rawValue(builtIn) == key)
            return builtIn;
    return std::nullopt;
}

QString setID(SpecialCharacterBuiltIn builtIn) { return setIdPrefix.toString() + rawValue(builtIn); }

std::optional<SpecialCharacterBuiltIn> fromSetID(const QString &id)
{
    // For "builtin.maths" the eight characters of the prefix are cut and "maths" is looked up. An
    // id such as "user.maths" stops at this test.
    if (!id.startsWith(setIdPrefix))
        return std::nullopt;
    return fromRawValue(id.mid(setIdPrefix.size()));
}

QStringList characters(SpecialCharacterBuiltIn builtIn)
{
    // Built once per set: the palette asks for them on every redraw.
    static const auto table = [] {
        QList<QStringList> all;
        // Iterating over the case list puts the contents of maths, the fourth case, at index 3,
        // which is also its enum value.
        for (SpecialCharacterBuiltIn b : allCases())
            all.append(build(b));
        return all;
    }();
    // `value` gives an empty list for an index outside the table instead of asserting.
    return table.value(qsizetype(builtIn));
}

} // namespace SpecialCharacterBuiltIns
