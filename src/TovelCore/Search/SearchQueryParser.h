#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One chip of the search overlay: a filter, phrase, exclusion or OR of the query, or the scope.
struct SearchQueryChip {
    enum class Kind { scope, tag, path, phrase, excluded, either };
    static QString rawValue(Kind kind);
    static std::optional<Kind> fromRawValue(const QString &raw);

    Kind kind = Kind::scope;
    QString label;
    // The query token the chip stands for, as tokenised; absent for the scope chip.
    std::optional<QString> token;

    QString id() const { return rawValue(kind) + QLatin1Char('|') + token.value_or(QString()); }
    bool isRemovable() const { return token.has_value(); }
    bool operator==(const SearchQueryChip &) const = default;
};

// The search box's query language: words, "quoted phrases", tag:x and path:x filters, -exclusions
// and the full-text operators OR, AND and NOT. Pure functions; any thread may call them.
namespace SearchQueryParser {

struct Parsed {
    QStringList tags;      // lower-cased tag filters without quotes, "#" trimmed
    QStringList paths;     // lower-cased path fragments, quotes trimmed
    QString ftsQuery;      // the FTS5 MATCH expression; empty without a positive term
    QStringList excluded;  // lower-cased exclusions without quotes
    QString fallbackQuery; // the positive terms alone, for when FTS5 rejects ftsQuery
    bool operator==(const Parsed &) const = default;
};

// Splits at spaces outside double quotes; quotes stay in the tokens.
QStringList tokenize(const QString &query);

Parsed parse(const QString &query);
// The plain search words (lower-cased, at least two characters) of the query.
QStringList washTokens(const QString &query);
QList<SearchQueryChip> chips(const QString &query);
// The query without the chip's token (its first occurrence).
QString removing(const SearchQueryChip &chip, const QString &query);
// The query with "key:value" added, unless it already holds that filter.
QString adding(const QString &key, const QString &value, const QString &query);

} // namespace SearchQueryParser
