#pragma once

#include <QtGlobal>

// One replacement in a text: at `position`, `removed` units gave way to `added` ones (UTF-16).
// What an editor knows of each change without comparing the text before with the text after.
struct TextEdit {
    qsizetype position = 0;
    qsizetype removed = 0;
    qsizetype added = 0;

    friend constexpr bool operator==(const TextEdit &, const TextEdit &) = default;
};

// One edit that covers `first` and then `second` (whose position is in the text `first` left):
// outside it the text is as it was before both.
TextEdit followedBy(TextEdit first, TextEdit second);
