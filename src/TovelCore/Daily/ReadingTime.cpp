/*
 * Turns a word count into reading minutes and a short label. The label and the whole minutes both
 * build on the fractional minutes, which divide by the clamped speed, so the divisor cannot be
 * zero.
 */
#include "TovelCore/Daily/ReadingTime.h"

#include <algorithm>
#include <cmath>

namespace ReadingTime {

int clamped(int wordsPerMinute)
{
    if (wordsPerMinute <= 0)
        return defaultWordsPerMinute;
    return std::clamp(wordsPerMinute, minimumWordsPerMinute, maximumWordsPerMinute);
}

double minutes(int words, int wordsPerMinute)
{
    if (words <= 0)
        return 0;
    return double(words) / double(clamped(wordsPerMinute));
}

int wholeMinutes(int words, int wordsPerMinute)
{
    if (words <= 0)
        return 0;
    return std::max(1, int(std::ceil(minutes(words, wordsPerMinute))));
}

QString label(int words, int wordsPerMinute)
{
    if (words <= 0)
        return {};
    // The test uses unrounded minutes: at 238 words per minute, 118 words fall below 0.5, while
    // 119 reach it and read "1 min read".
    if (minutes(words, wordsPerMinute) < 0.5)
        return QStringLiteral("under a minute");
    const int total = wholeMinutes(words, wordsPerMinute);
    if (total < 60)
        return QString::number(total) + QStringLiteral(" min read");
    // 29750 words at 238 make 125 minutes, so 2 hours and a rest of 5.
    const int hours = total / 60;
    const int rest = total % 60;
    QString result = hours == 1 ? QStringLiteral("1 hr") : QString::number(hours) + QStringLiteral(" hrs");
    if (rest == 0)
        return result + QStringLiteral(" read");
    return result + u' ' + QString::number(rest) + QStringLiteral(" min read");
}

} // namespace ReadingTime
