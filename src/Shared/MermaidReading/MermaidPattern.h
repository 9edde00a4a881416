#pragma once

#include "TovelCore/Support/Regex.h"

#include <QString>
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

} // namespace MermaidPattern
