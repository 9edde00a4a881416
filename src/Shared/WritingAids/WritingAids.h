#pragma once

#include "Shared/WritingAids/WritingAidCounts.h"
#include "Shared/WritingAids/WritingAidMark.h"
#include "Shared/WritingAids/WritingAidSentence.h"

#include <QList>
#include <QString>

// The writing aids: a self-contained prose checker over plain text.
namespace WritingAids {

// What one analysis found: marks ordered by where they start, sentences in text order, counts.
struct Analysis {
    QList<WritingAidMark> marks;
    QList<WritingAidSentence> sentences;
    WritingAidCounts counts;

    bool operator==(const Analysis &) const = default;
};

// The text's word tokens lower-cased and joined by single spaces: what ignoring and the user's
// phrases compare, so case, punctuation around words and spacing do not matter.
QString normalisedKey(const QString &text);

} // namespace WritingAids
