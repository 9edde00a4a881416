#pragma once

#include "TovelCore/Support/TovelError.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

// The four encodings a note file may be written in. Files are decoded by byte-order mark first,
// then by a sniff for UTF-16 without a mark, then as strict UTF-8; every file is written back in
// the encoding it was read in (UTF-16 always with its mark).
struct DecodedText;

class TextFileEncoding {
public:
    enum Case : quint8 { utf8, utf8WithBOM, utf16LittleEndian, utf16BigEndian };

    constexpr TextFileEncoding(Case value = utf8) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<TextFileEncoding> allCases() { return {utf8, utf8WithBOM, utf16LittleEndian, utf16BigEndian}; }
    QString rawValue() const;
    static std::optional<TextFileEncoding> fromRawValue(const QString &rawValue);
    // The name shown to the user ("UTF-16 LE").
    QString label() const;
    QByteArray byteOrderMark() const;

    using Decoded = struct DecodedText;

    // The text and encoding of a file's bytes; absent when they are text in none of the four.
    static std::optional<Decoded> decode(const QByteArray &data);
    // The byte-order mark followed by the text in this encoding.
    QByteArray encode(const QString &text) const;

    // Reads and decodes a file. Throws FileError for a read failure and
    // InapplicableEncodingError when the bytes decode in none of the encodings.
    static Decoded read(const QString &path);
    // The decoded text of a file, or absent when it can't be read or decoded.
    static std::optional<QString> text(const QString &path);
    // Writes `text` in this encoding, atomically. Throws FileError.
    void write(const QString &text, const QString &path) const;
    // Writes `text` atomically in the encoding the file at `path` has now (UTF-8 when there is no
    // readable, decodable file). Throws FileError.
    static void writeKeepingEncoding(const QString &text, const QString &path);

private:
    Case m_case;
};

struct DecodedText {
    QString text;
    TextFileEncoding encoding;
    friend bool operator==(const DecodedText &, const DecodedText &) = default;
};

inline size_t qHash(TextFileEncoding encoding, size_t seed = 0) noexcept
{
    return qHash(int(TextFileEncoding::Case(encoding)), seed);
}

// A file whose bytes are text in none of the encodings a note may have.
class InapplicableEncodingError : public FileError {
public:
    explicit InapplicableEncodingError(const QString &path);
};

// Conversion of Windows and classic Mac line endings to line feeds, for pasted text. Files are
// never converted: a note keeps the line endings it has.
namespace TovelLineEndings {

// CR LF and lone CR become LF; text without a carriage return comes back unchanged.
QString normalised(const QString &text);
bool carriesCarriageReturns(const QString &text);

} // namespace TovelLineEndings
