/*
 * Checks how stored preferences become the font that the editor and the reading view use. Where
 * settings matter, a test fills an in-memory Preferences with raw values, passes it to the
 * functions of TovelEditorFont and compares the font, size, typeface or feature list that comes
 * back. The tables put accepted values next to values that have to fall back to a default. Some
 * expectations name concrete families, so they depend on the fonts available where the tests run,
 * DejaVu Serif among them.
 */
#include "Tovel/TovelEditorFont.h"

#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace TovelEditorFont;

namespace {

// Preferences held in memory only.
struct Defaults : Preferences {
    // The entries are stored one by one through setValue, so a braced list such as
    // {{"TovelEditorFontSize", 20}} describes a set of settings, and Defaults() stands for nothing
    // chosen.
    Defaults(const QVariantMap &values = {}) : Preferences(QString())
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            setValue(it.key(), it.value());
    }
};

// These keys are written out as literals: if storageKey() built them differently, switches already
// stored would no longer be found, and the comparisons below would fail.
const QString tabular = QStringLiteral("TovelEditorFeature.Monospaced Numbers");
const QString oldStyle = QStringLiteral("TovelEditorFeature.Old-Style Figures");

FontFeatureSelector selector(const char *name, qint64 identifier, bool isDefault = false)
{
    return {QString::fromLatin1(name), identifier, isDefault};
}

} // namespace

TEST(TovelEditorFont, BodyFontFollowsFaceFamilyAndSize)
{
    EXPECT_EQ(body(Defaults()), Font::systemFont(15));
    // Face names are matched with their case: "serif" selects a face, while "Serif" gives the same
    // font as no setting at all.
    EXPECT_EQ(body(Defaults({{"TovelEditorFace", "Serif"}})), Font::systemFont(15)) << "unrecognised face";
    EXPECT_EQ(body(Defaults({{"TovelEditorFace", "serif"}, {"TovelEditorFontSize", 20}})),
              EditorFace(EditorFace::serif).font(20));

    // The bundled faces are registered before the first face asks for them.
    const Font mono = body(Defaults({{"TovelEditorFace", "monoSans"}}));
    EXPECT_TRUE(duoRegistered());
    // QFontInfo reports the family Qt resolved, not the one asked for, so a silent substitution
    // fails here.
    EXPECT_EQ(QFontInfo(mono.qfont()).family(), QStringLiteral("iA Writer Mono S"));

    // An installed custom family wins over the face; one that is not installed does not.
    const Font custom = body(Defaults({{"TovelEditorFace", "monoSans"}, {"TovelEditorFontFamily", "DejaVu Serif"}}));
    EXPECT_EQ(QFontInfo(custom.qfont()).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(body(Defaults({{"TovelEditorFace", "duo"}, {"TovelEditorFontFamily", "Not Installed"}})),
              EditorFace(EditorFace::duo).font(15));
}

TEST(TovelEditorFont, StoredSize)
{
    // An unset value or a text gives 15, even when the text holds a number: "13" is not read as
    // 13. Real and whole numbers are taken as they are, so 13.5 is not rounded to a step of the
    // ladder.
    const std::pair<QVariant, qreal> cases[] = {
        {QVariant(), 15}, {13.5, 13.5}, {18, 18}, {QStringLiteral("13"), 15}, {QStringLiteral("large"), 15},
    };
    for (const auto &[value, size] : cases) {
        Defaults defaults;
        defaults.setValue(sizeKey, value);
        EXPECT_DOUBLE_EQ(storedSize(defaults), size) << value.toString().toStdString();
    }
    EXPECT_DOUBLE_EQ(body(Defaults({{"TovelEditorFontSize", 13.5}})).pointSize(), 13.5);
}

TEST(TovelEditorFont, SizeLadderStepsWithinItsEnds)
{
    EXPECT_EQ(sizes(), (QList<qreal>{11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 28, 32}));
    EXPECT_DOUBLE_EQ(defaultSize, 15);
    // A size on the ladder moves to its neighbour: 18 goes up to 20, as 19 is no step. A size
    // between two steps goes to the step on that side, so 13.5 gives 14 and 13. Beyond an end both
    // directions lead to that end: 8 gives 11 twice and 40 gives 32 twice.
    const std::tuple<qreal, qreal, qreal> cases[] = {
        // size, larger, smaller
        {15, 16, 14}, {18, 20, 17}, {20, 22, 18}, {24, 28, 22}, {13.5, 14, 13},
        {11, 12, 11}, {32, 32, 28}, {8, 11, 11}, {40, 32, 32},
    };
    for (const auto &[size, larger, smaller] : cases) {
        EXPECT_DOUBLE_EQ(largerSize(size), larger) << size;
        EXPECT_DOUBLE_EQ(smallerSize(size), smaller) << size;
    }
}

TEST(TovelEditorFont, OfferedFeaturesMatchTheCatalogue)
{
    // The entries at 0 and 1 are read below, so a catalogue of another size ends the test here.
    ASSERT_EQ(catalogue().size(), 5);
    EXPECT_EQ(catalogue()[1].storageKey(), tabular);
    EXPECT_TRUE(offeredFeatures(std::nullopt).isEmpty());

    // Just two names match. Monospaced Numbers is listed with selectors 0 and 7, Old-Style Figures
    // under types 21 and 22; the earlier candidate wins each time, giving 6/0 and 21/0. The group
    // without an identifier, the group numbered -2 and the whole of group 35, with its missing
    // name, missing or negative selector and lower-case spelling, must add nothing.
    const QList<FontFeatureType> features{
        {6, {selector("Proportional Numbers", 1, true), selector("Monospaced Numbers", 0),
             selector("Monospaced Numbers", 7)}},
        {std::nullopt, {selector("Straight-sided six and nine", 1)}},
        {-2, {selector("One storey a", 1)}},
        {35, {selector("High legibility", 4, true), {std::nullopt, 2, false}, {QStringLiteral("One storey a"), std::nullopt, false},
              selector("one storey a", 3), selector("Straight-sided six and nine", -1)}},
        {21, {selector("Old-Style Figures", 0)}},
        {22, {selector("Old-Style Figures", 9)}},
    };
    const QList<OfferedFeature> offered = offeredFeatures(features);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0], (OfferedFeature{catalogue()[0], 21, 0})) << "catalogue order, first candidate";
    EXPECT_EQ(offered[1], (OfferedFeature{catalogue()[1], 6, 0}));

    // An offered feature stays off until its switch is stored as a boolean true. The text "YES"
    // does not count, so the last check keeps only the second entry.
    EXPECT_TRUE(enabledFeatures(offered, Defaults()).isEmpty());
    EXPECT_EQ(enabledFeatures(offered, Defaults({{tabular, true}, {oldStyle, true}})), offered);
    EXPECT_EQ(enabledFeatures(offered, Defaults({{tabular, true}, {oldStyle, "YES"}})), QList{offered[1]});
}

