/*
 * Checks the text order used for sorting: digits compare as numbers, and case decides only between
 * texts that are otherwise equal.
 */
#include "TovelCore/Support/LocalizedCompare.h"

#include <gtest/gtest.h>

TEST(LocalizedCompare, NumericAwareCaseInsensitiveWithAFixedTieBreak)
{
    using LocalizedCompare::standardLess;
    EXPECT_TRUE(standardLess(QStringLiteral("Note 2"), QStringLiteral("Note 10")));
    EXPECT_TRUE(standardLess(QStringLiteral("a9"), QStringLiteral("a10")));
    // Plain code unit order would put the capital G first.
    EXPECT_TRUE(standardLess(QStringLiteral("beta"), QStringLiteral("Gamma")));
    EXPECT_TRUE(standardLess(QStringLiteral("apple"), QStringLiteral("Banana")));
    // The accented letter sorts as an e, before z, although its code is higher.
    EXPECT_TRUE(standardLess(QStringLiteral("Café"), QStringLiteral("Cafz")));
    // Texts that differ only in case are ordered, never equal, and consistently so.
    EXPECT_NE(LocalizedCompare::standardCompare(QStringLiteral("plan"), QStringLiteral("Plan")), 0);
    // Swapping the arguments must flip the sign, or a sort would get contradictory answers.
    EXPECT_EQ(LocalizedCompare::standardCompare(QStringLiteral("plan"), QStringLiteral("Plan")),
              -LocalizedCompare::standardCompare(QStringLiteral("Plan"), QStringLiteral("plan")));
    EXPECT_EQ(LocalizedCompare::caseInsensitiveCompare(QStringLiteral("plan"), QStringLiteral("PLAN")), 0);
    EXPECT_EQ(LocalizedCompare::standardCompare(QStringLiteral("x"), QStringLiteral("x")), 0);
}
