/*
 * Loads font files into Qt for this process and finds fonts by PostScript name. registerFile()
 * reads a file's names and style straight from its tables and stores them in a shared registry,
 * next to the family name Qt gave it. fontNamed() looks there first and then asks fontconfig for
 * an installed font. The registry is guarded by its mutex, which is released before files are
 * loaded or fontconfig is asked.
 */
#include "TovelText/FontRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QResource>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <fontconfig/fontconfig.h>

namespace FontRegistry {

namespace {

// What a PostScript name stands for: a member of a family, picked by weight and slant, so that a
// bold conversion of the font still finds the family's bold member.
struct Member {
    QString family;
    int weight = QFont::Normal;
    bool italic = false;
};

struct Registry {
    QMutex mutex;
    // Absolute paths of the files Qt has accepted, used to load each file once.
    QSet<QString> paths;
    QHash<QString, Member> byPostScriptName;
};

// The local static is created on first use, which C++ makes safe across threads.
Registry &registry()
{
    static Registry instance;
    return instance;
}

// Does no bounds check: the caller must make sure that two bytes, or four for read32(), lie at
// `offset`.
quint16 read16(const QByteArray &data, qsizetype offset)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(data.constData()) + offset);
}

quint32 read32(const QByteArray &data, qsizetype offset)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(data.constData()) + offset);
}

// A copy of the first face's table `tag`; empty when it has none.
QByteArray fontTable(const QByteArray &font, const char (&tag)[5])
{
    qsizetype start = 0;
    // A collection starts with "ttcf" and holds the offset of its first face at byte 12; a single
    // font has its table directory at byte 0.
    if (font.size() >= 16 && font.startsWith("ttcf"))
        start = read32(font, 12);
    if (start < 0 || start + 12 > font.size())
        return {};
    const int count = read16(font, start + 4);
    // The tag is read as a big-endian number, the way the directory stores it, so that one
    // comparison per record is enough.
    const quint32 wanted = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(tag));
    for (int i = 0; i < count; ++i) {
        const qsizetype record = start + 12 + qsizetype(i) * 16;
        if (record + 16 > font.size())
            break;
        if (read32(font, record) != wanted)
            continue;
        const qsizetype offset = read32(font, record + 8);
        const qsizetype length = read32(font, record + 12);
        // Testing the offset first keeps the subtraction from going negative, and comparing with
        // the remainder avoids a sum that could overflow.
        if (offset > font.size() || length > font.size() - offset)
            return {};
        return font.sliced(offset, length);
    }
    return {};
}

