#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

class Clock;

// How find and replace reads its query.
struct FindOptions {
    // Letters must match in case (and, for literal searches, in diacritics).
    bool matchCase = false;
    // A match must not touch a word character on either side.
    bool wholeWord = false;
    // The query is a regular expression.
    bool regex = false;

    friend bool operator==(const FindOptions &, const FindOptions &) = default;
};

// Find and replace over one note's text. Nothing here changes text: it answers match ranges, a
// replacement string or a whole new text.
namespace FindEngine {

enum class Failure {
    invalidPattern, // the query is not a valid regular expression
    limitExceeded,  // a regular-expression search ran past its time budget or its match limit
};

struct ReplaceAllResult {
    QString text;
    qsizetype count = 0;

    friend bool operator==(const ReplaceAllResult &, const ReplaceAllResult &) = default;
};

using MatchesResult = std::variant<QList<TextRange>, Failure>;
using ReplaceAllOutcome = std::variant<ReplaceAllResult, Failure>;

// How long one regular-expression search may run, from just before it starts.
inline constexpr qint64 timeBudgetMs = 100;
// A regular-expression search stops once this many ranges are collected.
inline constexpr qsizetype matchLimit = 100000;

// Every match of `query` in `text` (inside `within` when given), in text order. An empty query,
// an empty `within` or one outside the text gives no matches.
MatchesResult matches(const QString &query, const QString &text, const FindOptions &options = {},
                      std::optional<TextRange> within = std::nullopt);
// The same with the clock that measures the time budget handed in.
MatchesResult matches(const QString &query, const QString &text, const FindOptions &options,
                      std::optional<TextRange> within, const Clock &clock);

// The text to put in place of the match at `range`: the template with "$1" and the like expanded
// when the query is a regular expression that matches exactly that range, else the template as
// it stands.
QString replacement(TextRange range, const QString &text, const QString &query, const QString &replacementTemplate,
                    const FindOptions &options = {});

// Replaces every match, each with its own expansion of the template against the original text.
ReplaceAllOutcome replacingAll(const QString &query, const QString &replacementTemplate, const QString &text,
                               const FindOptions &options = {}, std::optional<TextRange> within = std::nullopt);

// The pattern that matches `text` literally.
QString escapedPattern(const QString &text);

} // namespace FindEngine
