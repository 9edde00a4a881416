/*
 * Counts the words and characters of a selected range and words them for display, with a separate
 * singular form and digits grouped by the default locale.
 */
#include "TovelCore/Daily/SelectionCount.h"

#include "TovelCore/Daily/WordCount.h"
#include "TovelCore/Support/TextRules.h"

#include <QLocale>

std::optional<SelectionCount> SelectionCount::of(const QString &text, TextRange selection)
{
    // Positions are UTF-16 units, as in text.size(). The check precedes both counts, so neither
    // receives a range outside the text.
    if (selection.location < 0 || selection.length < 1 || selection.location + selection.length > text.size())
        return std::nullopt;
    SelectionCount result;
    result.words = WordCount::count(text, selection);
    result.characters = int(TextRules::characterCount(QStringView(text).mid(selection.location, selection.length)));
    return result;
}

QString SelectionCount::label() const
{
    if (words == 1)
        return QStringLiteral("1 word selected");
    return QLocale().toString(words) + QStringLiteral(" words selected");
}

QString SelectionCount::charactersLabel() const
{
    if (characters == 1)
        return QStringLiteral("1 character");
    return QLocale().toString(characters) + QStringLiteral(" characters");
}
