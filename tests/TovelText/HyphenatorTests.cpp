#include "TovelText/Hyphenator.h"

#include <gtest/gtest.h>

TEST(Hyphenator, BreaksLongWordsAtTheirSyllablesAndLeavesTheRestWhole)
{
    const std::pair<QString, QList<int>> cases[] = {
        {QStringLiteral("hyphenation"), {2, 6}},        // hy-phen-ation
        {QStringLiteral("Hyphenation"), {2, 6}},        // a capital breaks as its lower case
        {QStringLiteral("extraordinary"), {2, 5, 7, 9}}, // ex-tra-or-di-nary
        {QStringLiteral("the"), {}},                    // too short to break
        {QStringLiteral("table"), {2}},                 // two letters before, three after: the least
        {QStringLiteral("tables"), {2}},
        {QStringLiteral("naïveté"), {}},                // no break leaves fewer letters than that
        {QStringLiteral("under_score"), {}},            // not a word of letters
        {QStringLiteral("x2y3z4w5"), {}},
        {QString(), {}},
    };
    for (const auto &[word, points] : cases)
        EXPECT_EQ(Hyphenator::points(word), points) << qPrintable(word);
}
