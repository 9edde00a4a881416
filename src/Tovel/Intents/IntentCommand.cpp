/*
 * Runs one intent named on the command line and reports its result as indented JSON. Control goes
 * from run to perform, which parses the remaining arguments against the options that intent
 * allows, calls the intent and prints only after it has succeeded. Failures travel as exceptions
 * up to run, which turns each kind into its own output and exit status. Intents that need the
 * running application do not contact it here: their message is returned in the Outcome for the
 * caller to deliver.
 */
#include "Tovel/Intents/IntentCommand.h"

#include "Tovel/Intents/IntentError.h"
#include "Tovel/Intents/OpenIntents.h"
#include "Tovel/Intents/TovelNoteEntity.h"
#include "Tovel/Intents/TovelShortcuts.h"
#include "Tovel/Intents/WritingIntents.h"
#include "Tovel/InputLimits.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMultiHash>
#include <QUrl>
#include <optional>

namespace IntentCommand {

namespace {

// Thrown for a command line that cannot be carried out as written. The throws in perform and its
// helpers come before the intent is called, so a usage error leaves the vault untouched.
struct UsageError {
    QString message;
};

// "--field value" pairs; a field may repeat (the lookup's ids).
class Options {
public:
    Options(const QStringList &arguments, const QStringList &allowed)
    {
        // Arguments are taken strictly in pairs, and a value is not inspected: in "--title --text"
        // the title is the string "--text". The allowed names are listed without their dashes.
        for (int i = 0; i < arguments.size(); i += 2) {
            const QString &option = arguments.at(i);
            if (!option.startsWith(QLatin1String("--")) || !allowed.contains(option.mid(2)))
                throw UsageError{QStringLiteral("unknown option %1").arg(option)};
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(option)};
            m_values.append({option.mid(2), arguments.at(i + 1)});
        }
    }

    // Goes through the whole list rather than stopping at the first match, so that a repeated
    // field is refused instead of one value silently winning.
    std::optional<QString> value(const QString &field) const
    {
        std::optional<QString> found;
        for (const auto &[name, value] : m_values) {
            if (name == field) {
                if (found)
                    throw UsageError{QStringLiteral("--%1 is given twice").arg(field)};
                found = value;
            }
        }
        return found;
    }

    // Only absence is an error: a field given with an empty value passes and reaches the intent as
    // it is.
    QString required(const QString &field) const
    {
        const auto found = value(field);
        if (!found)
            throw UsageError{QStringLiteral("--%1 is required").arg(field)};
        return *found;
    }

