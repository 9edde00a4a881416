/*
 * Pins the exact text RecentVaultText gives for a count of vaults, a shortened path and a help
 * tag, by comparing whole results with literals.
 */
#include "Tovel/RecentVaultText.h"

#include <gtest/gtest.h>

TEST(RecentVaultText, CountNamesOneVaultAndManyVaultsAndNothingForNone)
{
    // Zero gives no value at all, so a caller has to deal with nullopt before it shows a count.
    EXPECT_EQ(RecentVaultText::count(0), std::nullopt);
    EXPECT_EQ(RecentVaultText::count(1), QStringLiteral("1 vault"));
    EXPECT_EQ(RecentVaultText::count(2), QStringLiteral("2 vaults"));
}

TEST(RecentVaultText, ShownPathAbbreviatesTheHomeFolderByWholeComponents)
{
    struct Case {
        const char *path;
        const char *home;
        const char *shown;
    };
    // The bob2 row rules out a bare prefix match, which would turn its path into "~2/Notes". With
    // the root folder as home nothing is shortened, though every absolute path lies below it.
    const Case cases[] = {
        {"/home/bob/Notes", "/home/bob", "~/Notes"},
        {"/home/bob/Notes", "/home/bob/", "~/Notes"},
        {"/home/bob", "/home/bob", "~"},
        {"/home/bob2/Notes", "/home/bob", "/home/bob2/Notes"},
        {"/media/usb/Vault", "/home/bob", "/media/usb/Vault"},
        {"/home/bob/Notes", "", "/home/bob/Notes"},
        {"/home/bob/Notes", "/", "/home/bob/Notes"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecentVaultText::shownPath(QString::fromUtf8(c.path), QString::fromUtf8(c.home)), QString::fromUtf8(c.shown)) << c.path << " in " << c.home;
}

TEST(RecentVaultText, HelpTagAddsTheNotConnectedLineOnlyForAMissingDisk)
{
    EXPECT_EQ(RecentVaultText::helpTag(QStringLiteral("/v"), true), QStringLiteral("/v"));
    EXPECT_EQ(RecentVaultText::helpTag(QStringLiteral("/v"), false),
              QStringLiteral("/v\nNot connected. Connect the disk or network drive, then open it again."));
}
