#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <memory>

// Checks the spelling of single words for a text view's continuous spell checking. The default
// checker is Enchant with the first dictionary found for the user's language or English; without
// any dictionary it is a checker that finds nothing wrong.
class SpellChecker {
public:
    virtual ~SpellChecker();

    // The dictionary's language ("en_US"), empty for a checker without one.
    virtual QString language() const = 0;
    // Whether the word (letters only, no surrounding space) is unknown to the dictionary.
    virtual bool isMisspelled(const QString &word) = 0;

    // The words of `range` in `text` that the checker rejects. Words are found with ICU's word
    // boundaries; runs of digits, symbols, punctuation and ideographs are no words.
    QList<TextRange> misspelledWords(const QString &text, TextRange range);

    // One checker for the process: Enchant, or the null checker when no dictionary exists.
    static std::shared_ptr<SpellChecker> shared();
    // A checker for the first of `languages` that has a dictionary, or the null checker.
    static std::shared_ptr<SpellChecker> enchant(const QStringList &languages);
    static std::shared_ptr<SpellChecker> null();
};
