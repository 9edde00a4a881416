/*
 * Lists a face's substitution features and writes copies of font files in which chosen features
 * are built into the character map. variantFamily() drives the work: it finds the family's
 * installed files, passes their bytes to frozen(), keeps the results on disk and registers them
 * under a new family name. frozen() uses HarfBuzz to learn which glyph each character gets with
 * the features on, then rebuilds the character map and the names, and sfnt() packs the tables into
 * a file again. The table writers work in big-endian order, as font files require.
 */
#include "TovelText/FontFeatures.h"

#include "TovelText/FontRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRawFont>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <map>
#include <vector>

namespace FontFeatures {

namespace {

hb_tag_t tagOf(const QString &tag)
{
    const QByteArray bytes = tag.toLatin1();
    return hb_tag_from_string(bytes.constData(), int(bytes.size()));
}

QString stringOf(hb_tag_t tag)
{
    char text[4];
    hb_tag_to_string(tag, text);
    return QString::fromLatin1(text, 4);
}

// The first call passes no array and just asks for the number of entries, the second fills the
// array. A table may list a tag several times, for different scripts or languages, so repeats are
// dropped while the order is kept.
QStringList gsubTags(hb_face_t *face)
{
    QStringList tags;
    unsigned total = hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, nullptr, nullptr);
    std::vector<hb_tag_t> found(total);
    unsigned count = total;
    hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, &count, found.data());
    for (unsigned i = 0; i < count; ++i)
        if (const QString tag = stringOf(found[i]); !tags.contains(tag))
            tags.append(tag);
    return tags;
}

