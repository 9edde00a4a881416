// The program killed again and again at moments nobody chose: while typing, around an autosave,
// in the middle of a rename that rewrites links, while another program moves the notes' folder.
// After every kill each note holds its old text or a later one the editor had, and every word
// typed two seconds or more before the kill is in the note or in the recovered note offered at
// the next start.
#include "Journey.h"
#include "JourneyFaults.h"

#include "Tovel/Editor/EditorView.h"
#include "TovelCore/Support/TovelSupportDirectory.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

using KillClock = std::chrono::steady_clock;

// Every Markdown file of the vault by its vault-relative path.
QMap<QString, QByteArray> notesOnDisk(const QString &vault)
{
    QMap<QString, QByteArray> notes;
    QDirIterator it(vault, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            notes.insert(QDir(vault).relativeFilePath(path), file.readAll());
    }
    return notes;
}

// Every file under `folder` with what tells one version of it from another: its inode (an
// atomic replace makes a new one), size and modification time.
QMap<QString, QString> fileVersions(const QString &folder)
{
    QMap<QString, QString> versions;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
            versions.insert(path, QStringLiteral("%1 %2 %3.%4")
                                      .arg(info.st_ino)
                                      .arg(info.st_size)
                                      .arg(info.st_mtim.tv_sec)
                                      .arg(info.st_mtim.tv_nsec));
    }
    return versions;
}

// What a kill -9 leaves on disk: the vault and the support folder as they stand at one moment.
// A copy made while the application renames or replaces files could hold a file twice or not at
// all, which no real moment does; so the copy is made again until nothing changed while it ran.
void copyOneMomentInto(const Journey &journey, const QString &folder)
{
    const QString support = TovelSupportDirectory::tovelFolderPath().value_or(QString());
    const auto versions = [&] { return std::pair(fileVersions(journey.vaultPath()), fileVersions(support)); };
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto before = versions();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        journey.copyDiskInto(folder);
        if (versions() == before)
            return;
    }
    ADD_FAILURE() << "the disk never held still long enough to be copied";
}

// The start offers what a kill cut off in an alert; almost every start has one, and it comes with
// the window, though a loaded machine may show it a moment later. They are answered before
// anything is typed, or the keys would go to them.
void answerStartAlerts(Journey &journey)
{
    int waitMs = 1000;
    while (Journey::waitUntil([] { return !shownAlert().isEmpty(); }, waitMs)) {
        dismissAlert(journey);
        waitMs = 100;
    }
}

bool isRecovered(const QString &path) { return path.contains(QStringLiteral("(recovered)")); }

QString titleOf(const QString &path) { return path.section(u'/', -1).chopped(3); }

enum class Action { typing, rename, folderMove };

// One round: what was typed into which note, when each word was done, and what else happened.
struct Round {
    QString note;      // the note typed into, as it was at the round's start
    QString movedNote; // where the rename or the folder move puts it
    Action action = Action::typing;
    QString typed;
    QList<std::pair<KillClock::time_point, qsizetype>> wordsDone; // when the typed text was this long
    KillClock::time_point killed;
};

// The path of `path` once the notes' folder has moved between the vault and "Archive".
QString movedFolderPath(const QString &path)
{
    if (path.startsWith(QStringLiteral("Notes/")))
        return QStringLiteral("Archive/") + path;
    if (path.startsWith(QStringLiteral("Archive/Notes/")))
        return path.mid(8);
    return path;
}

