/*
 * Turns stored preferences into fonts for the editor and the reading view, and works out which
 * OpenType features each built-in face can offer. For a built-in face, a font's substitution tags
 * become a feature list, the catalogue narrows that list to the offered features, and the
 * preferences pick the enabled ones. Those are then frozen into a variant family, with the plain
 * font as the fallback. Width factors compare each typeface with the sans face. Bundled faces must
 * be registered before any built-in face is measured or read, because the results are kept for the
 * whole run.
 */
#include "Tovel/TovelEditorFont.h"

#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"
#include "Shared/UIComponents/BundledFonts.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelText/FontFeatures.h"

#include <QHash>
#include <QMutex>
#include <climits>

namespace TovelEditorFont {

namespace {

const QString sample = QStringLiteral("the quick brown fox jumps over the lazy dog and back again");
constexpr qreal measuringSize = 15;

// Only ratios of these widths are used, so the sample and the size must be the same on both sides
// of a comparison.
qreal sampleWidth(const Font &font)
{
    return font.width(sample);
}

// The OpenType feature behind each catalogue name, as our faces carry it. Character variants and
// stylistic sets mean something else in every family, so those count only in the family whose
// designer gave them that meaning; a name without a feature here is never offered.
struct FeatureTag {
    QString fontName;
    QString tag;
    QString family; // empty: any family
};

// The font names here must match those in catalogue() letter for letter, since offeredFeatures
// joins the two by that text.
const QList<FeatureTag> &featureTags()
{
    static const QList<FeatureTag> tags{
        {QStringLiteral("Old-Style Figures"), QStringLiteral("onum"), QString()},
        {QStringLiteral("Monospaced Numbers"), QStringLiteral("tnum"), QString()},
        {QStringLiteral("High legibility"), QStringLiteral("ss02"), QStringLiteral("Inter")},
        {QStringLiteral("One storey a"), QStringLiteral("cv11"), QStringLiteral("Inter")},
    };
    return tags;
}

// Packs a tag into one number, a byte per character with the first highest: "tnum" becomes
// 0x746E756D. Four ASCII characters stay below INT_MAX, which offeredFeatures requires of an
// identifier.
quint32 tagNumber(const QString &tag)
{
    quint32 number = 0;
    for (const QChar c : tag)
        number = (number << 8) | (c.unicode() & 0xFF);
    return number;
}

// The inverse of tagNumber: shifts of 24, 16, 8 and 0 take the bytes out highest first, so
// 0x746E756D gives "tnum" again.
QString tagText(quint32 number)
{
    QString tag;
    for (int shift = 24; shift >= 0; shift -= 8)
        tag.append(QChar(char16_t((number >> shift) & 0xFF)));
    return tag;
}

// The feature list of a font: one type per catalogue feature its glyph substitution table
// carries, identified by the feature's tag, with one selector that switches it on.
std::optional<QList<FontFeatureType>> featureList(const Font &font)
{
    const QStringList tags = FontFeatures::tagsOf(font);
    if (tags.isEmpty())
        return std::nullopt;
    QList<FontFeatureType> types;
    for (const FeatureTag &known : featureTags()) {
        if (!tags.contains(known.tag) || (!known.family.isEmpty() && font.family() != known.family))
            continue;
        // The selector is marked as not the default, because offeredFeatures drops default
        // settings.
        types.append({qint64(tagNumber(known.tag)), {{known.fontName, 1, false}}});
    }
    return types;
}

// The font drawn by a variant of its family with the features frozen in, kept in the support
// folder; nothing when no variant can be made.
std::optional<Font> withFeatures(const Font &plain, const QList<OfferedFeature> &settings)
{
    const std::optional<QString> folder = TovelSupportDirectory::tovelFolder();
    if (!folder)
        return std::nullopt;
    QStringList tags;
    // The type of an offered feature is its packed tag, as featureList stored it, so the tag can
    // be unpacked without another look at the table.
    for (const OfferedFeature &setting : settings)
        tags.append(tagText(quint32(setting.type)));
    const std::optional<QString> family = FontFeatures::variantFamily(plain.family(), tags, *folder);
    if (!family)
        return std::nullopt;
    // Starting from the plain font's own QFont keeps its size and other attributes; only the
    // family changes.
    QFont font = plain.qfont();
    font.setFamily(*family);
    return Font(font);
}

// Each built-in face's sample width divided by that of sans, measured once. If sans measures 400
// and another face 440, that face gets 1.1; when sans has no width every face gets 1, which avoids
// a division by zero.
const QHash<int, qreal> &widthFactors()
{
    static const QHash<int, qreal> factors = [] {
        duoRegistered();
        QHash<int, qreal> table;
        const qreal sans = sampleWidth(EditorFace(EditorFace::sans).font(measuringSize));
        for (EditorFace face : EditorFace::allCases())
            table.insert(face, sans > 0 ? sampleWidth(face.font(measuringSize)) / sans : 1);
        return table;
    }();
    return factors;
}

} // namespace

const QList<qreal> &sizes()
{
    static const QList<qreal> ladder{11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 28, 32};
    return ladder;
}

// Also takes sizes between steps: 18 gives 20, 18.5 gives 20 and 32 stays 32. The search relies on
// the ladder being in ascending order.
qreal largerSize(qreal size)
{
    for (qreal step : sizes())
        if (step > size)
            return step;
    return sizes().last();
}

// Walks the ladder from the top, so the first step below the size is the nearest one: 20 gives 18,
// 19 gives 18 and 11 stays 11.
qreal smallerSize(qreal size)
{
    for (auto step = sizes().crbegin(); step != sizes().crend(); ++step)
        if (*step < size)
            return *step;
    return sizes().first();
}

// The first text of each entry is both the join key to featureTags() and part of the preference
// key, so changing it loses the user's stored switch. The order here is the order of the offered
// features.
const QList<Feature> &catalogue()
{
    static const QList<Feature> features{
        {QStringLiteral("Old-Style Figures"), QStringLiteral("Old-style figures"),
         QStringLiteral("Numerals that sit on the line like lowercase letters. Serif only.")},
        {QStringLiteral("Monospaced Numbers"), QStringLiteral("Tabular figures"),
         QStringLiteral("Every digit the same width, so columns of numbers line up.")},
        {QStringLiteral("High legibility"), QStringLiteral("High legibility"),
         QStringLiteral("Apple's more distinguishable letterforms. Sans only.")},
        {QStringLiteral("One storey a"), QStringLiteral("Single-storey a"),
         QStringLiteral("The handwritten a, rather than the printed one. Sans only.")},
        {QStringLiteral("Straight-sided six and nine"), QStringLiteral("Straight-sided 6 and 9"),
         QStringLiteral("Flat-sided digits, easier to tell apart at small sizes.")},
    };
    return features;
}

QList<OfferedFeature> offeredFeatures(const std::optional<QList<FontFeatureType>> &features)
{
    if (!features)
        return {};
    QHash<QString, OfferedFeature> first;
    for (const FontFeatureType &type : *features) {
        // OfferedFeature keeps its identifiers as int, so values that would not fit are dropped
        // before the casts below.
        if (!type.identifier || *type.identifier < 0 || *type.identifier > INT_MAX)
            continue;
        for (const FontFeatureSelector &selector : type.selectors) {
            if (!selector.name || !selector.identifier || *selector.identifier < 0 || *selector.identifier > INT_MAX)
                continue;
            // Offering the default setting would change nothing.
            if (selector.isDefault || first.contains(*selector.name))
                continue;
            for (const Feature &feature : catalogue())
                if (feature.fontName == *selector.name)
                    first.insert(feature.fontName, {feature, int(*type.identifier), int(*selector.identifier)});
        }
    }
    // A hash has no useful order, so the result is collected by walking the catalogue again.
    QList<OfferedFeature> result;
    for (const Feature &feature : catalogue())
        if (first.contains(feature.fontName))
            result.append(first.value(feature.fontName));
    return result;
}

// A feature with no stored value counts as off.
QList<OfferedFeature> enabledFeatures(const QList<OfferedFeature> &offered, const Preferences &defaults)
{
    QList<OfferedFeature> enabled;
    for (const OfferedFeature &candidate : offered)
        if (defaults.boolValue(candidate.feature.storageKey()).value_or(false))
            enabled.append(candidate);
    return enabled;
}

bool duoRegistered()
{
    static const bool registered = BundledFonts::registerBundle(bundleName);
    return registered;
}

// The stored number is returned as it is, without being rounded to the ladder.
qreal storedSize(const Preferences &defaults)
{
    return defaults.doubleValue(sizeKey).value_or(defaultSize);
}

Font body(const Preferences &defaults)
{
    const EditorFace face = EditorFace::stored(defaults.stringValue(EditorFace::editorKey));
    const EditorTypeface typeface(face, defaults.stringValue(CustomFontPreference::familyKey));
    const qreal size = storedSize(defaults);
    // Custom families get no feature switches.
    if (typeface.isCustom())
        return typeface.font(size);
    return resolve(face, size, defaults);
}

// With no feature enabled no variant is made. When one cannot be made, the text still appears in
// the plain face, without the features.
Font resolve(EditorFace face, qreal size, const Preferences &defaults)
{
    duoRegistered();
    const Font plain = face.font(size);
    const QList<OfferedFeature> settings = enabledFeatures(available(face), defaults);
    if (settings.isEmpty())
        return plain;
    return withFeatures(plain, settings).value_or(plain);
}

// A reader value that is missing or not recognised leaves the editor's face in use. Whether the
// reader has a face of its own is also passed on to the choice of custom family.
EditorTypeface readingTypeface(const Preferences &defaults)
{
    const std::optional<QString> readerValue = defaults.stringValue(EditorFace::readerKey);
    const std::optional<EditorFace> reader = readerValue ? EditorFace::fromRawValue(*readerValue) : std::nullopt;
    const std::optional<QString> family =
        CustomFontPreference::reading(defaults.stringValue(CustomFontPreference::familyKey), reader.has_value());
    if (reader)
        return EditorTypeface(*reader, family);
    return EditorTypeface(EditorFace::stored(defaults.stringValue(EditorFace::editorKey)), family);
}

QList<OfferedFeature> available(EditorFace face)
{
    // A built-in face's font never changes while the program runs, and reading its substitution
    // table is dear (the caret asks for the body font on every draw): each face is read once.
    static QMutex guard;
    static QHash<int, QList<OfferedFeature>> offered;
    // Registration comes before the face is read, since a list read from a substitute font would
    // be kept for the rest of the run.
    duoRegistered();
    // Held through the reading as well, so two threads cannot both compute the same face or change
    // the hash at once. Callers get a copy of the list, which stays valid after the lock is
    // released.
    const QMutexLocker locked(&guard);
    const auto known = offered.constFind(face);
    if (known != offered.cend())
        return *known;
    return *offered.insert(face, offeredFeatures(featureList(face.font(measuringSize))));
}

// Custom families are measured on every call, as the family can change while the program runs;
// built-in faces come from the kept table. A width of zero on either side gives the neutral factor
// 1.
qreal widthFactor(const EditorTypeface &typeface)
{
    if (typeface.isCustom()) {
        const qreal custom = sampleWidth(typeface.font(measuringSize));
        const qreal sans = sampleWidth(EditorFace(EditorFace::sans).font(measuringSize));
        return custom > 0 && sans > 0 ? custom / sans : 1;
    }
    return widthFactors().value(typeface.face(), 1);
}

} // namespace TovelEditorFont