TEST(TovelEditorFont, SwitchesTheFontDoesNotOfferHaveNoEffect)
{
    // The test faces carry none of the catalogue's features, so no switch is offered or applied.
    for (EditorFace face : EditorFace::allCases())
        EXPECT_TRUE(available(face).isEmpty()) << face.rawValue().toStdString();
    const QVariantMap switches{{tabular, true}, {oldStyle, true}};
    EXPECT_EQ(body(Defaults(switches)), body(Defaults()));
    EXPECT_EQ(resolve(EditorFace::serif, 18, Defaults(switches)), EditorFace(EditorFace::serif).font(18));

    QVariantMap custom = switches;
    custom.insert(CustomFontPreference::familyKey, QStringLiteral("DejaVu Serif"));
    // No face is stored, so the custom family is paired with sans, at the default size of 15.
    EXPECT_EQ(body(Defaults(custom)), EditorTypeface(EditorFace::sans, QStringLiteral("DejaVu Serif")).font(15));
}

TEST(TovelEditorFont, ReadingTypeface)
{
    const QString family = QStringLiteral("DejaVu Serif");
    // The choice runs from the reading face to the editor's face and custom family, and then to
    // sans. In the last case neither stored value names a face, so sans is what remains.
    const std::pair<QVariantMap, EditorTypeface> cases[] = {
        {{}, EditorTypeface(EditorFace::sans)},
        {{{"TovelEditorFace", "monoSans"}, {"TovelEditorFontFamily", family}}, EditorTypeface(EditorFace::monoSans, family)},
        // A reading face of its own drops the shared custom family.
        {{{"TovelEditorFace", "monoSans"}, {"TovelEditorFontFamily", family}, {"TovelReaderFace", "duo"}},
         EditorTypeface(EditorFace::duo)},
        // An invalid reading face counts as not chosen: the reading view follows the editor.
        {{{"TovelEditorFace", "monoSerif"}, {"TovelEditorFontFamily", family}, {"TovelReaderFace", "Serif"}},
         EditorTypeface(EditorFace::monoSerif, family)},
        {{{"TovelEditorFace", "Mono"}, {"TovelReaderFace", ""}}, EditorTypeface(EditorFace::sans)},
    };
    for (const auto &[values, typeface] : cases)
        EXPECT_EQ(readingTypeface(Defaults(values)), typeface) << QStringList(values.keys()).join(',').toStdString();
}

TEST(TovelEditorFont, WidthFactors)
{
    EXPECT_EQ(widthFactor(EditorTypeface(EditorFace::sans)), 1.0);
    // The test faces: sans is DejaVu Sans, the monospaced fallback DejaVu Sans Mono; a custom family
    // is measured anew against sans.
    EXPECT_DOUBLE_EQ(widthFactor(EditorTypeface(EditorFace::sans, QStringLiteral("DejaVu Sans"))), 1.0);
    // The factor is relative to sans, so a wider face lies above 1. It is kept for the next check:
    // a family that is not installed has to give the factor of the face itself, not that of a
    // substitute.
    const qreal mono = widthFactor(EditorTypeface(EditorFace::monoSans));
    EXPECT_GT(mono, 1.0) << "iA Writer Mono is wider than the sans face";
    EXPECT_DOUBLE_EQ(widthFactor(EditorTypeface(EditorFace::monoSans, QStringLiteral("Not Installed"))), mono);
}
