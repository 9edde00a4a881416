/*
 * Splits a search-box query into tokens and reads them in several ways. parse sorts the tokens
 * into filters, exclusions and an FTS5 expression, washTokens keeps the plain words, and chips
 * turns tokens into labelled chips. removing and adding edit a query by tokenising it and joining
 * the tokens again with single spaces. A chip carries its token verbatim and removing looks for
 * that same string, so both depend on tokenize splitting alike.
 */
#include "TovelCore/Search/SearchQueryParser.h"

#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QTextBoundaryFinder>

namespace {

const QChar quote = QLatin1Char('"');

// Query text is read as user-perceived characters: a quote or space that a combining mark
// joins is not a quote or space any more.
bool isCharacterBoundary(const QString &text, qsizetype position)
{
    // Both ends count as boundaries, so a token that is nothing but the prefix still matches it.
    if (position <= 0 || position >= text.size())
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// Counts the boundaries after the start, so a letter with its combining accent is one and an empty
// text gives 0.
qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool startsWithCharacters(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix) && isCharacterBoundary(text, prefix.size());
}

bool endsWithQuote(const QString &text)
{
    return text.endsWith(quote) && isCharacterBoundary(text, text.size() - 1);
}

QString withoutQuotes(QString text)
{
    return text.remove(quote);
}

QString trimmed(const QString &text, QChar c)
{
    return TextRules::trimmedOf(text, c);
}

bool isTagToken(const QString &token)
{
    // Only the test is lower-cased, so "TAG:Work" is a filter too, and callers cut the value from
    // the token as typed.
    return startsWithCharacters(token.toLower(), QStringLiteral("tag:"));
}

bool isPathToken(const QString &token)
{
    return startsWithCharacters(token.toLower(), QStringLiteral("path:"));
}

// A lone "-" has one character and so is no exclusion; parse then searches for it as a word.
bool isExclusionToken(const QString &token, qsizetype minimumCharacters = 2)
{
    return startsWithCharacters(token, QStringLiteral("-")) && characterCount(token) >= minimumCharacters;
}

bool isPhraseToken(const QString &token, qsizetype minimumCharacters = 2)
{
    return startsWithCharacters(token, QString(quote)) && endsWithQuote(token) &&
           characterCount(token) >= minimumCharacters;
}

bool isOperatorToken(const QString &token)
{
    return token == QLatin1String("OR") || token == QLatin1String("AND") || token == QLatin1String("NOT");
}

// FTS5 does not read punctuation inside a quoted string as syntax. Callers strip quotes from the
// text first, as an inner one would end the string early.
QString quoted(const QString &text)
{
    return quote + text + quote;
}

} // namespace

QString SearchQueryChip::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::scope: return QStringLiteral("scope");
    case Kind::tag: return QStringLiteral("tag");
    case Kind::path: return QStringLiteral("path");
    case Kind::phrase: return QStringLiteral("phrase");
    case Kind::excluded: return QStringLiteral("excluded");
    case Kind::either: return QStringLiteral("either");
    }
    return {};
}

std::optional<SearchQueryChip::Kind> SearchQueryChip::fromRawValue(const QString &raw)
{
    // Searching through rawValue keeps the names in one place; a new kind must join this list or
    // its name reads back as absent.
    for (Kind kind : {Kind::scope, Kind::tag, Kind::path, Kind::phrase, Kind::excluded, Kind::either}) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

namespace SearchQueryParser {

QStringList tokenize(const QString &query)
{
    QStringList tokens;
    QString current;
    bool inQuotes = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, query);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView character = QStringView(query).mid(start, end - start);
        start = end;
        if (character == QString(quote)) {
            current += character;
            // An unclosed quote leaves this set, and the rest of the query, spaces included,
            // becomes one token.
            inQuotes = !inQuotes;
        } else if (character == QLatin1String(" ") && !inQuotes) {
            if (!current.isEmpty())
                tokens.append(current);
            current.clear();
        } else {
            current += character;
        }
    }
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

Parsed parse(const QString &query)
{
    Parsed parsed;
    QStringList rest;
    for (const QString &token : tokenize(query)) {
        if (isTagToken(token)) {
            // For tag:"#Work" this cuts "tag:", drops the quotes, lower-cases and trims "#",
            // leaving work. A bare "tag:" is dropped and not searched as a word.
            const QString tag = trimmed(withoutQuotes(token.mid(4)).toLower(), QLatin1Char('#'));
            if (!tag.isEmpty())
                parsed.tags.append(tag);
        } else if (isPathToken(token)) {
            const QString path = trimmed(token.mid(5).toLower(), quote);
            if (!path.isEmpty())
                parsed.paths.append(path);
        } else {
            rest.append(token);
        }
    }

    QStringList positive;
    QStringList negated;
    QStringList fallback;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString &token = rest[i];
        // Counts only the tokens left after the filters, so "note tag:x" still gives note the FTS5
        // prefix star. An exclusion or operator in last place takes no star, and the word before
        // it gets none either.
        const QString star = i == rest.size() - 1 ? QStringLiteral("*") : QString();
        const QString word = withoutQuotes(token);
        if (isPhraseToken(token)) {
            positive.append(token + star);
        } else if (isExclusionToken(token)) {
            const QString value = withoutQuotes(token.mid(1));
            negated.append(quoted(value));
            if (!value.isEmpty())
                parsed.excluded.append(value.toLower());
            continue;
        } else if (isOperatorToken(token)) {
            positive.append(token);
            continue;
        } else if (!word.isEmpty()) {
            positive.append(quoted(word) + star);
        }
        if (!word.isEmpty())
            fallback.append(quoted(word) + star);
    }
    // FTS5 operators need a term on both sides, so a query typed as far as "foo OR" runs as "foo"
    // alone.
    while (!positive.isEmpty() && isOperatorToken(positive.last()))
        positive.removeLast();
    while (!positive.isEmpty() && isOperatorToken(positive.first()))
        positive.removeFirst();

    // NOT needs a left side too, so exclusions alone leave ftsQuery empty. The query alpha beta
    // -gamma becomes "alpha" "beta" NOT "gamma".
    if (negated.isEmpty())
        parsed.ftsQuery = positive.join(QLatin1Char(' '));
    else if (!positive.isEmpty())
        parsed.ftsQuery = positive.join(QLatin1Char(' ')) + QStringLiteral(" NOT ") + negated.join(QStringLiteral(" NOT "));
    parsed.fallbackQuery = fallback.join(QLatin1Char(' '));
    return parsed;
}

