#pragma once

#include "Shared/WritingAids/WritingAidReadability.h"

#include <QtGlobal>

// What the analysis counted: letters and digits of the counted words, words in counted
// sentences, and the counted sentences.
struct WritingAidCounts {
    qsizetype characters = 0;
    qsizetype words = 0;
    qsizetype sentences = 0;

    WritingAidReadability readability() const { return WritingAidReadability(*this); }

    friend WritingAidCounts operator+(const WritingAidCounts &a, const WritingAidCounts &b)
    {
        return {a.characters + b.characters, a.words + b.words, a.sentences + b.sentences};
    }

    bool operator==(const WritingAidCounts &) const = default;
};
