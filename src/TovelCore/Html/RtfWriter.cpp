#include "TovelCore/Html/RtfWriter.h"

#include <QHash>
#include <cmath>

namespace {

void appendUnicode(QByteArray &out, char16_t unit)
{
    // RTF numbers are signed 16-bit; the '?' is what a reader without Unicode shows instead.
    out += "\\u";
    out += QByteArray::number(int(qint16(unit)));
    out += '?';
}

void appendText(QByteArray &out, const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\\': out += "\\\\"; break;
        case u'{': out += "\\{"; break;
        case u'}': out += "\\}"; break;
        case u'\t': out += "\\tab "; break;
        case u'\r':
            if (i + 1 < n && text.at(i + 1) == u'\n')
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
    for (const RtfRun &run : runs) {
        if (!run.fontFamily.isEmpty() && !fontIndex.contains(run.fontFamily)) {
            fontIndex.insert(run.fontFamily, int(fonts.size()));
            fonts.append(run.fontFamily);
        }
        if (run.colour && !colours.contains(*run.colour))
            colours.append(*run.colour);
    }

    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl");
    if (fonts.isEmpty())
        fonts.append(QStringLiteral("Helvetica"));
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil ";
        appendFontName(out, fonts.at(i));
        out += ";}";
    }
    out += "}\n{\\colortbl;";
    for (const RtfRun::Colour &colour : colours)
        out += "\\red" + QByteArray::number(colour.red) + "\\green" + QByteArray::number(colour.green) + "\\blue"
            + QByteArray::number(colour.blue) + ';';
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
            out += "\\f" + QByteArray::number(*font);
        if (run.pointSize > 0)
            out += "\\fs" + QByteArray::number(qRound(run.pointSize * 2));
        if (run.colour)
            out += "\\cf" + QByteArray::number(colours.indexOf(*run.colour) + 1);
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
