/*
 * Turns the raw counts into an average sentence length and, for a long enough text, a grade, then
 * words both for display. The constructor does the arithmetic once; gradeLabel() and summary()
 * just format the stored figures.
 */
#include "Shared/WritingAids/WritingAidReadability.h"

#include "Shared/WritingAids/WritingAidCounts.h"

#include <algorithm>
#include <cmath>

WritingAidReadability::WritingAidReadability(const WritingAidCounts &counts)
    : wordCount(counts.words), sentenceCount(counts.sentences)
{
    // The average has no minimum, so it needs its own guard against dividing by zero sentences.
    averageSentenceLength = counts.sentences > 0 ? double(counts.words) / double(counts.sentences) : 0;
    if (counts.words >= minimumWords && counts.sentences >= minimumSentences) {
        const double words = double(counts.words);
        // With 500 characters, 100 words and 5 sentences this is 23.55 + 10 - 21.43 = 12.12,
        // labelled grade 13.
        ariGrade = 4.71 * double(counts.characters) / words + 0.5 * words / double(counts.sentences) - 21.43;
    }
}

std::optional<QString> WritingAidReadability::gradeLabel() const
{
    if (!ariGrade)
        return std::nullopt;
    // Very simple text can score below zero: a grade of -2.3 rounds up to -2 and is then raised to
    // 1.
    const double grade = std::max(1.0, std::ceil(*ariGrade));
    return QStringLiteral("about grade ") + QString::number(qint64(grade));
}

QString WritingAidReadability::summary() const
{
    const QString words = wordCount == 1 ? QStringLiteral("1 word") : QString::number(wordCount) + QStringLiteral(" words");
    const QString sentences = sentenceCount == 1 ? QStringLiteral("1 sentence")
                                                 : QString::number(sentenceCount) + QStringLiteral(" sentences");
    // QString::number ignores the process locale, so a decimal-comma locale still reads "20.8".
    const QString line = words + QStringLiteral(", ") + sentences + QStringLiteral(", ")
        + QString::number(averageSentenceLength, 'f', 1) + QStringLiteral(" words per sentence");
    if (const auto label = gradeLabel())
        return QStringLiteral("Readability ") + *label + QStringLiteral(": ") + line;
    return QStringLiteral("Readability: ") + line;
}