// Checks the disk after the kill of `round` against what it held before the round; answers the
// disk as it now is, without recovered notes, for the next round. `owedWords` counts the rounds
// that had words older than two seconds to keep.
QMap<QString, QByteArray> checkAfterKill(const QString &vault, const QMap<QString, QByteArray> &before, const Round &round,
                                         int &owedWords)
{
    const QMap<QString, QByteArray> disk = notesOnDisk(vault);
    QMap<QString, QByteArray> notes;
    QList<QByteArray> recovered;
    for (auto it = disk.cbegin(); it != disk.cend(); ++it) {
        if (isRecovered(it.key()))
            recovered.append(it.value());
        else
            notes.insert(it.key(), it.value());
    }

    // The note typed into is at its old place or its new one, never both, never neither.
    const bool atOld = notes.contains(round.note);
    const bool atNew = round.movedNote != round.note && notes.contains(round.movedNote);
    EXPECT_NE(atOld, atNew) << "the note is at " << (atOld ? "both places" : "neither place") << ": "
                            << qPrintable(round.note) << ", " << qPrintable(round.movedNote);
    const QString notePath = atNew ? round.movedNote : round.note;
    const QByteArray old = before.value(round.note);
    const QByteArray typed = round.typed.toUtf8();
    const QByteArray now = notes.value(notePath);
    EXPECT_TRUE(now.startsWith(old) && typed.startsWith(now.mid(old.size())))
        << "the note is neither its old text nor a later one: " << now.right(200).constData();

    // Every word done two seconds before the kill is kept.
    qsizetype owed = 0;
    for (const auto &[when, length] : round.wordsDone)
        if (when <= round.killed - std::chrono::seconds(2))
            owed = length;
    owedWords += owed > 0;
    const QByteArray mustHave = old + typed.left(owed);
    bool kept = now.startsWith(mustHave);
    for (const QByteArray &text : recovered)
        kept = kept || text.startsWith(mustHave);
    EXPECT_TRUE(kept) << "typing older than two seconds was lost: " << typed.left(owed).constData() << "\naction "
                      << int(round.action) << ", " << qPrintable(round.note) << " -> " << qPrintable(round.movedNote)
                      << "\nnote: " << now.constData() << "\nrecovered: " << recovered.join("|").constData()
                      << "\nfiles: " << qPrintable(QStringList(disk.keys()).join(u','));

    // Every other note holds its old text, moved along with its folder; a link to a renamed note
    // names it by its old title or its new one.
    const bool folderMoved = round.action == Action::folderMove && atNew;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == round.note)
            continue;
        const QString path = folderMoved ? movedFolderPath(it.key()) : it.key();
        EXPECT_TRUE(notes.contains(path)) << "a note went missing: " << qPrintable(path);
        QByteArray renamedLinks = it.value();
        renamedLinks.replace("[[" + titleOf(round.note).toUtf8() + "]]", "[[" + titleOf(round.movedNote).toUtf8() + "]]");
        EXPECT_TRUE(notes.value(path) == it.value() || (atNew && notes.value(path) == renamedLinks))
            << qPrintable(path) << " changed: " << notes.value(path).constData();
    }
    EXPECT_EQ(notes.size(), before.size()) << qPrintable(QStringList(notes.keys()).join(u','));
    return notes;
}

} // namespace

