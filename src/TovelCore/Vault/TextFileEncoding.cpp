#include "TovelCore/Vault/TextFileEncoding.h"

#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <cerrno>

namespace {

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    // ConvertInitialBom: a second mark after the one already dropped is text, not a mark.
    // Stateless: a sequence cut off by the end of the file is an error, not state kept for bytes
    // that will never come (the next write would drop it).
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// UTF-16 in the given byte order; fails on an odd byte count and on unpaired surrogates.
std::optional<QString> strictUtf16(QByteArrayView bytes, bool littleEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const qsizetype count = bytes.size() / 2;
    QString text(count, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const uchar *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < count; ++i)
        out[i] = littleEndian ? qFromLittleEndian<quint16>(in + 2 * i) : qFromBigEndian<quint16>(in + 2 * i);
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = out[i];
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 >= count || !QChar::isLowSurrogate(out[i + 1]))
                return std::nullopt;
            ++i;
        } else if (QChar::isLowSurrogate(unit)) {
            return std::nullopt;
        }
    }
    return text;
}

std::optional<TextFileEncoding> unmarkedUTF16Order(const QByteArray &data)
{
    if (data.size() < 4 || data.size() % 2 != 0)
        return std::nullopt;
    const qsizetype end = std::min<qsizetype>(data.size(), 256);
    std::optional<TextFileEncoding> order;
    for (qsizetype i = 0; i + 1 < end; i += 2) {
        const uchar first = uchar(data[i]);
        const uchar second = uchar(data[i + 1]);
        TextFileEncoding kind;
        if (second == 0 && first >= 0x01 && first <= 0x7F)
            kind = TextFileEncoding::utf16LittleEndian;
        else if (first == 0 && second >= 0x01 && second <= 0x7F)
            kind = TextFileEncoding::utf16BigEndian;
        else
            return std::nullopt;
        if (order && *order != kind)
            return std::nullopt;
        order = kind;
    }
    return order;
}

} // namespace

QString TextFileEncoding::rawValue() const
{
    switch (m_case) {
    case utf8: return QStringLiteral("utf8");
    case utf8WithBOM: return QStringLiteral("utf8WithBOM");
    case utf16LittleEndian: return QStringLiteral("utf16LittleEndian");
    case utf16BigEndian: return QStringLiteral("utf16BigEndian");
    }
    return {};
}

std::optional<TextFileEncoding> TextFileEncoding::fromRawValue(const QString &rawValue)
{
    for (TextFileEncoding encoding : allCases()) {
        if (encoding.rawValue() == rawValue)
            return encoding;
    }
    return std::nullopt;
}

QString TextFileEncoding::label() const
{
    switch (m_case) {
    case utf8: return QStringLiteral("UTF-8");
    case utf8WithBOM: return QStringLiteral("UTF-8 with BOM");
    case utf16LittleEndian: return QStringLiteral("UTF-16 LE");
    case utf16BigEndian: return QStringLiteral("UTF-16 BE");
    }
    return {};
}

QByteArray TextFileEncoding::byteOrderMark() const
{
    switch (m_case) {
    case utf8: return {};
    case utf8WithBOM: return QByteArray("\xEF\xBB\xBF", 3);
    case utf16LittleEndian: return QByteArray("\xFF\xFE", 2);
    case utf16BigEndian: return QByteArray("\xFE\xFF", 2);
    }
    return {};
}

std::optional<TextFileEncoding::Decoded> TextFileEncoding::decode(const QByteArray &data)
{
    for (TextFileEncoding marked : {utf8WithBOM, utf16LittleEndian, utf16BigEndian}) {
        const QByteArray mark = marked.byteOrderMark();
        if (!data.startsWith(mark))
            continue;
        const QByteArrayView payload = QByteArrayView(data).sliced(mark.size());
        const std::optional<QString> text = marked == utf8WithBOM
            ? strictUtf8(payload)
            : strictUtf16(payload, marked == utf16LittleEndian);
        if (!text)
            return std::nullopt;
        return Decoded{*text, marked};
    }
    if (const auto order = unmarkedUTF16Order(data)) {
        if (auto text = strictUtf16(data, *order == utf16LittleEndian))
            return Decoded{*text, *order};
    }
    if (auto text = strictUtf8(data))
        return Decoded{*text, utf8};
    return std::nullopt;
}

QByteArray TextFileEncoding::encode(const QString &text) const
{
    QByteArray bytes = byteOrderMark();
    switch (m_case) {
    case utf8:
    case utf8WithBOM:
        bytes.append(text.toUtf8());
        break;
    case utf16LittleEndian:
    case utf16BigEndian: {
        const qsizetype start = bytes.size();
        bytes.resize(start + text.size() * 2);
        uchar *out = reinterpret_cast<uchar *>(bytes.data()) + start;
        const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (m_case == utf16LittleEndian)
                qToLittleEndian<quint16>(in[i], out + 2 * i);
            else
                qToBigEndian<quint16>(in[i], out + 2 * i);
        }
        break;
    }
    }
    return bytes;
}

TextFileEncoding::Decoded TextFileEncoding::read(const QString &path)
{
    auto decoded = decode(FileAccess::readAll(path));
    if (!decoded)
        throw InapplicableEncodingError(path);
    return *decoded;
}

std::optional<QString> TextFileEncoding::text(const QString &path)
{
    try {
        return read(path).text;
    } catch (const TovelError &) {
        return std::nullopt;
    }
}

void TextFileEncoding::write(const QString &text, const QString &path) const
{
    FileAccess::writeAtomically(path, encode(text));
}

void TextFileEncoding::writeKeepingEncoding(const QString &text, const QString &path)
{
    TextFileEncoding encoding = utf8;
    try {
        encoding = read(path).encoding;
    } catch (const TovelError &) {
    }
    encoding.write(text, path);
}

InapplicableEncodingError::InapplicableEncodingError(const QString &path)
    : FileError(QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because the text encoding of its contents can\u2019t be determined.")
                    .arg(FileName::lastComponent(path)),
                path, EILSEQ)
{
}

namespace TovelLineEndings {

QString normalised(const QString &text)
{
    if (!carriesCarriageReturns(text))
        return text;
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

bool carriesCarriageReturns(const QString &text)
{
    return text.contains(QLatin1Char('\r'));
}

} // namespace TovelLineEndings
