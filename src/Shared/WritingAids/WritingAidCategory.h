#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// The kinds of finding the writing aids report, in the order the settings and legends list them.
enum class WritingAidCategory {
    filler,
    hedge,
    redundancy,
    cliche,
    complexWord,
    passive,
    adverb,
    repeatedWord,
    longSentence,
    veryLongSentence,
    custom,
};

inline size_t qHash(WritingAidCategory category, size_t seed = 0) noexcept
{
    return ::qHash(int(category), seed);
}

namespace WritingAidCategories {

// How the editor draws a mark of a category.
enum class Style { strikethrough, underline, tint };

QString rawValue(WritingAidCategory category);
std::optional<WritingAidCategory> fromRawValue(const QString &raw);
QString title(WritingAidCategory category);
Style style(WritingAidCategory category);
bool isOnByDefault(WritingAidCategory category);
// Marks of the two length categories cover a whole sentence.
bool isSentenceLevel(WritingAidCategory category);
// The category whose switch governs this one: one switch turns both length categories on or off.
WritingAidCategory setting(WritingAidCategory category);

const QList<WritingAidCategory> &allCases();
// The nine categories offered as switches, in the order they are offered.
const QList<WritingAidCategory> &settings();

} // namespace WritingAidCategories
