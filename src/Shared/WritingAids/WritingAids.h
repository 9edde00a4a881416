#pragma once

#include "Shared/WritingAids/WritingAidCounts.h"
#include "Shared/WritingAids/PatternBudget.h"
#include "Shared/WritingAids/WritingAidMark.h"
#include "Shared/WritingAids/WritingAidSentence.h"

#include <QList>
#include <QSet>
#include <QString>

struct WritingAidsOptions;
struct WritingAidsWordLists;

// The writing aids: a self-contained prose checker over plain text. Every function may be called
// from any thread; they share only the engine cache, the word lists and the adverb probe.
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

// Analyses `text` with the stretches of `excluding` (not prose: code, links, …) blanked out;
// sentences meeting `sentenceLengthExcluding` stay out of the statistics and length marks.
Analysis analysis(const QString &text, const QList<TextRange> &excluding,
                  const QList<TextRange> &sentenceLengthExcluding, const WritingAidsOptions &options);
// The same as one piece of a larger analysis, whose user patterns share `patternBudget`.
Analysis analysis(const QString &text, const QList<TextRange> &excluding, const QList<TextRange> &sentenceLengthExcluding,
                  const WritingAidsOptions &options, PatternBudget &patternBudget);
// The same over `range` of `text` (clamped to it); every range in and out is a position in the
// whole text.
Analysis analysis(const QString &text, TextRange range, const QList<TextRange> &excluding,
                  const QList<TextRange> &sentenceLengthExcluding, const WritingAidsOptions &options);
QList<WritingAidMark> analyse(const QString &text, const QList<TextRange> &excluding,
                              const QList<TextRange> &sentenceLengthExcluding, const WritingAidsOptions &options);
// Counting only: no category is checked.
QList<WritingAidSentence> sentences(const QString &text, const QList<TextRange> &excluding,
                                    const QList<TextRange> &sentenceLengthExcluding);
WritingAidReadability readability(const QString &text, const QList<TextRange> &excluding,
                                  const QList<TextRange> &sentenceLengthExcluding);

// The stretches of consecutive non-blank lines, each without its final line break.
QList<TextRange> blocks(const QString &text);
// The parts of `ranges` inside `window`, relative to its start; empty overlaps are dropped.
QList<TextRange> clipped(const QList<TextRange> &ranges, TextRange window);
// `text` with every unit of `excluding` (clamped to the text) turned into a space, line breaks
// kept, so offsets, lines and sentences stay where they were.
QString masked(const QString &text, const QList<TextRange> &excluding);

// The categories that cannot work here: the list-based ones without the word lists, adverbs
// when the tagger finds none in its probe.
QSet<WritingAidCategory> unavailableCategories();
QSet<WritingAidCategory> unavailableCategories(const WritingAidsWordLists &lists, bool adverbTagging);

// Whether the shipped adverb tagger finds an adverb in a plain sentence; asked once per process.
bool adverbTaggingAvailable();
bool taggerFindsAdverb(const QString &text);

} // namespace WritingAids
