/*
 * Compares naturalStableSort with std::stable_sort on random, ordered, nearly ordered and reversed
 * keys, then counts the comparisons it spends on input already in order.
 */
#include "TovelCore/Support/NaturalSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// Pairs compared by their key only, so that the second member shows whether ties kept their order.
using Item = std::pair<int, int>;

std::vector<Item> numbered(const std::vector<int> &keys)
{
    std::vector<Item> items;
    // The second member is the starting position: keys 1, 1 become (1,0) and (1,1), and a swapped
    // tie shows up as a difference.
    for (std::size_t i = 0; i < keys.size(); ++i)
        items.emplace_back(keys[i], int(i));
    return items;
}

} // namespace

TEST(NaturalSort, GivesExactlyTheStableSortOfAnyInput)
{
    // The fixed seed gives the same keys on every run.
    std::mt19937 random(7);
    std::vector<int> shuffled(500);
    for (int &key : shuffled)
        key = int(random() % 40); // many ties
    std::vector<int> sortedKeys = shuffled;
    std::sort(sortedKeys.begin(), sortedKeys.end());
    std::vector<int> oneMoved = sortedKeys;
    // The element at 10 moves to 399, and those from 11 to 399 each move down one place.
    std::rotate(oneMoved.begin() + 10, oneMoved.begin() + 11, oneMoved.begin() + 400); // one element far from home
    std::vector<int> appended = sortedKeys;
    appended.push_back(3);
    appended.push_back(0);
    // Ties occur here too, so simply turning a falling run around would break their order.
    std::vector<int> reversed(sortedKeys.rbegin(), sortedKeys.rend());

    const std::vector<std::vector<int>> cases = {{}, {1}, {2, 1}, {1, 1, 1}, {3, 1, 2}, shuffled, sortedKeys,
                                                 oneMoved, appended, reversed};
    const auto less = [](const Item &a, const Item &b) { return a.first < b.first; };
    for (const std::vector<int> &keys : cases) {
        std::vector<Item> expected = numbered(keys);
        std::stable_sort(expected.begin(), expected.end(), less);
        std::vector<Item> actual = numbered(keys);
        naturalStableSort(actual.begin(), actual.end(), less);
        EXPECT_EQ(actual, expected) << "input of " << keys.size() << " keys";
    }
}

TEST(NaturalSort, InputInOrderCostsOneComparisonPerNeighbour)
{
    std::vector<int> keys(1000);
    // Keys run 0, 0, 0, 1 and so on, so equal neighbours must count as in order too. A thousand
    // keys have 999 neighbouring pairs.
    for (int i = 0; i < 1000; ++i)
        keys[i] = i / 3;
    int comparisons = 0;
    naturalStableSort(keys.begin(), keys.end(), [&](int a, int b) {
        ++comparisons;
        return a < b;
    });
    EXPECT_EQ(comparisons, 999);
}
