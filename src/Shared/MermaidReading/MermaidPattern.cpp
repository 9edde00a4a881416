#include "Shared/MermaidReading/MermaidPattern.h"

Regex MermaidPattern::compiled(const QString &pattern, Regex::Options options)
{
    Regex regex(pattern, options);
    Q_ASSERT(regex.isValid());
    regex.setTimeLimit(timeLimit);
    return regex;
}

MermaidPattern::Result MermaidPattern::match(const Regex &regex, const QString &text)
{
    Result result;
    result.timedOut = !regex.forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &m) {
        result.match = m;
        return false;
    });
    return result;
}
