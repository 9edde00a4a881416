/*
 * Pins down how note files turn from bytes into text and back. Decoding yields the text together
 * with the encoding found, and that pair is what lets a later write give back the same kind of
 * file. The file functions build on this and report failure either by exception or by an empty
 * optional. Line ending conversion is tested apart, since decoding leaves carriage returns alone.
 */
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/TextFileEncoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Takes ints so that values above 0x7F can be listed without a cast, and appends them one by one
// so that zero bytes are kept.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int v : values)
        data.append(char(v));
    return data;
}

} // namespace

// A byte order mark decides first and finally: if the rest does not fit it, decoding fails without
// trying another encoding. Unmarked bytes of even length are then checked for UTF-16, and what
// remains must be valid UTF-8.
TEST(TextFileEncoding, DecodesByMarkThenSniffThenStrictUtf8)
{
    // An expected value of nullopt means that decoding must refuse the bytes rather than replace
    // the bad ones.
    struct Case {
        const char *name;
        QByteArray data;
        std::optional<DecodedText> expected;
    };
    // A zero byte is valid UTF-8 and becomes U+0000. The three bytes 41 00 42 have odd length, so
    // they decode as A, U+0000, B.
    const QString nul(QChar(u'\0'));
    // In the sniffed cases the zero byte must sit on the same side of each pair: 41 00 42 00 is
    // little endian, but 41 00 00 42 points both ways and falls through to UTF-8. E9 00 41 00
    // fails twice: E9 is not ASCII, which ends the sniff, and in UTF-8 it needs a continuation
    // byte where 00 follows.
    const Case cases[] = {
        {"empty", {}, DecodedText{QString(), TextFileEncoding::utf8}},
        {"utf8 mark alone", bytes({0xEF, 0xBB, 0xBF}), DecodedText{QString(), TextFileEncoding::utf8WithBOM}},
        {"utf16le mark alone", bytes({0xFF, 0xFE}), DecodedText{QString(), TextFileEncoding::utf16LittleEndian}},
        {"utf16le odd payload", bytes({0xFF, 0xFE, 0x41}), std::nullopt},
        {"utf8 mark then invalid", bytes({0xEF, 0xBB, 0xBF, 0xC3, 0x28}), std::nullopt},
        {"utf16be mark", bytes({0xFE, 0xFF, 0x00, 0x41}), DecodedText{QStringLiteral("A"), TextFileEncoding::utf16BigEndian}},
        {"utf16be mark, lone surrogate", bytes({0xFE, 0xFF, 0xD8, 0x00}), std::nullopt},
        {"second mark is text", bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 0x41}),
         DecodedText{QStringLiteral("\uFEFFA"), TextFileEncoding::utf8WithBOM}},
        {"sniffed le", bytes({0x41, 0x00, 0x42, 0x00}), DecodedText{QStringLiteral("AB"), TextFileEncoding::utf16LittleEndian}},
        {"sniffed be", bytes({0x00, 0x41, 0x00, 0x42}), DecodedText{QStringLiteral("AB"), TextFileEncoding::utf16BigEndian}},
        {"odd length is not sniffed", bytes({0x41, 0x00, 0x42}),
         DecodedText{QStringLiteral("A") + nul + QStringLiteral("B"), TextFileEncoding::utf8}},
        {"mixed pairs are not utf16", bytes({0x41, 0x00, 0x00, 0x42}),
         DecodedText{QStringLiteral("A") + nul + nul + QStringLiteral("B"), TextFileEncoding::utf8}},
        {"unmarked le starting with e-acute", bytes({0xE9, 0x00, 0x41, 0x00}), std::nullopt},
        {"utf8 text", QStringLiteral("Caf\u00E9 \U0001F600").toUtf8(),
         DecodedText{QStringLiteral("Caf\u00E9 \U0001F600"), TextFileEncoding::utf8}},
        {"overlong utf8", bytes({0xC0, 0xAF}), std::nullopt},
        {"encoded surrogate", bytes({0xED, 0xA0, 0x80}), std::nullopt},
        // A file cut inside a character: the missing bytes never come, so it is no UTF-8.
        {"cut after two of three bytes", bytes({0x61, 0xE4, 0xBA}), std::nullopt},
        {"cut after a lead byte", bytes({0x61, 0xC3}), std::nullopt},
        {"marked, cut inside an emoji", bytes({0xEF, 0xBB, 0xBF, 0x61, 0xF0, 0x9F, 0x98}), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextFileEncoding::decode(c.data), c.expected) << c.name;
}

