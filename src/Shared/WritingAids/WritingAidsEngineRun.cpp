// Running an engine over a text: prose units, sentences, counts and every word-level check.
#include "Shared/WritingAids/WritingAidsEngine.h"

#include "Shared/WritingAids/SentenceBreaks.h"
#include "Shared/WritingAids/Tokenizer.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

namespace WritingAids {

namespace {

using Clock = std::chrono::steady_clock;
using Token = Tokenizer::Token;

// The engine's own step limit (roughly milliseconds) behind the wall-clock check, in case the
// check is not asked often enough. Well above the budget: on a fast machine a tighter one would
// end a search before its wall-clock share is spent and hand the rest to later expressions.
constexpr int regexStepLimit = 250;
// Up to 20 words get no length mark, 21 to 30 count as long, and 31 or more as very long.
constexpr qsizetype longSentenceWords = 21;
constexpr qsizetype veryLongSentenceWords = 31;

// How a line relates to its neighbours: a standalone line is a unit by itself, a blockStart opens
// a unit that plain lines below may continue, and a plain line joins the open unit if there is
// one.
enum class LineKind { standalone, blockStart, plain };

// The user's expressions are the only unbounded cost: together they share the wall time of the
// analysis's pattern budget, and each gets a fixed number of matches per run. The run matches on
// its own copies of the engine's expressions, which share the compiled patterns but carry this
// run's deadline and stop when the analysis is cancelled.
struct RegexBudget {
    // Spent only when the caller passes no budget; otherwise the time reference points at the
    // caller's object.
    PatternBudget own;
    PatternBudget &time;
    // Parallel to regexes and never reset between sentences, so the match limit holds for the
    // whole run.
    std::vector<int> matches;
    // Each interrupt check holds a share of this one value, so writing a new deadline here reaches
    // them all without installing the checks again.
    std::shared_ptr<Clock::time_point> deadline = std::make_shared<Clock::time_point>();
    QList<Regex> regexes;

