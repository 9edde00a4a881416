#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The writing aids' own word tokens, on which every word check, ignore key and count rests.
// Offsets are UTF-16 indices into the analysed text.
namespace Tokenizer {

enum class CharacterClass { letter, digit, mark, joiner, other };

struct Classified {
    CharacterClass characterClass = CharacterClass::other;
    // 2 for a surrogate pair, else 1.
    int width = 1;
    bool operator==(const Classified &) const = default;
};

struct Token {
    qsizetype start = 0;
    qsizetype end = 0;
    // The token's text lower-cased, with a typographic apostrophe written as "'".
    QString lower;
    // Letters and digits; a surrogate pair counts once, marks and joiners not at all.
    qsizetype letters = 0;
    bool hasLetter = false;

    bool operator==(const Token &) const = default;
};

// The class of the character at `at`, reading no further than `limit` (clamped to the text).
// Outside the text it is `other`, so callers stepping by the width always advance.
Classified classify(QStringView units, qsizetype at, qsizetype limit);

// The tokens wholly inside [from, to), clamped to the text.
QList<Token> tokens(QStringView units, qsizetype from, qsizetype to);

} // namespace Tokenizer
