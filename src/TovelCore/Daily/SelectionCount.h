#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

// The words and characters of the editor's selection, for the status bar.
struct SelectionCount {
    int words = 0;
    int characters = 0; // grapheme clusters

    // Absent when the selection is empty, starts before the text or reaches past its end.
    static std::optional<SelectionCount> of(const QString &text, TextRange selection);

    // "1 word selected", "12 words selected".
    QString label() const;
    // "1 character", "1,204 characters".
    QString charactersLabel() const;

    friend bool operator==(const SelectionCount &, const SelectionCount &) = default;
};