TEST(TextFileEncoding, SniffLooksOnlyAtTheFirst256Bytes)
{
    QString text(128, QLatin1Char('a'));
    text += QStringLiteral("\u00E9\u4E2D\U0001F600");
    // The 128 letters fill exactly 256 bytes, so the first non-ASCII character starts just behind
    // the sniffed range. Dropping the two bytes of the mark forces the decoder to sniff.
    const QByteArray le = TextFileEncoding(TextFileEncoding::utf16LittleEndian).encode(text).sliced(2);
    EXPECT_EQ(TextFileEncoding::decode(le), (DecodedText{text, TextFileEncoding::utf16LittleEndian}));
    // A non-ASCII character inside the first 256 bytes stops the sniff; the bytes are not UTF-8.
    const QByteArray early = TextFileEncoding(TextFileEncoding::utf16LittleEndian).encode(text.mid(10)).sliced(2);
    // Here 118 letters take 236 bytes, which puts the accented character inside the range.
    EXPECT_FALSE(TextFileEncoding::decode(early));
}

TEST(TextFileEncoding, EncodesWithTheCaseMark)
{
    const QString a = QStringLiteral("A");
    EXPECT_EQ(TextFileEncoding(TextFileEncoding::utf16BigEndian).encode(a), bytes({0xFE, 0xFF, 0x00, 0x41}));
    EXPECT_EQ(TextFileEncoding(TextFileEncoding::utf16LittleEndian).encode(a), bytes({0xFF, 0xFE, 0x41, 0x00}));
    EXPECT_EQ(TextFileEncoding(TextFileEncoding::utf8WithBOM).encode(a), bytes({0xEF, 0xBB, 0xBF, 0x41}));
    EXPECT_EQ(TextFileEncoding(TextFileEncoding::utf8).encode(a), bytes({0x41}));

    // Decoding and encoding again gives the same bytes in every case.
    const QString text = QStringLiteral("---\ntitle: \u00C5r\n---\n\U0001F600 x\r\n");
    // The sample holds an accented letter, a surrogate pair and a CR LF, so a changed line ending
    // or a split pair would show in the bytes.
    for (TextFileEncoding encoding : TextFileEncoding::allCases()) {
        const QByteArray data = encoding.encode(text);
        const auto decoded = TextFileEncoding::decode(data);
        // Must be an ASSERT, since the next lines dereference the optional.
        ASSERT_TRUE(decoded) << encoding.label().toStdString();
        EXPECT_EQ(decoded->encoding, encoding);
        EXPECT_EQ(decoded->encoding.encode(decoded->text), data);
    }
}

// Raw values must match the case name exactly, capitals included; labels are separate texts for
// display.
TEST(TextFileEncoding, RawValuesAndLabels)
{
    EXPECT_EQ(TextFileEncoding::fromRawValue(QStringLiteral("utf16BigEndian")), TextFileEncoding::utf16BigEndian);
    EXPECT_FALSE(TextFileEncoding::fromRawValue(QStringLiteral("UTF8")));
    EXPECT_EQ(TextFileEncoding(TextFileEncoding::utf8WithBOM).label(), QStringLiteral("UTF-8 with BOM"));
    EXPECT_EQ(TextFileEncoding(TextFileEncoding::utf16LittleEndian).label(), QStringLiteral("UTF-16 LE"));
}

TEST(TextFileEncoding, FileOperations)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.md"));
    // No file yet: UTF-8 without a mark.
    TextFileEncoding::writeKeepingEncoding(QStringLiteral("x"), path);
    EXPECT_EQ(FileAccess::readAll(path), QByteArray("x"));

    TextFileEncoding(TextFileEncoding::utf16BigEndian).write(QStringLiteral("old"), path);
    // The existing file is UTF-16 with a mark, and that wins over the UTF-8 a new file would get,
    // although "new" is plain ASCII.
    TextFileEncoding::writeKeepingEncoding(QStringLiteral("new"), path);
    EXPECT_EQ(TextFileEncoding::read(path), (DecodedText{QStringLiteral("new"), TextFileEncoding::utf16BigEndian}));

    QFile bad(dir.filePath(QStringLiteral("bad.md")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(bytes({0xFF, 0xFE, 0x41}));
    // Closing flushes the buffered bytes, so the reads below see the whole file.
    bad.close();
    // The exception type tells bytes that cannot be decoded from a file that cannot be read;
    // text() turns both into an empty result.
    EXPECT_THROW(TextFileEncoding::read(bad.fileName()), InapplicableEncodingError);
    EXPECT_FALSE(TextFileEncoding::text(bad.fileName()));
    EXPECT_FALSE(TextFileEncoding::text(dir.filePath(QStringLiteral("missing.md"))));
    EXPECT_THROW(TextFileEncoding::read(dir.filePath(QStringLiteral("missing.md"))), FileError);
}

TEST(TovelLineEndings, NormalisesCrLfAndLoneCr)
{
    EXPECT_EQ(TovelLineEndings::normalised(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\nb\nc"));
    // The first CR stands alone and the second belongs to the LF, so two line feeds come out, not
    // one or three.
    EXPECT_EQ(TovelLineEndings::normalised(QStringLiteral("a\r\r\nb")), QStringLiteral("a\n\nb"));
    EXPECT_TRUE(TovelLineEndings::carriesCarriageReturns(QStringLiteral("a\rb")));
    EXPECT_FALSE(TovelLineEndings::carriesCarriageReturns(QStringLiteral("a\nb")));
}
