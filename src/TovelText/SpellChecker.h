#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QObject;

// Checks the spelling of single words for a text view's continuous spell checking. The default
// checker is Enchant with the first dictionary found for the user's language or English; without
// any dictionary it is a checker that finds nothing wrong.
class SpellChecker {
public:
    virtual ~SpellChecker();

    // The dictionary's language ("en_US"), empty for a checker without one (or whose dictionary
    // has not loaded yet).
    virtual QString language() const = 0;
    // Whether the word (letters only, no surrounding space) is unknown to the dictionary.
    virtual bool isMisspelled(const QString &word) = 0;

    // Whether the checker answers from its dictionary yet. One whose dictionary still loads finds
    // nothing misspelt until then.
    virtual bool isReady() const { return true; }
    // Runs `ready` on the window's thread once the dictionary has loaded, unless `context` is
    // gone by then. Nothing happens for a checker that is ready already.
    virtual void whenReady(QObject *context, std::function<void()> ready);

    // The words of `range` in `text` that the checker rejects. Words are found with ICU's word
    // boundaries; runs of digits, symbols, punctuation and ideographs are no words.
    QList<TextRange> misspelledWords(const QString &text, TextRange range);

    // One checker for the process: Enchant, or the null checker when no dictionary exists. The
    // first call starts loading the dictionary on a worker, and the checker finds nothing
    // misspelt until it is in.
    static std::shared_ptr<SpellChecker> shared();
    // The languages the shared checker tries, the user's first.
    static QStringList preferredLanguages();
    // A checker for the first of `languages` that has a dictionary, or the null checker; loaded
    // on the calling thread.
    static std::shared_ptr<SpellChecker> enchant(const QStringList &languages);
    static std::shared_ptr<SpellChecker> null();
    // A checker whose dictionary `load` makes on a worker; until it returns, the checker finds
    // nothing misspelt.
    static std::shared_ptr<SpellChecker> loadedInBackground(std::function<std::shared_ptr<SpellChecker>()> load);
};
