#pragma once

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <optional>

// A run of UTF-16 code units: the position type of every text operation in the application.
// Semantics follow the classic location/length range: `end()` is one past the last unit,
// an empty range still has a location, and intersection of disjoint ranges is absent.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    constexpr TextRange() = default;
    constexpr TextRange(qsizetype location, qsizetype length) : location(location), length(length) {}

    static constexpr TextRange fromBounds(qsizetype start, qsizetype end) { return {start, end - start}; }

    constexpr qsizetype end() const { return location + length; }
    constexpr bool isEmpty() const { return length == 0; }
    // True when `index` lies inside the range (the end is outside).
    constexpr bool contains(qsizetype index) const { return index >= location && index < end(); }
    constexpr bool contains(TextRange other) const { return other.location >= location && other.end() <= end(); }
    // Like contains(), but the end position counts as inside: how a caret relates to a range.
    constexpr bool touches(qsizetype index) const { return index >= location && index <= end(); }

    // The overlap of two ranges; absent when they share no unit (two ranges that only meet are disjoint).
    std::optional<TextRange> intersection(TextRange other) const;
    // True when the ranges share at least one unit.
    bool intersects(TextRange other) const { return intersection(other).has_value(); }
    // The smallest range that covers both.
    TextRange united(TextRange other) const;
    TextRange shifted(qsizetype delta) const { return {location + delta, length}; }

    // Clamps the range into a text of `textLength` units: never a crash on an out-of-range request.
    TextRange clamped(qsizetype textLength) const;

    QString of(const QString &text) const { return text.mid(location, length); }

    friend constexpr bool operator==(const TextRange &, const TextRange &) = default;
};

// The range, in the newest text, that a run of edits covers once a further edit follows it: `edited`
// covers the run so far, `next` is the further edit's range in the newest text and `nextChange`
// its change in length. What lies outside the answer is as it was before the run.
TextRange editedThrough(TextRange edited, TextRange next, qsizetype nextChange);

QDebug operator<<(QDebug debug, const TextRange &range);
void PrintTo(const TextRange &range, std::ostream *os);
