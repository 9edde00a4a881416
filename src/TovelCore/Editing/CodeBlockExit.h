#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

// Leaving a fenced code block with Return: on the blank line directly above the closing fence,
// Return removes that line and puts the caret below the fence (on a fresh line when text follows).
namespace CodeBlockExit {

struct Result {
    TextRange editedRange; // the blank line and the closing fence line
    QString replacement;   // the fence line and one or two line feeds
    TextRange selection;   // the caret afterwards

    friend bool operator==(const Result &, const Result &) = default;
};

// Absent when the caret is not on such a blank line, or the selection is not empty.
std::optional<Result> apply(const QString &text, TextRange selection);

} // namespace CodeBlockExit