    RegexBudget(const QList<Regex> &engineRegexes, PatternBudget *shared)
        : time(shared ? *shared : own), matches(engineRegexes.size(), 0)
    {
        for (Regex regex : engineRegexes) {
            // The check keeps the address of the budget, which may be the own member, so the
            // expressions must not be used after this object is gone.
            regex.setInterruptCheck([deadline = deadline, shared = &time] { return Clock::now() >= *deadline || shared->isCancelled(); });
            regex.setTimeLimit(regexStepLimit);
            regexes.append(std::move(regex));
        }
    }
    // A copy would keep its time reference and interrupt checks aimed at the first object's
    // budget.
    RegexBudget(const RegexBudget &) = delete;
    RegexBudget &operator=(const RegexBudget &) = delete;
};

// True when only blanks lie in [from, to).
bool isSpaceOnly(QStringView units, qsizetype from, qsizetype to)
{
    // An empty stretch passes too, so two tokens that touch count as separated by blanks only.
    for (qsizetype at = from; at < to; ++at) {
        if (!Engine::isBlank(units[at].unicode()))
            return false;
    }
    return true;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Judges a line by its first unit after spaces and tabs. "- item" and "12) item" open a block,
// while "-item" and "12 items" are plain, because a bullet needs a space after it and a number
// needs a full stop or bracket.
LineKind lineKind(QStringView units, qsizetype from, qsizetype to)
{
    qsizetype at = from;
    while (at < to && (units[at] == u' ' || units[at] == u'\t'))
        ++at;
    if (at >= to)
        return LineKind::plain;
    const QChar first = units[at];
    if (first == u'#' || first == u'|')
        return LineKind::standalone;
    if (first == u'>')
        return LineKind::blockStart;
    if ((first == u'-' || first == u'*' || first == u'+') && at + 1 < to && units[at + 1] == u' ')
        return LineKind::blockStart;
    if (isAsciiDigit(first)) {
        qsizetype end = at;
        while (end < to && isAsciiDigit(units[end]))
            ++end;
        // The bound is tested first because the digits may run to the end of the line.
        if (end < to && (units[end] == u'.' || units[end] == u')'))
            return LineKind::blockStart;
    }
    return LineKind::plain;
}

// Paragraphs, list items, quotation lines, headings and table rows: the stretches that sentences
// never cross.
QList<TextRange> proseUnits(QStringView units)
{
    // Walks the text line by line with at most one unit open. "# A", "b", "c" on three lines gives
    // two units: the heading alone, since the line after a standalone one starts afresh, and then
    // "b" and "c" together.
    QList<TextRange> found;
    std::optional<TextRange> open;
    bool previousStandalone = false;
    const qsizetype count = units.size();
    for (qsizetype lineStart = 0; lineStart < count;) {
        qsizetype contentEnd = lineStart;
        while (contentEnd < count && units[contentEnd] != u'\n' && units[contentEnd] != u'\r')
            ++contentEnd;
        qsizetype next = contentEnd;
        // A carriage return with its line feed is one terminator. Taken as two, it would show an
        // empty line between them and end the paragraph at each line.
        if (next < count)
            next += (units[next] == u'\r' && next + 1 < count && units[next + 1] == u'\n') ? 2 : 1;

        // A line with no content at all leaves this true and so ends the open unit as well.
        bool blank = true;
        for (qsizetype at = lineStart; at < contentEnd && blank; ++at)
            blank = units[at] == u' ' || units[at] == u'\t';
        if (blank) {
            if (open)
                found.append(*open);
            open.reset();
            previousStandalone = false;
        } else {
            const LineKind kind = lineKind(units, lineStart, contentEnd);
            if (kind != LineKind::plain || previousStandalone || !open) {
                if (open)
                    found.append(*open);
                open = TextRange::fromBounds(lineStart, contentEnd);
            } else {
                // The unit grows from its first line to the end of this one, so it contains the
                // line breaks in between; analyseUnit turns them into spaces in its own copy.
                open = TextRange::fromBounds(open->location, contentEnd);
            }
            previousStandalone = kind == LineKind::standalone;
        }
        lineStart = next;
    }
    if (open)
        found.append(*open);
    return found;
}

// Builds the text shown with a phrase mark. For a complex word at most two replacements appear:
// from "use", "apply" and "employ" the reader sees “use or apply”. The constructor admits no
// complex word without replacements, so the quotes are not left empty.
QString reasonFor(const Engine::Entry &entry)
{
    switch (entry.category) {
    case WritingAidCategory::filler:
        return QStringLiteral("Filler: the sentence may not need it");
    case WritingAidCategory::hedge:
        return QStringLiteral("Hedge: softens what you are saying");
    case WritingAidCategory::redundancy:
        if (entry.replacements.isEmpty())
            return QStringLiteral("Redundant");
        return u"Redundant: “"_qs + entry.replacements.first() + u"” says it"_qs;
    case WritingAidCategory::cliche:
        return QStringLiteral("Cliché");
    case WritingAidCategory::complexWord:
        return u"Complex: try “"_qs + entry.replacements.mid(0, 2).join(u" or "_qs) + u"”"_qs;
    case WritingAidCategory::custom:
        return QStringLiteral("Your pattern");
    default:
        return WritingAidCategories::title(entry.category);
    }
}

// Both ends are inclusive, unlike the half-open text ranges: from 4 to 6 joins three tokens. The
// result has the form of Entry::key(), which lets it be looked up among the suppressed keys.
QString joinedLower(const QList<Token> &tokens, qsizetype from, qsizetype to)
{
    QString key;
    for (qsizetype i = from; i <= to; ++i) {
        if (i > from)
            key.append(u' ');
        key.append(tokens[i].lower);
    }
    return key;
}

// One sentence's word-level checks. Earlier checks claim their units first, so a later mark that
// would overlap one is refused.
class SentenceMarks {
public:
    // Sentence and token positions count from the start of the whole text. Apart from the
    // sentence, the arguments are kept as references and must outlive this object.
    SentenceMarks(const Engine &engine, const QString &units, TextRange sentence, const QList<Token> &tokens,
                  const QSet<qsizetype> &adverbStarts, RegexBudget &budget, QList<WritingAidMark> &marks)
        : m_engine(engine), m_units(units), m_sentence(sentence), m_tokens(tokens), m_adverbStarts(adverbStarts),
          m_budget(budget), m_marks(marks), m_claimed(size_t(sentence.length), false)
    {
    }

    // The order of the calls is the precedence: the user's expressions, phrases, passives,
    // repeated words, adverbs. Phrases need no category test here because the index holds only
    // entries of enabled categories.
    void find()
    {
        const QSet<WritingAidCategory> &categories = m_engine.categories();
        if (!m_budget.regexes.isEmpty())
            customExpressions();
        phrases();
        if (categories.contains(WritingAidCategory::passive))
            passive();
        if (categories.contains(WritingAidCategory::repeatedWord))
            repeatedWords();
        if (categories.contains(WritingAidCategory::adverb) && !m_adverbStarts.isEmpty())
            adverbs();
    }

private:
    // Units outside the sentence have no flag and count as free.
    bool isClaimed(TextRange range) const
    {
        for (qsizetype at = range.location; at < range.end(); ++at) {
            const qsizetype index = at - m_sentence.location;
            if (index >= 0 && index < qsizetype(m_claimed.size()) && m_claimed[size_t(index)])
                return true;
        }
        return false;
    }

    // Claims the range and appends the mark without testing for an overlap, so callers ask
    // isClaimed first.
    void place(TextRange range, WritingAidCategory category, const QString &reason, std::optional<QString> suggestion,
               const QString &key)
    {
        for (qsizetype at = range.location; at < range.end(); ++at) {
            const qsizetype index = at - m_sentence.location;
            if (index >= 0 && index < qsizetype(m_claimed.size()))
                m_claimed[size_t(index)] = true;
        }
        m_marks.append({range, category, reason, std::move(suggestion), m_sentence, key});
    }

    void customExpressions()
    {
        // Expressions see one sentence at a time, so a match cannot cross into the next, and match
        // positions count from the start of the sentence.
        const QString text = m_sentence.of(m_units);
        for (qsizetype i = 0; i < m_budget.regexes.size(); ++i) {
            // Time is shared by all expressions, so running out ends the whole check; reaching the
            // match limit below only skips the one expression.
            if (m_budget.time.isSpent() || m_budget.time.isCancelled())
                return;
            int &count = m_budget.matches[size_t(i)];
            if (count >= WritingAidsCustomPatterns::maximumMatchesPerParagraph)
                continue;
            // The deadline has to be set before the search starts, since the interrupt check reads
            // it. With 40 ms left in the budget, this expression may search until 40 ms from now.
            const Clock::time_point started = Clock::now();
            *m_budget.deadline = started + m_budget.time.left();
            m_budget.regexes[i].forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
                // Time also passes in this callback between searches, so the deadline is tested
                // here as well.
                if (Clock::now() >= *m_budget.deadline)
                    return false;
                // Counted before the tests below, so empty, overlapping and ignored matches use up
                // the limit too.
                ++count;
                const bool more = count < WritingAidsCustomPatterns::maximumMatchesPerParagraph;
                const TextRange found = match.range();
                if (found.isEmpty())
                    return more;
                // A match at 5 in a sentence that starts at 100 becomes 105 in the text.
                const TextRange range = found.shifted(m_sentence.location);
                // A match that holds no word token, such as one of punctuation alone, gets no
                // mark.
                if (isClaimed(range) || Tokenizer::tokens(m_units, range.location, range.end()).isEmpty())
                    return more;
                const QString key = normalisedKey(found.of(text));
                if (m_engine.options().ignored.contains(key))
                    return more;
                place(range, WritingAidCategory::custom, QStringLiteral("Your pattern"), std::nullopt, key);
                return more;
            });
            // The time is charged whether the search finished, was stopped or found nothing; the
            // next expression gets what remains.
            m_budget.time.spend(Clock::now() - started);
        }
    }

