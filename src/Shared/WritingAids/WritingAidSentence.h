#pragma once

#include "Shared/WritingAids/SentenceBand.h"
#include "TovelCore/Support/TextRange.h"

// One counted sentence: from its first word to the end of its last word or trailing punctuation.
struct WritingAidSentence {
    TextRange range;
    qsizetype words = 0;

    SentenceBand band() const { return SentenceBands::band(words); }

    WritingAidSentence shifted(qsizetype offset) const
    {
        WritingAidSentence moved = *this;
        moved.range.location += offset;
        return moved;
    }

    bool operator==(const WritingAidSentence &) const = default;
};