QStringList washTokens(const QString &query)
{
    QStringList words;
    for (const QString &token : tokenize(query)) {
        if (isTagToken(token) || isPathToken(token) || startsWithCharacters(token, QStringLiteral("-")) ||
            isOperatorToken(token))
            continue;
        // A phrase stays one entry with its spaces: "Red Fox" in quotes gives red fox.
        const QString word = withoutQuotes(token).toLower();
        if (characterCount(word) >= 2)
            words.append(word);
    }
    return words;
}

QList<SearchQueryChip> chips(const QString &query)
{
    using Kind = SearchQueryChip::Kind;
    QList<SearchQueryChip> result;
    bool hasPath = false;
    for (const QString &token : tokenize(query)) {
        if (isTagToken(token)) {
            const QString value = trimmed(withoutQuotes(token.mid(4)), QLatin1Char('#'));
            if (!value.isEmpty())
                result.append({Kind::tag, QStringLiteral("tag: ") + value, token});
        } else if (isPathToken(token)) {
            const QString value = withoutQuotes(token.mid(5));
            if (!value.isEmpty()) {
                result.append({Kind::path, QStringLiteral("in ") + value, token});
                hasPath = true;
            }
        } else if (isExclusionToken(token)) {
            const QString value = withoutQuotes(token.mid(1));
            if (!value.isEmpty())
                result.append({Kind::excluded, QStringLiteral("not ") + value, token});
        } else if (isPhraseToken(token, 3)) {
            // The minimum of 3 characters leaves an empty pair of quotes without a chip.
            result.append({Kind::phrase, QChar(0x201C) + withoutQuotes(token) + QChar(0x201D), token});
        } else if (token == QLatin1String("OR")) {
            result.append({Kind::either, QStringLiteral("or"), token});
        }
    }
    // A bare "path:" does not set hasPath, so the scope chip still comes first.
    if (!hasPath)
        result.prepend({Kind::scope, QStringLiteral("Everywhere"), std::nullopt});
    return result;
}

QString removing(const SearchQueryChip &chip, const QString &query)
{
    if (!chip.token)
        return query;
    QStringList tokens = tokenize(query);
    // The comparison is exact, case included; a token that is not in the query leaves it
    // untouched.
    const qsizetype index = tokens.indexOf(*chip.token);
    if (index < 0)
        return query;
    tokens.removeAt(index);
    if (tokens.isEmpty())
        return QString();
    // Outside an open quote the closing space ends the last token, so text typed next starts a new
    // one.
    return tokens.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

QString adding(const QString &key, const QString &value, const QString &query)
{
    QString v = FrontmatterCodec::trimmed(withoutQuotes(value));
    if (v.isEmpty())
        return query;
    // Quotes keep a value with spaces in one token: path and My Notes give path:"My Notes".
    if (v.contains(QLatin1Char(' ')))
        v = quoted(v);
    const QString newToken = key + QLatin1Char(':') + v;
    const QStringList tokens = tokenize(query);
    // Comparing without case finds Tag:Work when tag:work is added, and the query then comes back
    // as it was.
    const QString lowered = newToken.toLower();
    for (const QString &token : tokens) {
        if (token.toLower() == lowered)
            return query;
    }
    if (tokens.isEmpty())
        return newToken + QLatin1Char(' ');
    return tokens.join(QLatin1Char(' ')) + QLatin1Char(' ') + newToken + QLatin1Char(' ');
}

} // namespace SearchQueryParser