// The file's bytes; a compiled-in resource stored uncompressed is read in place.
QByteArray fileData(const QString &path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        const QResource resource(path);
        if (resource.isValid() && resource.size() > 0)
            return resource.uncompressedData();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

Font fontOf(const Member &member, qreal pointSize)
{
    return Font(member.family, pointSize, QFont::Weight(member.weight)).withItalic(member.italic);
}

std::optional<Font> installedFontNamed(const QString &postScriptName, qreal pointSize)
{
    const QByteArray name = postScriptName.toUtf8();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::optional<Font> result;
    for (int i = 0; set && i < set->nfont && !result; ++i) {
        FcPattern *font = set->fonts[i];
        FcChar8 *found = nullptr;
        FcChar8 *family = nullptr;
        // fontconfig compares names without regard to case; the name must match exactly.
        if (FcPatternGetString(font, FC_POSTSCRIPT_NAME, 0, &found) != FcResultMatch
            || QString::fromUtf8(reinterpret_cast<const char *>(found)) != postScriptName
            || FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        Member member{QString::fromUtf8(reinterpret_cast<const char *>(family))};
        double weight = FC_WEIGHT_REGULAR;
        // fontconfig has its own weight scale, where bold is 200; the conversion gives 700, as
        // QFont expects. A font without a weight keeps the regular default.
        if (FcPatternGetDouble(font, FC_WEIGHT, 0, &weight) == FcResultMatch)
            member.weight = std::clamp(int(FcWeightToOpenTypeDouble(weight)), 100, 900);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        // Any slant other than roman counts, so oblique faces are italic here as well.
        member.italic = slant != FC_SLANT_ROMAN;
        result = fontOf(member, pointSize);
    }
    if (set)
        FcFontSetDestroy(set);
    return result;
}

} // namespace

// Collects the strings with name id 6 from a `name` table, each once. Those of platforms 3 and 0
// come first, and Macintosh names follow only where they differ. A truncated record list ends the
// loop, and a string that lies outside the table is skipped.
QStringList postScriptNames(const QByteArray &table)
{
    QStringList windows;
    QStringList macintosh;
    if (table.size() < 6)
        return {};
    const int count = read16(table, 2);
    const qsizetype storage = read16(table, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (record + 12 > table.size())
            break;
        const quint16 platform = read16(table, record);
        const quint16 nameId = read16(table, record + 6);
        const qsizetype length = read16(table, record + 8);
        const qsizetype offset = storage + read16(table, record + 10);
        if (nameId != 6 || offset + length > table.size())
            continue;
        if (platform == 3 || platform == 0) {
            QString name;
            // These platforms store UTF-16, so the loop moves by two bytes and ignores an odd last
            // one.
            for (qsizetype at = offset; at + 1 < offset + length; at += 2)
                name.append(QChar(read16(table, at)));
            if (!name.isEmpty() && !windows.contains(name))
                windows.append(name);
        } else if (platform == 1) {
            const QString name = QString::fromLatin1(table.constData() + offset, length);
            if (!name.isEmpty() && !macintosh.contains(name))
                macintosh.append(name);
        }
    }
    for (const QString &name : macintosh)
        if (!windows.contains(name))
            windows.append(name);
    return windows;
}

std::optional<FaceTraits> faceTraits(const QByteArray &fontData)
{
    const QByteArray names = fontTable(fontData, "name");
    const QByteArray os2 = fontTable(fontData, "OS/2");
    const QByteArray head = fontTable(fontData, "head");
    // Without any of the three tables there is nothing to report, which also covers data that is
    // no font.
    if (names.isEmpty() && os2.isEmpty() && head.isEmpty())
        return std::nullopt;
    FaceTraits traits{postScriptNames(names)};
    // The selection flags occupy bytes 62 and 63, hence the minimum of 64. A value of 0x21 sets
    // both bold and italic. The head table's style bits are used only when this table is missing
    // or too short.
    if (os2.size() >= 64) {
        const quint16 selection = read16(os2, 62);
        traits.bold = selection & 0x20;
        traits.italic = selection & 0x201; // italic, or oblique
    } else if (head.size() >= 46) {
        const quint16 macStyle = read16(head, 44);
        traits.bold = macStyle & 0x1;
        traits.italic = macStyle & 0x2;
    }
    return traits;
}

// Returns true only when this call added the file; a path already known, an unreadable file and
// one Qt rejects give false. A file without usable traits or families is still added, but no
// PostScript name leads to it.
bool registerFile(const QString &path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    Registry &state = registry();
    {
        QMutexLocker lock(&state.mutex);
        if (state.paths.contains(key))
            return false;
    }
    const QByteArray data = fileData(path);
    if (data.isEmpty())
        return false;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0)
        return false;
    // Read from the tables rather than by loading the face, which matches it against every
    // installed font first.
    const std::optional<FaceTraits> traits = faceTraits(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QMutexLocker lock(&state.mutex);
    // Stored only after Qt has accepted the data, so a file that failed can be tried again.
    state.paths.insert(key);
    if (!traits || families.isEmpty())
        return true;
    // The family under the name Qt's database gives it, so that the font resolves to this file.
    const Member member{families.first(), traits->bold ? int(QFont::Bold) : int(QFont::Normal), traits->italic};
    // All of the face's names lead to the same member; a name registered earlier by another file
    // is replaced.
    for (const QString &name : traits->postScriptNames)
        state.byPostScriptName.insert(name, member);
    return true;
}

std::optional<Font> fontNamed(const QString &postScriptName, qreal pointSize)
{
    if (postScriptName.isEmpty())
        return std::nullopt;
    Registry &state = registry();
    {
        QMutexLocker lock(&state.mutex);
        const auto found = state.byPostScriptName.constFind(postScriptName);
        if (found != state.byPostScriptName.constEnd())
            return fontOf(*found, pointSize);
    }
    return installedFontNamed(postScriptName, pointSize);
}

Lookup standardLookup()
{
    return [](const QString &name, qreal size) { return fontNamed(name, size); };
}

} // namespace FontRegistry
