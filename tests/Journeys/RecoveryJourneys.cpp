// What the user typed survives other programs and failing disks: a note deleted or renamed behind
// the editor's back (even in the instant of its autosave), a vault that turns read-only, a program
// killed before its last save; and a note that can't be read is shown with the reason, never
// written over; keys typed around an alert or an autosave reach where the user meant them.
#include "Journey.h"
#include "JourneyFaults.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelCore/Support/FileCoordinator.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <optional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QStringList markdownFiles(const Journey &journey)
{
    return QDir(journey.vaultPath()).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
}

// A vault of one note, "Start.", open with the caret in its text.
void openNoteToType(Journey &journey)
{
    journey.writeFiles({{QStringLiteral("Note.md"), "Start.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Note"));
    journey.clickIntoText();
}

// The note open, " mine" typed after "Start." and put in its file by the autosave.
void typeAndSave(Journey &journey)
{
    openNoteToType(journey);
    journey.type(QStringLiteral(" mine"));
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Note.md"), "Start.\n mine"))
        << "the typing was not saved: " << journey.readFile(QStringLiteral("Note.md")).toStdString();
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
        openNoteToType(journey);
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

namespace {

// The typed texts the application keeps outside the vault until they reach their notes.
QStringList keptTyping()
{
    QStringList texts;
    const QString folder = TovelSupportDirectory::tovelFolderPath().value_or(QString()) + QStringLiteral("/Unsaved typing");
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        QFile in(file.filePath());
        if (in.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(in.readAll()));
    }
    return texts;
}

bool anyHolds(const QStringList &texts, const QString &words)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString &text) { return text.contains(words); });
}

} // namespace

// The vault turns read-only while the user types: the save fails and says so, the typing is kept
// outside the vault meanwhile, and once the disk takes writes again the typing reaches the note
// without another keystroke.
TEST(JourneysRecovery, AFailedSaveReachesTheFileOnceTheDiskTakesWritesAgain)
{
    Journey journey;
    SmallDisk disk(journey.vaultPath(), 4);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system can't be mounted here: " << qPrintable(disk.failure());
    openNoteToType(journey);

    ASSERT_TRUE(disk.setReadOnly(true));
    journey.type(QStringLiteral(" typed while read-only"));
    EXPECT_TRUE(waitForAlert(QStringLiteral("Read-only file system"))) << qPrintable(shownAlert());
    EXPECT_EQ(journey.readFile(QStringLiteral("Note.md")), "Start.\n");
    EXPECT_TRUE(anyHolds(keptTyping(), QStringLiteral("typed while read-only")));

    ASSERT_TRUE(disk.setReadOnly(false));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Note.md"), journey.editorText().toUtf8(), 20000))
        << qPrintable(QString::fromUtf8(journey.readFile(QStringLiteral("Note.md"))));
    EXPECT_TRUE(journey.editorText().endsWith(QStringLiteral(" typed while read-only")));
    // On disk now: nothing is kept outside the vault any more.
    EXPECT_TRUE(Journey::waitUntil([] { return keptTyping().isEmpty(); }, 2000));
    dismissAlert(journey);
    journey.quit();
}

// Another program moves the whole vault folder away while the user types (a folder renamed in the
// file manager, a sync tool): the typing is kept outside the vault while it can't be saved, the
// vault's folder is never made again at its old place, and once the folder is back the next start
// offers the typing as a recovered note beside the note.
TEST(JourneysRecovery, TypingInAVaultMovedAwayIsOfferedOnceTheVaultIsBack)
{
    Journey journey;
    openNoteToType(journey);
    journey.type(QStringLiteral(" saved"));
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Note.md"), "Start.\n saved"));
    const QString away = journey.vaultPath() + QStringLiteral("-away");
    ASSERT_TRUE(QDir().rename(journey.vaultPath(), away));

    journey.type(QStringLiteral(" typed while away"));
    EXPECT_TRUE(Journey::waitUntil([] { return anyHolds(keptTyping(), QStringLiteral("typed while away")); }, 5000));
    // Past the saves' wait for another program's rename to be reported.
    Journey::settle(4000);
    while (!shownAlert().isEmpty())
        dismissAlert(journey);
    journey.quit();
    EXPECT_FALSE(QFileInfo::exists(journey.vaultPath())) << "the vault's folder was made again at its old place";
    EXPECT_TRUE(anyHolds(keptTyping(), QStringLiteral("typed while away")));

    ASSERT_TRUE(QDir().rename(away, journey.vaultPath()));
    journey.startInVault();
    EXPECT_TRUE(waitForAlert(QStringLiteral("Note (recovered)"))) << qPrintable(shownAlert());
    EXPECT_EQ(journey.readFile(QStringLiteral("Note (recovered).md")), "Start.\n saved typed while away");
    EXPECT_EQ(journey.readFile(QStringLiteral("Note.md")), "Start.\n saved");
    dismissAlert(journey);
    journey.quit();
}

