/*
 * Supplies the engine tests with small fixed word lists, a tagger that finds only chosen words,
 * and short ways to build options and an engine. The usual path is optionsWith, then smallEngine,
 * then run, then seen, which reduces the analysis to text and category pairs that can be compared
 * with expected lists.
 */
#pragma once

#include "Shared/WritingAids/AdverbTagger.h"
#include "Shared/WritingAids/Tokenizer.h"
#include "Shared/WritingAids/WritingAidsEngine.h"

#include <memory>

// Word lists of a few entries, so each test sees exactly the phrases it relies on.
inline WritingAidsWordLists smallLists()
{
    WritingAidsWordLists lists;
    lists.fillers = {{"very", {}}, {"really", {}}};
    lists.hedges = {{"I think", {}}};
    // Some entries have replacements and some have none, because the engine's reasons and its
    // phrase index differ between the two.
    lists.redundancies = {{"free gift", {"gift"}}, {"past history", {}}};
    lists.cliches = {{"at the end of the day", {}}};
    lists.complexWords = {{"utilize", {"use", "employ", "apply"}}, {"commence", {}}};
    lists.irregularParticiples = {"written"};
    lists.passiveExceptions = {"tired"};
    lists.isLoaded = true;
    return lists;
}

// Calls exactly the given words adverbs, whatever they look like.
class FakeAdverbTagger final : public AdverbTagger {
public:
    explicit FakeAdverbTagger(QSet<QString> words) : m_words(std::move(words)) {}
    QList<TextRange> adverbs(QStringView text) const override
    {
        QList<TextRange> found;
        for (const Tokenizer::Token &token : Tokenizer::tokens(text, 0, text.size())) {
            // The token is already lower case, so the words given to the constructor must be lower
            // case to match.
            if (m_words.contains(token.lower))
                found.append(TextRange::fromBounds(token.start, token.end));
        }
        return found;
    }

private:
    QSet<QString> m_words;
};

inline WritingAidsOptions optionsWith(QSet<WritingAidCategory> categories, const QString &patterns = {},
                                      const QSet<QString> &ignored = {})
{
    return WritingAidsOptions(std::move(categories), WritingAidsCustomPatterns(patterns), ignored);
}

inline WritingAids::Engine smallEngine(const WritingAidsOptions &options,
                                       std::shared_ptr<const AdverbTagger> tagger = nullptr)
{
    return WritingAids::Engine(options, smallLists(), std::move(tagger));
}

// The marked texts and categories, in order: what most checks compare.
struct MarkSeen {
    QString text;
    WritingAidCategory category;
    bool operator==(const MarkSeen &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print failed comparisons
// readably.
inline void PrintTo(const MarkSeen &mark, std::ostream *os)
{
    *os << '"' << mark.text.toStdString() << "\" " << WritingAidCategories::rawValue(mark.category).toStdString();
}

// Mark ranges index the analysed text, so the caller must pass the same string it gave to run.
inline QList<MarkSeen> seen(const QString &text, const WritingAids::Analysis &analysis)
{
    QList<MarkSeen> marks;
    for (const WritingAidMark &mark : analysis.marks)
        marks.append({mark.range.of(text), mark.category});
    return marks;
}
