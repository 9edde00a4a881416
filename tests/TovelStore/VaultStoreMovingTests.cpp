/*
 * Checks what a vault store does when a note is moved to another folder, on real files. The tests
 * build a vault with chosen notes, call moveNote with a destination relative to the vault, then
 * compare the disk with what the store holds, such as selection, history, drafts, snapshots and
 * error text. The last argument of moveNote tells whether the user has already agreed to take a
 * daily note out of the journal. An empty destination is the top of the vault.
 */
#include "common/VaultOnDisk.h"

#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelCore/Daily/DailyNote.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

const QString plan = QStringLiteral("Projects/Plan.md");

// Adds two empty folders, since a move does not create its destination, and makes Daily the
// journal folder. The base has already built the store by then, so refreshFolderPaths is needed
// for it to take in folders made afterwards.
struct Folders : VaultOnDisk {
    explicit Folders(const QHash<QString, QByteArray> &files = {}) : VaultOnDisk(files)
    {
        QDir().mkpath(path(QStringLiteral("Archive")));
        QDir().mkpath(path(QStringLiteral("Daily")));
        preferences.setValue(DailyNote::folderKey, QStringLiteral("Daily"));
        store->refreshFolderPaths();
    }
};

} // namespace

TEST(VaultStoreMoving, ToItsOwnFolderDoesNothing)
{
    // All three spellings come down to Projects, the folder the note is already in: a slash at the
    // end or a space in front makes no difference.
    for (const QString &destination : {QStringLiteral("Projects"), QStringLiteral("Projects/"), QStringLiteral(" Projects")}) {
        SCOPED_TRACE(destination.toStdString());
        Folders vault({{plan, "plan"}});
        // An unchanged generation shows that the store left its notes alone; the file by itself
        // would look the same after a needless rewrite.
        const qint64 generation = vault.store->notesGeneration();
        vault.store->moveNote(vault.note(plan), destination, false);
        EXPECT_EQ(vault.read(plan), "plan");
        EXPECT_EQ(vault.store->notesGeneration(), generation);
        EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    }
}

TEST(VaultStoreMoving, MovesTheFileAndEverythingKeyedByItsPath)
{
    const QByteArray board = R"({"nodes":[{"id":"a","type":"file","file":"Projects/Plan.md","x":0,"y":0,"width":10,"height":10}],"edges":[]})";
    Folders vault({{plan, "plan"}, {QStringLiteral("Idea.md"), "see [[Plan]]"}, {QStringLiteral("Board.canvas"), board}});
    VaultStore &store = *vault.store;
    const QString moved = QStringLiteral("Archive/Plan.md");
    store.snapshots()->snapshot(plan, QStringLiteral("older"));
    // Selecting Idea.md first puts it in the back history once the plan is selected. The move must
    // rename the selected note without adding a step there.
    store.setSelectedNoteID(QStringLiteral("Idea.md"));
    store.setSelectedNoteID(plan);
    store.promoteTab(plan);
    store.registerLiveDraft(QStringLiteral("typed"), plan);

    store.moveNote(vault.note(plan), QStringLiteral("Archive"), false);
    store.finishBackgroundWrites(); // the boards are rewritten on the file queue

    EXPECT_FALSE(FileAccess::exists(vault.path(plan)));
    EXPECT_EQ(vault.read(moved), "plan");
    // The link names the note without its folder, so it still fits after the move and the text
    // stays as it was.
    EXPECT_EQ(vault.read(QStringLiteral("Idea.md")), "see [[Plan]]");
    EXPECT_EQ(vault.versions(moved), QStringList{QStringLiteral("older")});
    EXPECT_EQ(CanvasDocument(vault.read(QStringLiteral("Board.canvas"))).nodes().first().file(), moved);
    EXPECT_FALSE(store.notesByID().contains(plan));
    EXPECT_TRUE(store.notesByID().contains(moved));
    EXPECT_EQ(store.selectedNoteID(), moved);
    EXPECT_EQ(store.history(TovelPane::primary).back, QStringList{QStringLiteral("Idea.md")});
    // A move touches two paths, and both must count as the store's own work, the one left as well
    // as the one taken.
    EXPECT_TRUE(store.isSelfWritten(vault.path(moved)));
    EXPECT_TRUE(store.isSelfWritten(vault.path(plan)));
    EXPECT_EQ(store.liveDraft(moved), QStringLiteral("typed"));
    EXPECT_EQ(store.errorMessage(), std::nullopt);
}

