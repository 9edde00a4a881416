/*
 * Builds the option values the analysis runs with. The constructor brings each ignored text to its
 * normalised key, and the two shared instances, one with the default categories and one with every
 * category, are made on first use and handed out by reference for the life of the process.
 */
#include "Shared/WritingAids/WritingAidsOptions.h"

#include "Shared/WritingAids/WritingAids.h"

WritingAidsOptions::WritingAidsOptions(QSet<WritingAidCategory> categories, WritingAidsCustomPatterns custom,
                                       const QSet<QString> &ignored)
    : categories(std::move(categories)), custom(std::move(custom))
{
    for (const QString &text : ignored)
        this->ignored.insert(WritingAids::normalisedKey(text));
}

QSet<WritingAidCategory> WritingAidsOptions::defaultCategories()
{
    QSet<WritingAidCategory> on;
    for (WritingAidCategory category : WritingAidCategories::allCases()) {
        if (WritingAidCategories::isOnByDefault(category))
            on.insert(category);
    }
    return on;
}

const WritingAidsOptions &WritingAidsOptions::defaultOptions()
{
    static const WritingAidsOptions options(defaultCategories(), WritingAidsCustomPatterns::none(), {});
    return options;
}

const WritingAidsOptions &WritingAidsOptions::all()
{
    // The begin and end iterators come from separate calls, which is valid only while allCases()
    // returns a reference to one and the same list.
    static const WritingAidsOptions options(QSet<WritingAidCategory>(WritingAidCategories::allCases().begin(),
                                                                     WritingAidCategories::allCases().end()),
                                            WritingAidsCustomPatterns::none(), {});
    return options;
}
