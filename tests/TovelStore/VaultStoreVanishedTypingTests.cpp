#include "common/VaultOnDisk.h"

#include "TovelStore/UnsavedTyping.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <utility>

// Typing whose note another program took away must end up in a file, never only in memory.
TEST(VaultStoreVanishedTyping, TypingInANoteDeletedOutsideGoesToARecoveredNote)
{
    struct Case {
        const char *name;
        QString note;
        std::function<void(VaultOnDisk &)> takeAway;
        QString reported;  // the path the watcher reports
        QString recovered; // where the typing is written
    };
    const std::vector<Case> cases{
        {"the note is deleted", QStringLiteral("Work/Plan.md"),
         [](VaultOnDisk &v) { ASSERT_TRUE(QFile::remove(v.path(QStringLiteral("Work/Plan.md")))); },
         QStringLiteral("Work/Plan.md"), QStringLiteral("Work/Plan (recovered).md")},
        {"its folder is deleted", QStringLiteral("Work/Plan.md"),
         [](VaultOnDisk &v) { ASSERT_TRUE(QDir(v.path(QStringLiteral("Work"))).removeRecursively()); },
         QStringLiteral("Work"), QStringLiteral("Plan (recovered).md")},
        {"the recovered name is taken", QStringLiteral("Idea.md"),
         [](VaultOnDisk &v) {
             v.write(QStringLiteral("Idea (recovered).md"), "older recovery");
             ASSERT_TRUE(QFile::remove(v.path(QStringLiteral("Idea.md"))));
         },
         QStringLiteral("Idea.md"), QStringLiteral("Idea (recovered) 2.md")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VaultOnDisk vault({{QStringLiteral("Work/Plan.md"), "---\nstatus: draft\n---\nplan"},
                           {QStringLiteral("Idea.md"), "idea"},
                           {QStringLiteral("Other.md"), "other"}});
        vault.store->setSelectedNoteID(c.note);
        vault.store->promoteTab(c.note);
        vault.store->registerLiveDraft(QStringLiteral("typed, not saved"), c.note);

        c.takeAway(vault);
        vault.store->reloadFromDisk({vault.path(c.reported)});
        vault.executor.runAll(); // reloads read off the main thread

        EXPECT_FALSE(vault.store->notesByID().contains(c.note));
        ASSERT_TRUE(FileAccess::exists(vault.path(c.recovered)));
        const QByteArray kept = vault.read(c.recovered);
        EXPECT_TRUE(kept.endsWith("typed, not saved")) << kept.constData();
        if (c.note == QStringLiteral("Work/Plan.md"))
            EXPECT_TRUE(kept.startsWith("---\nstatus: draft\n---\n"));
        EXPECT_TRUE(vault.store->notesByID().contains(c.recovered));
        const QString message = vault.store->errorMessage().value_or(QString());
        EXPECT_TRUE(message.contains(QFileInfo(c.recovered).completeBaseName())) << message.toStdString();
        // The typing lives in the recovered note now, not under the id that is gone.
        EXPECT_EQ(vault.store->liveDraft(c.note), std::nullopt);
    }
}

TEST(VaultStoreVanishedTyping, ANoteWithoutTypingThatIsDeletedLeavesNoRecoveredNote)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Other.md"), "other"}});
    vault.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    vault.store->registerLiveDraft(QStringLiteral("plan"), QStringLiteral("Plan.md")); // equal: nothing unsaved
    ASSERT_TRUE(QFile::remove(vault.path(QStringLiteral("Plan.md"))));
    vault.store->reloadFromDisk({vault.path(QStringLiteral("Plan.md"))});
    vault.executor.runAll(); // reloads read off the main thread
    EXPECT_EQ(vault.filesIn(), QStringList{QStringLiteral("Other.md")});
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
}

