#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QSet>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

// Finds the words of a text that are adverbs. Implementations are immutable once made, so one
// tagger serves every analysis thread.
class AdverbTagger {
public:
    virtual ~AdverbTagger() = default;
    // The ranges of the words classed as adverbs, in text order. Words are the text's word
    // segments that hold a letter or digit; punctuation and white space are never words.
    virtual QList<TextRange> adverbs(QStringView text) const = 0;
};

// Tags a word as an adverb when its lower-case form is in a fixed lexicon.
class LexiconAdverbTagger final : public AdverbTagger {
public:
    explicit LexiconAdverbTagger(QSet<QString> lexicon) : m_lexicon(std::move(lexicon)) {}

    QList<TextRange> adverbs(QStringView text) const override;

    // "WordLists/adverbs.txt" of a bundle, one word a line; empty when the file is missing.
    static QSet<QString> loadLexicon(const std::optional<QString> &bundle);
    // The tagger over the located bundle's lexicon, made once and kept for the process.
    static std::shared_ptr<const AdverbTagger> shared();

private:
    QSet<QString> m_lexicon;
};
