#pragma once

#include <QString>

// Keeps the passage being written at full strength in focus mode. For now it offers the prose
// test that decides between sentence and paragraph focus, which other editor views share.
class EditorFocusPainter {
public:
    // Whether a paragraph's text is prose rather than a heading, list item, quotation, table row,
    // fence or indented code.
    static bool isProse(const QString &paragraph);
};
