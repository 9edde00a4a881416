#pragma once

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <QString>
#include <QStringList>
#include <optional>

// The statement patterns of the state, class and entity-relationship parsers: compiled with a time
// limit, so that a line built to make a pattern backtrack costs a bounded time and is then read by
// no rule at all.
namespace MermaidPattern {

// About this many milliseconds of the match engine per line.
inline constexpr int timeLimit = 20;

Regex compiled(const QString &pattern, Regex::Options options = Regex::NoOptions);

struct Result {
    std::optional<Regex::Match> match;
    // The search ran out of time: the line must be skipped.
    bool timedOut = false;
};

// The first match of `regex` in the whole of `text`.
Result match(const Regex &regex, const QString &text);

// Feeds each line after the header to `reader.read`, trimmed of spaces and tabs. False when there is
// no such line or the lines made no node: such a diagram is not drawn.
template <typename Reader>
bool readStatements(const QStringList &lines, Reader &reader)
{
    if (lines.size() < 2)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i)
        reader.read(TextRules::trimmedSpacesAndTabs(lines[i]));
    return !reader.graph.nodes.isEmpty();
}

} // namespace MermaidPattern
