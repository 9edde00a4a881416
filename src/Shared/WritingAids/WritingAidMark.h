#pragma once

#include "Shared/WritingAids/WritingAidCategory.h"
#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

// One finding of the writing aids. Ranges are UTF-16 offsets into the analysed text.
struct WritingAidMark {
    TextRange range;
    WritingAidCategory category = WritingAidCategory::filler;
    // The one-line explanation shown to the user.
    QString reason;
    // A replacement to offer; only complex words have one.
    std::optional<QString> suggestion;
    // The sentence holding the mark; a sentence-level mark's own range.
    TextRange sentenceRange;
    // What "ignore everywhere" stores; empty for sentence-length marks.
    QString key;

    // The same mark in a longer text of which the analysed text started at `offset`.
    WritingAidMark shifted(qsizetype offset) const
    {
        WritingAidMark moved = *this;
        moved.range.location += offset;
        moved.sentenceRange.location += offset;
        return moved;
    }

    bool operator==(const WritingAidMark &) const = default;
};
