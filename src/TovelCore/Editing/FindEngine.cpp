/*
 * Finds a literal or regex query in a text and builds the replacements for what was found. A
 * search is first clipped to the optional range, then run as literal or regex, and last filtered
 * for whole words. Replacing all starts from that list and searches each regex match again to fill
 * in its template. Regex work runs against a time budget, and both the search and replacing all
 * report a failure instead of a partial result when a limit is hit.
 */
#include "TovelCore/Editing/FindEngine.h"
#include "TovelCore/Support/LetterMarkOrNumber.h"

#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/FoldedText.h"
#include "TovelCore/Support/Regex.h"

#include <QTextBoundaryFinder>

namespace FindEngine {

namespace {

// Lookarounds and word boundaries may see the text outside the searched range, and "^" and "$" do
// not match at its edges merely because the search stops there. Searching a part of the text thus
// judges each place as a search of the whole would.
constexpr Regex::MatchingOptions searchBounds = Regex::WithTransparentBounds | Regex::WithoutAnchoringBounds;

Regex compiled(const QString &query, const FindOptions &options)
{
    Regex::Options flags = Regex::MultiLine;
    if (!options.matchCase)
        flags |= Regex::CaseInsensitive;
    return Regex(query, flags);
}

// Stops the regex's searches once the time budget has passed on `clock`, counted from now.
class Deadline {
public:
    Deadline(Regex &regex, const Clock &clock) : m_clock(clock), m_deadline(clock.monotonicMs() + timeBudgetMs)
    {
        // The callback holds `this`, so the object has to stay in place while the regex searches.
        regex.setInterruptCheck([this] {
            // Once set, the flag stays set, so a caller can tell afterwards that a missing match
            // came from the interruption.
            if (passed())
                m_fired = true;
            return m_fired;
        });
    }
    bool passed() const { return m_clock.monotonicMs() > m_deadline; }
    bool fired() const { return m_fired; }

private:
    const Clock &m_clock;
    qint64 m_deadline;
    bool m_fired = false;
};

QList<TextRange> literalMatches(const QString &query, const QString &text, TextRange range, bool matchCase)
{
    QList<TextRange> found;
    if (matchCase) {
        // Cutting the view at the range's end keeps a match from running past it.
        const QStringView haystack = QStringView(text).left(range.end());
        qsizetype from = range.location;
        // The sizes are signed, so a query longer than the range makes the limit fall below `from`
        // and the loop does not run.
        while (from <= range.end() - query.size()) {
            const qsizetype at = haystack.indexOf(query, from, Qt::CaseSensitive);
            if (at < 0)
                break;
            found.append(TextRange(at, query.size()));
            // Goes on behind the match, so matches do not overlap: "aa" in "aaaa" gives 0 to 2 and
            // 2 to 4.
            from = at + query.size();
        }
        return found;
    }
    // Without case, diacritics are ignored too; the folded copy maps matches back to the text.
    const QString needle = FoldedText::folded(query, FoldedText::Marks::ignored);
    // Folded with the same setting as the needle, or the two could not be compared.
    const FoldedText folded(text, range, FoldedText::Marks::ignored);
    qsizetype from = 0;
    while (const std::optional<TextRange> match = folded.find(needle, from)) {
        found.append(folded.originalRange(*match));
        // Counts in the folded copy, whose offsets may differ from those of the text.
        from = match->end();
    }
    return found;
}

// ---- Whole words ---------------------------------------------------------------------------------

bool isWordCharacter(char32_t cp)
{
    return cp == U'_' || isLetterMarkOrNumber(cp);
}

char32_t codePointAt(const QString &text, qsizetype index)
{
    const QChar c = text.at(index);
    // A surrogate without its partner falls through and is returned as its own value.
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    return c.unicode();
}

// Keeps the matches whose neighbouring characters, whole user-perceived characters read by their
// first code point, are not word characters.
QList<TextRange> wholeWordsOnly(const QList<TextRange> &ranges, const QString &text)
{
    if (ranges.isEmpty())
        return ranges;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // Finds the start of the user-perceived character that holds a unit. If the unit is a
    // combining accent after "e", this steps back to the "e", so the letter is what gets judged.
    const auto characterStart = [&](qsizetype unit) {
        graphemes.setPosition(unit);
        if (!graphemes.isAtBoundary())
            graphemes.toPreviousBoundary();
        return std::max<qsizetype>(graphemes.position(), 0);
    };
    QList<TextRange> kept;
    for (const TextRange &range : ranges) {
        // The unit before the match may be a low surrogate or a combining mark, hence the step to
        // the character's start. "cat" is dropped in "concat" and in "cats" but kept in "cat.".
        if (range.location > 0 && isWordCharacter(codePointAt(text, characterStart(range.location - 1))))
            continue;
        if (range.end() < text.size() && isWordCharacter(codePointAt(text, characterStart(range.end()))))
            continue;
        kept.append(range);
    }
    return kept;
}

// The expansion of the template for the match at exactly `range`; absent when the search for it
// ran out of time.
std::optional<QString> expanded(Regex &regex, TextRange range, const QString &text, const QString &replacementTemplate)
{
    // Each expansion gets a time budget of its own.
    Deadline deadline(regex, SystemClock::instance());
    // The list of matches keeps only ranges, so the search is repeated to get the groups. If it
    // does not land on exactly the same range, the template is inserted as written.
    const auto match = regex.firstMatch(text, range, searchBounds);
    if (deadline.fired())
        return std::nullopt;
    if (match && match->range() == range)
        return regex.expandTemplate(*match, text, replacementTemplate);
    return replacementTemplate;
}

} // namespace

MatchesResult matches(const QString &query, const QString &text, const FindOptions &options,
                      std::optional<TextRange> within)
{
    return matches(query, text, options, within, SystemClock::instance());
}

MatchesResult matches(const QString &query, const QString &text, const FindOptions &options,
                      std::optional<TextRange> within, const Clock &clock)
{
    if (query.isEmpty())
        return QList<TextRange>();
    TextRange range(0, text.size());
    if (within) {
        // An empty, negative or outside range counts as nothing found, not as a failure.
        if (within->isEmpty() || within->location < 0 || within->length < 0)
            return QList<TextRange>();
        const auto overlap = within->intersection(range);
        if (!overlap || overlap->isEmpty())
            return QList<TextRange>();
        range = *overlap;
    }

    QList<TextRange> found;
    if (!options.regex) {
        found = literalMatches(query, text, range, options.matchCase);
    } else {
        Regex regex = compiled(query, options);
        if (!regex.isValid())
            return Failure::invalidPattern;
        Deadline deadline(regex, clock);
        bool stopped = false;
        const bool finished = regex.forEachMatch(text, range, searchBounds, [&](const Regex::Match &match) {
            // Checked before the match is added, so exactly `matchLimit` matches still succeed;
            // one more call, even for an empty match, ends in a failure.
            if (deadline.passed() || found.size() >= matchLimit) {
                stopped = true;
                return false;
            }
            // A pattern such as "a*" also matches between characters, and such empty matches are
            // not reported.
            if (!match.range().isEmpty())
                found.append(match.range());
            return true;
        });
        if (stopped || !finished)
            return Failure::limitExceeded;
    }
    // Runs after the search, so the match limit applies to the regex matches before this filter.
    if (options.wholeWord)
        found = wholeWordsOnly(found, text);
    return found;
}

QString replacement(TextRange range, const QString &text, const QString &query, const QString &replacementTemplate,
                    const FindOptions &options)
{
    if (!options.regex)
        return replacementTemplate;
    Regex regex = compiled(query, options);
    if (!regex.isValid())
        return replacementTemplate;
    // Running out of time falls back to the raw template here, while replacingAll gives up with a
    // failure.
    return expanded(regex, range, text, replacementTemplate).value_or(replacementTemplate);
}

ReplaceAllOutcome replacingAll(const QString &query, const QString &replacementTemplate, const QString &text,
                               const FindOptions &options, std::optional<TextRange> within)
{
    const MatchesResult found = matches(query, text, options, within);
    if (const Failure *failure = std::get_if<Failure>(&found))
        return *failure;
    const QList<TextRange> &ranges = std::get<QList<TextRange>>(found);

    std::optional<Regex> regex;
    // Compiled once and reused for all matches.
    if (options.regex)
        regex = compiled(query, options);
    QString result = text;
    // From the last match back, so that the earlier ranges stay where they were.
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        QString piece = replacementTemplate;
        if (regex && regex->isValid()) {
            // Expands against the untouched `text`, not `result`, so groups and lookarounds see
            // the same surroundings as the first search did.
            const auto expansion = expanded(*regex, *it, text, replacementTemplate);
            // One expansion that runs out of time abandons the whole replacement; only the local
            // copy has been changed by then.
            if (!expansion)
                return Failure::limitExceeded;
            piece = *expansion;
        }
        result.replace(it->location, it->length, piece);
    }
    return ReplaceAllResult{result, ranges.size()};
}

QString escapedPattern(const QString &text)
{
    return Regex::escapedPattern(text);
}

} // namespace FindEngine