// Filing the note into a new folder in one step gives the watcher one batch with the folder, the
// old path and the new one. The move is recognised before the folder's full reload, so the note
// keeps its tab and typing as any move does.
TEST(VaultStoreVanishedTyping, ANoteFiledIntoANewFolderKeepsItsTyping)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Other.md"), "other"}});
    vault.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    vault.store->promoteTab(QStringLiteral("Plan.md"));
    vault.store->registerLiveDraft(QStringLiteral("plan, typed on"), QStringLiteral("Plan.md"));

    ASSERT_TRUE(QDir(vault.root).mkdir(QStringLiteral("Work")));
    ASSERT_TRUE(QFile::rename(vault.path(QStringLiteral("Plan.md")), vault.path(QStringLiteral("Work/Plan.md"))));
    vault.store->reloadFromDisk({vault.path(QStringLiteral("Work")), vault.path(QStringLiteral("Plan.md")),
                                 vault.path(QStringLiteral("Work/Plan.md"))});
    vault.executor.runAll(); // reloads read off the main thread

    const QString moved = QStringLiteral("Work/Plan.md");
    EXPECT_EQ(vault.store->fullReloadCount(), 1);
    EXPECT_TRUE(vault.store->vaultFolderPaths().contains(QStringLiteral("Work")));
    EXPECT_EQ(vault.store->selectedNoteID(), moved);
    EXPECT_EQ(vault.store->openTabs(), QStringList{moved});
    EXPECT_EQ(vault.store->liveDraft(moved), QStringLiteral("plan, typed on"));
    EXPECT_TRUE(vault.store->hasUnsavedDraft(moved));
    EXPECT_EQ(vault.filesIn(QStringLiteral("Work")), QStringList{QStringLiteral("Plan.md")});
    EXPECT_EQ(vault.filesIn(), QStringList{QStringLiteral("Other.md")});
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
}

TEST(VaultStoreVanishedTyping, ANoteInARenamedFolderKeepsItsTyping)
{
    VaultOnDisk vault({{QStringLiteral("Work/Plan.md"), "plan"}, {QStringLiteral("Other.md"), "other"}});
    vault.store->setSelectedNoteID(QStringLiteral("Work/Plan.md"));
    vault.store->registerLiveDraft(QStringLiteral("plan, typed on"), QStringLiteral("Work/Plan.md"));

    ASSERT_TRUE(QDir(vault.root).rename(QStringLiteral("Work"), QStringLiteral("Projects")));
    // The old folder's path, the new folder's and the files found in it.
    vault.store->reloadFromDisk({vault.path(QStringLiteral("Work")), vault.path(QStringLiteral("Projects")),
                                 vault.path(QStringLiteral("Projects/Plan.md"))});
    vault.executor.runAll(); // reloads read off the main thread

    const QString moved = QStringLiteral("Projects/Plan.md");
    EXPECT_EQ(vault.store->selectedNoteID(), moved);
    EXPECT_EQ(vault.store->liveDraft(moved), QStringLiteral("plan, typed on"));
    EXPECT_EQ(vault.filesIn(QStringLiteral("Projects")), QStringList{QStringLiteral("Plan.md")});
    // Kept outside the vault all along, under the note's new place, not only once the next
    // round of keeping comes: a kill now must not lose it.
    const QList<UnsavedTyping::Kept> kept = UnsavedTyping::keptFor(vault.root);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.front().noteId, moved);
    EXPECT_EQ(kept.front().fileUrl, vault.path(moved));
    EXPECT_EQ(kept.front().contents, QStringLiteral("plan, typed on"));
}

// Another program moves the note's folder and the save of the typing comes before the watcher's
// report: the save finds the file gone and waits, and when no report has come by the time it looks
// at the vault again, the file found under its new name (the same file) takes the typing; no
// recovered note, no alert. The watcher's report when it does come changes nothing more.
TEST(VaultStoreVanishedTyping, ASaveBetweenAFolderMoveAndItsReportFollowsTheNote)
{
    VaultOnDisk vault({{QStringLiteral("Notes/Plan.md"), "plan"}, {QStringLiteral("Other.md"), "other"}});
    const QString id = QStringLiteral("Notes/Plan.md");
    const QString moved = QStringLiteral("Archive/Notes/Plan.md");
    vault.store->setSelectedNoteID(id);
    vault.store->promoteTab(id);

    ASSERT_TRUE(QDir(vault.root).mkdir(QStringLiteral("Archive")));
    ASSERT_TRUE(QDir(vault.root).rename(QStringLiteral("Notes"), QStringLiteral("Archive/Notes")));
    TovelNote typed = vault.note(id);
    typed.body = QStringLiteral("plan, typed on");
    vault.store->save(typed);
    // The saves tried again while no report comes, until the store looks at the vault itself.
    for (int second = 0; second < 10; ++second) {
        vault.scheduler.advance(1000);
        vault.executor.runAll(); // reloads read off the main thread
    }

    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_EQ(vault.store->selectedNoteID(), moved);
    EXPECT_EQ(vault.store->openTabs(), QStringList{moved});
    EXPECT_EQ(vault.filesIn(QStringLiteral("Archive/Notes")), QStringList{QStringLiteral("Plan.md")});
    EXPECT_EQ(vault.filesIn(), QStringList{QStringLiteral("Other.md")});
    // The retried save wrote the typing to the file where it now is.
    EXPECT_EQ(vault.read(moved), "plan, typed on");

    // The watcher's late report: the old folder, the new ones and the file found in them.
    vault.store->reloadFromDisk({vault.path(QStringLiteral("Notes")), vault.path(QStringLiteral("Archive")),
                                 vault.path(QStringLiteral("Archive/Notes")), vault.path(moved)});
    vault.executor.runAll();
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_EQ(vault.store->selectedNoteID(), moved);
    EXPECT_EQ(vault.read(moved), "plan, typed on");
    EXPECT_EQ(vault.filesIn(), QStringList{QStringLiteral("Other.md")});
}

