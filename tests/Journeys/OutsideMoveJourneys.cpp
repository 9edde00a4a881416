// Another program renames the open note or moves its folder while the user goes on typing. The
// editor follows the note to its new place without a pause in the typing: no key is dropped, the
// caret stays where it was, and everything typed reaches the file at its new place. The same when
// the watcher's report of the move never comes (a loaded machine delays it past the saves' wait):
// the saves find the file gone, and the store, looking at the vault itself, finds it moved.
#include "Journey.h"
#include "JourneyFaults.h"

#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/TovelApp.h"
#include "TovelStore/VaultStore.h"
#include "TovelStore/VaultWatcher.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(JourneysRecovery, KeysTypedWhileAnotherProgramMovesTheNoteAllLandInIt)
{
    struct Case {
        const char *name;
        QString from; // what the other program renames, vault-relative
        QString to;
        QString noteAfter;
        bool reportWithheld = false;
    };
    const QList<Case> cases = {
        {"note renamed", QStringLiteral("Notes/Diary.md"), QStringLiteral("Notes/Journal.md"), QStringLiteral("Notes/Journal.md")},
        {"folder moved", QStringLiteral("Notes"), QStringLiteral("Archive/Notes"), QStringLiteral("Archive/Notes/Diary.md")},
        {"folder moved, no report of it", QStringLiteral("Notes"), QStringLiteral("Archive/Notes"),
         QStringLiteral("Archive/Notes/Diary.md"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Journey journey;
        journey.writeFiles({{QStringLiteral("Notes/Diary.md"), "Diary.\n"}, {QStringLiteral("Archive/Kept.md"), "Kept.\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Diary"));
        journey.clickIntoText();
        if (c.reportWithheld)
            journey.app().store().watcher()->stop();

        QString typed;
        // Steady typing, a word every 80 ms for about three seconds; the other program moves the
        // note a few words in, and the window hears of it while the user types on.
        for (int word = 0; word < 40; ++word) {
            if (word == 4)
                ASSERT_TRUE(QDir().rename(journey.pathOf(c.from), journey.pathOf(c.to)));
            const QString text = QStringLiteral(" w%1").arg(word);
            journey.type(text);
            typed += text;
            Journey::settle(80);
        }

        if (c.reportWithheld)
            ASSERT_TRUE(Journey::waitUntil([&] { return journey.selectedNote() == c.noteAfter || !shownAlert().isEmpty(); }, 10000));
        EXPECT_EQ(journey.selectedNote(), c.noteAfter);
        EXPECT_EQ(Journey::focusWidget(), journey.textView()) << "the typing lost its place in the note";
        EXPECT_EQ(journey.editorText(), QStringLiteral("Diary.\n") + typed);
        EXPECT_TRUE(journey.waitForFile(c.noteAfter, "Diary.\n" + typed.toUtf8()))
            << journey.readFile(c.noteAfter).constData();
        EXPECT_EQ(shownAlert(), QString());
        journey.quit();
        EXPECT_FALSE(QFile::exists(journey.pathOf(QStringLiteral("Notes/Diary.md"))));
        EXPECT_EQ(journey.readFile(c.noteAfter), "Diary.\n" + typed.toUtf8());
    }
}
