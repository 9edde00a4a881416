// The package's public face: masking, blocks, clipping and the analyses built on the shared engine.
#include "Shared/WritingAids/WritingAids.h"

#include "Shared/WritingAids/WritingAidsEngine.h"
#include "TovelCore/Support/TextLines.h"

#include <algorithm>

namespace WritingAids {

namespace {

// With no categories and no patterns a run makes no marks but still fills in sentences and counts.
// These options go through the shared engine cache like any others and take its single slot.
const WritingAidsOptions &countingOnly()
{
    static const WritingAidsOptions options({}, WritingAidsCustomPatterns::none(), {});
    return options;
}

// Unlike Engine::isBlank this leaves out the no-break space, so a line holding only that character
// counts as text in blocks().
bool isBlankLineUnit(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

} // namespace

// Overwrites each excluded unit with one space, so the length and all positions stay as they were.
// Line breaks survive, because the split into paragraphs and list items depends on them.
QString masked(const QString &text, const QList<TextRange> &excluding)
{
    QString units = text;
    const qsizetype count = units.size();
    for (const TextRange &range : excluding) {
        // Ranges that stick out are cut to the text: location -2 with length 5 covers units 0 to
        // 3. A negative length covers nothing.
        const qsizetype from = std::max<qsizetype>(0, range.location);
        const qsizetype to = std::min(range.location + std::max<qsizetype>(0, range.length), count);
        for (qsizetype at = from; at < to; ++at) {
            if (units[at] != u'\n' && units[at] != u'\r')
                units[at] = u' ';
        }
    }
    return units;
}

Analysis analysis(const QString &text, const QList<TextRange> &excluding,
                  const QList<TextRange> &sentenceLengthExcluding, const WritingAidsOptions &options)
{
    return Engine::shared(options)->run(masked(text, excluding), sentenceLengthExcluding);
}

Analysis analysis(const QString &text, const QList<TextRange> &excluding, const QList<TextRange> &sentenceLengthExcluding,
                  const WritingAidsOptions &options, PatternBudget &patternBudget)
{
    // The caller's budget is passed on by address and drained by the run, so several calls given
    // the same one share its time.
    return Engine::shared(options)->run(masked(text, excluding), sentenceLengthExcluding, &patternBudget);
}

Analysis analysis(const QString &text, TextRange range, const QList<TextRange> &excluding,
                  const QList<TextRange> &sentenceLengthExcluding, const WritingAidsOptions &options)
{
    // A window reaching outside the text is cut to it rather than read past its end.
    const TextRange window = range.clamped(text.size());
    // The cut-out text counts from zero, so both exclusion lists are moved into the window's
    // coordinates first. Marks and sentences are moved back afterwards: with a window at 100, a
    // mark at 5 returns as 105. The counts hold no positions and need no shift.
    Analysis result = analysis(window.of(text), clipped(excluding, window), clipped(sentenceLengthExcluding, window),
                               options);
    for (WritingAidMark &mark : result.marks)
        mark = mark.shifted(window.location);
    for (WritingAidSentence &sentence : result.sentences)
        sentence = sentence.shifted(window.location);
    return result;
}

QList<WritingAidMark> analyse(const QString &text, const QList<TextRange> &excluding,
                              const QList<TextRange> &sentenceLengthExcluding, const WritingAidsOptions &options)
{
    return analysis(text, excluding, sentenceLengthExcluding, options).marks;
}

QList<WritingAidSentence> sentences(const QString &text, const QList<TextRange> &excluding,
                                    const QList<TextRange> &sentenceLengthExcluding)
{
    return analysis(text, excluding, sentenceLengthExcluding, countingOnly()).sentences;
}

WritingAidReadability readability(const QString &text, const QList<TextRange> &excluding,
                                  const QList<TextRange> &sentenceLengthExcluding)
{
    return analysis(text, excluding, sentenceLengthExcluding, countingOnly()).counts.readability();
}

// Groups neighbouring non-blank lines; headings and list items do not split a block as they do in
// proseUnits. "a", "b", an empty line and "c", joined by line feeds, give the ranges 0 to 3 and 5
// to 6.
QList<TextRange> blocks(const QString &text)
{
    QList<TextRange> found;
    std::optional<TextRange> open;
    const qsizetype count = text.size();
    for (qsizetype lineStart = 0; lineStart < count;) {
        qsizetype contentEnd = lineStart;
        while (contentEnd < count && !TextLines::isLineSeparator(text[contentEnd]))
            ++contentEnd;
        // An empty line passes as well, since all_of is true for an empty range.
        const bool blank = std::all_of(text.begin() + lineStart, text.begin() + contentEnd, isBlankLineUnit);
        if (blank) {
            if (open)
                found.append(*open);
            open.reset();
        } else {
            open = TextRange::fromBounds(open ? open->location : lineStart, contentEnd);
        }
        // Steps at least one unit, so the loop moves on and ends even when the last line has no
        // terminator.
        lineStart = contentEnd + std::max<qsizetype>(1, TextLines::terminatorLength(text, contentEnd, true));
    }
    if (open)
        found.append(*open);
    return found;
}

// Cuts each range to the window and makes it relative to the window's start. With a window from 10
// to 20, a range from 15 to 25 becomes 5 to 10; ranges with no unit inside are dropped.
QList<TextRange> clipped(const QList<TextRange> &ranges, TextRange window)
{
    QList<TextRange> inside;
    for (const TextRange &range : ranges) {
        const std::optional<TextRange> overlap = range.intersection(window);
        if (overlap && overlap->length > 0)
            inside.append(overlap->shifted(-window.location));
    }
    return inside;
}

QSet<WritingAidCategory> unavailableCategories(const WritingAidsWordLists &lists, bool adverbTagging)
{
    QSet<WritingAidCategory> unavailable;
    if (!adverbTagging)
        unavailable.insert(WritingAidCategory::adverb);
    if (!lists.isLoaded) {
        // The passive check is included because irregular participles and its exceptions come from
        // the lists. Repeated words, sentence lengths and the user's patterns work without them.
        unavailable.unite({WritingAidCategory::filler, WritingAidCategory::hedge, WritingAidCategory::redundancy,
                           WritingAidCategory::cliche, WritingAidCategory::complexWord, WritingAidCategory::passive});
    }
    return unavailable;
}

QSet<WritingAidCategory> unavailableCategories()
{
    return unavailableCategories(WritingAidsWordLists::shared(), adverbTaggingAvailable());
}

bool taggerFindsAdverb(const QString &text)
{
    return !LexiconAdverbTagger::shared()->adverbs(text).isEmpty();
}

bool adverbTaggingAvailable()
{
    // Tests the tagger on a sentence that contains a plain adverb. The static keeps the first
    // answer for the life of the process, so a tagger that becomes usable later is not noticed.
    static const bool available = taggerFindsAdverb(QStringLiteral("She walked quickly to the door and smiled."));
    return available;
}

} // namespace WritingAids
