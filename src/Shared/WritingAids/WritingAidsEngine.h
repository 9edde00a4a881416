#pragma once

#include "Shared/WritingAids/AdverbTagger.h"
#include "Shared/WritingAids/WritingAids.h"
#include "Shared/WritingAids/WritingAidsOptions.h"
#include "Shared/WritingAids/WritingAidsWordLists.h"
#include "TovelCore/Support/Regex.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace WritingAids {

// Everything an analysis needs that depends only on the options and the word lists, prepared once:
// building it tokenises every list phrase, so one engine is cached while the options stay equal.
// Immutable after construction; any number of threads may run it at once.
class Engine {
public:
    // One phrase to look for.
    struct Entry {
        // The lower texts of the phrase's word tokens; never empty.
        QStringList tokens;
        // Between neighbouring tokens: the characters in between without blanks ("" for a space,
        // "," for a comma and a space).
        QStringList gaps;
        WritingAidCategory category = WritingAidCategory::filler;
        QStringList replacements;

        QString key() const { return tokens.join(u' '); }
        bool operator==(const Entry &) const = default;
    };

    // Forms of "be" that open a passive.
    static const QSet<QString> &beForms();
    // Words ending in "ly" never marked as adverbs.
    static const QSet<QString> &adverbExceptions();

    // Without a tagger the adverb check finds nothing.
    Engine(const WritingAidsOptions &options, const WritingAidsWordLists &lists,
           std::shared_ptr<const AdverbTagger> adverbTagger = nullptr);

    // The engine for these options: the cached one while the options stay equal, otherwise a new
    // one over the shared word lists, which replaces it in the cache.
    static std::shared_ptr<const Engine> shared(const WritingAidsOptions &options);

    // Tab, line feed, carriage return, space and no-break space: what separates words without
    // meaning anything.
    static bool isBlank(char16_t unit)
    {
        return unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u' ' || unit == u'\u00A0';
    }
    // The units in [from, to) without blanks: what must agree between two words of a phrase.
    static QString gap(QStringView units, qsizetype from, qsizetype to);

    // The phrase as an entry; absent when it has no word token.
    static std::optional<Entry> entry(const QString &text, WritingAidCategory category, const QStringList &replacements);

    // Analyses `units` (excluded stretches already blanked). Sentences that intersect a range of
    // `sentenceLengthExcluding` are neither counted nor length-marked, but keep their word marks.
    // The user's patterns spend `patternBudget`, shared with the other pieces of one analysis;
    // without one, this run has a budget of its own.
    Analysis run(const QString &units, const QList<TextRange> &sentenceLengthExcluding, PatternBudget *patternBudget = nullptr) const;

    const WritingAidsOptions &options() const { return m_options; }
    const QSet<WritingAidCategory> &categories() const { return m_categories; }
    const QHash<QString, QList<Entry>> &byFirstToken() const { return m_byFirstToken; }
    const QList<Regex> &regexes() const { return m_regexes; }
    const QSet<QString> &participles() const { return m_participles; }
    const QSet<QString> &passiveExceptions() const { return m_passiveExceptions; }
    const QSet<QString> &suppressed() const { return m_suppressed; }
    const std::shared_ptr<const AdverbTagger> &adverbTagger() const { return m_adverbTagger; }

private:
    WritingAidsOptions m_options;
    QSet<WritingAidCategory> m_categories;
    QHash<QString, QList<Entry>> m_byFirstToken;
    QList<Regex> m_regexes;
    QSet<QString> m_participles;
    QSet<QString> m_passiveExceptions;
    QSet<QString> m_suppressed;
    std::shared_ptr<const AdverbTagger> m_adverbTagger;
};

} // namespace WritingAids
