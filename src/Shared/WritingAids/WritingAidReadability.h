#pragma once

#include <QString>
#include <optional>

struct WritingAidCounts;

// The readability grade (Automated Readability Index) of a text, with the figures it rests on.
struct WritingAidReadability {
    static constexpr qsizetype minimumWords = 100;
    static constexpr qsizetype minimumSentences = 5;

    // Absent below the minimum words or sentences: a grade of a few lines says nothing.
    std::optional<double> ariGrade;
    qsizetype wordCount = 0;
    qsizetype sentenceCount = 0;
    double averageSentenceLength = 0;

    WritingAidReadability() = default;
    explicit WritingAidReadability(const WritingAidCounts &counts);

    // "about grade N", the grade raised to a whole number and at least 1; absent without a grade.
    std::optional<QString> gradeLabel() const;
    // The status bar's line, e.g. "Readability about grade 9: 250 words, 12 sentences, 20.8 words per sentence".
    QString summary() const;

    bool operator==(const WritingAidReadability &) const = default;
};
