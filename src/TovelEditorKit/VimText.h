#pragma once

#include <QString>

// User-perceived characters (grapheme clusters) around an offset of a text, found in a small
// window around it so that a step costs the same in a short note and in a long one.
namespace VimText {

// The start of the composed character that holds `offset` (the length at or past the end).
qsizetype characterStart(const QString &text, qsizetype offset);
// The end of the composed character that holds `offset` (the length at or past the end).
qsizetype characterEnd(const QString &text, qsizetype offset);
// The start of the composed character before `offset` (0 at the start).
qsizetype characterBefore(const QString &text, qsizetype offset);
// The number of composed characters in a whole string.
qsizetype characterCount(const QString &text);

} // namespace VimText