// The program is killed before its autosave: the next start offers the typing as a recovered note
// beside the note and says so; the note itself keeps what its file held.
TEST(JourneysRecovery, TypingCutOffByAKillIsOfferedAtTheNextStart)
{
    Journey journey;
    // A long pause before the autosave: nothing but the kept typing holds the words.
    Preferences::standard().setValue(EditorView::autosaveDelayKey, 60.0);
    openNoteToType(journey);
    journey.type(QStringLiteral(" typed before the kill"));
    const QString typed = journey.editorText();
    // Typing is kept at most half a second after it is typed.
    Journey::settle(700);
    journey.abandon();
    ASSERT_EQ(journey.readFile(QStringLiteral("Note.md")), "Start.\n");

    journey.startInVault();
    EXPECT_TRUE(waitForAlert(QStringLiteral("Note (recovered)"))) << qPrintable(shownAlert());
    EXPECT_EQ(QString::fromUtf8(journey.readFile(QStringLiteral("Note (recovered).md"))), typed);
    EXPECT_EQ(journey.readFile(QStringLiteral("Note.md")), "Start.\n");
    EXPECT_TRUE(keptTyping().isEmpty());
    dismissAlert(journey);
    journey.quit();

    // Offered once: the next start finds nothing more to offer.
    journey.startInVault();
    Journey::settle(300);
    EXPECT_EQ(shownAlert(), QString());
    EXPECT_EQ(markdownFiles(journey), (QStringList{QStringLiteral("Note (recovered).md"), QStringLiteral("Note.md")}));
    journey.quit();
}

// A note whose file is no text (not valid UTF-8) and one that is no regular file (a pipe: the
// store cannot read it, root's rights or not) stay in the sidebar with the reason, and opening
// one shows the reason instead of an empty note that a keystroke would write over the file.
TEST(JourneysRecovery, NotesThatCannotBeReadAreListedWithTheirReason)
{
    Journey journey;
    const QByteArray latin = "Caf\xe9 au lait, in Latin-1.\n";
    journey.writeFiles({{QStringLiteral("Good.md"), "Readable.\n"}, {QStringLiteral("Latin.md"), latin}});
    ASSERT_EQ(::mkfifo(QFile::encodeName(journey.pathOf(QStringLiteral("Pipe.md"))).constData(), 0644), 0);
    journey.startInVault();

    auto *tree = journey.mainWindow().findChild<TovelOutlineSidebar *>();
    ASSERT_NE(tree, nullptr);
    const auto rowReason = [&](const QString &title) -> std::optional<QString> {
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            const QModelIndex index = tree->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() == title && tree->visualRect(index).isValid())
                return index.data(Qt::ToolTipRole).toString();
        }
        return std::nullopt;
    };
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Good"), QString()},
        {QStringLiteral("Latin"), QStringLiteral("valid UTF-8")},
        {QStringLiteral("Pipe"), QStringLiteral("Not a regular file")},
    };
    for (const auto &[title, reason] : rows) {
        SCOPED_TRACE(qPrintable(title));
        const std::optional<QString> shown = rowReason(title);
        ASSERT_TRUE(shown.has_value()) << "no sidebar row";
        if (reason.isEmpty())
            EXPECT_EQ(*shown, QString());
        else
            EXPECT_TRUE(shown->contains(reason)) << qPrintable(*shown);
    }

    // Opened, the note says why it can't be shown; keys typed there change nothing on disk.
    QModelIndex latinRow;
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        if (tree->model()->index(row, 0).data(Qt::DisplayRole).toString() == QStringLiteral("Latin"))
            latinRow = tree->model()->index(row, 0);
    }
    journey.click(tree->viewport(), tree->visualRect(latinRow).center());
    const auto reasonShown = [&] {
        for (const QLabel *label : journey.mainWindow().findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(QStringLiteral("valid UTF-8")))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(Journey::waitUntil(reasonShown, 5000));
    journey.type(QStringLiteral("typed"));
    Journey::settle(1000);
    journey.quit();
    EXPECT_EQ(journey.readFile(QStringLiteral("Latin.md")), latin);
}

