/*
 * Turns a writing-aid category into a fixed English sentence through a single switch, with no
 * state and no failure result.
 */
#include "TovelEditorKit/WritingAidCategoryDetail.h"

namespace WritingAidCategories {

QString detail(WritingAidCategory category)
{
    // With no default case, compilers can warn when a new category isn't listed. Until it is, it
    // would get the text for custom patterns.
    switch (category) {
    case WritingAidCategory::filler:
        return QStringLiteral("Words that often add nothing, such as basically, really and very.");
    case WritingAidCategory::hedge:
        return QStringLiteral("Words that soften a claim, such as perhaps, somewhat and I think.");
    case WritingAidCategory::redundancy:
        return QStringLiteral("Phrases that say one thing twice, such as mutual agreement.");
    case WritingAidCategory::cliche:
        return QStringLiteral("Worn phrases, such as at the end of the day.");
    case WritingAidCategory::complexWord:
        return QStringLiteral("Where a plainer word exists, with a suggestion.");
    case WritingAidCategory::passive:
        return QStringLiteral("A form of \u201Cbe\u201D with a participle, such as was written. Often fine.");
    case WritingAidCategory::adverb:
        return QStringLiteral("Words ending in -ly that the language tagger calls adverbs.");
    case WritingAidCategory::repeatedWord:
        return QStringLiteral("The same word twice in a row.");
    case WritingAidCategory::longSentence:
    case WritingAidCategory::veryLongSentence:
        // The word limits are plain text here, not computed, so they don't follow a change made
        // elsewhere.
        return QStringLiteral("21 to 30 words, and 31 or more, tinted.");
    // Leaves the switch for the final return, which also answers a value that matches no case.
    case WritingAidCategory::custom:
        break;
    }
    return QStringLiteral("Your own patterns, below.");
}

} // namespace WritingAidCategories
