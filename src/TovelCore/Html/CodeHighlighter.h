#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Lexical colouring of fenced code in a fixed table of languages: comments, strings, numbers,
// keywords and type names, found by each language's markers and word sets, no grammar.
namespace CodeHighlighter {

enum class Token { comment, string, number, keyword, type };

// "comment", "string", "number", "keyword", "type": the word after "tok-" in HTML classes.
QString className(Token token);

struct BlockComment {
    QString open;
    QString close;
};

struct Language {
    QSet<QString> names;            // fence names, lower case
    QStringList lineComments;       // each runs to the end of the line
    QList<BlockComment> blockComments;
    QList<QChar> stringDelimiters{QLatin1Char('"'), QLatin1Char('\'')};
    bool escapesInStrings = true;   // a backslash takes the next character into the string
    QSet<QString> keywords;         // matched exactly, letter case included
    QSet<QString> types;
};

struct TokenRange {
    TextRange range;
    Token token;
    friend bool operator==(const TokenRange &, const TokenRange &) = default;
};

// The fourteen languages, in lookup order.
const QList<Language> &all();

// The language of a fence info string (its first space-separated word, lower-cased), or null.
const Language *language(const QString &info);

// The tokens of `code`, in increasing, non-overlapping order, with UTF-16 ranges.
QList<TokenRange> tokens(const QString &code, const Language &language);

} // namespace CodeHighlighter
