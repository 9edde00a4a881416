/*
 * Decodes and encodes percent escapes and cuts payload text out of URL paths. Both payload readers
 * cut the path while it is still encoded and decode afterwards, so an escaped slash cannot be
 * taken for a separator. percentDecoded() reports malformed input as nothing, while
 * percentDecodedOrSame() turns that failure into the unchanged text.
 */
#include "TovelCore/Url/UrlText.h"

#include <QStringDecoder>

namespace UrlText {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> percentDecoded(QStringView encoded)
{
    if (!encoded.contains(QLatin1Char('%')))
        return encoded.toString();
    // Bytes are collected first and read as UTF-8 only at the end, because one character may span
    // several escapes: "%C3%A9" is a single "é".
    QByteArray bytes;
    bytes.reserve(encoded.size());
    qsizetype i = 0;
    while (i < encoded.size()) {
        const qsizetype mark = encoded.indexOf(QLatin1Char('%'), i);
        const qsizetype runEnd = mark < 0 ? encoded.size() : mark;
        bytes.append(encoded.mid(i, runEnd - i).toUtf8());
        if (mark < 0)
            break;
        if (mark + 2 >= encoded.size())
            return std::nullopt;
        const int high = hexValue(encoded.at(mark + 1));
        const int low = hexValue(encoded.at(mark + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i = mark + 3;
    }
    // Stateless makes a sequence cut off at the end an error, and ConvertInitialBom keeps a
    // leading byte order mark as a character.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // decode() works lazily; storing its result in a QString runs it, and only then does
    // hasError() mean anything.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString percentDecodedOrSame(const QString &text)
{
    return percentDecoded(text).value_or(text);
}

QString percentEncodedAlphanumerics(const QString &text)
{
    static const char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Without the unsigned type a byte above 0x7F could be negative, and b >> 4 would index
        // outside `digits`.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
            out.append(QLatin1Char(char(b)));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(digits[b >> 4]));
            out.append(QLatin1Char(digits[b & 0xF]));
        }
    }
    return out;
}

QString lastEncodedPathComponent(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return {};
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 0)
        return QStringLiteral("/");
    const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end - 1) + 1;
    return path.mid(start, end - start);
}

QString payload(const QUrl &url)
{
    // Decoding twice turns "A%2520B" into "A%20B" and then "A B". For "100%25" the second pass
    // fails on the lone "%" and "100%" stays.
    return percentDecodedOrSame(percentDecodedOrSame(lastEncodedPathComponent(url)));
}

QString wholePathPayload(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    qsizetype start = 0;
    while (start < path.size() && path.at(start) == QLatin1Char('/'))
        ++start;
    qsizetype end = path.size();
    while (end > start && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return percentDecodedOrSame(percentDecodedOrSame(path.mid(start, end - start)));
}

} // namespace UrlText