    // Scans from left to right and takes the first entry that fits at each word. A placed mark
    // skips all its words, so phrase marks do not overlap; with no match, or a refused one, the
    // scan moves on by one word.
    void phrases()
    {
        const QHash<QString, QList<Engine::Entry>> &index = m_engine.byFirstToken();
        const qsizetype k = m_tokens.size();
        for (qsizetype p = 0; p < k;) {
            const auto group = index.constFind(m_tokens[p].lower);
            const Engine::Entry *matched = nullptr;
            if (group != index.constEnd()) {
                for (const Engine::Entry &entry : *group) {
                    if (matches(entry, p)) {
                        matched = &entry;
                        break;
                    }
                }
            }
            if (!matched) {
                ++p;
                continue;
            }
            const qsizetype m = matched->tokens.size();
            const TextRange range = TextRange::fromBounds(m_tokens[p].start, m_tokens[p + m - 1].end);
            const QString key = matched->key();
            const bool custom = matched->category == WritingAidCategory::custom;
            const bool ignored = custom ? m_engine.options().ignored.contains(key) : m_engine.suppressed().contains(key);
            // A refused match does not fall back to shorter entries under the same first word.
            if (isClaimed(range) || ignored) {
                ++p;
                continue;
            }
            std::optional<QString> suggestion;
            // Only complex words offer a suggestion; a redundancy names its replacement in the
            // reason alone.
            if (matched->category == WritingAidCategory::complexWord)
                suggestion = matched->replacements.mid(0, 2).join(u" or "_qs);
            place(range, matched->category, reasonFor(*matched), suggestion, key);
            p += m;
        }
    }

