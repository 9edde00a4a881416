/*
 * Checks how a long menu is cut down to likely entries, and which folders count as near a given
 * one. Sizes are taken from the constants of the code under test, so the first test keeps meaning
 * the same boundary if those constants change.
 */
#include "TovelCore/Navigation/ShortMenuChoices.h"

#include <gtest/gtest.h>

namespace {

QStringList numbered(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

} // namespace

TEST(ShortMenuChoices, ListsEverythingUpToALimitThenOnlyLikelyEntriesThatExist)
{
    // Exactly longMenu entries still fit: the full list comes back and the likely entries are
    // ignored. One more entry, as in the next list, switches to the likely ones.
    const QStringList few = numbered(QStringLiteral("f"), int(ShortMenuChoices::longMenu));
    EXPECT_EQ(ShortMenuChoices::listed(few, {QStringLiteral("f3")}), few);

    const QStringList many = numbered(QStringLiteral("f"), int(ShortMenuChoices::longMenu) + 1);
    // Kept in the order given, without repeats or entries that are not choices.
    EXPECT_EQ(ShortMenuChoices::listed(many, {QStringLiteral("f9"), QStringLiteral("gone"), QStringLiteral("f2"), QStringLiteral("f9")}),
              (QStringList{QStringLiteral("f9"), QStringLiteral("f2")}));
    // Here all choices are likely, so the shortMenu cap decides the size.
    EXPECT_EQ(ShortMenuChoices::listed(many, many).size(), ShortMenuChoices::shortMenu);
    EXPECT_TRUE(ShortMenuChoices::listed(many, {}).isEmpty());
}

TEST(ShortMenuChoices, NearbyFoldersAreTheParentTheChildrenAndTheSiblings)
{
    // Seen from A/B, the folder A/D is a sibling, while A/D/E lies one level too deep and F is
    // unrelated. The empty path stands for the top and is not offered as a folder itself.
    const QStringList all{QStringLiteral("A"), QStringLiteral("A/B"), QStringLiteral("A/B/C"), QStringLiteral("A/D"),
                          QStringLiteral("A/D/E"), QStringLiteral("F"), QString()};
    EXPECT_EQ(ShortMenuChoices::nearbyFolders(all, QStringLiteral("A/B")),
              (QStringList{QStringLiteral("A"), QStringLiteral("A/B/C"), QStringLiteral("A/D")}));
    // At the top, the top-level folders are its children.
    EXPECT_EQ(ShortMenuChoices::nearbyFolders(all, QString()), (QStringList{QStringLiteral("A"), QStringLiteral("F")}));
    EXPECT_EQ(ShortMenuChoices::folderOf(QStringLiteral("A/B/n.md")), QStringLiteral("A/B"));
    EXPECT_EQ(ShortMenuChoices::folderOf(QStringLiteral("n.md")), QString());
}
