#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

// naturalStableSort when the input holds at most `maximumRuns` ascending runs: then sorts and
// returns true; otherwise leaves the input as it was and returns false, having compared at most
// about as many neighbours as it takes to find `maximumRuns` + 1 runs.
template <typename Iterator, typename Less>
bool naturalStableSortOfFewRuns(Iterator first, Iterator last, Less less, std::size_t maximumRuns)
{
    if (first == last)
        return true;
    // Run boundaries as offsets: a run ends where an element is less than the one before it.
    std::vector<std::ptrdiff_t> bounds{0};
    const std::ptrdiff_t size = std::distance(first, last);
    for (std::ptrdiff_t i = 1; i < size; ++i) {
        if (less(*(first + i), *(first + (i - 1)))) {
            if (bounds.size() >= maximumRuns)
                return false;
            bounds.push_back(i);
        }
    }
    bounds.push_back(size);
    while (bounds.size() > 2) {
        std::vector<std::ptrdiff_t> merged{0};
        for (std::size_t i = 0; i + 2 < bounds.size(); i += 2) {
            std::inplace_merge(first + bounds[i], first + bounds[i + 1], first + bounds[i + 2], less);
            merged.push_back(bounds[i + 2]);
        }
        if (bounds.size() % 2 == 0) // an odd run count leaves the last run for the next pass
            merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
    return true;
}

// A stable sort that is linear on input already in order and cheap on input nearly in order: it
// finds the ascending runs and merges neighbours until one is left. The result is exactly that
// of std::stable_sort with the same comparison. The note lists are re-sorted after every change
// of a few notes, with a comparison costly enough (collation) that n log n of them show.
template <typename Iterator, typename Less>
void naturalStableSort(Iterator first, Iterator last, Less less)
{
    naturalStableSortOfFewRuns(first, last, less, std::size_t(-1));
}