    // Keeps the values in command-line order, duplicates included, and gives an empty list when
    // the field is absent.
    QStringList all(const QString &field) const
    {
        QStringList values;
        for (const auto &[name, value] : m_values) {
            if (name == field)
                values.append(value);
        }
        return values;
    }

private:
    QList<std::pair<QString, QString>> m_values;
};

// Callers must pass an array or an object; any other JSON value would come out as an empty object,
// because toObject falls back to one.
void print(QTextStream &out, const QJsonValue &value)
{
    if (value.isArray())
        out << QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    else
        out << QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    out.flush();
}

QJsonArray json(const QList<TovelNoteEntity> &entities)
{
    QJsonArray array;
    for (const TovelNoteEntity &entity : entities)
        array.append(entity.toJson());
    return array;
}

// A query handed in by another program: refused past the limit rather than matched for minutes.
QString boundedQuery(const Options &options, const QString &field)
{
    const QString query = options.required(field);
    // QString::size counts UTF-16 units, so a character outside the basic plane, such as most
    // emoji, uses up two of the limit.
    if (query.size() > InputLimits::queryCharacters)
        throw UsageError{QStringLiteral("--%1 takes at most %2 characters").arg(field).arg(InputLimits::queryCharacters)};
    return query;
}

// An absent limit takes the default, but a bad one is refused rather than clamped: "ten" and "5x"
// fail to parse, and a number outside the bounds fails the range test.
int searchLimit(const Options &options)
{
    const auto text = options.value(QStringLiteral("limit"));
    if (!text)
        return SearchNotesIntent::defaultLimit;
    bool ok = false;
    const int limit = text->toInt(&ok);
    if (!ok || limit < SearchNotesIntent::minimumLimit || limit > SearchNotesIntent::maximumLimit)
        throw UsageError{QStringLiteral("--limit takes a whole number from %1 to %2")
                             .arg(SearchNotesIntent::minimumLimit)
                             .arg(SearchNotesIntent::maximumLimit)};
    return limit;
}

// Each branch builds its Options first, so an unknown or incomplete option stops the intent before
// it does anything. An intent that succeeds without data still prints an empty object, so the
// output is valid JSON either way.
Outcome perform(const QString &name, const QStringList &rest, const Preferences &preferences,
                const QString &workingFolder, QTextStream &out)
{
    const auto options = [&rest](QStringList allowed) { return Options(rest, allowed); };
    if (name == QLatin1String("append-to-daily-note")) {
        const Options given = options({QStringLiteral("text")});
        const QString text = given.required(QStringLiteral("text"));
        if (text.size() > InputLimits::capturedLineCharacters)
            throw UsageError{QStringLiteral("--text takes at most %1 characters").arg(InputLimits::capturedLineCharacters)};
        // The writing intents do their work in this process, so the result carries no message for
        // the running instance.
        WritingIntents::appendToDailyNote(text, preferences);
        print(out, QJsonObject());
        return {};
    }
    if (name == QLatin1String("create-note")) {
        const Options given = options({QStringLiteral("title"), QStringLiteral("contents")});
        WritingIntents::createNote(given.required(QStringLiteral("title")),
                                   given.value(QStringLiteral("contents")).value_or(QString()), preferences);
        print(out, QJsonObject());
        return {};
    }
    if (name == QLatin1String("open-note")) {
        const Options given = options({QStringLiteral("title")});
        // Only builds the request. The empty object printed next means that the request was
        // accepted here, not that a note has been opened.
        const InstanceMessage message = OpenIntents::openNote(given.required(QStringLiteral("title")));
        print(out, QJsonObject());
        return {0, {message}};
    }
    if (name == QLatin1String("open-vault")) {
        const Options given = options({QStringLiteral("folder")});
        const QString folder = given.required(QStringLiteral("folder"));
        // The folder is resolved against the caller's working folder and then tidied: "../Notes"
        // from /home/me/work becomes /home/me/Notes. The absolute form matters because the
        // receiving process may have another working folder.
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(folder)));
        const InstanceMessage message = OpenIntents::openVault(url);
        print(out, QJsonObject());
        return {0, {message}};
    }
    if (name == QLatin1String("search-notes")) {
        const Options given = options({QStringLiteral("query"), QStringLiteral("limit")});
        const QString query = boundedQuery(given, QStringLiteral("query"));
        // Query and limit are both checked before the notes are fetched, so a bad option costs no
        // vault access.
        const int limit = searchLimit(given);
        print(out, json(SearchNotesIntent::perform(query, limit, TovelIntentVault::notes(preferences))));
        return {};
    }
    if (name == QLatin1String("note-suggestions")) {
        // Built only for its check: with nothing allowed, any further argument throws.
        options({});
        print(out, json(TovelNoteEntityQuery::suggestedEntities(TovelIntentVault::notes(preferences))));
        return {};
    }
    if (name == QLatin1String("note-matching")) {
        const Options given = options({QStringLiteral("text")});
        const QString text = boundedQuery(given, QStringLiteral("text"));
        print(out, json(TovelNoteEntityQuery::entitiesMatching(text, TovelIntentVault::notes(preferences))));
        return {};
    }
    if (name == QLatin1String("note-lookup")) {
        const Options given = options({QStringLiteral("id")});
        // The one field that may repeat. Without any --id the lookup runs with an empty list
        // instead of failing.
        const QStringList ids = given.all(QStringLiteral("id"));
        print(out, json(TovelNoteEntityQuery::entitiesFor(ids, TovelIntentVault::notes(preferences))));
        return {};
    }
    if (name == QLatin1String("shortcuts")) {
        options({});
        QJsonArray shortcuts;
        for (const TovelShortcuts::AppShortcut &shortcut : TovelShortcuts::appShortcuts())
            shortcuts.append(shortcut.toJson(QStringLiteral("Tovel")));
        print(out, shortcuts);
        return {};
    }
    // Reached when no name matched; the remaining arguments have not been looked at, so the name
    // is what gets reported.
    throw UsageError{QStringLiteral("unknown intent %1").arg(name)};
}

} // namespace

QString usage()
{
    return QStringLiteral("usage: tovel intent append-to-daily-note --text TEXT\n"
                          "       tovel intent create-note --title TITLE [--contents TEXT]\n"
                          "       tovel intent open-note --title TITLE\n"
                          "       tovel intent open-vault --folder FOLDER\n"
                          "       tovel intent search-notes --query QUERY [--limit 1-200]\n"
                          "       tovel intent note-suggestions\n"
                          "       tovel intent note-matching --text TEXT\n"
                          "       tovel intent note-lookup --id ID [--id ID]...\n"
                          "       tovel intent shortcuts\n");
}

Outcome run(const QStringList &arguments, const Preferences &preferences, const QString &workingFolder,
            QTextStream &out, QTextStream &errors)
{
    try {
        if (arguments.isEmpty())
            throw UsageError{QStringLiteral("which intent?")};
        // Recognised only in first place: "create-note --help" is refused as an unknown option,
        // though the usage text still follows that error.
        if (arguments.first() == QLatin1String("--help")) {
            out << usage();
            out.flush();
            return {};
        }
        return perform(arguments.first(), arguments.mid(1), preferences, workingFolder, out);
    } catch (const UsageError &error) {
        // Usage errors go to the error stream as plain text, so a program reading the JSON output
        // finds nothing there.
        errors << "tovel intent: " << error.message << "\n" << usage();
        errors.flush();
        return {usageStatus, {}};
    } catch (const IntentError &error) {
        // A failed intent answers on the normal output, in place of the result, and its code
        // doubles as the exit status so that scripts can tell failures apart without parsing.
        print(out, QJsonObject{{QStringLiteral("domain"), IntentError::domain},
                               {QStringLiteral("code"), error.code()},
                               {QStringLiteral("message"), error.message()}});
        return {error.code(), {}};
    } catch (const TovelError &error) {
        // These errors print only a message, without domain or code, and share one fixed status.
        // Exceptions of other types are not caught here and leave run.
        print(out, QJsonObject{{QStringLiteral("message"), error.message()}});
        return {passedThroughStatus, {}};
    }
}

} // namespace IntentCommand