TEST(VaultStoreMoving, ANoteShownInTheSplitAndATabEndsAsTheSelection)
{
    Folders vault({{plan, "plan"}, {QStringLiteral("Idea.md"), "idea"}});
    VaultStore &store = *vault.store;
    store.setOpenTabs({QStringLiteral("Idea.md"), plan});
    store.setSelectedNoteID(QStringLiteral("Idea.md"));
    store.openInSplit(plan);

    store.moveNote(vault.note(plan), QString(), false);

    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Plan.md"));
    // The split held the moved note, which is now the selection, so the split is closed and its
    // note cleared.
    EXPECT_FALSE(store.isSplit());
    EXPECT_EQ(store.splitNoteID(), std::nullopt);
}

TEST(VaultStoreMoving, ADailyNoteLeavingTheJournalAsksFirst)
{
    const QString today = QStringLiteral("Daily/2024-05-01.md");
    Folders vault({{today, "day"}});
    VaultStore &store = *vault.store;

    store.moveNote(vault.note(today), QStringLiteral("/Archive "), false);

    ASSERT_TRUE(store.movePrompt());
    EXPECT_EQ(store.movePrompt()->message,
              QStringLiteral("\"2024-05-01\" is a journal entry. Filed under \"Archive\" it stays a note like any other, "
                             "but the journal arrows and Go to Date will no longer find it."));
    // The slash and the space given above are trimmed before the prompt is made, so message,
    // destination and id agree on Archive.
    EXPECT_EQ(store.movePrompt()->destination, QStringLiteral("Archive"));
    EXPECT_EQ(store.movePrompt()->id(), QStringLiteral("Daily/2024-05-01.md -> Archive"));
    EXPECT_TRUE(FileAccess::exists(vault.path(today)));

    // Copied before the prompt is cleared, because the second call takes its note and destination
    // from it.
    const VaultStore::MoveWarning warning = *store.movePrompt();
    store.setMovePrompt(std::nullopt);
    store.moveNote(warning.note, warning.destination, true);
    EXPECT_EQ(vault.read(QStringLiteral("Archive/2024-05-01.md")), "day");

    // Back to the top of the vault: still in the journal, no question.
    store.moveNote(vault.note(QStringLiteral("Archive/2024-05-01.md")), QString(), false);
    EXPECT_EQ(store.movePrompt(), std::nullopt);
    EXPECT_EQ(vault.read(QStringLiteral("2024-05-01.md")), "day");
}

TEST(VaultStoreMoving, NeverReplacesANoteAtTheDestination)
{
    const struct {
        const char *from;
        const char *to;
        const char *message;
    } cases[] = {
        {"Projects/Plan.md", "Archive", "A note called \"Plan\" is already in \"Archive\"."},
        {"Projects/Plan.md", "", "A note called \"Plan\" is already in the top of the vault."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        Folders vault({{plan, "mine"}, {QStringLiteral("Archive/Plan.md"), "theirs"}, {QStringLiteral("Plan.md"), "top"}});
        vault.store->moveNote(vault.note(QString::fromUtf8(c.from)), QString::fromUtf8(c.to), false);
        EXPECT_EQ(vault.store->errorMessage(), QString::fromUtf8(c.message));
        // Three different texts tell the files apart, so a replaced note would show.
        EXPECT_EQ(vault.read(plan), "mine");
        EXPECT_EQ(vault.read(QStringLiteral("Archive/Plan.md")), "theirs");
        EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), "top");
    }
}

TEST(VaultStoreMoving, AMissingFolderFailsWithTheSystemsReason)
{
    Folders vault({{plan, "plan"}});
    vault.store->moveNote(vault.note(plan), QStringLiteral("Nowhere"), false);
    EXPECT_EQ(vault.store->errorMessage(), QStringLiteral("Couldn't move Plan: ") + QString::fromLocal8Bit(strerror(ENOENT)));
    EXPECT_EQ(vault.read(plan), "plan");
    // A failed move must not leave the missing folder behind.
    EXPECT_FALSE(QDir(vault.path(QStringLiteral("Nowhere"))).exists());
}

TEST(VaultStoreMoving, DestinationsLeaveOutTheNotesOwnFolder)
{
    Folders vault({{plan, "plan"}, {QStringLiteral("Top.md"), "top"}});
    const QStringList all = vault.store->allMoveTargets();
    QStringList withoutProjects = all;
    withoutProjects.removeAll(QStringLiteral("Projects"));
    EXPECT_EQ(vault.store->moveDestinations(vault.note(plan)), withoutProjects);
    // Top.md lies at the top of the vault, whose entry is the empty string at the head of the
    // list, so its destinations are the list without the first entry.
    EXPECT_EQ(vault.store->moveDestinations(vault.note(QStringLiteral("Top.md"))), all.mid(1));
    EXPECT_EQ(all.first(), QString());
}
