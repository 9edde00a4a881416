// What the user typed survives other programs: a note deleted or renamed behind the editor's back.
#include "Journey.h"
#include "JourneyFaults.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList markdownFiles(const Journey &journey)
{
    return QDir(journey.vaultPath()).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
}

} // namespace

// Another program deletes or renames the open note just before the autosave is due. The autosave
// must not bring the file back: a rename is followed (the editor shows the renamed note and the
// typing lands in its file); a delete leaves the typing in a recovered note and says so.
TEST(JourneysRecovery, AnOutsideDeleteOrRenameWithinTheAutosaveWindowIsNotUndone)
{
    struct Case {
        const char *name;
        QString renamedTo; // empty: deleted
        QStringList filesAfter;
        QString typingIn;
        QString alert;
    };
    const QList<Case> cases = {
        {"renamed", QStringLiteral("Renamed.md"), {QStringLiteral("Renamed.md")}, QStringLiteral("Renamed.md"), {}},
        {"deleted", {}, {QStringLiteral("Note (recovered).md")}, QStringLiteral("Note (recovered).md"),
         QStringLiteral("deleted or moved by another app")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Journey journey;
        journey.writeFiles({{QStringLiteral("Note.md"), "Start.\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Note"));
        journey.clickIntoText();
        journey.type(QStringLiteral(" typed"));
        // The autosave is due half a second after the last key; the other program acts before.
        Journey::settle(250);
        const QString note = journey.pathOf(QStringLiteral("Note.md"));
        if (c.renamedTo.isEmpty())
            ASSERT_TRUE(QFile::remove(note));
        else
            ASSERT_TRUE(QFile::rename(note, journey.pathOf(c.renamedTo)));
        Journey::settle(3000);

        EXPECT_EQ(markdownFiles(journey), c.filesAfter);
        EXPECT_TRUE(QString::fromUtf8(journey.readFile(c.typingIn)).contains(QStringLiteral("typed")))
            << qPrintable(QString::fromUtf8(journey.readFile(c.typingIn)));
        if (!c.alert.isEmpty()) {
            EXPECT_TRUE(waitForAlert(c.alert)) << qPrintable(shownAlert());
            dismissAlert(journey);
        } else {
            // The editor goes on with the renamed note: what is typed next lands in its file.
            EXPECT_EQ(journey.selectedNote(), c.renamedTo);
            EXPECT_EQ(shownAlert(), QString());
            journey.clickIntoText();
            journey.type(QStringLiteral(" more"));
            EXPECT_TRUE(journey.waitForFile(c.renamedTo, journey.editorText().toUtf8()));
            EXPECT_TRUE(journey.editorText().endsWith(QStringLiteral(" typed more")));
        }
        journey.quit();
        EXPECT_EQ(markdownFiles(journey), c.filesAfter);
    }
}

