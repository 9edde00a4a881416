/*
 * Sorts sentence lengths into four bands and converts bands to and from their text names. Reading
 * a name back compares it with rawValue() of each listed band, so a new band needs both a case in
 * the switch and an entry in allCases().
 */
#include "Shared/WritingAids/SentenceBand.h"

namespace SentenceBands {

SentenceBand band(qsizetype words)
{
    // The limits rise, so each test needs just its upper bound: 20 words fails the first and is
    // medium, 21 is long.
    if (words <= 10)
        return SentenceBand::shortSentence;
    if (words <= 20)
        return SentenceBand::medium;
    if (words <= 30)
        return SentenceBand::longSentence;
    return SentenceBand::veryLong;
}

QString rawValue(SentenceBand band)
{
    switch (band) {
    case SentenceBand::shortSentence:
        return QStringLiteral("short");
    case SentenceBand::medium:
        return QStringLiteral("medium");
    case SentenceBand::longSentence:
        return QStringLiteral("long");
    case SentenceBand::veryLong:
        return QStringLiteral("veryLong");
    }
    return {};
}

std::optional<SentenceBand> fromRawValue(const QString &raw)
{
    for (SentenceBand candidate : allCases()) {
        if (rawValue(candidate) == raw)
            return candidate;
    }
    return std::nullopt;
}

const QList<SentenceBand> &allCases()
{
    static const QList<SentenceBand> cases = {SentenceBand::shortSentence, SentenceBand::medium,
                                              SentenceBand::longSentence, SentenceBand::veryLong};
    return cases;
}

} // namespace SentenceBands
