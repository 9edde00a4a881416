#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// An ICU regular expression over the UTF-16 units of a QString.
//
// Patterns are written in ICU syntax and matched with ICU semantics (Unicode \d \w \s, "$" before
// CRLF, transparent and anchoring bounds, time limits). A pattern is compiled once; a Regex can be
// kept in a function-local static and used from any number of threads at once, since every match
// runs on its own clone of the compiled pattern. A bad pattern never throws: isValid() is false,
// errorString() says why, and every search finds nothing.
class Regex {
public:
    enum Option {
        NoOptions = 0,
        CaseInsensitive = 1 << 0,
        MultiLine = 1 << 1,             // "^" and "$" match at every line
        DotMatchesLineSeparators = 1 << 2,
        AllowCommentsAndWhitespace = 1 << 3,
        IgnoreMetacharacters = 1 << 4,  // the pattern is a literal string
        UseUnixLineSeparators = 1 << 5, // only "\n" ends a line
        UseUnicodeWordBoundaries = 1 << 6,
    };
    Q_DECLARE_FLAGS(Options, Option)

    enum MatchingOption {
        NoMatchingOptions = 0,
        Anchored = 1 << 0,                 // a match must start at the start of the search range
        WithTransparentBounds = 1 << 1,    // look-around and \b may see text outside the range
        WithoutAnchoringBounds = 1 << 2,   // "^" and "$" do not match at the range's ends
    };
    Q_DECLARE_FLAGS(MatchingOptions, MatchingOption)

    // One match: the range of the whole match (group 0) and of each capture group; a group that
    // did not take part has no value.
    struct Match {
        QList<std::optional<TextRange>> groups;

        TextRange range() const { return *groups.value(0); }
        std::optional<TextRange> range(int group) const { return group >= 0 && group < groups.size() ? groups[group] : std::nullopt; }
        // The text of a group, or an empty string when it did not take part.
        QString captured(const QString &text, int group = 0) const;
        int groupCount() const { return int(groups.size()) - 1; }
    };

    Regex() = default;
    explicit Regex(const QString &pattern, Options options = NoOptions);
    ~Regex();
    Regex(const Regex &other);
    Regex &operator=(const Regex &other);
    Regex(Regex &&) noexcept;
    Regex &operator=(Regex &&) noexcept;

    bool isValid() const;
    QString errorString() const;
    const QString &pattern() const { return m_pattern; }
    Options options() const { return m_options; }
    int captureGroupCount() const;
    // The number of a named group, or -1.
    int groupNumber(const QString &name) const;

    // Stops any single search after about `steps` steps of the match engine (roughly milliseconds);
    // 0 means no limit. A search that runs out reports no further matches and sets timedOut().
    void setTimeLimit(int steps) { m_timeLimit = steps; }
    int timeLimit() const { return m_timeLimit; }
    // Asks `shouldStop` every few thousand steps of the match engine, also in the middle of a
    // single match that backtracks; when it answers true the search stops there and reports
    // failure as at the time limit. This bounds a search by wall-clock time, which the step count
    // of setTimeLimit() cannot. Called on the searching thread; an empty function removes the check.
    void setInterruptCheck(std::function<bool()> shouldStop) { m_interrupt = std::move(shouldStop); }

    // The first match inside `range` (the whole text when absent).
    std::optional<Match> firstMatch(const QString &text, std::optional<TextRange> range = std::nullopt,
                                    MatchingOptions options = NoMatchingOptions) const;
    QList<Match> matches(const QString &text, std::optional<TextRange> range = std::nullopt,
                         MatchingOptions options = NoMatchingOptions) const;
    // Calls `visit` for each match in order until it returns false. Returns false when the search
    // stopped at the time limit or an engine error, true otherwise.
    bool forEachMatch(const QString &text, std::optional<TextRange> range, MatchingOptions options,
                      const std::function<bool(const Match &)> &visit) const;
    qsizetype numberOfMatches(const QString &text, std::optional<TextRange> range = std::nullopt) const;
    // True when the pattern matches somewhere in `text`.
    bool matchesIn(const QString &text) const { return firstMatch(text).has_value(); }
    // True when the pattern matches the whole of `text`.
    bool matchesEntirely(const QString &text) const;

    // Replaces every match in `range` by `replacementTemplate` ("$1" is group 1, "\" escapes the next character).
    QString replace(const QString &text, const QString &replacementTemplate,
                    std::optional<TextRange> range = std::nullopt, MatchingOptions options = NoMatchingOptions) const;
    // The replacement text for one match.
    QString expandTemplate(const Match &match, const QString &text, const QString &replacementTemplate) const;

    // The pattern that matches `literal` as it stands.
    static QString escapedPattern(const QString &literal);
    // The template that inserts `literal` as it stands.
    static QString escapedTemplate(const QString &literal);

private:
    struct Compiled;
    QString m_pattern;
    Options m_options;
    int m_timeLimit = 0;
    std::function<bool()> m_interrupt;
    std::shared_ptr<Compiled> m_compiled;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Regex::Options)
Q_DECLARE_OPERATORS_FOR_FLAGS(Regex::MatchingOptions)
