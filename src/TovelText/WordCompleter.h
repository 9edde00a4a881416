#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Where the words that complete a partial word come from. The desktop offers no such service
// (Enchant checks and suggests, but has no completion by prefix), so the shared completer offers
// none and the view's delegate supplies the words; tests hand in their own.
class WordCompleter {
public:
    virtual ~WordCompleter();
    // Words that begin with `partialWord`, best first.
    virtual QStringList completions(const QString &partialWord) const = 0;

    // The completer every text view uses unless one is set.
    static std::shared_ptr<WordCompleter> shared();
};
