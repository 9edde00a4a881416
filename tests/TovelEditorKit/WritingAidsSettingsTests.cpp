/*
 * Checks how WritingAidsSettings turns stored preferences into analysis options and how it writes
 * them back. The settings object supplies the key names, while the values live in the Preferences
 * passed to each call, so every test makes its own. Category switches accept real booleans and
 * otherwise use a default, but the master switch and rhythm also accept other forms of true. The
 * ignore list is normalised and sorted as words are added.
 */
#include "Shared/WritingAids/WritingAidsOptions.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/WritingAidsSettings.h"

#include <gtest/gtest.h>

namespace {

using enum WritingAidCategory;

// A stored value of another type counts as absent: “true” as text does not turn hedges on, and the
// number 0 does not turn fillers off. Switching longSentence off also removes veryLongSentence, as
// they share a key. The custom switch never appears among the categories.
TEST(WritingAidsSettings, OptionsFollowStoredBooleansOnly)
{
    const WritingAidsSettings &settings = WritingAidsSettings::tovel();
    const struct {
        const char *name;
        QVariantMap stored;
        QSet<WritingAidCategory> categories;
    } cases[] = {
        {"empty", {}, {filler, redundancy, cliche, complexWord, longSentence, veryLongSentence}},
        {"long off", {{"TovelWritingAids.longSentence", false}}, {filler, redundancy, cliche, complexWord}},
        {"hedge as text", {{"TovelWritingAids.hedge", "true"}}, {filler, redundancy, cliche, complexWord, longSentence, veryLongSentence}},
        {"filler as number", {{"TovelWritingAids.filler", 0}}, {filler, redundancy, cliche, complexWord, longSentence, veryLongSentence}},
        {"passive on, cliche off",
         {{"TovelWritingAids.passive", true}, {"TovelWritingAids.cliche", false}},
         {filler, redundancy, complexWord, passive, longSentence, veryLongSentence}},
        {"custom switch", {{"TovelWritingAids.custom", true}}, {filler, redundancy, cliche, complexWord, longSentence, veryLongSentence}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New preferences for each case, so that no stored value carries over into the next.
        Preferences defaults{QString()};
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            defaults.setValue(it.key(), it.value());
        const WritingAidsOptions options = settings.options(defaults);
        EXPECT_EQ(options.categories, c.categories);
        EXPECT_EQ(options.custom, WritingAidsCustomPatterns::none());
        EXPECT_TRUE(options.ignored.isEmpty());
    }
}

TEST(WritingAidsSettings, KeysSwitchesAndLenientReadings)
{
    const WritingAidsSettings &settings = WritingAidsSettings::tovel();
    EXPECT_EQ(settings.key(veryLongSentence), settings.key(longSentence));
    EXPECT_EQ(settings.key(longSentence), QStringLiteral("TovelWritingAids.longSentence"));
    EXPECT_EQ(WritingAidsSettings::nibo().key(complexWord), QStringLiteral("nibo.writingAids.complexWord"));
    EXPECT_EQ(WritingAidsSettings::nibo().rhythmKey(), QStringLiteral("nibo.writingAids.rhythm"));

    Preferences defaults{QString()};
    // Custom patterns count as on while nothing is stored, so turning them off needs an explicit
    // false.
    EXPECT_TRUE(settings.isOn(custom, defaults));
    settings.set(custom, false, defaults);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("TovelWritingAids.custom")), false);
    EXPECT_FALSE(settings.isOn(custom, defaults));
    // Written through one length category and read through the other, which works because both use
    // the same key.
    settings.set(veryLongSentence, false, defaults);
    EXPECT_FALSE(settings.isOn(longSentence, defaults));

    // The master switch, quotes and rhythm read leniently: "true" counts, absent is off.
    EXPECT_FALSE(settings.isEnabled(defaults));
    defaults.setValue(settings.enabledKey(), QStringLiteral("true"));
    // The number 1 turns rhythm on, whereas a category switch would ignore a number.
    defaults.setValue(settings.rhythmKey(), 1);
    EXPECT_TRUE(settings.isEnabled(defaults));
    EXPECT_TRUE(settings.rhythm(defaults));
    EXPECT_FALSE(settings.includesQuotes(defaults));

    defaults.setValue(settings.customPatternsKey(), QStringLiteral("synergy"));
    defaults.setValue(settings.ignoredKey(), QStringList{QStringLiteral("Very")});
    const WritingAidsOptions options = settings.options(defaults);
    EXPECT_EQ(options.custom, WritingAidsCustomPatterns(QStringLiteral("synergy")));
    // Stored as “Very” but handed over in lower case, so a list with capitals still matches.
    EXPECT_EQ(options.ignored, QSet<QString>{QStringLiteral("very")});
}

TEST(WritingAidsSettings, AlwaysIgnoreKeepsOneSortedNormalisedEntry)
{
    const WritingAidsSettings &settings = WritingAidsSettings::tovel();
    Preferences defaults{QString()};
    defaults.setValue(settings.ignoredKey(), QStringList{QStringLiteral("really"), QStringLiteral("Zed Foreign")});
    // Nothing is left once spaces and punctuation are trimmed, so the list stays as it was, not
    // even sorted.
    settings.alwaysIgnore(QStringLiteral(" -- !! "), defaults);
    EXPECT_EQ(settings.ignored(defaults), (QStringList{"really", "Zed Foreign"}));
    settings.alwaysIgnore(QStringLiteral("  Basically! "), defaults);
    settings.alwaysIgnore(QStringLiteral("basically"), defaults);
    // “  Basically! ” and “basically” become the same entry, which is kept once. The foreign entry
    // keeps its capitals and its space, because only the added word is normalised.
    EXPECT_EQ(settings.ignored(defaults), (QStringList{"Zed Foreign", "basically", "really"}));
    settings.alwaysIgnore(QStringLiteral("Actually"), defaults);
    EXPECT_EQ(settings.ignored(defaults).first(), QStringLiteral("Zed Foreign")); // plain comparison: capitals first
    EXPECT_EQ(settings.ignored(defaults).at(1), QStringLiteral("actually"));

    // A value that is not a list reads as an empty list, not as a list of one.
    defaults.setValue(settings.ignoredKey(), QStringLiteral("not a list"));
    EXPECT_TRUE(settings.ignored(defaults).isEmpty());
}

} // namespace
