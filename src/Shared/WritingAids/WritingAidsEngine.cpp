/*
 * Prepares, once per set of options, what a later run over a text looks things up in. The
 * constructor turns word-list and user phrases into entries of lower-cased tokens and gaps, drops
 * duplicates, indexes them by first token and compiles the user's expressions. Text and phrases
 * must be cut up by the same tokeniser and the same gap function, or they stop matching. The cache
 * has one slot behind a mutex, so callers that alternate between two sets of options build a new
 * engine each time.
 */
#include "Shared/WritingAids/WritingAidsEngine.h"

#include "Shared/WritingAids/Tokenizer.h"

#include <algorithm>
#include <mutex>

namespace WritingAids {

QString Engine::gap(QStringView units, qsizetype from, qsizetype to)
{
    QString gap;
    for (qsizetype at = from; at < to; ++at) {
        // Surrogate units are dropped with the blanks.
        const char16_t unit = units[at].unicode();
        if (!isBlank(unit) && !QChar::isSurrogate(unit))
            gap.append(QChar(unit));
    }
    return gap;
}

const QSet<QString> &Engine::beForms()
{
    static const QSet<QString> forms{"am", "are", "is", "was", "were", "be", "being", "been"};
    return forms;
}

const QSet<QString> &Engine::adverbExceptions()
{
    static const QSet<QString> words{"only", "early", "daily", "weekly", "monthly", "yearly", "hourly", "nightly"};
    return words;
}

std::optional<Engine::Entry> Engine::entry(const QString &text, WritingAidCategory category, const QStringList &replacements)
{
    // A phrase of n word tokens yields n - 1 gaps, and a single word yields none; the matcher
    // relies on this when it reads gaps[j - 1].
    const QList<Tokenizer::Token> tokens = Tokenizer::tokens(text, 0, text.size());
    if (tokens.isEmpty())
        return std::nullopt;
    Entry made;
    made.category = category;
    made.replacements = replacements;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (i > 0)
            made.gaps.append(gap(text, tokens[i - 1].end, tokens[i].start));
        made.tokens.append(tokens[i].lower);
    }
    return made;
}

Engine::Engine(const WritingAidsOptions &options, const WritingAidsWordLists &lists,
               std::shared_ptr<const AdverbTagger> adverbTagger)
    : m_options(options), m_adverbTagger(std::move(adverbTagger))
{
    for (WritingAidCategory category : options.categories)
        m_categories.insert(WritingAidCategories::setting(category));
    // The user's own patterns work whenever they wrote any, whatever the switches say.
    if (!options.custom.isEmpty())
        m_categories.insert(WritingAidCategory::custom);

    // Earlier groups win a phrase that several lists hold; within a list the first occurrence.
    QList<Entry> entries;
    // Keys join the tokens without their gaps, so "well, then" and "well then" count as one phrase
    // and the first one gathered stays.
    QSet<QString> keys;
    const auto gather = [&](WritingAidCategory category, const QList<WritingAidsWordLists::Phrase> &phrases,
                            bool needsReplacement) {
        // A switched-off group claims no keys, so a phrase it shares with a later group is still
        // found under that later one.
        if (!m_categories.contains(category))
            return;
        for (const WritingAidsWordLists::Phrase &phrase : phrases) {
            // Complex words need a replacement because their reason and suggestion are built from
            // it.
            if (needsReplacement && phrase.replacements.isEmpty())
                continue;
            std::optional<Entry> made = entry(phrase.text, category, phrase.replacements);
            if (!made)
                continue;
            const QString key = made->key();
            if (keys.contains(key))
                continue;
            keys.insert(key);
            entries.append(std::move(*made));
        }
    };
    QList<WritingAidsWordLists::Phrase> customPhrases;
    for (const QString &phrase : options.custom.phrases)
        customPhrases.append({phrase, {}});
    gather(WritingAidCategory::custom, customPhrases, false);
    gather(WritingAidCategory::redundancy, lists.redundancies, false);
    gather(WritingAidCategory::cliche, lists.cliches, false);
    gather(WritingAidCategory::complexWord, lists.complexWords, true);
    gather(WritingAidCategory::filler, lists.fillers, false);
    gather(WritingAidCategory::hedge, lists.hedges, false);

    for (Entry &made : entries)
        m_byFirstToken[made.tokens.first()].append(std::move(made));
    // The longest phrase under a word is tried first; equal lengths keep the gathering order.
    for (QList<Entry> &group : m_byFirstToken) {
        // The matcher stops at the first entry that fits, so "in order" placed before "in order
        // to" would hide the longer phrase.
        std::stable_sort(group.begin(), group.end(),
                         [](const Entry &a, const Entry &b) { return a.tokens.size() > b.tokens.size(); });
    }

    if (m_categories.contains(WritingAidCategory::custom)) {
        for (const QString &source : options.custom.regexSources) {
            Regex regex(source, Regex::CaseInsensitive);
            // An expression that does not compile is left out silently, so positions in m_regexes
            // need not agree with those in regexSources.
            if (regex.isValid())
                m_regexes.append(std::move(regex));
        }
    }
    m_participles = lists.irregularParticiples;
    m_passiveExceptions = lists.passiveExceptions;
    // Custom matches are tested against options.ignored alone, so the user's exceptions silence
    // the built-in word checks but not the user's own patterns.
    m_suppressed = options.ignored + options.custom.exceptions;
}

std::shared_ptr<const Engine> Engine::shared(const WritingAidsOptions &options)
{
    static std::mutex cacheLock;
    static std::shared_ptr<const Engine> cached;
    // The lock is held while building, so simultaneous callers wait for one engine. A run holding
    // a replaced engine keeps it alive through its own pointer.
    const std::lock_guard<std::mutex> lock(cacheLock);
    if (cached && cached->options() == options)
        return cached;
    cached = std::make_shared<const Engine>(options, WritingAidsWordLists::shared(),
                                            adverbTaggingAvailable() ? LexiconAdverbTagger::shared() : nullptr);
    return cached;
}

} // namespace WritingAids
