/*
 * Runs the intent command in the process and compares the shortcuts it prints as JSON with an
 * expected catalogue. The command writes to two text streams backed by strings, and the test
 * parses the first and shows the second when the command fails. Afterwards the catalogue is read
 * directly, because the printed phrases carry the application's name where the source phrases
 * carry a token.
 */
#include "Tovel/Intents/IntentCommand.h"
#include "Tovel/Intents/TovelShortcuts.h"
#include "TovelCore/Support/Preferences.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Everything one run leaves behind, so a test can look at the status and both outputs after the
// streams are gone.
struct Printed {
    IntentCommand::Outcome outcome;
    QString out;
    QString errors;
};

Printed runShortcuts(const QStringList &arguments)
{
    Preferences preferences{QString()};
    Printed printed;
    // The streams append to the strings inside the result, so both must exist before the command
    // runs.
    QTextStream out(&printed.out), errors(&printed.errors);
    printed.outcome = IntentCommand::run(arguments, preferences, QDir::tempPath(), out, errors);
    return printed;
}

} // namespace

// What `tovel intent shortcuts` prints is the whole catalogue: the order, the phrases with the
// application's name standing once in each, and nothing that opens a vault.
TEST(TovelShortcuts, PrintsTheFourShortcutsWithTheApplicationsNameInEachPhrase)
{
    const Printed printed = runShortcuts({QStringLiteral("shortcuts")});
    ASSERT_EQ(printed.outcome.status, 0) << printed.errors.toStdString();
    // Text that is not a JSON array turns into an empty array here, which the size check below
    // then reports.
    const QJsonArray shortcuts = QJsonDocument::fromJson(printed.out.toUtf8()).array();

    struct Expected {
        QString intent;
        QStringList phrases;
        QString title;
        QString image;
    };
    // The order is part of the expectation, since entries are compared by position.
    const QList<Expected> expected = {
        {QStringLiteral("search-notes"), {QStringLiteral("Search Tovel"), QStringLiteral("Find a note in Tovel")},
         QStringLiteral("Search Notes"), QStringLiteral("magnifyingglass")},
        {QStringLiteral("append-to-daily-note"), {QStringLiteral("Add to my Tovel daily note")}, QStringLiteral("Append to Daily Note"),
         QStringLiteral("calendar")},
        {QStringLiteral("create-note"), {QStringLiteral("Create a Tovel note")}, QStringLiteral("Create Note"),
         QStringLiteral("square.and.pencil")},
        {QStringLiteral("open-note"), {QStringLiteral("Open a note in Tovel")}, QStringLiteral("Open Note"), QStringLiteral("doc.text")},
    };
    // Stops on a different length, so that the loop never compares against a shortcut that is not
    // there.
    ASSERT_EQ(shortcuts.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonObject shortcut = shortcuts.at(i).toObject();
        SCOPED_TRACE(expected[i].intent.toStdString());
        // A missing key reads as an empty string and so fails against the expected text.
        EXPECT_EQ(shortcut.value(QStringLiteral("intent")).toString(), expected[i].intent);
        EXPECT_EQ(shortcut.value(QStringLiteral("shortTitle")).toString(), expected[i].title);
        EXPECT_EQ(shortcut.value(QStringLiteral("systemImageName")).toString(), expected[i].image);
        QStringList phrases;
        for (const QJsonValue &phrase : shortcut.value(QStringLiteral("phrases")).toArray())
            phrases.append(phrase.toString());
        EXPECT_EQ(phrases, expected[i].phrases);
    }
    // Whole objects are compared, so an additional parameter fails as well as a wrong limit.
    EXPECT_EQ(shortcuts.at(0).toObject().value(QStringLiteral("parameters")).toObject(),
              (QJsonObject{{QStringLiteral("limit"), 10}}));
    EXPECT_EQ(shortcuts.at(2).toObject().value(QStringLiteral("parameters")).toObject(),
              (QJsonObject{{QStringLiteral("contents"), QString()}}));

    // The token itself: once per phrase, whatever the name is.
    for (const TovelShortcuts::AppShortcut &shortcut : TovelShortcuts::appShortcuts()) {
        // Checked on the catalogue itself, independent of how the command prints it.
        EXPECT_NE(shortcut.intent, QStringLiteral("open-vault"));
        for (const QString &phrase : shortcut.phrases)
            EXPECT_EQ(phrase.count(TovelShortcuts::applicationNameToken), 1) << phrase.toStdString();
    }

    // An argument that the subcommand does not take must end in the usage status, even though the
    // same command succeeds without it.
    EXPECT_EQ(runShortcuts({QStringLiteral("shortcuts"), QStringLiteral("--all"), QStringLiteral("1")}).outcome.status,
              IntentCommand::usageStatus);
}
