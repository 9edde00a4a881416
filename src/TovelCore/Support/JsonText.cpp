/*
 * Writes a string as quoted JSON, copying the runs between escapes in one piece. plainStart marks
 * where the run not yet written begins; it is flushed before each escape and once more at the end.
 */
#include "TovelCore/Support/JsonText.h"

#include <QStringView>

namespace {

void writeHex(QByteArray &out, char16_t unit)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\u";
    // Takes four bits at a time from the top: 0x001f gives 0, 0, 1, f.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(unit >> shift) & 0xF];
}

} // namespace

void JsonText::appendQuoted(QByteArray &out, const QString &text)
{
    out += '"';
    qsizetype plainStart = 0;
    const auto flushPlain = [&](qsizetype end) {
        if (end > plainStart)
            out += QStringView(text).mid(plainStart, end - plainStart).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        const char *escape = nullptr;
        switch (unit) {
        case u'"': escape = "\\\""; break;
        case u'\\': escape = "\\\\"; break;
        case u'/': escape = "\\/"; break;
        case u'\b': escape = "\\b"; break;
        case u'\f': escape = "\\f"; break;
        case u'\n': escape = "\\n"; break;
        case u'\r': escape = "\\r"; break;
        case u'\t': escape = "\\t"; break;
        default: break;
        }
        // Looks both ways because the loop meets each half of a pair separately. Both halves stay
        // in the same run and so reach toUtf8 together; split up, neither could be encoded.
        const bool pairedSurrogate =
            (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ||
            (QChar::isLowSurrogate(unit) && i > 0 && text.at(i - 1).isHighSurrogate());
        const bool loneSurrogate = QChar::isSurrogate(unit) && !pairedSurrogate;
        if (!escape && unit >= 0x20 && !loneSurrogate)
            continue;
        flushPlain(i);
        plainStart = i + 1;
        if (escape)
            out += escape;
        else
            writeHex(out, unit);
    }
    flushPlain(text.size());
    out += '"';
}
