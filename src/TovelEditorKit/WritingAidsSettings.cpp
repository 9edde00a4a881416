/*
 * Each choice about the writing aids becomes a preference key under one prefix, and options()
 * turns the stored values into what an analysis runs with. Only the prefix is held here, so every
 * read goes to the preferences and sees their present state. The master switch, the quotes choice
 * and the rhythm choice are not part of options(); a caller asks for them separately.
 */
#include "TovelEditorKit/WritingAidsSettings.h"

#include "Shared/WritingAids/WritingAids.h"
#include "Shared/WritingAids/WritingAidsCustomPatterns.h"
#include "TovelCore/Support/Preferences.h"

#include <algorithm>

const WritingAidsSettings &WritingAidsSettings::tovel()
{
    static const WritingAidsSettings settings(QStringLiteral("TovelWritingAids"));
    return settings;
}

const WritingAidsSettings &WritingAidsSettings::nibo()
{
    static const WritingAidsSettings settings(QStringLiteral("nibo.writingAids"));
    return settings;
}

QString WritingAidsSettings::promise()
{
    return QStringLiteral("On your computer, no network, no AI, never saved to your file.");
}

QString WritingAidsSettings::key(WritingAidCategory category) const
{
    // The very long category borrows the long category's key, so set() on either one changes the
    // stored value of both.
    const WritingAidCategory stored =
        category == WritingAidCategory::veryLongSentence ? WritingAidCategory::longSentence : category;
    return prefix + u'.' + WritingAidCategories::rawValue(stored);
}

bool WritingAidsSettings::isEnabled(const Preferences &defaults) const
{
    return defaults.boolean(enabledKey());
}

bool WritingAidsSettings::isOn(WritingAidCategory category, const Preferences &defaults) const
{
    return defaults.boolValue(key(category)).value_or(WritingAidCategories::isOnByDefault(category));
}

void WritingAidsSettings::set(WritingAidCategory category, bool on, Preferences &defaults) const
{
    defaults.setValue(key(category), on);
}

QStringList WritingAidsSettings::ignored(const Preferences &defaults) const
{
    return defaults.stringListValue(ignoredKey()).value_or(QStringList());
}

void WritingAidsSettings::alwaysIgnore(const QString &word, Preferences &defaults) const
{
    // The list holds normalised keys, so the duplicate test below has to compare that form and not
    // the word as given.
    const QString normalised = WritingAids::normalisedKey(word);
    if (normalised.isEmpty())
        return;
    QStringList list = ignored(defaults);
    // A known word returns before the write, leaving the stored list untouched.
    if (list.contains(normalised))
        return;
    list.append(normalised);
    std::sort(list.begin(), list.end());
    defaults.setValue(ignoredKey(), list);
}

void WritingAidsSettings::alwaysIgnore(const QString &word) const
{
    alwaysIgnore(word, Preferences::standard());
}

WritingAidsOptions WritingAidsSettings::options(const Preferences &defaults) const
{
    QSet<WritingAidCategory> categories;
    for (const WritingAidCategory category : WritingAidCategories::settings()) {
        if (isOn(category, defaults))
            categories.insert(category);
    }
    // The long-sentence switch stands for both lengths, so the second category is added here by
    // hand. Inserting into a set does no harm if it is already there.
    if (categories.contains(WritingAidCategory::longSentence))
        categories.insert(WritingAidCategory::veryLongSentence);
    const WritingAidsCustomPatterns custom(defaults.stringValue(customPatternsKey()).value_or(QString()));
    // Kept in a named list because the set is built from a begin and an end that must belong to
    // the same list.
    const QStringList words = ignored(defaults);
    return WritingAidsOptions(categories, custom, QSet<QString>(words.begin(), words.end()));
}

bool WritingAidsSettings::includesQuotes(const Preferences &defaults) const
{
    return defaults.boolean(includeQuotesKey());
}

bool WritingAidsSettings::rhythm(const Preferences &defaults) const
{
    return defaults.boolean(rhythmKey());
}
