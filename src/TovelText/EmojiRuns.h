#pragma once

#include <QStringView>
#include <vector>

// Where a text holds emoji drawn as pictures: characters shown as emoji by default, characters
// asked for as emoji by the emoji selector, keycaps and flags, each with the modifiers, selectors,
// tags and joined characters that make one picture with it. The line layout draws these in the
// colour emoji face, which the ordinary fallback would pass over for a monochrome face that
// happens to hold the same characters.
namespace EmojiRuns {

struct Run {
    int start = 0;
    int end = 0;
    friend bool operator==(const Run &, const Run &) = default;
};

// The emoji runs of `text`, in order, not overlapping; UTF-16 offsets.
std::vector<Run> find(QStringView text);

} // namespace EmojiRuns