// Keys typed just as the conflict alert shows are not lost behind it: those typed before it shows
// reach the note (and with the rest of the typing, the conflict copy, when they came before the
// conflict was taken in), and once the user pauses the alert takes the keys (Return answers it),
// after which they go to the note again.
TEST(JourneysRecovery, KeysTypedAsTheConflictAlertShowsAreNotSwallowed)
{
    Journey journey;
    openNoteToType(journey);
    journey.type(QStringLiteral(" mine"));
    // Another program writes the note before the autosave: the save keeps both texts and says so.
    journey.writeFile(QStringLiteral("Note.md"), "Theirs.\n");
    QFile theirs(journey.pathOf(QStringLiteral("Note.md")));
    ASSERT_TRUE(theirs.open(QIODevice::ReadWrite));
    ASSERT_TRUE(theirs.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    theirs.close();

    // The window is busy as the autosave falls due; the user types on, and the keys wait in the
    // queue while the save finds the conflict.
    QThread::msleep(900);
    journey.typeQueued(QStringLiteral("xy"));
    ASSERT_TRUE(waitForAlert(QStringLiteral("changed on disk"))) << qPrintable(shownAlert());
    Journey::settle(200);
    const QStringList copies = markdownFiles(journey).filter(QStringLiteral("(conflict"));
    ASSERT_EQ(copies.size(), 1) << qPrintable(markdownFiles(journey).join(u','));
    EXPECT_TRUE(journey.editorText().contains(QStringLiteral("xy")) || journey.readFile(copies.first()).contains("xy"))
        << "the keys went nowhere: " << qPrintable(journey.editorText());

    // After a pause to read it, the alert has the keys.
    Journey::settle(1500);
    journey.type(QStringLiteral("\n"));
    EXPECT_TRUE(Journey::waitUntil([] { return shownAlert().isEmpty(); }, 3000)) << "the alert did not take Return";
    journey.mainWindow().activateWindow();
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editor() && Journey::focusWidget() == (QWidget *)journey.textView(); }, 3000))
        << "the note did not get the keys back";
    journey.type(QStringLiteral("after"));
    EXPECT_TRUE(journey.editorText().contains(QStringLiteral("after"))) << qPrintable(journey.editorText());
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Note.md"), journey.editorText().toUtf8()));
    journey.quit();
}

// Steady typing through another program's change: the conflict alert opens mid-word, and the keys
// typed in its first moments neither answer it (Space would press its button) nor go missing: each
// one is on disk, in the conflict copy or in the note.
TEST(JourneysRecovery, SteadyTypingAsTheConflictAlertOpensNeitherAnswersItNorIsLost)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Note.md"), "Start.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Note"));
    journey.clickIntoText();
    journey.type(QStringLiteral(" "));
    journey.writeFile(QStringLiteral("Note.md"), "Theirs.\n");
    QFile theirs(journey.pathOf(QStringLiteral("Note.md")));
    ASSERT_TRUE(theirs.open(QIODevice::ReadWrite));
    ASSERT_TRUE(theirs.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    theirs.close();

    // Digits only, so that neither text already on disk can stand in for a lost key.
    QString typed;
    for (int word = 10; word < 60; ++word)
        typed += QString::number(word) + QLatin1Char(' ');
    bool alertSeen = false;
    for (const QChar ch : typed) {
        journey.type(QString(ch));
        Journey::settle(70);
        alertSeen = alertSeen || !shownAlert().isEmpty();
    }
    ASSERT_TRUE(alertSeen) << "no conflict alert opened while typing";
    EXPECT_TRUE(shownAlert().contains(QStringLiteral("changed on disk"))) << "the typing answered the alert";

    const auto digits = [](const QByteArray &text) {
        QString only;
        for (const char c : text) {
            if (c >= '0' && c <= '9')
                only += QLatin1Char(c);
        }
        return only;
    };
    QString typedDigits = typed;
    typedDigits.remove(QLatin1Char(' '));
    const QStringList copies = markdownFiles(journey).filter(QStringLiteral("(conflict"));
    ASSERT_EQ(copies.size(), 1) << qPrintable(markdownFiles(journey).join(u','));
    const auto onDisk = [&] { return digits(journey.readFile(copies.first())) + digits(journey.readFile(QStringLiteral("Note.md"))); };
    EXPECT_TRUE(Journey::waitUntil([&] { return onDisk() == typedDigits; }, 5000))
        << "copy: " << journey.readFile(copies.first()).toStdString() << "\nnote: " << journey.readFile(QStringLiteral("Note.md")).toStdString();
    // A click on the alert turns to it at once: Return answers it.
    dismissAlert(journey);
    journey.quit();
}

