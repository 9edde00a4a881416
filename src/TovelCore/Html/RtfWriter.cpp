#include "TovelCore/Html/RtfWriter.h"

#include <QHash>
#include <charconv>
#include <cmath>

// Colours are looked up once per run: a hash keeps a document of many colours linear.
static size_t qHash(const RtfRun::Colour &colour, size_t seed = 0)
{
    return qHashMulti(seed, colour.red, colour.green, colour.blue);
}

namespace {

// Numbers are written in place: a megabyte of runs asks for several per run.
void appendNumber(QByteArray &out, long long number)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end - digits);
}

void appendControl(QByteArray &out, const char *word, long long number)
{
    out += word;
    appendNumber(out, number);
}

void appendUnicode(QByteArray &out, char16_t unit)
{
    // RTF numbers are signed 16-bit; the '?' is what a reader without Unicode shows instead.
    appendControl(out, "\\u", qint16(unit));
    out += '?';
}

bool isPlain(char16_t c)
{
    return c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}';
}

void appendText(QByteArray &out, const QString &text)
{
    const qsizetype n = text.size();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        // Plain stretches go over in one piece rather than a character at a time.
        if (isPlain(units[i])) {
            qsizetype stop = i + 1;
            while (stop < n && isPlain(units[stop]))
                ++stop;
            const qsizetype at = out.size();
            out.resize(at + (stop - i));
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
void appendAddress(QByteArray &out, const QString &address)
{
    static const QByteArray plain(":/.-_~?#&=%+,;@!$'()*[]");
    for (const QChar ch : address) {
        const char16_t c = ch.unicode();
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (c == u'"')
            out += "%22";
        else if (alnum || (c < 0x80 && plain.contains(char(c))))
            out += char(c);
        else
            appendUnicode(out, c);
    }
}

// A family name ends at ';' in the font table.
void appendFontName(QByteArray &out, const QString &family)
{
    QString name = family;
    name.remove(u';');
    appendText(out, name);
}

} // namespace

namespace RtfWriter {

QByteArray write(const QList<RtfRun> &runs)
{
    QStringList fonts;
    QHash<QString, int> fontIndex;
    QList<RtfRun::Colour> colours;
    QHash<RtfRun::Colour, int> colourIndex;
    qsizetype textSize = 0;
    for (const RtfRun &run : runs) {
        if (!run.fontFamily.isEmpty() && !fontIndex.contains(run.fontFamily)) {
            fontIndex.insert(run.fontFamily, int(fonts.size()));
            fonts.append(run.fontFamily);
        }
        if (run.colour && !colourIndex.contains(*run.colour)) {
            colourIndex.insert(*run.colour, int(colours.size()));
            colours.append(*run.colour);
        }
        textSize += run.text.size();
    }

    QByteArray out;
    out.reserve(textSize + textSize / 8 + runs.size() * 24 + 256);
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

    for (const RtfRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        if (!run.link.isEmpty()) {
            out += "{\\field{\\*\\fldinst{HYPERLINK \"";
            appendAddress(out, run.link);
            out += "\"}}{\\fldrslt";
        }
        out += '{';
        const qsizetype controlsStart = out.size();
        if (const auto font = fontIndex.constFind(run.fontFamily); font != fontIndex.cend())
            appendControl(out, "\\f", *font);
        if (run.pointSize > 0)
            appendControl(out, "\\fs", qRound(run.pointSize * 2));
        if (run.colour)
            appendControl(out, "\\cf", colourIndex.value(*run.colour) + 1);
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
    return out;
}

} // namespace RtfWriter
