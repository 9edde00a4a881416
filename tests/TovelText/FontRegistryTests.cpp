/*
 * Checks how fonts are found by PostScript name: from name table bytes, from registered files and
 * from installed fonts. Hand-built tables test the parser alone, and the bundled files then
 * compare the traits read from raw bytes with what QRawFont reports. Registrations outlast a
 * single lookup, so the order of calls matters: a name is first shown to be unknown, then
 * registered, then found.
 */
#include "TovelText/FontRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A name table with the given records: (platform, name ID, bytes as stored).
QByteArray nameTable(const QList<std::tuple<quint16, quint16, QByteArray>> &records)
{
    // Entries and strings grow side by side and are joined at the end, because the header must
    // give the place where the strings begin.
    QByteArray entries;
    QByteArray storage;
    auto put16 = [](QByteArray &to, quint16 value) {
        uchar bytes[2];
        qToBigEndian(value, bytes);
        to.append(reinterpret_cast<const char *>(bytes), 2);
    };
    for (const auto &[platform, nameId, bytes] : records) {
        put16(entries, platform);
        // Macintosh records (platform 1) get encoding 0 and the others encoding 1, the Unicode
        // encoding on Windows.
        put16(entries, platform == 1 ? 0 : 1);
        put16(entries, 0);
        put16(entries, nameId);
        put16(entries, quint16(bytes.size()));
        // The offset is taken before the string is appended, so it points at the string's first
        // byte. The first record gets 0 and the second gets the length of the first string.
        put16(entries, quint16(storage.size()));
        storage.append(bytes);
    }
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(records.size()));
    // The strings start after the 6-byte header and 12 bytes for each record: four records put
    // them at 54.
    put16(table, quint16(6 + entries.size()));
    return table + entries + storage;
}

// Writes each UTF-16 unit high byte first, as Windows name records store it: "W" becomes 00 57.
// Surrogates pass through as two units.
QByteArray utf16be(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

// An empty file name gives the font directory itself, which the traits test lists.
QString bundledFont(const QString &file)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/HalvoZanth_Tovel.bundle/Fonts/") + file;
}

} // namespace

TEST(FontRegistry, PostScriptNamesFromTheNameTable)
{
    // Windows records first, then Macintosh ones not already named; other name IDs ignored.
    const QByteArray table = nameTable({
        {1, 6, QByteArray("MacName-Regular")},
        {3, 1, utf16be(QStringLiteral("Family"))},
        {3, 6, utf16be(QStringLiteral("WinName-Regular"))},
        {1, 6, QByteArray("WinName-Regular")},
    });
    // The Macintosh record comes first in the table but second in the result, and the Macintosh
    // copy of the Windows name is dropped.
    EXPECT_EQ(FontRegistry::postScriptNames(table), (QStringList{"WinName-Regular", "MacName-Regular"}));

    // Records pointing past the end of the table, and tables too short to hold a header, give nothing.
    QByteArray truncated = nameTable({{3, 6, utf16be(QStringLiteral("Cut"))}});
    // "Cut" takes 6 bytes at the end of the table, so its record now reaches 2 bytes past it.
    truncated.chop(2);
    EXPECT_TRUE(FontRegistry::postScriptNames(truncated).isEmpty());
    // The explicit length keeps the zero bytes, which would otherwise end the literal at once.
    EXPECT_TRUE(FontRegistry::postScriptNames(QByteArray("\0\0", 2)).isEmpty());
    EXPECT_TRUE(FontRegistry::postScriptNames({}).isEmpty());
}

TEST(FontRegistry, RegisteredFilesAreFoundByTheirExactPostScriptName)
{
    const QString regular = bundledFont(QStringLiteral("ia-writer-mono-400-normal.ttf"));
    ASSERT_TRUE(QFile::exists(regular)) << "the build copies the bundled fonts beside the tests";
    // Must run before the bold file is registered, so that the later lookup proves the
    // registration made the difference.
    EXPECT_FALSE(FontRegistry::fontNamed(QStringLiteral("iAWriterMonoS-Bold"), 15).has_value());

    EXPECT_TRUE(FontRegistry::registerFile(regular));
    EXPECT_TRUE(FontRegistry::registerFile(bundledFont(QStringLiteral("ia-writer-mono-700-normal.ttf"))));
    EXPECT_FALSE(FontRegistry::registerFile(regular)) << "a second registration fails quietly";

    const std::optional<Font> font = FontRegistry::fontNamed(QStringLiteral("iAWriterMonoS-Regular"), 15);
    ASSERT_TRUE(font.has_value());
    // QFontInfo tells which font was really matched, where QFont would only repeat the request.
    EXPECT_EQ(QFontInfo(font->qfont()).family(), QStringLiteral("iA Writer Mono S"));
    EXPECT_FALSE(QFontInfo(font->qfont()).bold());
    EXPECT_DOUBLE_EQ(font->pointSize(), 15);

    const std::optional<Font> bold = FontRegistry::fontNamed(QStringLiteral("iAWriterMonoS-Bold"), 12);
    ASSERT_TRUE(bold.has_value());
    EXPECT_TRUE(QFontInfo(bold->qfont()).bold());
    // Names are matched with their case: the lower-case form of a registered name finds nothing.
    EXPECT_FALSE(FontRegistry::fontNamed(QStringLiteral("iawritermonos-regular"), 15).has_value());
}

