#include "TovelCore/Html/RtfWriter.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

// Colours are looked up once per run: a hash keeps a document of many colours linear.
static size_t qHash(const RtfRun::Colour &colour, size_t seed = 0)
{
    return qHashMulti(seed, colour.red, colour.green, colour.blue);
}

namespace {

// The document is gathered in a std::string: its appends are inline, where a QByteArray's go
// through the library for every brace and control word of a megabyte of runs.
using Out = std::string;

// Numbers are written in place: a megabyte of runs asks for several per run.
void appendNumber(Out &out, long long number)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, size_t(end - digits));
}

void appendControl(Out &out, std::string_view word, long long number)
{
    out += word;
    appendNumber(out, number);
}

void appendUnicode(Out &out, char16_t unit)
{
    // RTF numbers are signed 16-bit; the '?' is what a reader without Unicode shows instead.
    appendControl(out, "\\u", qint16(unit));
    out += '?';
}

bool isPlain(char16_t c)
{
    return c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}';
}

void appendText(Out &out, QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        // Plain stretches go over in one piece rather than a character at a time.
        if (isPlain(units[i])) {
            qsizetype stop = i + 1;
            while (stop < n && isPlain(units[stop]))
                ++stop;
            const size_t at = out.size();
            out.resize(at + size_t(stop - i));
            char *to = out.data() + at;
            for (qsizetype k = i; k < stop; ++k)
                *to++ = char(units[k]);
            i = stop - 1;
            continue;
        }
        const char16_t c = units[i];
        switch (c) {
        case u'\\': out += "\\\\"; break;
        case u'{': out += "\\{"; break;
        case u'}': out += "\\}"; break;
        case u'\t': out += "\\tab "; break;
        case u'\r':
            if (i + 1 < n && units[i + 1] == u'\n')
                ++i;
            out += "\\par\n";
            break;
        case u'\n':
        case 0x2028:
        case 0x2029: out += "\\par\n"; break;
        default:
            if (c < 0x20 || c >= 0x7F)
                appendUnicode(out, c);
            else
                out += char(c);
        }
    }
}

// Every character that could end the quoted address or start a control word is escaped; a quote
// cannot be escaped inside a field instruction, so it is written as a URL would write it.
void appendAddress(Out &out, const QString &address)
{
    static constexpr std::string_view plain(":/.-_~?#&=%+,;@!$'()*[]");
    for (const QChar ch : address) {
        const char16_t c = ch.unicode();
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (c == u'"')
            out += "%22";
        else if (alnum || (c < 0x80 && plain.find(char(c)) != std::string_view::npos))
            out += char(c);
        else
            appendUnicode(out, c);
    }
}

// A family name ends at ';' in the font table.
void appendFontName(Out &out, const QString &family)
{
    QString name = family;
    name.remove(u';');
    appendText(out, name);
}

// The index of a run's family or colour. Neighbouring runs nearly always repeat the last one,
// which is compared before the table is hashed.
template<class Key> class TableIndex {
public:
    explicit TableIndex(const QHash<Key, int> &table) : m_table(table) {}
    std::optional<int> of(const Key &key)
    {
        if (!m_last || !(m_last->first == key)) {
            const auto it = m_table.constFind(key);
            if (it == m_table.cend())
                return std::nullopt;
            m_last = std::pair<Key, int>(key, *it);
        }
        return m_last->second;
    }

private:
    const QHash<Key, int> &m_table;
    std::optional<std::pair<Key, int>> m_last;
};

} // namespace

namespace RtfWriter {

QByteArray write(const QList<RtfRun> &runs)
{
    QStringList fonts;
    QHash<QString, int> fontIndex;
    QList<RtfRun::Colour> colours;
    QHash<RtfRun::Colour, int> colourIndex;
    qsizetype textSize = 0;
    const QString *lastFamily = nullptr;
    for (const RtfRun &run : runs) {
        // A run nearly always has its neighbour's family, already in the table.
        const bool sameFamily = lastFamily && *lastFamily == run.fontFamily;
        if (!sameFamily && !run.fontFamily.isEmpty() && !fontIndex.contains(run.fontFamily)) {
            fontIndex.insert(run.fontFamily, int(fonts.size()));
            fonts.append(run.fontFamily);
        }
        lastFamily = &run.fontFamily;
        if (run.colour && !colourIndex.contains(*run.colour)) {
            colourIndex.insert(*run.colour, int(colours.size()));
            colours.append(*run.colour);
        }
        textSize += run.text.size();
    }

    Out out;
    out.reserve(size_t(textSize + textSize / 8 + runs.size() * 24 + 256));
    out += "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
    if (fonts.isEmpty())
        fonts.append(QStringLiteral("Helvetica"));
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        appendControl(out, "{\\f", i);
        out += "\\fnil ";
        appendFontName(out, fonts.at(i));
        out += ";}";
    }
    out += "}\n{\\colortbl;";
    for (const RtfRun::Colour &colour : colours) {
        appendControl(out, "\\red", colour.red);
        appendControl(out, "\\green", colour.green);
        appendControl(out, "\\blue", colour.blue);
        out += ';';
    }
    out += "}\n\\pard\\plain\n";

    TableIndex<QString> fontOf(fontIndex);
    TableIndex<RtfRun::Colour> colourOf(colourIndex);
    for (const RtfRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        if (!run.link.isEmpty()) {
            out += "{\\field{\\*\\fldinst{HYPERLINK \"";
            appendAddress(out, run.link);
            out += "\"}}{\\fldrslt";
        }
        out += '{';
        const size_t controlsStart = out.size();
        if (!run.fontFamily.isEmpty()) {
            if (const std::optional<int> font = fontOf.of(run.fontFamily))
                appendControl(out, "\\f", *font);
        }
        if (run.pointSize > 0)
            appendControl(out, "\\fs", qRound(run.pointSize * 2));
        if (run.colour)
            appendControl(out, "\\cf", colourOf.of(*run.colour).value_or(0) + 1);
        if (run.bold)
            out += "\\b";
        if (run.italic)
            out += "\\i";
        if (run.underline)
            out += "\\ul";
        if (run.strikethrough)
            out += "\\strike";
        // The space ends the last control word; without one it would be text.
        if (out.size() > controlsStart)
            out += ' ';
        appendText(out, run.text);
        out += '}';
        if (!run.link.isEmpty())
            out += "}}";
    }
    out += "\n}";
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace RtfWriter