// Hands HarfBuzz one table of the QRawFont in `userData`. The bytes live in a heap QByteArray that
// belongs to the blob and is deleted by its destroy callback; for a missing table nothing is kept
// and null is returned.
hb_blob_t *rawTable(hb_face_t *, hb_tag_t tag, void *userData)
{
    const auto *raw = static_cast<const QRawFont *>(userData);
    char name[4];
    hb_tag_to_string(tag, name);
    auto *bytes = new QByteArray(raw->fontTable(name));
    if (bytes->isEmpty()) {
        delete bytes;
        return nullptr;
    }
    return hb_blob_create(bytes->constData(), unsigned(bytes->size()), HB_MEMORY_MODE_READONLY, bytes,
                          [](void *data) { delete static_cast<QByteArray *>(data); });
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// A read past the end gives 0, so a truncated table yields zeros instead of reading outside the
// data.
quint16 read16(const QByteArray &data, qsizetype at)
{
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

// A character map of one format 12 subtable, reached from both Unicode encodings.
QByteArray characterMap(const std::map<hb_codepoint_t, hb_codepoint_t> &mapping)
{
    struct Group {
        quint32 first, last, glyph;
    };
    std::vector<Group> groups;
    for (const auto &[character, glyph] : mapping) {
        // A group grows only while characters and glyphs both go up by one. Characters 65, 66, 67
        // with glyphs 10, 11, 12 make one group; if 67 leads to glyph 40 instead, it starts a
        // second. The map iterates in character order, so the groups come out sorted, as the
        // format demands.
        if (!groups.empty() && groups.back().last + 1 == character
            && groups.back().glyph + (groups.back().last - groups.back().first) + 1 == glyph)
            groups.back().last = character;
        else
            groups.push_back({character, character, glyph});
    }
    QByteArray table;
    put16(table, 0); // version
    put16(table, 2);
    put16(table, 0); // Unicode, full repertoire
    put16(table, 4);
    // Both encoding records point to byte 20, just after the 4-byte header and two 8-byte records,
    // so they share the one subtable.
    put32(table, 20);
    put16(table, 3); // Windows, full repertoire
    put16(table, 10);
    put32(table, 20);
    put16(table, 12);
    put16(table, 0);
    // The length covers the 16-byte subtable header and 12 bytes per group: three groups give 52.
    put32(table, quint32(16 + groups.size() * 12));
    put32(table, 0);
    put32(table, quint32(groups.size()));
    for (const Group &group : groups) {
        put32(table, group.first);
        put32(table, group.last);
        put32(table, group.glyph);
    }
    return table;
}

// The name table with the family renamed in the names that carry it: the family, unique, full,
// PostScript, typographic family and variations PostScript prefix names.
QByteArray renamedNames(const QByteArray &table, const QString &family, const QString &renamed)
{
    if (table.size() < 6)
        return table;
    const int count = read16(table, 2);
    const qsizetype storage = read16(table, 4);
    struct Record {
        quint16 platform, encoding, language, nameId;
        QByteArray bytes;
    };
    std::vector<Record> records;
    // PostScript names contain no spaces, so names 6 and 25 are searched for the family without
    // its spaces and get the new name in the same form.
    QString plainFamily = family;
    plainFamily.remove(QLatin1Char(' '));
    QString plainRenamed = renamed;
    plainRenamed.remove(QLatin1Char(' '));
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + qsizetype(i) * 12;
        if (at + 12 > table.size())
            break;
        Record record{read16(table, at), read16(table, at + 2), read16(table, at + 4), read16(table, at + 6), {}};
        const qsizetype length = read16(table, at + 8);
        const qsizetype offset = storage + read16(table, at + 10);
        // A record whose string lies outside the table is left out; the count written below comes
        // from the records kept.
        if (offset + length > table.size())
            continue;
        record.bytes = table.mid(offset, length);
        static const QList<quint16> carryFamily{1, 3, 4, 6, 16, 25};
        if (carryFamily.contains(record.nameId) && (record.platform == 0 || record.platform == 3 || record.platform == 1)) {
            // Platforms 0 and 3 store UTF-16 in big-endian order, platform 1 one byte per
            // character, read here as Latin-1. The text goes back in the form it came in.
            const bool wide = record.platform != 1;
            QString text;
            if (wide) {
                for (qsizetype b = 0; b + 1 < record.bytes.size(); b += 2)
                    text.append(QChar(read16(record.bytes, b)));
            } else {
                text = QString::fromLatin1(record.bytes);
            }
            if (record.nameId == 6 || record.nameId == 25)
                text.replace(plainFamily, plainRenamed);
            else
                text.replace(family, renamed);
            record.bytes.clear();
            if (wide) {
                for (const QChar c : std::as_const(text))
                    put16(record.bytes, c.unicode());
            } else {
                record.bytes = text.toLatin1();
            }
        }
        records.push_back(std::move(record));
    }
    QByteArray out;
    put16(out, 0);
    put16(out, quint16(records.size()));
    // The strings start after the 6-byte header and 12 bytes per record: at byte 42 for three
    // records.
    put16(out, quint16(6 + records.size() * 12));
    QByteArray strings;
    for (const Record &record : records) {
        put16(out, record.platform);
        put16(out, record.encoding);
        put16(out, record.language);
        put16(out, record.nameId);
        put16(out, quint16(record.bytes.size()));
        // The offset counts from the start of the strings, so it must be taken before this
        // record's bytes are appended.
        put16(out, quint16(strings.size()));
        strings.append(record.bytes);
    }
    return out + strings;
}

// Sums the data as big-endian 32-bit words, wrapping on overflow. A last word of fewer than four
// bytes is filled with zeros, which matches the padding sfnt() adds.
quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        char word[4] = {0, 0, 0, 0};
        std::copy_n(data.constData() + at, std::min<qsizetype>(4, data.size() - at), word);
        sum += qFromBigEndian<quint32>(word);
    }
    return sum;
}

// An sfnt file of the tables, in tag order, each four-byte aligned, with its checksums.
QByteArray sfnt(quint32 version, std::map<hb_tag_t, QByteArray> tables)
{
    const quint16 count = quint16(tables.size());
    quint16 power = 1;
    quint16 log = 0;
    // Finds the largest power of two not above the table count, for the header's search fields.
    // Ten tables give power 8 and log 3, so the fields are 128, 3 and 160 - 128 = 32.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray head;
    put32(head, version);
    put16(head, count);
    put16(head, quint16(power * 16));
    put16(head, log);
    put16(head, quint16(count * 16 - power * 16));
    const hb_tag_t headTag = HB_TAG('h', 'e', 'a', 'd');
    // The field must be zero while the checksums of the table and of the file are taken. The
    // tables are passed by value, so the caller's copy stays as it was.
    if (auto found = tables.find(headTag); found != tables.end() && found->second.size() >= 12)
        std::fill_n(found->second.data() + 8, 4, '\0'); // checkSumAdjustment, set below
    QByteArray body;
    // Table data begins after the 12-byte header and 16 bytes per directory entry: at byte 172 for
    // ten tables.
    quint32 offset = quint32(12 + count * 16);
    qsizetype headAt = -1;
    for (const auto &[tag, data] : tables) {
        put32(head, tag);
        put32(head, checksum(data));
        put32(head, offset);
        put32(head, quint32(data.size()));
        if (tag == headTag)
            headAt = 12 + count * 16 + body.size();
        body.append(data);
        // The directory entry above already holds the unpadded length; the padding only moves the
        // start of the next table.
        while (body.size() % 4)
            body.append('\0');
        offset = quint32(12 + count * 16 + body.size());
    }
    QByteArray file = head + body;
    if (headAt >= 0) {
        char adjustment[4];
        // The font format defines this field as the constant less the sum of the whole file, so it
        // is filled in last, when the other bytes are final.
        qToBigEndian<quint32>(0xB1B0AFBAu - checksum(file), adjustment);
        std::copy_n(adjustment, 4, file.data() + headAt + 8);
    }
    return file;
}