// Another program deletes or renames the note's file in the instant between a save's look at it
// and the moment its bytes take the file's place (the autosave's write in the background, or a
// save on the window's thread): the save never writes the file anew at its old name. It takes the
// road of a save that finds its file gone: a rename is followed (as the watcher reports it, or
// once the vault is looked at again) and the typing lands in the renamed file; a delete leaves
// the typing in a recovered note.
TEST(VaultStoreVanishedTyping, AFileGoneBetweenTheSavesLookAndItsWriteIsNotWrittenAnew)
{
    struct Case {
        const char *name;
        QString renamedTo; // empty: deleted
        QStringList filesAfter;
        QString typingIn;
    };
    const QString id = QStringLiteral("Plan.md");
    const QList<Case> cases = {
        {"deleted", {}, {QStringLiteral("Other.md"), QStringLiteral("Plan (recovered).md")}, QStringLiteral("Plan (recovered).md")},
        {"renamed", QStringLiteral("Renamed.md"), {QStringLiteral("Other.md"), QStringLiteral("Renamed.md")}, QStringLiteral("Renamed.md")},
    };
    for (const bool reported : {false, true}) {
        for (const bool inBackground : {true, false}) {
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.name) + (inBackground ? ", in the background" : ", on the window's thread")
                             + (reported ? ", reported by the watcher" : ", no report"));
                VaultOnDisk vault({{id, "plan"}, {QStringLiteral("Other.md"), "other"}});
                vault.store->setSelectedNoteID(id);
                vault.store->promoteTab(id);
                bool tookAway = false;
                vault.store->setAfterNoteWriteCheck([&](const QString &fileUrl) {
                    if (std::exchange(tookAway, true))
                        return;
                    if (c.renamedTo.isEmpty())
                        ASSERT_TRUE(QFile::remove(fileUrl));
                    else
                        ASSERT_TRUE(QFile::rename(fileUrl, vault.path(c.renamedTo)));
                });
                const QString typing = QStringLiteral("plan, typed on");
                vault.store->registerLiveDraft(typing, id);
                TovelNote typed = vault.note(id);
                typed.body = typing;
                if (inBackground)
                    vault.store->saveInBackground(typed);
                else
                    vault.store->save(typed);
                vault.executor.runAll();
                ASSERT_TRUE(tookAway);
                EXPECT_FALSE(FileAccess::exists(vault.path(id)));
                if (reported) {
                    QStringList paths{vault.path(id)};
                    if (!c.renamedTo.isEmpty())
                        paths.append(vault.path(c.renamedTo));
                    vault.store->reloadFromDisk(paths);
                    vault.executor.runAll(); // reloads read off the main thread
                }
                // The saves tried again while no report comes, until the store looks at the vault itself.
                for (int second = 0; second < 10; ++second) {
                    vault.scheduler.advance(1000);
                    vault.executor.runAll();
                }

                EXPECT_EQ(vault.filesIn(), c.filesAfter);
                const bool kept = FileAccess::exists(vault.path(c.typingIn));
                EXPECT_TRUE(kept) << qPrintable(c.typingIn);
                if (kept)
                    EXPECT_EQ(vault.read(c.typingIn), typing.toUtf8());
                EXPECT_EQ(QDir(vault.root).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tovel-")), QStringList());
                const QString message = vault.store->errorMessage().value_or(QString());
                if (c.renamedTo.isEmpty()) {
                    EXPECT_TRUE(message.contains(QStringLiteral("Plan (recovered)"))) << message.toStdString();
                    EXPECT_FALSE(vault.store->notesByID().contains(id));
                } else {
                    EXPECT_EQ(message, QString());
                    EXPECT_EQ(vault.store->selectedNoteID(), c.renamedTo);
                    EXPECT_FALSE(vault.store->hasUnsavedDraft(c.renamedTo));
                }
            }
        }
    }
}