// Escape pressed as the conflict alert opens mid-typing goes, as the other keys then do, to the
// note (where it writes nothing) rather than closing the alert unread; but it is no typing: once
// the user has stopped typing for a moment, Escape answers the alert as it answers any alert.
TEST(JourneysRecovery, EscapeAsTheConflictAlertOpensLeavesItUpUntilTheTypingPauses)
{
    Journey journey;
    openNoteToType(journey);
    journey.writeFile(QStringLiteral("Note.md"), "Theirs.\n");
    QFile theirs(journey.pathOf(QStringLiteral("Note.md")));
    ASSERT_TRUE(theirs.open(QIODevice::ReadWrite));
    ASSERT_TRUE(theirs.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    theirs.close();

    QElapsedTimer sinceLastKey;
    for (int key = 0; key < 100 && shownAlert().isEmpty(); ++key) {
        journey.type(QStringLiteral("7"));
        sinceLastKey.start();
        Journey::settle(70);
    }
    ASSERT_TRUE(waitForAlert(QStringLiteral("changed on disk"), 1)) << "no conflict alert opened while typing";
    const QString shown = journey.editorText();
    // Half-way through the grace; then again more than the grace after the last key typed but not
    // after the first Escape.
    while (sinceLastKey.elapsed() < 500)
        Journey::settle(20);
    journey.press(Qt::Key_Escape);
    // Only where the window answered the key in time (a loaded machine may take longer).
    if (sinceLastKey.elapsed() < 900) {
        EXPECT_FALSE(shownAlert().isEmpty()) << "Escape typed on closed the alert unread";
        EXPECT_EQ(journey.editorText(), shown) << "Escape wrote into the note";
    }
    while (sinceLastKey.elapsed() < 1300)
        Journey::settle(20);
    journey.press(Qt::Key_Escape);
    EXPECT_TRUE(Journey::waitUntil([] { return shownAlert().isEmpty(); }, 3000))
        << "Escape after a pause in the typing did not answer the alert";
    journey.mainWindow().activateWindow();
    ASSERT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); }))
        << "the window never became active again";
    const QStringList copies = markdownFiles(journey).filter(QStringLiteral("(conflict"));
    ASSERT_EQ(copies.size(), 1) << qPrintable(markdownFiles(journey).join(u','));
    EXPECT_TRUE(journey.readFile(copies.first()).contains("777")) << journey.readFile(copies.first()).toStdString();
    if (!shownAlert().isEmpty())
        dismissAlert(journey);
    journey.quit();
}

