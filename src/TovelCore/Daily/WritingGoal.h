#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

// A word count measured against a goal.
struct WritingGoalProgress {
    int current = 0;
    int target = 0;

    // Both values are kept at zero or more.
    WritingGoalProgress(int current = 0, int target = 0);

    double fraction() const; // 0 to 1
    int remaining() const;
    bool isReached() const;
    // "120 of 500 words", "Goal reached: 500 of 500 words".
    QString label() const;

    friend bool operator==(const WritingGoalProgress &, const WritingGoalProgress &) = default;
};

// A note's word goal, kept in its frontmatter under "word-goal".
namespace WritingGoals {

inline const QString frontmatterKey = QStringLiteral("word-goal");
inline constexpr int maximumTarget = 1000000;

// The goal of a note's flat frontmatter (the key compared ignoring case); absent when none is set.
std::optional<int> target(const QHash<QString, QString> &frontmatter);
// A typed goal: only its digits count ("1,500" is 1500, "2.5" is 25); below 1 is no goal, and
// anything above a million is a million.
std::optional<int> parse(const QString &text);
WritingGoalProgress progress(int current, int target);

} // namespace WritingGoals

// A timed stretch of writing with an optional word target.
struct WritingSprint {
    static constexpr int minimumMinutes = 1;
    static constexpr int maximumMinutes = 180;

    QDateTime started;
    double duration = 0; // seconds
    int targetWords = 0; // 0: no target
    int baselineWords = 0; // the note's word count when the sprint started

    WritingSprint() = default;
    // Minutes are kept within 1 to 180; a target or baseline below 1 is 0.
    WritingSprint(const QDateTime &started, int minutes, int targetWords, int baselineWords);

    QDateTime ends() const;
    double remaining(const QDateTime &at) const; // seconds, never below 0
    bool isOver(const QDateTime &at) const;
    int wordsWritten(int current) const;
    WritingGoalProgress progress(int current) const;
    // The time left as "m:ss".
    QString clock(const QDateTime &at) const;
    // "1:30 · 120 of 500 words", "Sprint over: 312 words".
    QString label(int current, const QDateTime &at) const;

    friend bool operator==(const WritingSprint &, const WritingSprint &) = default;
};
