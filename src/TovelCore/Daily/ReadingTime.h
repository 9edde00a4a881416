#pragma once

#include <QString>

// Minutes to read a number of words at a reading speed in words per minute.
namespace ReadingTime {

inline constexpr int defaultWordsPerMinute = 238;
inline constexpr int minimumWordsPerMinute = 60;
inline constexpr int maximumWordsPerMinute = 1000;
inline const QString speedKey = QStringLiteral("TovelReadingSpeed");

// Zero or less means the default speed; anything else is kept within 60 to 1000.
int clamped(int wordsPerMinute);
double minutes(int words, int wordsPerMinute = defaultWordsPerMinute);
// Rounded up, at least 1 for any words at all.
int wholeMinutes(int words, int wordsPerMinute = defaultWordsPerMinute);
// "", "under a minute", "4 min read", "1 hr read", "2 hrs 5 min read".
QString label(int words, int wordsPerMinute = defaultWordsPerMinute);

} // namespace ReadingTime
