#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QString>

// The smallest replacement that turns one text into another, on UTF-16 units. Commands that
// compute a whole new text hand back only what really changed, so undo, the caret and the styling
// of untouched text stay put.
namespace MinimalEdit {

struct Change {
    TextRange range;     // the range of the old text that changes
    QString replacement; // the new text for that range

    // True when nothing changes, wherever the (empty) range lies.
    bool isEmpty() const { return range.length == 0 && replacement.isEmpty(); }

    friend bool operator==(const Change &, const Change &) = default;
};

// Common prefix first, then a common suffix bounded by what the prefix left, so an ambiguous
// insertion or deletion lands as late as possible. Never splits a surrogate pair.
Change change(const QString &oldText, const QString &newText);

} // namespace MinimalEdit