// Keys typed while the autosave is on its way to a file another program has just rewritten: the
// conflict copy holds them with the rest of the typing, and the note shows and keeps the other
// program's text; the next autosave does not write the typing over it.
TEST(JourneysRecovery, KeysTypedWhileAConflictingAutosaveIsOnItsWayGoToTheCopy)
{
    Journey journey;
    openNoteToType(journey);
    journey.type(QStringLiteral(" mine"));
    journey.writeFile(QStringLiteral("Note.md"), "Theirs.\n");
    {
        // Another writer of this process holds the file: the autosave's write waits for it in the
        // background while the user types on.
        const FileCoordinator::WriteLock held(journey.pathOf(QStringLiteral("Note.md")));
        ASSERT_TRUE(Journey::waitUntil([&] { return !journey.editor()->hasPendingSave(); }, 5000)) << "no autosave fell due";
        journey.type(QStringLiteral("xyz"));
    }
    ASSERT_TRUE(waitForAlert(QStringLiteral("changed on disk"))) << qPrintable(shownAlert());
    const QStringList copies = markdownFiles(journey).filter(QStringLiteral("(conflict"));
    ASSERT_EQ(copies.size(), 1) << qPrintable(markdownFiles(journey).join(u','));
    EXPECT_EQ(QString::fromUtf8(journey.readFile(copies.first())), QStringLiteral("Start.\n minexyz"))
        << "the copy lacks keys typed before the conflict was taken in";
    dismissAlert(journey);

    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editorText() == QStringLiteral("Theirs.\n"); }, 5000))
        << "the note does not show the other program's text: " << qPrintable(journey.editorText());
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editor() && Journey::focusWidget() == (QWidget *)journey.textView(); }, 3000));
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_End));
    journey.type(QStringLiteral("After."));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Note.md"), "Theirs.\nAfter."))
        << "the note's file: " << journey.readFile(QStringLiteral("Note.md")).toStdString();
    journey.quit();
}

