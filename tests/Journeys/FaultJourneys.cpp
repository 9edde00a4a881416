// Faults from outside the application lose nothing: a full disk, a note or a daily note swapped for
// a link out of the vault, steady typing cut off by a kill, the session ending the program by a
// signal.
#include "Journey.h"
#include "JourneyBoards.h"
#include "JourneyFaults.h"
#include "JourneyTags.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/QuickCapturePanel.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelSettingsWindow.h"
#include "TovelCore/Support/Preferences.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>

#include <csignal>
#include <ostream>
#include <cstring>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The vault's Markdown files other than `except` whose text contains `words`.
QStringList filesHolding(const Journey &journey, const QString &words, const QString &except)
{
    QStringList found;
    QDirIterator it(journey.vaultPath(), {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() != except && QString::fromUtf8(bytesOf(path)).contains(words))
            found.append(QFileInfo(path).fileName());
    }
    return found;
}

} // namespace

TEST(JourneysFaults, TypingOnAFullDiskKeepsTheNoteWholeAndSaysSo)
{
    Journey journey;
    SmallDisk disk(journey.vaultPath(), 2);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system can't be mounted here: " << qPrintable(disk.failure());
    const QByteArray note = realSizePage(9712).toUtf8();
    journey.writeFiles({{QStringLiteral("Note.md"), note}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Note"));
    journey.clickIntoText();

    disk.fill();
    journey.type(QStringLiteral("x"));
    EXPECT_TRUE(waitForAlert(QStringLiteral("No space left on device"))) << qPrintable(shownAlert());
    EXPECT_EQ(journey.readFile(QStringLiteral("Note.md")), note);
    dismissAlert(journey);

    // Once there is room again, the next keystroke writes everything typed.
    disk.free();
    journey.clickIntoText();
    journey.type(QStringLiteral("y"));
    EXPECT_TRUE(journey.editorText().endsWith(QStringLiteral("xy")));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Note.md"), journey.editorText().toUtf8()));
    journey.quit();
}

TEST(JourneysFaults, RenamingOnAFullDiskLeavesTheLinkingNotesWhole)
{
    Journey journey;
    SmallDisk disk(journey.vaultPath(), 2);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system can't be mounted here: " << qPrintable(disk.failure());
    const QByteArray linking = "Linking to [[Note]] and once more to [[Note]].\n";
    journey.writeFiles({{QStringLiteral("Note.md"), "The note.\n"}, {QStringLiteral("Linking.md"), linking}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Note"));

    disk.fill();
    QLineEdit *title = journey.editor()->titleField();
    journey.click(title);
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
    journey.type(QStringLiteral("Renamed"));
    journey.press(Qt::Key_Return);
    EXPECT_TRUE(waitForAlert(QStringLiteral("No space left on device"))) << qPrintable(shownAlert());
    EXPECT_EQ(journey.readFile(QStringLiteral("Linking.md")), linking);
    dismissAlert(journey);
    journey.quit();
}

namespace {

// The other writes a user's edit causes, each made on a full disk: the files it would rewrite stay
// byte for byte as they were, and where the edit was the user's own in a pane, the window says why.
struct FullDiskWrite {
    const char *name;
    // The folder the small disk is mounted over.
    QString (*diskFolder)(const Journey &);
    // Writes the files, starts the application and brings up what is edited; answers the absolute
    // paths of the files that must stay whole.
    QStringList (*prepare)(Journey &);
    // The edit, made once the disk is full.
    void (*edit)(Journey &);
    bool saysSo;
};

class JourneysFullDiskWrites : public ::testing::TestWithParam<FullDiskWrite> {};

void PrintTo(const FullDiskWrite &write, std::ostream *out) { *out << write.name; }

QString vaultFolder(const Journey &journey) { return journey.vaultPath(); }

QString preferencesFolder(const Journey &)
{
    const QString folder = QFileInfo(Preferences::standardFilePath()).absolutePath();
    QDir().mkpath(folder);
    return folder;
}

QAbstractButton *settingsButton(Journey &journey, const QString &name)
{
    for (QAbstractButton *button : journey.app().settingsWindow().findChildren<QAbstractButton *>())
        if (button->isVisible() && (button->accessibleName() == name || button->text() == name))
            return button;
    return nullptr;
}

void chooseAppearance(Journey &journey, const QString &name)
{
    QAbstractButton *button = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (button = settingsButton(journey, name)) != nullptr; }))
        << "the settings window shows no " << qPrintable(name);
    journey.click(button);
    // The preferences are written in the background; this waits for the write, whatever it met.
    Preferences::standard().flush();
}

const FullDiskWrite fullDiskWrites[] = {
    {"board", vaultFolder,
     [](Journey &journey) {
         journey.writeFiles({{QStringLiteral("Plan.canvas"),
                              R"({"nodes":[{"id":"a","type":"text","text":"First","x":0,"y":0,"width":240,"height":120},)"
                              R"({"id":"b","type":"text","text":"Second","x":400,"y":0,"width":240,"height":120}],"edges":[]})"}});
         journey.startInVault();
         JourneyBoards::open(journey, QStringLiteral("Plan.canvas"));
         return QStringList{journey.pathOf(QStringLiteral("Plan.canvas"))};
     },
     [](Journey &journey) {
         CanvasBoardView *board = JourneyBoards::board(journey);
         ASSERT_NE(board, nullptr);
         const QPoint from = JourneyBoards::drawnCentre(*board, QStringLiteral("a"));
         JourneyBoards::drag(board, from, from + QPoint(0, 80));
     },
     true},
    {"tagRename", vaultFolder,
     [](Journey &journey) {
         journey.writeFiles({{QStringLiteral("Shopping.md"), "Market day #errand\n"},
                             {QStringLiteral("Errand.md"), "---\ntags: [errand, home]\n---\nBuy bread #errand and #errand/soon.\n"},
                             {QStringLiteral("Other.md"), "Nothing tagged here.\n"}});
         journey.startInVault();
         journey.openBySwitcher(QStringLiteral("Shopping"));
         return QStringList{journey.pathOf(QStringLiteral("Shopping.md")), journey.pathOf(QStringLiteral("Errand.md")),
                            journey.pathOf(QStringLiteral("Other.md"))};
     },
     [](Journey &journey) {
         JourneyTags::startRenaming(journey, QStringLiteral("#errand"), QStringLiteral("chore"));
         journey.press(Qt::Key_Return);
     },
     true},
    {"preference", preferencesFolder,
     [](Journey &journey) {
         journey.writeFiles({{QStringLiteral("Note.md"), "A note.\n"}});
         journey.startInVault();
         journey.press(QKeySequence(Qt::CTRL | Qt::Key_Comma));
         Journey::settle(200);
         chooseAppearance(journey, QStringLiteral("Dark"));
         return QStringList{Preferences::standardFilePath()};
     },
     [](Journey &journey) {
         chooseAppearance(journey, QStringLiteral("Light"));
         EXPECT_EQ(Preferences::standard().value(QStringLiteral("appearancePreference")).toString(), QStringLiteral("light"))
             << "the click changed no preference";
     },
     false},
};

} // namespace

TEST_P(JourneysFullDiskWrites, LeaveTheirFilesWholeAndSaySo)
{
    const FullDiskWrite &write = GetParam();
    Journey journey;
    SmallDisk disk(write.diskFolder(journey), 2);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system can't be mounted here: " << qPrintable(disk.failure());
    const QStringList files = write.prepare(journey);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QList<QByteArray> before;
    for (const QString &file : files) {
        before.append(bytesOf(file));
        ASSERT_FALSE(before.last().isEmpty()) << qPrintable(file) << " was not written before the disk filled";
    }

    disk.fill();
    write.edit(journey);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    if (write.saysSo) {
        EXPECT_TRUE(waitForAlert(QStringLiteral("No space left on device"))) << qPrintable(shownAlert());
    }
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(bytesOf(files[i]), before[i]) << qPrintable(files[i]);
    if (alertDialog())
        dismissAlert(journey);
    journey.quit();
}

INSTANTIATE_TEST_SUITE_P(Edits, JourneysFullDiskWrites, ::testing::ValuesIn(fullDiskWrites),
                         [](const ::testing::TestParamInfo<FullDiskWrite> &info) { return std::string(info.param.name); });

TEST(JourneysFaults, ANoteSwappedForALinkOutOfTheVaultIsNeverWrittenThrough)
{
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(QStringLiteral("Elsewhere.md"));
    const QByteArray text = "Inside text.\n";
    Journey journey;
    journey.writeFiles({{QStringLiteral("Note.md"), text}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Note"));
    journey.clickIntoText();

    // Another program moves the note's file out of the vault (its bytes and date unchanged) and
    // leaves a link to it in its place; the window takes the change in, then the user types.
    ASSERT_TRUE(QFile::rename(journey.pathOf(QStringLiteral("Note.md")), elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, journey.pathOf(QStringLiteral("Note.md"))));
    Journey::settle(2000);
    journey.clickIntoText();
    journey.type(QStringLiteral(" typed words"));
    const QString typed = journey.editorText();
    ASSERT_TRUE(typed.endsWith(QStringLiteral(" typed words")));
    EXPECT_TRUE(waitForAlert(QStringLiteral("outside the vault"))) << qPrintable(shownAlert());
    EXPECT_EQ(bytesOf(elsewhere), text);
    EXPECT_TRUE(QFileInfo(journey.pathOf(QStringLiteral("Note.md"))).isSymLink());
    // The typing is kept inside the vault, in a copy beside the link.
    EXPECT_FALSE(filesHolding(journey, typed, QStringLiteral("Note.md")).isEmpty());
    dismissAlert(journey);
    journey.quit();
}

// Today's daily note was swapped for a link to a file outside the vault: a quick capture (the
// panel a second `tovel --quick-capture` brings up, as the desktop's shortcut does) writes nothing
// through the link; the captured line is kept in a copy inside the vault and the window says so.
TEST(JourneysFaults, AQuickCaptureIntoADailyNoteLinkedOutOfTheVaultIsNeverWrittenThrough)
{
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(QStringLiteral("Elsewhere.md"));
    const QByteArray text = "Outside text.\n";
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    Journey journey;
    const QString today = QStringLiteral("Daily/") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".md");
    journey.writeFiles({{QStringLiteral("Note.md"), "A note.\n"}});
    ASSERT_TRUE(QDir().mkpath(journey.pathOf(QStringLiteral("Daily"))));
    ASSERT_TRUE(QFile::link(elsewhere, journey.pathOf(today)));
    journey.startInVault();

    journey.sendFromCommandLine({QStringLiteral("--quick-capture")});
    ASSERT_TRUE(Journey::waitUntil([] { return qobject_cast<CaptureField *>(Journey::focusWidget()) != nullptr; }, 5000))
        << "the capture panel's field has no focus";
    journey.type(QStringLiteral("A captured thought"));
    journey.press(Qt::Key_Return);
    EXPECT_TRUE(waitForAlert(QStringLiteral("outside the vault"))) << qPrintable(shownAlert());
    EXPECT_EQ(bytesOf(elsewhere), text);
    EXPECT_TRUE(QFileInfo(journey.pathOf(today)).isSymLink());
    // The captured line is kept inside the vault, in a copy beside the link.
    EXPECT_FALSE(filesHolding(journey, QStringLiteral("A captured thought"), QFileInfo(today).fileName()).isEmpty());
    dismissAlert(journey);
    journey.quit();
    EXPECT_EQ(bytesOf(elsewhere), text);
}

TEST(JourneysFaults, SteadyTypingReachesTheDiskWhileItLasts)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Note.md"), "Start.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Note"));
    journey.clickIntoText();

    // A key every 100 ms for 5 s, never pausing long enough for the autosave's debounce.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QList<std::pair<qint64, QString>> typedBy;
    QString typed;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < 5000; ++i) {
        journey.type(QString(letters.at(i % letters.size())));
        typed += letters.at(i % letters.size());
        typedBy.append({clock.elapsed(), typed});
        Journey::settle(100);
    }
    // Still typing: the file holds what was typed more than 2 s ago (with room for a slow save).
    const qint64 now = clock.elapsed();
    QString due;
    for (const auto &[at, text] : typedBy) {
        if (at < now - 2500)
            due = text;
    }
    ASSERT_FALSE(due.isEmpty());
    const QString onDisk = QString::fromUtf8(journey.readFile(QStringLiteral("Note.md")));
    EXPECT_TRUE(onDisk.contains(due)) << "on disk: " << qPrintable(onDisk) << "\ntyped 2.5 s ago: " << qPrintable(due);
    journey.quit();
}

// Logging out (SIGTERM), closing the terminal the program was started from (SIGHUP) and Control-C
// there (SIGINT) each end the program as its Quit does, with the typing saved.
TEST(JourneysFaults, TheSessionEndingTheProgramSavesTheTypingAsQuitDoes)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        Journey journey;
        // A long pause before the autosave: only the quit-time save can write the typing.
        Preferences::standard().setValue(EditorView::autosaveDelayKey, 60.0);
        journey.writeFiles({{QStringLiteral("Note.md"), "Before.\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Note"));
        journey.clickIntoText();
        journey.type(QStringLiteral("Typed just before the end"));
        const QByteArray text = journey.editorText().toUtf8();
        ASSERT_NE(journey.readFile(QStringLiteral("Note.md")), text);

        journey.endBySignal(signal);
        EXPECT_EQ(journey.readFile(QStringLiteral("Note.md")), text);
    }
}