struct InstalledFile {
    QString path;
    int index = 0;
};

// Asks fontconfig for the faces of the family and returns their files. The strings it hands out
// belong to the font set, so the path is copied into a QString before the set is destroyed.
// Sorting by path gives an order that does not depend on fontconfig's.
QList<InstalledFile> installedFiles(const QString &family)
{
    const QByteArray name = family.toUtf8();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    QList<InstalledFile> files;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        const QString path = QString::fromUtf8(reinterpret_cast<const char *>(file));
        // Application fonts held in memory have no file to read.
        if (QFileInfo(path).isFile())
            files.append({path, index});
    }
    if (set)
        FcFontSetDestroy(set);
    std::sort(files.begin(), files.end(), [](const InstalledFile &a, const InstalledFile &b) { return a.path < b.path; });
    return files;
}

} // namespace

QStringList tagsOf(const Font &font)
{
    QRawFont raw = QRawFont::fromFont(font.qfont());
    if (!raw.isValid())
        return {};
    // The face fetches tables through a pointer to `raw` when it needs them, so `raw` must outlive
    // it.
    hb_face_t *face = hb_face_create_for_tables(rawTable, &raw, nullptr);
    const QStringList tags = gsubTags(face);
    hb_face_destroy(face);
    return tags;
}

// Works in three steps: read the character map of face 0, redirect characters whose glyph the
// features change, then write the tables out again. Glyph numbers and outlines stay as they are;
// only the way from character to glyph changes.
QByteArray frozen(const QByteArray &font, const QStringList &tags, const QString &family, const QString &renamed)
{
    if (font.size() < 12)
        return {};
    // The blob borrows the bytes of `font` without copying, so they must stay unchanged until the
    // face is destroyed. The face holds its own reference, which is why the blob can be released
    // right after.
    hb_blob_t *blob = hb_blob_create(font.constData(), unsigned(font.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t *face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    hb_font_t *hbFont = hb_font_create(face);

    std::map<hb_codepoint_t, hb_codepoint_t> mapping;
    hb_set_t *characters = hb_set_create();
    hb_face_collect_unicodes(face, characters);
    // HB_SET_VALUE_INVALID makes hb_set_next() start at the first member; the loop over lookups
    // below relies on the same rule.
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(characters, &c);) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(hbFont, c, &glyph))
            mapping.emplace(c, glyph);
    }
    hb_set_destroy(characters);

    // Each character the features' lookups take as input is shaped alone with the features on and
    // off; where the features give it one other glyph, the character map leads there. (HarfBuzz
    // lists no single substitutions of a lookup directly.)
    hb_set_t *lookups = hb_set_create();
    std::vector<hb_tag_t> tagList;
    for (const QString &tag : tags)
        tagList.push_back(tagOf(tag));
    // HarfBuzz finds the end of the list by this terminator. The two null arguments ask for all
    // scripts and languages.
    tagList.push_back(HB_TAG_NONE);
    hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, nullptr, nullptr, tagList.data(), lookups);
    hb_set_t *inputs = hb_set_create();
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups, &lookup);)
        hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, lookup, nullptr, inputs, nullptr, nullptr);
    hb_set_destroy(lookups);
    std::vector<hb_feature_t> on;
    for (const QString &tag : tags)
        on.push_back({tagOf(tag), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    hb_buffer_t *buffer = hb_buffer_create();
    // Shapes a single character in the shared buffer and returns its glyph, or nothing when the
    // result is not exactly one glyph, since a character map can hold only one per character.
    const auto shapedAlone = [&](hb_codepoint_t character, const hb_feature_t *features, unsigned count) -> std::optional<hb_codepoint_t> {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_codepoints(buffer, &character, 1, 0, 1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(hbFont, buffer, features, count);
        unsigned length = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &length);
        if (length != 1)
            return std::nullopt;
        return info[0].codepoint;
    };
    for (auto &[character, glyph] : mapping) {
        // Glyphs no lookup takes as input cannot change, so the two shapings are spared.
        if (!hb_set_has(inputs, glyph))
            continue;
        const std::optional<hb_codepoint_t> plain = shapedAlone(character, nullptr, 0);
        const std::optional<hb_codepoint_t> featured = shapedAlone(character, on.data(), unsigned(on.size()));
        // The map is changed only if plain shaping gives the mapped glyph, so that the difference
        // comes from the features. If a digit maps to glyph 20, shapes plainly to 20 and with the
        // features to 310, its entry becomes 310.
        if (plain == glyph && featured && *featured != glyph)
            glyph = *featured;
    }
    hb_buffer_destroy(buffer);
    hb_set_destroy(inputs);

    std::map<hb_tag_t, QByteArray> tables;
    const bool hasMap = !mapping.empty();
    if (hasMap) {
        unsigned total = hb_face_get_table_tags(face, 0, nullptr, nullptr);
        std::vector<hb_tag_t> found(total);
        hb_face_get_table_tags(face, 0, &total, found.data());
        for (hb_tag_t tag : found) {
            // A signature no longer matches the changed file.
            if (tag == HB_TAG('D', 'S', 'I', 'G'))
                continue;
            hb_blob_t *table = hb_face_reference_table(face, tag);
            unsigned length = 0;
            const char *data = hb_blob_get_data(table, &length);
            // Copied because the blob may free its data once released; the copies also outlast the
            // face, which is destroyed before sfnt() runs.
            tables[tag] = QByteArray(data, qsizetype(length));
            hb_blob_destroy(table);
        }
        tables[HB_TAG('c', 'm', 'a', 'p')] = characterMap(mapping);
        tables[HB_TAG('n', 'a', 'm', 'e')] = renamedNames(tables[HB_TAG('n', 'a', 'm', 'e')], family, renamed);
    }
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    if (!hasMap)
        return {};
    // The first four bytes tell which kind of outlines the file holds, so they are carried over as
    // its version.
    return sfnt(qFromBigEndian<quint32>(font.constData()), std::move(tables));
}

std::optional<QString> variantFamily(const QString &family, const QStringList &tags, const QString &folder)
{
    if (tags.isEmpty())
        return family;
    // Order and repeats in the request must not matter: onum, cv11, onum becomes cv11, onum, and
    // the family "Example" is renamed "Example Tovel cv11 onum".
    QStringList sorted = tags;
    sorted.sort();
    sorted.removeDuplicates();
    const QString renamed = family + QStringLiteral(" Tovel ") + sorted.join(QLatin1Char(' '));
    static QMutex mutex;
    static QHash<QString, std::optional<QString>> made;
    // Held to the end, so that two threads never build the same variant at once. The outcome is
    // remembered either way: a family that failed is not tried again in this process.
    QMutexLocker lock(&mutex);
    if (const auto found = made.constFind(renamed); found != made.constEnd())
        return *found;
    std::optional<QString> result;
    const QString place = QDir(folder).filePath(QStringLiteral("Font variants"));
    QDir().mkpath(place);
    for (const InstalledFile &installed : installedFiles(family)) {
        // frozen() reads face 0, so entries with another index are passed over.
        if (installed.index != 0)
            continue;
        const QFileInfo source(installed.path);
        // With cv11 and onum, Example-Bold.ttf is kept as Example-Bold.cv11.onum.ttf.
        const QString variant = QDir(place).filePath(source.completeBaseName() + QLatin1Char('.') + sorted.join(QLatin1Char('.'))
                                                     + QLatin1Char('.') + source.suffix());
        const QFileInfo kept(variant);
        if (!kept.exists() || kept.lastModified() < source.lastModified()) {
            QFile file(installed.path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = frozen(file.readAll(), sorted, family, renamed);
            // QSaveFile replaces the target only on commit, so a failed write leaves no
            // half-written variant to be picked up later. Any failure skips this file and the loop
            // goes on with the next.
            QSaveFile out(variant);
            if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                continue;
        }
        FontRegistry::registerFile(variant);
        // One file that gets this far is enough for the new name to be returned.
        result = renamed;
    }
    made.insert(renamed, result);
    return result;
}

} // namespace FontFeatures