// Another program writes the note in the instant between the autosave's look at the file and the
// moment its bytes replace it: the other program's text stays in the file and comes into the
// window, the typing is in a conflict copy, and the window says so. The same where the file
// system can't swap two names in one step and the autosave takes its other road.
TEST(JourneysRecovery, AnOutsideWriteAsTheAutosaveReplacesTheFileKeepsBothTexts)
{
    for (const bool swapRefused : {false, true}) {
        SCOPED_TRACE(swapRefused ? "without the swap of two names" : "with the swap of two names");
        std::optional<FileAccess::NameSwapRefusal> refusal;
        if (swapRefused)
            refusal.emplace(EINVAL);
        Journey journey;
        typeAndSave(journey);
        if (::testing::Test::HasFatalFailure())
            return;

        std::atomic_bool written = false;
        journey.app().store().setAfterNoteWriteCheck([&](const QString &) {
            if (!written.exchange(true))
                journey.writeFile(QStringLiteral("Note.md"), "Theirs.\n");
        });
        journey.type(QStringLiteral(" more"));
        ASSERT_TRUE(waitForAlert(QStringLiteral("changed on disk"))) << qPrintable(shownAlert());
        journey.app().store().setAfterNoteWriteCheck({});
        EXPECT_EQ(journey.readFile(QStringLiteral("Note.md")), "Theirs.\n");
        const QStringList copies = markdownFiles(journey).filter(QStringLiteral("(conflict"));
        ASSERT_EQ(copies.size(), 1) << qPrintable(markdownFiles(journey).join(u','));
        EXPECT_EQ(journey.readFile(copies.first()), "Start.\n mine more");
        dismissAlert(journey);
        EXPECT_TRUE(Journey::waitUntil([&] { return journey.editorText() == QStringLiteral("Theirs.\n"); }, 5000))
            << "the window shows " << qPrintable(journey.editorText());
        journey.quit();
        EXPECT_EQ(journey.readFile(QStringLiteral("Note.md")), "Theirs.\n");
        EXPECT_EQ(QDir(journey.vaultPath()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tovel-")), QStringList());
    }
}

// A click on the note's name around an autosave (as it falls due, or just after it), a new name
// typed a key at a time and Return rename the file: the keys stay in the name field.
TEST(JourneysRecovery, TheTitleFieldTakesARenameAroundAnAutosave)
{
    struct Case {
        const char *name;
        bool waitForSave; // false: the click comes while the autosave is still due
    };
    for (const Case &c : {Case{"as the autosave falls due", false}, Case{"right after the autosave", true}}) {
        SCOPED_TRACE(c.name);
        Journey journey;
        openNoteToType(journey);
        journey.type(QStringLiteral(" typed"));
        const QByteArray typed = journey.editorText().toUtf8();
        if (c.waitForSave)
            ASSERT_TRUE(journey.waitForFile(QStringLiteral("Note.md"), typed));

        QLineEdit *title = journey.editor()->titleField();
        journey.click(title);
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
        // The name typed over the next two seconds, while the save and what follows it settle.
        for (const QChar ch : QStringLiteral("Renamed")) {
            journey.type(QString(ch));
            Journey::settle(250);
        }
        journey.press(Qt::Key_Return);
        EXPECT_TRUE(Journey::waitUntil([&] { return QFile::exists(journey.pathOf(QStringLiteral("Renamed.md"))); }, 5000))
            << "the name field shows " << qPrintable(journey.editor() ? journey.editor()->titleField()->text() : QString())
            << ", the note " << qPrintable(journey.editorText());
        EXPECT_FALSE(QFile::exists(journey.pathOf(QStringLiteral("Note.md"))));
        EXPECT_EQ(journey.readFile(QStringLiteral("Renamed.md")), typed);
        journey.quit();
    }
}

// Another program deletes or renames the note in the instant between the autosave's look at the
// file and the moment its bytes would take the file's place (a process of its own, timed into
// that instant). The autosave never writes the file anew at its old name: a rename is followed
// and the typing lands in the renamed file; a delete leaves the typing in a recovered note and
// says so. The same where the file system can't swap two names in one step.
TEST(JourneysRecovery, ANoteDeletedOrRenamedAsTheAutosaveReplacesItIsNotWrittenAnew)
{
    struct Case {
        const char *name;
        QString renamedTo; // empty: deleted
        QStringList filesAfter;
        QString typingIn;
    };
    const QList<Case> cases = {
        {"deleted", {}, {QStringLiteral("Note (recovered).md")}, QStringLiteral("Note (recovered).md")},
        {"renamed", QStringLiteral("Renamed.md"), {QStringLiteral("Renamed.md")}, QStringLiteral("Renamed.md")},
    };
    for (const bool swapRefused : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (swapRefused ? ", without the swap of two names" : ", with the swap of two names"));
            std::optional<FileAccess::NameSwapRefusal> refusal;
            if (swapRefused)
                refusal.emplace(EINVAL);
            Journey journey;
            typeAndSave(journey);
            if (::testing::Test::HasFatalFailure())
                return;

            const QString note = journey.pathOf(QStringLiteral("Note.md"));
            const QStringList command = c.renamedTo.isEmpty()
                ? QStringList{QStringLiteral("rm"), note}
                : QStringList{QStringLiteral("mv"), note, journey.pathOf(c.renamedTo)};
            std::atomic_bool asked = false;
            constexpr int notEnded = std::numeric_limits<int>::min();
            std::atomic_int exitCode = notEnded;
            journey.app().store().setAfterNoteWriteCheck([&](const QString &) {
                if (!asked.exchange(true))
                    exitCode = QProcess::execute(command.first(), command.mid(1));
            });
            journey.type(QStringLiteral(" more"));
            ASSERT_TRUE(Journey::waitUntil([&] { return exitCode.load() != notEnded; }, 5000)) << "no autosave came";
            journey.app().store().setAfterNoteWriteCheck({});
            EXPECT_EQ(exitCode.load(), 0);
            if (c.renamedTo.isEmpty()) {
                EXPECT_TRUE(waitForAlert(QStringLiteral("deleted or moved by another app"))) << qPrintable(shownAlert());
                dismissAlert(journey);
            } else {
                EXPECT_TRUE(Journey::waitUntil([&] { return journey.selectedNote() == c.renamedTo; }, 10000))
                    << "the window shows " << qPrintable(journey.selectedNote());
                EXPECT_EQ(shownAlert(), QString());
            }
            EXPECT_TRUE(journey.waitForFile(c.typingIn, "Start.\n mine more"))
                << qPrintable(c.typingIn) << " holds " << journey.readFile(c.typingIn).toStdString();
            EXPECT_EQ(markdownFiles(journey), c.filesAfter);
            journey.quit();
            EXPECT_EQ(markdownFiles(journey), c.filesAfter);
            EXPECT_EQ(QDir(journey.vaultPath()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tovel-")), QStringList());
        }
    }
}