TEST(FontRegistry, AFacesTraitsAreReadFromItsTablesAsTheTextSystemReadsThem)
{
    // Every bundled face, against the same file loaded as a face (what registering used to do).
    const QFileInfoList files = QDir(bundledFont(QString())).entryInfoList({QStringLiteral("*.ttf")}, QDir::Files);
    // Guards the loop against an empty or incomplete directory; adding or removing a bundled face
    // means changing this count.
    ASSERT_EQ(files.size(), 12);
    for (const QFileInfo &file : files) {
        QFile font(file.filePath());
        ASSERT_TRUE(font.open(QIODevice::ReadOnly));
        const QByteArray data = font.readAll();
        // The reference loads the very same bytes, so a difference can only come from how the
        // tables are read.
        const QRawFont loaded(data, 12);
        ASSERT_TRUE(loaded.isValid());
        const std::optional<FontRegistry::FaceTraits> traits = FontRegistry::faceTraits(data);
        ASSERT_TRUE(traits.has_value()) << file.fileName().toStdString();
        EXPECT_EQ(traits->postScriptNames, FontRegistry::postScriptNames(loaded.fontTable("name"))) << file.fileName().toStdString();
        EXPECT_FALSE(traits->postScriptNames.isEmpty());
        EXPECT_EQ(traits->bold, loaded.weight() >= QFont::Bold) << file.fileName().toStdString();
        // The file name is a second witness, independent of both readers: "-700-" marks the bold
        // faces and "italic" the slanted ones.
        EXPECT_EQ(traits->bold, file.fileName().contains(QStringLiteral("-700-")));
        EXPECT_EQ(traits->italic, loaded.style() != QFont::StyleNormal) << file.fileName().toStdString();
        EXPECT_EQ(traits->italic, file.fileName().contains(QStringLiteral("italic")));
    }

    // Cut short or not a font at all: nothing, never a read past the end.
    QFile regular(bundledFont(QStringLiteral("ia-writer-mono-400-normal.ttf")));
    ASSERT_TRUE(regular.open(QIODevice::ReadOnly));
    const QByteArray whole = regular.readAll();
    // The first three lengths are shorter than the 12-byte font header. 40 bytes hold the header
    // and one 16-byte table record, but not the whole directory.
    for (const qsizetype kept : {qsizetype(0), qsizetype(6), qsizetype(11), qsizetype(40)})
        EXPECT_FALSE(FontRegistry::faceTraits(whole.left(kept)).has_value()) << kept;
    // The result is ignored on purpose, since it depends on which tables lie in the first half;
    // the call only has to return.
    FontRegistry::faceTraits(whole.left(whole.size() / 2));
    EXPECT_FALSE(FontRegistry::faceTraits(QByteArray("plain text, not a font at all")).has_value());
}

TEST(FontRegistry, UnreadableOrForeignFilesAreNotRegistered)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("not-a-font.ttf")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text, not a font");
    // Closing flushes the text to disk before the registry opens the file by name.
    text.close();
    EXPECT_FALSE(FontRegistry::registerFile(text.fileName()));
    EXPECT_FALSE(FontRegistry::registerFile(dir.filePath(QStringLiteral("missing.ttf"))));
}

TEST(FontRegistry, InstalledFontsComeFromFontconfigByExactName)
{
    // DejaVu is installed on every machine the tests run on (fonts-dejavu-core).
    const std::optional<Font> bold = FontRegistry::fontNamed(QStringLiteral("DejaVuSans-Bold"), 20);
    ASSERT_TRUE(bold.has_value());
    EXPECT_EQ(bold->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(bold->weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(bold->pointSize(), 20);

    // These are near misses of the name found above, in case and by one letter, and a name nobody
    // installs: a lookup must give nothing rather than the closest font.
    for (const char *name : {"dejavusans-bold", "DejaVuSans-Bol", "No-Such-Font", ""})
        EXPECT_FALSE(FontRegistry::fontNamed(QString::fromLatin1(name), 15).has_value()) << name;
}
