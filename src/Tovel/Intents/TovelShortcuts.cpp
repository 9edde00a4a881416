/*
 * Defines the ready-made shortcuts and writes them out as JSON. Phrases are stored with a token
 * where the application's name belongs, and the name is put in when they are spoken or printed, so
 * the definitions don't depend on it.
 */
#include "Tovel/Intents/TovelShortcuts.h"

#include "Tovel/Intents/TovelNoteEntity.h"

#include <QJsonArray>

namespace TovelShortcuts {

QStringList AppShortcut::spokenPhrases(const QString &applicationName) const
{
    QStringList spoken;
    // Taken by value because replace() edits in place; the stored phrase must keep its token. With
    // the name "Tovel", "Search ${applicationName}" is returned as "Search Tovel".
    for (QString phrase : phrases)
        spoken.append(phrase.replace(applicationNameToken, applicationName));
    return spoken;
}

QJsonObject AppShortcut::toJson(const QString &applicationName) const
{
    return {{QStringLiteral("intent"), intent},
            {QStringLiteral("parameters"), parameters},
            {QStringLiteral("phrases"), QJsonArray::fromStringList(spokenPhrases(applicationName))},
            {QStringLiteral("shortTitle"), shortTitle},
            {QStringLiteral("systemImageName"), systemImageName}};
}

// Parameters listed here are preset: a search starts with a limit of 10 and a new note with empty
// contents. What the user has to supply, such as the query or the title, is absent.
QList<AppShortcut> appShortcuts()
{
    const QString &name = applicationNameToken;
    // Opening a vault stays an ordinary action: a phrase cannot say which folder.
    return {
        {QStringLiteral("search-notes"),
         QJsonObject{{QStringLiteral("limit"), SearchNotesIntent::defaultLimit}},
         {QStringLiteral("Search ") + name, QStringLiteral("Find a note in ") + name},
         QStringLiteral("Search Notes"),
         QStringLiteral("magnifyingglass")},
        {QStringLiteral("append-to-daily-note"),
         {},
         {QStringLiteral("Add to my ") + name + QStringLiteral(" daily note")},
         QStringLiteral("Append to Daily Note"),
         QStringLiteral("calendar")},
        {QStringLiteral("create-note"),
         QJsonObject{{QStringLiteral("contents"), QString()}},
         {QStringLiteral("Create a ") + name + QStringLiteral(" note")},
         QStringLiteral("Create Note"),
         QStringLiteral("square.and.pencil")},
        {QStringLiteral("open-note"),
         {},
         {QStringLiteral("Open a note in ") + name},
         QStringLiteral("Open Note"),
         QStringLiteral("doc.text")},
    };
}

} // namespace TovelShortcuts