    // The first token is already equal through the index lookup, so comparison starts at the
    // second. Gaps must agree too: "in order, to" has "," where the phrase "in order to" has an
    // empty gap, and does not match.
    bool matches(const Engine::Entry &entry, qsizetype p) const
    {
        const qsizetype m = entry.tokens.size();
        // Keeps the token accesses below within the sentence when the phrase is longer than what
        // is left of it.
        if (p + m > m_tokens.size())
            return false;
        for (qsizetype j = 1; j < m; ++j) {
            if (m_tokens[p + j].lower != entry.tokens[j])
                return false;
            if (Engine::gap(m_units, m_tokens[p + j - 1].end, m_tokens[p + j].start) != entry.gaps[j - 1])
                return false;
        }
        return true;
    }

    // False for the last token, so a caller that gets true may read token i + 1.
    bool followsWithBlanksOnly(qsizetype i) const
    {
        return i + 1 < m_tokens.size() && isSpaceOnly(m_units, m_tokens[i].end, m_tokens[i + 1].start);
    }

    void passive()
    {
        for (qsizetype p = 0; p < m_tokens.size(); ++p) {
            if (!Engine::beForms().contains(m_tokens[p].lower) || !followsWithBlanksOnly(p))
                continue;
            // In "was quickly opened" the candidate moves from "quickly" to "opened", and the mark
            // covers all three words. The move happens only when another token follows, so the
            // index stays in range.
            qsizetype candidate = p + 1;
            // One adverb may stand between the verb and the participle.
            if (m_tokens[candidate].lower.endsWith(u"ly") && followsWithBlanksOnly(candidate))
                candidate = p + 2;
            const QString &word = m_tokens[candidate].lower;
            // The length test keeps three-letter words such as "red" and "bed" from passing as
            // regular participles; irregular ones come from the word list.
            const bool participle = (word.size() > 3 && word.endsWith(u"ed")) || m_engine.participles().contains(word);
            if (!participle || m_engine.passiveExceptions().contains(word))
                continue;
            const TextRange range = TextRange::fromBounds(m_tokens[p].start, m_tokens[candidate].end);
            const QString key = joinedLower(m_tokens, p, candidate);
            if (isClaimed(range) || m_engine.suppressed().contains(key))
                continue;
            place(range, WritingAidCategory::passive, QStringLiteral("Possible passive voice"), std::nullopt, key);
        }
    }

    // Marks only the second word of a pair, so "the the the" gets two marks, on the second and the
    // third. Numbers repeated without a letter, as in "10 10", and pairs with punctuation between
    // them are passed over.
    void repeatedWords()
    {
        for (qsizetype i = 0; i + 1 < m_tokens.size(); ++i) {
            const Token &first = m_tokens[i];
            const Token &second = m_tokens[i + 1];
            if (!first.hasLetter || first.lower != second.lower || !isSpaceOnly(m_units, first.end, second.start))
                continue;
            const TextRange range = TextRange::fromBounds(second.start, second.end);
            if (isClaimed(range) || m_engine.suppressed().contains(second.lower))
                continue;
            place(range, WritingAidCategory::repeatedWord, u"“"_qs + second.lower + u"” twice in a row"_qs, std::nullopt,
                  second.lower);
        }
    }

    // Tagger and spelling must agree: the token has to start where the tagger found an adverb, end
    // in "ly" and have at least four units, which leaves out "fly".
    void adverbs()
    {
        for (const Token &token : m_tokens) {
            if (!m_adverbStarts.contains(token.start) || token.lower.size() < 4 || !token.lower.endsWith(u"ly")
                || Engine::adverbExceptions().contains(token.lower))
                continue;
            const TextRange range = TextRange::fromBounds(token.start, token.end);
            if (isClaimed(range) || m_engine.suppressed().contains(token.lower))
                continue;
            place(range, WritingAidCategory::adverb, QStringLiteral("Adverb"), std::nullopt, token.lower);
        }
    }

