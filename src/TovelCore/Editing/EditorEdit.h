#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

// One replacement that an editing command hands back: the caller applies it to its text as one
// undoable change and then sets `selection`. Commands never change text themselves.
struct EditorEdit {
    TextRange range;     // the range of the text before the edit that is replaced
    QString replacement; // its new text (empty for a deletion)
    TextRange selection; // the selection afterwards, in the coordinates of the text after the edit

    // The smallest edit from `before` to `after`, carrying `selection` as given; absent when the
    // texts are equal.
    static std::optional<EditorEdit> between(const QString &before, const QString &after, TextRange selection);

    friend bool operator==(const EditorEdit &, const EditorEdit &) = default;
};

void PrintTo(const EditorEdit &edit, std::ostream *os);
