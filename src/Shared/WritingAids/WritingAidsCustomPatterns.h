#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The user's own patterns, one per line: phrases to mark, "-" phrases never to mark, "/…/"
// regular expressions, "#" comments.
struct WritingAidsCustomPatterns {
    static constexpr qsizetype maximumRegexLength = 120;
    static constexpr int maximumMatchesPerParagraph = 200;

    // Normalised keys of the phrase lines, in text order.
    QStringList phrases;
    // Normalised keys of the exception lines.
    QSet<QString> exceptions;
    // Accepted expression sources, without their slashes.
    QStringList regexSources;
    // Refused expression lines as written (trimmed, slashes included), for the editor to show.
    QStringList rejected;

    WritingAidsCustomPatterns() = default;
    explicit WritingAidsCustomPatterns(const QString &parsing);

    static const WritingAidsCustomPatterns &none();

    // Rejected lines do not count: they add no check.
    bool isEmpty() const { return phrases.isEmpty() && exceptions.isEmpty() && regexSources.isEmpty(); }

    bool operator==(const WritingAidsCustomPatterns &) const = default;
};