TEST(JourneysRecovery, ThirtyKillsAtRandomMomentsLoseNoTypingOlderThanTwoSeconds)
{
    std::mt19937 random(150);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    Journey journey;
    journey.writeFiles({{QStringLiteral("Notes/Diary.md"), "Diary.\n"},
                        {QStringLiteral("Notes/Plans.md"), "Plans.\n"},
                        {QStringLiteral("Links.md"), "See [[Diary]] and [[Plans]].\n"},
                        {QStringLiteral("Archive/Kept.md"), "Kept as it is.\n"}});
    QMap<QString, QByteArray> notes = notesOnDisk(journey.vaultPath());
    // The notes' folder moves by another program's single rename; a kill's moment is never in the
    // middle of it, as no moment of a real kill is.
    std::mutex diskMoment;

    std::optional<Round> last;
    int owedWords = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        journey.startInVault();
        if (last) {
            answerStartAlerts(journey);
            notes = checkAfterKill(journey.vaultPath(), notes, *last, owedWords);
            for (const QString &path : notesOnDisk(journey.vaultPath()).keys())
                if (isRecovered(path))
                    QFile::remove(journey.pathOf(path));
            if (::testing::Test::HasFailure())
                break;
        }

        Round now;
        QStringList typedInto;
        for (const QString &path : notes.keys())
            if (path.contains(QStringLiteral("Notes/")))
                typedInto.append(path);
        now.note = typedInto.at(between(0, int(typedInto.size()) - 1));
        now.movedNote = now.note;
        now.action = Action(between(0, 2));
        // The window comes back with the note it last showed; another is opened as a user would.
        if (journey.selectedNote() != now.note)
            journey.openBySwitcher(titleOf(now.note));
        ASSERT_EQ(journey.selectedNote(), now.note);
        journey.clickIntoText();

        QTemporaryDir moment;
        std::atomic<bool> killed = false;
        KillClock::time_point killedAt;
        // Two kills in three come early, in the first keys, their keeping outside the vault and the
        // rename or move; every third comes around the save that steady typing gets after two
        // seconds, or after it, late enough that words typed two seconds before are owed. The late
        // ones count from the first word done, as a loaded machine may take a while to type it.
        const bool late = round % 3 == 2;
        const int killAfter = late ? between(1950, 2900) : between(150, 1000);
        const KillClock::time_point started = KillClock::now();
        std::atomic<KillClock::rep> firstWordDone = 0;
        std::atomic<bool> typingEnded = false;
        std::thread onlooker([&] {
            KillClock::time_point from = started;
            if (late) {
                while (firstWordDone == 0 && !typingEnded)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (firstWordDone != 0)
                    from = KillClock::time_point(KillClock::duration(firstWordDone.load()));
            }
            std::this_thread::sleep_until(from + std::chrono::milliseconds(killAfter));
            const std::lock_guard<std::mutex> hold(diskMoment);
            killedAt = KillClock::now();
            copyOneMomentInto(journey, moment.path());
            killed = true;
        });

        const int actionAfter = between(1, 6);
        for (int word = 0; !killed && word < 200; ++word) {
            // Nothing here is the user's to answer: an alert would take the keys meant for the note.
            if (const QString alert = shownAlert(); !alert.isEmpty()) {
                ADD_FAILURE() << "an alert came up while typing: " << qPrintable(alert);
                break;
            }
            if (word == actionAfter && now.action == Action::rename) {
                const QString title = titleOf(now.note).section(u' ', 0, 0) + QStringLiteral(" r%1").arg(round);
                now.movedNote = now.note.section(u'/', 0, -2) + u'/' + title + QStringLiteral(".md");
                QLineEdit *field = journey.editor()->titleField();
                journey.click(field, field->rect().center());
                journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
                journey.type(title);
                journey.press(Qt::Key_Return);
                journey.clickIntoText();
            } else if (word == actionAfter && now.action == Action::folderMove) {
                const std::lock_guard<std::mutex> hold(diskMoment);
                now.movedNote = movedFolderPath(now.note);
                const bool inArchive = now.note.startsWith(QStringLiteral("Archive/"));
                const QString from = journey.pathOf(inArchive ? QStringLiteral("Archive/Notes") : QStringLiteral("Notes"));
                const QString to = journey.pathOf(inArchive ? QStringLiteral("Notes") : QStringLiteral("Archive/Notes"));
                // Not an assertion: the onlooker must be joined whatever happens.
                EXPECT_TRUE(QDir().rename(from, to));
            }
            const QString text = QStringLiteral(" r%1w%2").arg(round).arg(word);
            journey.type(text);
            now.typed += text;
            now.wordsDone.append({KillClock::now(), now.typed.size()});
            if (firstWordDone == 0)
                firstWordDone = now.wordsDone.back().first.time_since_epoch().count();
            Journey::settle(between(20, 120));
        }
        typingEnded = true;
        onlooker.join();
        now.killed = killedAt;
        journey.abandonTo(moment.path());
        last = now;
    }
    if (last && !::testing::Test::HasFailure()) {
        journey.startInVault();
        answerStartAlerts(journey);
        checkAfterKill(journey.vaultPath(), notes, *last, owedWords);
        journey.quit();
        // The late kills leave rounds with old words to keep.
        EXPECT_GE(owedWords, 7);
    }
}
