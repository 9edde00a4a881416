#pragma once

// What the text view's source files share. Not part of the module's interface.

#include "TovelText/TextView.h"

struct TextView::PendingEdit {
    TextRange range;
    AttributedString oldText;
    qsizetype lengthBefore = 0;
    QList<TextRange> selectionBefore;
    bool typing = false;
    bool continuesGroup = false;
    int depth = 1;
};

// Registers the accessibility factory of text views (once per process).
void installTextViewAccessibility();
