#pragma once

#include <QList>
#include <QString>
#include <optional>

// How long a sentence reads, by its number of words.
enum class SentenceBand { shortSentence, medium, longSentence, veryLong };

namespace SentenceBands {

// At most 10 words short, 11 to 20 medium, 21 to 30 long, more very long; no words is short.
SentenceBand band(qsizetype words);
QString rawValue(SentenceBand band);
std::optional<SentenceBand> fromRawValue(const QString &raw);
const QList<SentenceBand> &allCases();

} // namespace SentenceBands