    const Engine &m_engine;
    const QString &m_units;
    const TextRange m_sentence;
    const QList<Token> &m_tokens;
    const QSet<qsizetype> &m_adverbStarts;
    RegexBudget &m_budget;
    QList<WritingAidMark> &m_marks;
    // One flag for each unit of the sentence, indexed by text position minus the sentence's start.
    std::vector<bool> m_claimed;
};

void analyseUnit(const Engine &engine, TextRange unit, const QString &units,
                 const QList<TextRange> &sentenceLengthExcluding, RegexBudget &budget, Analysis &into)
{
    // Tokens are read from the full text and carry its positions, while sentence breaks and the
    // tagger work on unitText and count from the unit's start; unit.location is added to bring
    // them together.
    const QList<Token> tokens = Tokenizer::tokens(units, unit.location, unit.end());
    if (tokens.isEmpty())
        return;
    // Line breaks inside a paragraph must not end sentences; as spaces they keep every offset.
    QString unitText = unit.of(units);
    for (QChar &c : unitText) {
        if (c == u'\n' || c == u'\r')
            c = u' ';
    }
    QList<TextRange> sentences = SentenceBreaks::ranges(unitText);
    // Without any break found, the whole unit is treated as one sentence, so its words are still
    // counted and checked.
    if (sentences.isEmpty())
        sentences.append(TextRange(0, unitText.size()));

    QSet<qsizetype> adverbStarts;
    if (engine.categories().contains(WritingAidCategory::adverb) && engine.adverbTagger()) {
        for (const TextRange &word : engine.adverbTagger()->adverbs(unitText))
            adverbStarts.insert(unit.location + word.location);
    }

    // Both length marks hang on the longSentence category; the very long kind is chosen below by
    // word count.
    const bool lengthMarks = engine.categories().contains(WritingAidCategory::longSentence);
    // Runs on across the sentences, so each token goes to one sentence at most. A token belongs to
    // the sentence in which it starts, even if it ends beyond it.
    qsizetype nextToken = 0;
    for (const TextRange &relative : sentences) {
        const qsizetype s = unit.location + relative.location;
        const qsizetype end = s + relative.length;
        qsizetype trimmedEnd = end;
        // The trim stops at a no-break space, although isBlank counts it as a blank.
        while (trimmedEnd > s && Engine::isBlank(units[trimmedEnd - 1].unicode()) && units[trimmedEnd - 1] != u'\u00A0')
            --trimmedEnd;

        QList<Token> own;
        while (nextToken < tokens.size() && tokens[nextToken].start < end)
            own.append(tokens[nextToken++]);
        if (own.isEmpty())
            continue;
        // Starts at the first word, leaving out a list marker, and keeps closing punctuation. For
        // "- Go now. " the words span 2 to 8 and the trimmed end is 9, so the range is 2 to 9. The
        // maximum covers a last token that reaches past the sentence.
        const TextRange range = TextRange::fromBounds(own.first().start, std::max(own.last().end, trimmedEnd));

        const bool excluded = std::any_of(sentenceLengthExcluding.begin(), sentenceLengthExcluding.end(),
                                          [&](const TextRange &other) { return range.intersects(other); });
        if (!excluded) {
            const qsizetype words = own.size();
            into.sentences.append({range, words});
            qsizetype letters = 0;
            for (const Token &token : own)
                letters += token.letters;
            into.counts = into.counts + WritingAidCounts{letters, words, 1};
            if (lengthMarks && words >= longSentenceWords) {
                const bool veryLong = words >= veryLongSentenceWords;
                // Appended directly and not through place(), so a length mark claims nothing and
                // word marks can lie inside it.
                into.marks.append({range, veryLong ? WritingAidCategory::veryLongSentence : WritingAidCategory::longSentence,
                                   (veryLong ? u"Very long"_qs : u"Long"_qs) + u" sentence: "_qs
                                       + QString::number(words) + u" words"_qs,
                                   std::nullopt, range, QString()});
            }
        }
        SentenceMarks(engine, units, range, own, adverbStarts, budget, into.marks).find();
    }
}

} // namespace

Analysis Engine::run(const QString &units, const QList<TextRange> &sentenceLengthExcluding, PatternBudget *patternBudget) const
{
    Analysis analysis;
    // One budget serves all units of the text, so time and matches used in an early paragraph are
    // missing in later ones.
    RegexBudget budget(m_regexes, patternBudget);
    for (const TextRange &unit : proseUnits(units))
        analyseUnit(*this, unit, units, sentenceLengthExcluding, budget, analysis);
    // Ordered through their indices: marks at one location keep the order they were made in.
    std::vector<qsizetype> order(size_t(analysis.marks.size()));
    std::iota(order.begin(), order.end(), 0);
    // The comparison reads the marks in place, so they are moved out only after sorting. A length
    // mark is made before its sentence's word marks and therefore stays ahead of one that starts
    // at the same position.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return analysis.marks[a].range.location < analysis.marks[b].range.location;
    });
    QList<WritingAidMark> sorted;
    sorted.reserve(analysis.marks.size());
    for (qsizetype index : order)
        sorted.append(std::move(analysis.marks[index]));
    analysis.marks = std::move(sorted);
    return analysis;
}

} // namespace WritingAids
