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

// The text as assistive technology reads it (the view's accessibility string) and the offsets
// between it and the storage, which differ where a subclass leaves characters out or shows
// others (hidden marks).
struct TextView::AccessibilityProjection {
    QString text;
    // Empty for the identity; otherwise storage offset → accessible offset (length + 1 entries)
    // and accessible offset → storage offset (text size + 1 entries).
    std::vector<int> toAccessible;
    std::vector<qsizetype> toStorage;

    static AccessibilityProjection of(const TextView &view);
    int accessibleOffset(qsizetype storageOffset) const;
    qsizetype storageOffset(int accessibleOffset) const;
};

// Registers the accessibility factory of text views (once per process).
void installTextViewAccessibility();
