/*
 * Checks the texts of the special character palette from three sides: the English a
 * default-constructed object carries, the keys the localizing factory asks for, and the lookup of
 * a set title that is absent. The second test passes a callback that records each key and returns
 * it as its own translation, so one run shows both the order of the requests and the field an
 * answer lands in. Positions in that record are checked by number, so a field inserted into the
 * factory's order shifts the later expectations.
 */
#include "Shared/SpecialCharacterKit/SpecialCharactersStrings.h"

#include <gtest/gtest.h>

TEST(SpecialCharactersStrings, EnglishDefaults)
{
    const SpecialCharactersStrings s;
    EXPECT_EQ(s.panelTitle, QStringLiteral("Special Characters"));
    // The ellipsis is the single character U+2026, so a text ending in three full stops would
    // fail.
    EXPECT_EQ(s.newSet, QStringLiteral("New Set") + QChar(0x2026));
    EXPECT_EQ(s.renameSet, QStringLiteral("Rename Set") + QChar(0x2026));
    EXPECT_EQ(s.deleteSet, QStringLiteral("Delete Set") + QChar(0x2026));
    EXPECT_EQ(s.renameCharacter, QStringLiteral("Rename Character") + QChar(0x2026));
    EXPECT_EQ(s.deleteConfirmFormat, QStringLiteral("Delete the set ") + QChar(0x201C) + QStringLiteral("%@")
                                         + QChar(0x201D) + u'?');
    EXPECT_EQ(s.deleteInformative, QStringLiteral("Its characters are removed from the palette. You can")
                                       + QChar(0x2019) + QStringLiteral("t undo this action."));
    EXPECT_EQ(s.renameCharacterMessageFormat,
              QStringLiteral("A name of your own for %@. Leave it empty to show its Unicode name."));
    EXPECT_EQ(s.emptySet, QStringLiteral("This set is empty. Type or paste characters below, or select some text and "
                                         "click Add Selection."));
    EXPECT_EQ(s.addFieldPlaceholder, QStringLiteral("Type or paste characters"));
    EXPECT_EQ(s.addAsOne, QStringLiteral("Add as One Entry"));
    const QStringList titles = {"Recently Used", "Punctuation & Typography", "Spaces & Breaks", "Maths",
                                "Currency", "Arrows", "Greek", "Accented Letters"};
    // The size is checked on its own because name() gives text even for an absent entry. The
    // titles are matched to allCases() by position, so both must keep the same order.
    ASSERT_EQ(s.setNames.size(), 8);
    for (qsizetype i = 0; i < titles.size(); ++i)
        EXPECT_EQ(s.name(SpecialCharacterBuiltIns::allCases()[i]), titles[i]);
}

TEST(SpecialCharactersStrings, LocalizedAsksEveryKeyOnceInFieldOrder)
{
    QStringList asked;
    const auto s = SpecialCharactersStrings::localized([&](const QString &key) {
        asked.append(key);
        return key;
    });
    // Stops here on a wrong count, as the numbered accesses below would run past the end of a
    // shorter list.
    ASSERT_EQ(asked.size(), 39);
    EXPECT_EQ(asked.first(), QStringLiteral("specialChars.title"));
    // Index 0 is the panel title, so the eight set names take 1 to 8 and chooseSet follows at 9.
    for (qsizetype i = 0; i < 8; ++i)
        EXPECT_EQ(asked[1 + i], QStringLiteral("specialChars.set.")
                                    + SpecialCharacterBuiltIns::rawValue(SpecialCharacterBuiltIns::allCases()[i]));
    EXPECT_EQ(asked[9], QStringLiteral("specialChars.chooseSet"));
    EXPECT_EQ(asked[14], QStringLiteral("specialChars.addPlaceholder"));
    EXPECT_EQ(asked[29], QStringLiteral("specialChars.deleteConfirm"));
    EXPECT_EQ(asked[34], QStringLiteral("specialChars.renameCharacterMessage"));
    EXPECT_EQ(asked.last(), QStringLiteral("specialChars.addAsOne"));
    // removeDuplicates() returns how many entries it dropped, so 0 means no key was asked twice.
    // It changes the list, hence its place after the indexed checks.
    EXPECT_EQ(asked.removeDuplicates(), 0);

    EXPECT_EQ(s.panelTitle, QStringLiteral("specialChars.title"));
    EXPECT_EQ(s.name(SpecialCharacterBuiltIn::greek), QStringLiteral("specialChars.set.greek"));
    EXPECT_EQ(s.addFieldPlaceholder, QStringLiteral("specialChars.addPlaceholder"));

    // Empty answers are used as they come.
    EXPECT_EQ(SpecialCharactersStrings::localized([](const QString &) { return QString(); }).cancel, QString());
}

TEST(SpecialCharactersStrings, MissingTitleFallsBackToRawValue)
{
    SpecialCharactersStrings s;
    s.setNames.remove(SpecialCharacterBuiltIn::greek);
    EXPECT_EQ(s.name(SpecialCharacterBuiltIn::greek), QStringLiteral("greek"));
    EXPECT_EQ(s.name(SpecialCharacterBuiltIn::maths), QStringLiteral("Maths"));
}
