/*
 * Runs the start-up import of old version history against folders inside a temporary directory. A
 * fixture supplies an old folder, a new support folder, preferences and scripted prompts, and the
 * tests fill those folders before calling run. The outcome is read from three places: the alerts
 * and panels the prompts recorded, the completion flag in the preferences, and the files on disk.
 * The flag outlives a run, so a second run on the same fixture acts as the next launch and does
 * nothing unless the flag is removed first.
 */
#include "Tovel/TovelHistoryImport.h"
#include "TovelCore/Support/Preferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Alert = HistoryImportPrompts::Alert;

namespace {

// Returns void because a fatal ASSERT can only be used in such a function. A failed ASSERT leaves
// this helper alone, and the calling test carries on. Parent folders are made first, since opening
// a QFile for writing does not create them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A socket cannot be opened for reading, not even by root: the vault folder holding one fails
// to copy, as an unreadable one would.
void makeUncopyable(const QString &vaultFolder)
{
    QDir().mkpath(vaultFolder);
    const QByteArray path = QFile::encodeName(vaultFolder + QStringLiteral("/s"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. The strict comparison keeps at least one byte of the zeroed
    // structure after the copied path, so the name stays terminated.
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    memcpy(address.sun_path, path.constData(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding is what creates the entry on disk; socket() alone leaves no file in the vault
    // folder.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    // Closing the descriptor does not remove the bound name, so the uncopyable entry stays for the
    // import to meet.
    close(fd);
}

// Every path below `root` with a digest of its content, to show that nothing moved or changed.
QStringList tree(const QString &root)
{
    QStringList entries;
    // System is needed for sockets to be listed, and Hidden for dot names; without them a change
    // to such entries would go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray digest;
        // Folders and sockets are not regular files, so they are listed with an empty digest and
        // compared by path alone.
        if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        entries.append(QDir(root).relativeFilePath(path) + QLatin1Char(' ') + QString::fromLatin1(digest));
    }
    // The iterator promises no order, so two equal trees could otherwise give different lists.
    entries.sort();
    return entries;
}

// Answers the importer's questions from preset values and records what it was asked. By default it
// declines the question, and an unset chosen folder stands for a cancelled panel. The lists keep
// growing across runs until a test clears them.
class ScriptedPrompts final : public HistoryImportPrompts {
public:
    bool askToContinue(const Alert &alert) override
    {
        asked.append(alert);
        return answerContinue;
    }
    std::optional<QString> chooseFolder(const QString &message, const QString &prompt, const QString &startFolder) override
    {
        panels.append({message, prompt, startFolder});
        return chosen;
    }
    void report(const Alert &alert) override { reports.append(alert); }

    bool answerContinue = false;
    std::optional<QString> chosen;
    QList<Alert> asked;
    QList<QStringList> panels;
    QList<Alert> reports;
};

// The temporary folder must stay declared before the two paths, because members are initialised in
// declaration order and both paths are built from it. Neither path is created here, so a fresh
// fixture has no old history at all.
struct ImportFixture {
    QTemporaryDir folder;
    QString legacy = folder.filePath(QStringLiteral("home/Library/Application Support/Tovel"));
    QString support = folder.filePath(QStringLiteral("support"));
    Preferences preferences{QString()};
    ScriptedPrompts prompts;

    // Passes the fixture's old folder as the sole place to search. The destination is a parameter
    // so that a test can leave it out.
    void run(std::optional<QString> destination)
    {
        TovelHistoryImport::runIfNeeded(preferences, destination, {legacy}, prompts);
    }
    void run() { run(support); }
    bool completed() const { return preferences.boolean(QStringLiteral("TovelHistoryImported")); }
    QString oldVault(const QString &name) const { return legacy + QStringLiteral("/snapshots/") + name; }
    QString newVault(const QString &name) const { return support + QStringLiteral("/snapshots/") + name; }
};

} // namespace

TEST(TovelHistoryImport, NothingToBringAcrossSetsTheFlagSilently)
{
    ImportFixture f;
    f.run();
    EXPECT_TRUE(f.completed());

    // History that is already here is nothing to bring across either.
    ImportFixture g;
    writeFile(g.oldVault(QStringLiteral("Work")) + QStringLiteral("/a.md/1.md"), "old");
    // A dot folder is not counted as a vault: it has no counterpart in the new folder, yet its
    // presence raises no question and no report.
    writeFile(g.oldVault(QStringLiteral(".hidden")) + QStringLiteral("/a.md/1.md"), "old");
    writeFile(g.newVault(QStringLiteral("Work")) + QStringLiteral("/a.md/1.md"), "new");
    g.run();
    EXPECT_TRUE(g.completed());
    EXPECT_TRUE(g.prompts.asked.isEmpty() && g.prompts.reports.isEmpty());
}

// Every build on this system kept its history in the user's data folder: the check at start-up
// looks in no other place, so history where a build elsewhere would have kept it is not asked about.
TEST(TovelHistoryImport, OnThisSystemNoEarlierFolderIsAskedAbout)
{
    ImportFixture f;
    writeFile(f.oldVault(QStringLiteral("Work")) + QStringLiteral("/a.md/1.md"), "old");
    TovelHistoryImport::runIfNeeded(f.preferences, f.support, TovelSupportMigration::legacyRoots(), f.prompts);
    EXPECT_TRUE(f.prompts.asked.isEmpty() && f.prompts.reports.isEmpty());
    EXPECT_TRUE(f.completed());
}

TEST(TovelHistoryImport, WithoutASupportFolderTheFlagStaysUnset)
{
    ImportFixture f;
    writeFile(f.oldVault(QStringLiteral("Work")) + QStringLiteral("/a.md/1.md"), "old");
    // With no destination nothing can be copied. Leaving the flag unset means a later launch can
    // still do the import.
    f.run(std::nullopt);
    EXPECT_FALSE(f.completed());
    EXPECT_TRUE(f.prompts.asked.isEmpty() && f.prompts.reports.isEmpty());
}

TEST(TovelHistoryImport, AReadableOldFolderIsCopiedWithoutAskingOnce)
{
    struct Case {
        QStringList vaults;
        QString text;
    };
    const QList<Case> cases = {
        {{QStringLiteral("Work")}, QStringLiteral("Brought across history for 1 vault. The old copy has been left where it was.")},
        {{QStringLiteral("Home"), QStringLiteral("Work")},
         QStringLiteral("Brought across history for 2 vaults. The old copy has been left where it was.")},
    };
    // Each case needs its own fixture, because the first run sets the flag and would turn the next
    // case into a run that does nothing.
    for (const Case &c : cases) {
        ImportFixture f;
        for (const QString &vault : c.vaults)
            writeFile(f.oldVault(vault) + QStringLiteral("/notes__a.md/1700000000.md"), vault.toUtf8());
        // Taken before the run, so that the later comparison shows the old folder was copied and
        // not moved.
        const QStringList before = tree(f.legacy);
        f.run();
        EXPECT_TRUE(f.prompts.asked.isEmpty());
        ASSERT_EQ(f.prompts.reports.size(), 1);
        EXPECT_EQ(f.prompts.reports.first(), (Alert{QStringLiteral("Version history is back"), c.text, false}));
        EXPECT_TRUE(f.completed());
        EXPECT_EQ(tree(f.legacy), before);
        // Entries are relative to the root given, so trees in different places compare equal when
        // names and contents match.
        EXPECT_EQ(tree(f.support + QStringLiteral("/snapshots")), tree(f.legacy + QStringLiteral("/snapshots")));

        // A second launch does nothing, even with more history waiting.
        writeFile(f.oldVault(QStringLiteral("Later")) + QStringLiteral("/a.md/1.md"), "later");
        f.run();
        EXPECT_EQ(f.prompts.reports.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(f.newVault(QStringLiteral("Later"))));
    }
}

TEST(TovelHistoryImport, TwoFailedNamesAreListedAfterWhatWasBroughtAcross)
{
    ImportFixture f;
    writeFile(f.oldVault(QStringLiteral("Alpha")) + QStringLiteral("/a.md/1.md"), "a");
    makeUncopyable(f.oldVault(QStringLiteral("Beta")));
    makeUncopyable(f.oldVault(QStringLiteral("Gamma")));
    f.run();
    ASSERT_EQ(f.prompts.reports.size(), 1);
    EXPECT_EQ(f.prompts.reports.first(),
              (Alert{QStringLiteral("Some history could not be copied"),
                     QStringLiteral("Brought across 1, but could not copy: Beta, Gamma.\n\nNothing was moved or deleted, so the old "
                                    "copy is still there."),
                     true}));
    // A failed vault leaves nothing behind that would count as imported.
    EXPECT_EQ(QDir(f.support + QStringLiteral("/snapshots")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Alpha")});
    // A partial failure still counts as done, so Beta and Gamma are not tried again at the next
    // launch.
    EXPECT_TRUE(f.completed());
}

TEST(TovelHistoryImport, WhatCannotBeCopiedAutomaticallyIsAskedForOnce)
{
    ImportFixture f;
    // Five names are one more than the message spells out: four are listed and the remaining 5 - 4
    // = 1 becomes "and 1 more".
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
    for (const QString &name : names)
        makeUncopyable(f.oldVault(name));
    f.run();
    ASSERT_EQ(f.prompts.asked.size(), 1);
    // This reference points into the recorded list, so it is read before the next run, which could
    // append to that list.
    const Alert &asked = f.prompts.asked.first();
    EXPECT_EQ(asked.message, QStringLiteral("Bring your version history across?"));
    EXPECT_TRUE(asked.informativeText.startsWith(QStringLiteral("An earlier copy of Tovel kept its files in a different folder, "
                                                                "so the version history for A, B, C, D and 1 more is where the "
                                                                "old copy left it.\n\nYour notes are unaffected")))
        << asked.informativeText.toStdString();
    // "Not now": no panel, and no question at the next launch.
    EXPECT_TRUE(f.prompts.panels.isEmpty());
    EXPECT_TRUE(f.completed());
    f.run();
    EXPECT_EQ(f.prompts.asked.size(), 1);
    EXPECT_TRUE(f.prompts.reports.isEmpty());

    EXPECT_EQ(TovelHistoryImport::pendingList({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("A, B"));
    // Six names give four listed and 6 - 4 = 2 counted; the two-name list above has no such
    // ending.
    EXPECT_EQ(TovelHistoryImport::pendingList(names + QStringList{QStringLiteral("F")}), QStringLiteral("A, B, C, D and 2 more"));
}

TEST(TovelHistoryImport, TheChosenFolderIsImportedWhateverItHolds)
{
    ImportFixture f;
    makeUncopyable(f.oldVault(QStringLiteral("Stuck")));
    // Agreeing to the question while no folder is chosen leads to the panel and then to a cancel.
    f.prompts.answerContinue = true;

    // Cancelling the panel ends it too.
    f.run();
    ASSERT_EQ(f.prompts.panels.size(), 1);
    EXPECT_EQ(f.prompts.panels.first(),
              (QStringList{QStringLiteral("Select Tovel's old folder to bring your version history across."),
                           QStringLiteral("Bring History Across"), f.legacy}));
    EXPECT_TRUE(f.prompts.reports.isEmpty());
    EXPECT_TRUE(f.completed());

    struct Case {
        QString chosen;
        QString message;
    };
    // The three choices are a folder that exists but is empty, one that was never created, and one
    // that holds a vault under snapshots. The first two must give the same message.
    const QString empty = f.folder.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QString elsewhere = f.folder.filePath(QStringLiteral("elsewhere"));
    writeFile(elsewhere + QStringLiteral("/snapshots/Found/a.md/1.md"), "found");
    const QList<Case> cases = {
        {empty, QStringLiteral("No version history found")},
        {f.folder.filePath(QStringLiteral("gone")), QStringLiteral("No version history found")},
        {elsewhere, QStringLiteral("Version history is back")},
    };
    for (const Case &c : cases) {
        // The cancelled panel set the flag, as does each case, so without this the run would end
        // before asking. Stuck still cannot be copied, which brings the question and the panel up
        // again.
        f.preferences.remove(QStringLiteral("TovelHistoryImported"));
        f.prompts.chosen = c.chosen;
        // Clearing lets the size check below count this run's report alone.
        f.prompts.reports.clear();
        f.run();
        ASSERT_EQ(f.prompts.reports.size(), 1) << c.chosen.toStdString();
        EXPECT_EQ(f.prompts.reports.first().message, c.message);
        EXPECT_TRUE(f.completed());
    }
    EXPECT_EQ(TovelHistoryImport::resultAlert({}).informativeText,
              QStringLiteral("That folder had no history in it. Your notes are unaffected."));
    EXPECT_TRUE(QFileInfo::exists(f.newVault(QStringLiteral("Found")) + QStringLiteral("/a.md/1.md")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/snapshots/Found/a.md/1.md")));
}
