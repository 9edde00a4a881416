/*
 * Renames notes and boards in a small vault on disk and checks all that must follow: links, board
 * cards, stored versions, tabs, drafts and the selection. The linking notes are rewritten by work
 * queued on the vault's executor, so a test sees a half-finished rename before runAll() and the
 * finished one after it. The store keeps one rename to undo, with the earlier contents of the
 * notes it rewrote. Some tests change files directly on disk between the steps, to see that
 * neither a rename nor its undo loses that text.
 */
#include "common/VaultOnDisk.h"

#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelStore/RenameJournal.h"

namespace {

// A board with a single file card, which points at Plan.md by its path in the vault.
const QByteArray boardWithPlan = R"({"nodes":[{"id":"a","type":"file","file":"Plan.md","x":0,"y":0,"width":10,"height":10}],"edges":[]})";

// Reads the board from disk, not from the store, and expects at least one node. A first node that
// names no file gives an empty string.
QString cardFile(const VaultOnDisk &vault, const QString &board)
{
    return CanvasDocument(vault.read(board)).nodes().at(0).file().value_or(QString());
}

} // namespace

TEST(VaultStoreRename, LinksBoardsAndVersionsFollowAndUndoPutsThemBack)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"},
                       {QStringLiteral("Notes.md"), "[[Plan]], [[ plan |the plan]], [[Plan#Goals]], ![[Plan]], [[Planning]]"},
                       {QStringLiteral("Board.canvas"), boardWithPlan}});
    vault.store->rebuildDerivedIndexes();
    // Versions are stored under the note's id, so this one has to move to the new id with the
    // rename and back with the undo.
    vault.store->snapshots()->snapshot(QStringLiteral("Plan.md"), QStringLiteral("older plan"));

    // The blanks and the tab around the title are trimmed, which gives "Road map.md".
    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("  Road map\t"));
    vault.executor.runAll();

    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_EQ(vault.read(QStringLiteral("Road map.md")), QByteArray("plan"));
    EXPECT_FALSE(QFile::exists(vault.path(QStringLiteral("Plan.md"))));
    // Only the target changes: the alias after "|", the heading after "#" and the "!" of an embed
    // stay. "[[ plan |" matches in spite of its case and blanks, which are not kept, while
    // "[[Planning]]" only begins like the title and is left alone.
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")),
              QByteArray("[[Road map]], [[Road map|the plan]], [[Road map#Goals]], ![[Road map]], [[Planning]]"));
    EXPECT_EQ(cardFile(vault, QStringLiteral("Board.canvas")), QStringLiteral("Road map.md"));
    EXPECT_EQ(vault.versions(QStringLiteral("Road map.md")), QStringList{QStringLiteral("older plan")});
    EXPECT_TRUE(vault.store->notesByID().contains(QStringLiteral("Road map.md")));
    EXPECT_FALSE(vault.store->notesByID().contains(QStringLiteral("Plan.md")));
    // The loaded note must change along with the file. "[[Road map]]" is 12 characters long.
    EXPECT_EQ(vault.note(QStringLiteral("Notes.md")).body.left(12), QStringLiteral("[[Road map]]"));
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(QStringLiteral("Road map.md"))));
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(QStringLiteral("Notes.md"))));
    ASSERT_TRUE(vault.store->undoableRename());
    EXPECT_EQ(vault.store->undoableRename()->newTitle, QStringLiteral("Road map"));

    // The user edits the linking note after the rename: that text is kept as a version first.
    vault.write(QStringLiteral("Notes.md"), "edited [[Road map]]");
    vault.store->undoRename();
    vault.executor.runAll();
    EXPECT_EQ(vault.store->undoableRename(), std::nullopt);
    EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), QByteArray("plan"));
    EXPECT_FALSE(QFile::exists(vault.path(QStringLiteral("Road map.md"))));
    // The undo puts back the text held from before the rename rather than turning the links round.
    // That is why "[[ plan |" returns with its blanks, which a second rewrite could not know
    // about.
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")),
              QByteArray("[[Plan]], [[ plan |the plan]], [[Plan#Goals]], ![[Plan]], [[Planning]]"));
    // value(0) gives an empty string when there are no versions, so a lost edit fails the check
    // instead of stopping the test program.
    EXPECT_EQ(vault.versions(QStringLiteral("Notes.md")).value(0), QStringLiteral("edited [[Road map]]"));
    EXPECT_EQ(cardFile(vault, QStringLiteral("Board.canvas")), QStringLiteral("Plan.md"));
    EXPECT_EQ(vault.versions(QStringLiteral("Plan.md")), QStringList{QStringLiteral("older plan")});
    // The undo leaves the note selected under its old id, although this test never selects one.
    EXPECT_EQ(vault.store->selectedNoteID(), QStringLiteral("Plan.md"));
    EXPECT_TRUE(vault.store->notesByID().contains(QStringLiteral("Plan.md")));

    // At most once.
    vault.store->undoRename();
    // Plan.md is still there after the second call: with the undo used up, it finds nothing to do.
    vault.executor.runAll();
    EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), QByteArray("plan"));
}

TEST(VaultStoreRename, RefusalsChangeNothing)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Taken.md"), "taken"},
                       {QStringLiteral("Work/Other.md"), "other"}});
    // Compared after the loop, this shows that no refused title led to a new note set, which the
    // files alone would not reveal.
    const qint64 generation = vault.store->notesGeneration();
    struct Case {
        QString title;
        std::optional<QString> message;
    };
    // " Plan " trims to the name the note already has, so there is nothing to do and no message.
    // The other four are refused, each with its own reason.
    for (const Case &c : {Case{QStringLiteral(" Plan "), std::nullopt}, Case{QStringLiteral("   "), QStringLiteral("A note needs a name.")},
                          Case{QStringLiteral("a/b"), QStringLiteral("Note names can't contain / \\ : # | [ or ].")},
                          Case{QStringLiteral(".."), QStringLiteral("Note names can't begin with a dot.")},
                          Case{QStringLiteral("Taken"), QStringLiteral("A note called \"Taken\" already exists here.")}}) {
        SCOPED_TRACE(c.title.toStdString());
        // Without this reset a message left by the case before could be mistaken for this one's.
        vault.store->setErrorMessage(std::nullopt);
        vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), c.title);
        vault.executor.runAll();
        EXPECT_EQ(vault.store->errorMessage(), c.message);
        EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), QByteArray("plan"));
        EXPECT_EQ(vault.read(QStringLiteral("Taken.md")), QByteArray("taken"));
    }
    EXPECT_EQ(vault.store->notesGeneration(), generation);
    EXPECT_EQ(vault.store->undoableRename(), std::nullopt);

    // A note of that name in another folder is no obstacle.
    vault.store->renameNote(vault.note(QStringLiteral("Work/Other.md")), QStringLiteral("Taken"));
    vault.executor.runAll();
    EXPECT_EQ(vault.read(QStringLiteral("Work/Taken.md")), QByteArray("other"));
}

TEST(VaultStoreRename, CaseOnlyRenameNeverReplacesAnotherFile)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Notes.md"), "[[Plan]]"}});
    vault.store->rebuildDerivedIndexes();
    // On a volume that ignores case, "plan.md" already seems to exist because it is the same file,
    // so a plain check for a taken name would refuse this rename.
    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("plan"));
    vault.executor.runAll();
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    // The folder's listing shows how the name is really spelled. Asking whether plan.md exists
    // would succeed for Plan.md too on a volume that ignores case.
    EXPECT_EQ(vault.filesIn(), (QStringList{QStringLiteral("Notes.md"), QStringLiteral("plan.md")}));
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("[[plan]]"));

    // On a case-sensitive volume the other spelling can be a different note: it stays.
    vault.write(QStringLiteral("PLAN.md"), "shouting");
    // The store learns of the second file only by reading the folder again. This part needs a
    // case-sensitive volume; elsewhere the write above lands in plan.md itself.
    vault.store->reloadNotes();
    vault.store->renameNote(vault.note(QStringLiteral("plan.md")), QStringLiteral("PLAN"));
    vault.executor.runAll();
    EXPECT_EQ(vault.store->errorMessage(), QStringLiteral("A note called \"PLAN\" already exists here."));
    EXPECT_EQ(vault.read(QStringLiteral("PLAN.md")), QByteArray("shouting"));
    EXPECT_EQ(vault.read(QStringLiteral("plan.md")), QByteArray("plan"));
}

TEST(VaultStoreRename, TabsPanesAndRecentsFollow)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Other.md"), "other"}});
    // A tab but not selected; shown in the secondary pane.
    vault.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    // Each note is selected before it is made a tab, and Other.md comes second so that it is the
    // selected one when the split opens.
    vault.store->promoteTab(QStringLiteral("Plan.md"));
    vault.store->setSelectedNoteID(QStringLiteral("Other.md"));
    vault.store->promoteTab(QStringLiteral("Other.md"));
    vault.store->openInSplit(QStringLiteral("Plan.md"));
    ASSERT_TRUE(vault.store->isSplit());

    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    vault.executor.runAll();

    const QString renamed = QStringLiteral("Road map.md");
    // The rename selects the renamed note even though Other.md was selected before, and the split
    // that showed it is closed.
    EXPECT_EQ(vault.store->selectedNoteID(), renamed);
    EXPECT_FALSE(vault.store->openTabs().contains(QStringLiteral("Plan.md")));
    EXPECT_TRUE(vault.store->openTabs().contains(renamed));
    EXPECT_FALSE(vault.store->isSplit());
    EXPECT_FALSE(vault.store->recentNoteIDs().contains(QStringLiteral("Plan.md")));
    // Exactly one entry: the new id takes the old one's place and is not added a second time when
    // the note is selected.
    EXPECT_EQ(vault.store->recentNoteIDs().count(renamed), 1);
}

TEST(VaultStoreRename, UnsavedTypingIsSavedFirst)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}});
    // This text is known to the store only as a draft; the file still says "plan". If the file
    // moved before the draft was saved, the typing would stay behind under an id that no longer
    // exists.
    vault.store->registerLiveDraft(QStringLiteral("plan, typed on"), QStringLiteral("Plan.md"));
    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    vault.executor.runAll();
    EXPECT_EQ(vault.read(QStringLiteral("Road map.md")), QByteArray("plan, typed on"));
    // The loaded note must agree with the file, or the next save would start from the old text.
    EXPECT_EQ(vault.note(QStringLiteral("Road map.md")).body, QStringLiteral("plan, typed on"));
}

TEST(VaultStoreRename, SelfLinksBoardsAndExtensionlessFiles)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "see [[Plan]]"}, {QStringLiteral("Map.canvas"), "{}"},
                       {QStringLiteral("Notes.md"), "[[Map]]"}});
    vault.store->rebuildDerivedIndexes();
    // A note linking to itself is rewritten at its new place, and undone there.
    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    vault.executor.runAll();
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    // The note is both the file that moves and one of the linking notes, so its rewrite has to go
    // to the new path. Writing to the old one would bring Plan.md back.
    EXPECT_EQ(vault.read(QStringLiteral("Road map.md")), QByteArray("see [[Road map]]"));
    vault.store->undoRename();
    vault.executor.runAll();
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), QByteArray("see [[Plan]]"));
    EXPECT_FALSE(QFile::exists(vault.path(QStringLiteral("Road map.md"))));

    // A board keeps its extension and the links to its title follow.
    vault.store->rebuildDerivedIndexes();
    vault.store->renameNote(vault.note(QStringLiteral("Map.canvas")), QStringLiteral("Atlas"));
    vault.executor.runAll();
    // The board's own content is untouched; only its name and the links to it change.
    EXPECT_EQ(vault.read(QStringLiteral("Atlas.canvas")), QByteArray("{}"));
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("[[Atlas]]"));

    // A file without an extension becomes a Markdown note.
    vault.write(QStringLiteral("Bare"), "bare");
    // The store has not been told about this file, so the note is made here by hand instead of
    // being looked up.
    vault.store->renameNote(TovelNote(QStringLiteral("Bare"), vault.path(QStringLiteral("Bare")), {}, QStringLiteral("bare")),
                            QStringLiteral("Dressed"));
    vault.executor.runAll();
    EXPECT_EQ(vault.read(QStringLiteral("Dressed.md")), QByteArray("bare"));
}

TEST(VaultStoreRename, UndoRefusesWhenTheOldNameIsTakenAgain)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}});
    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    vault.executor.runAll();
    // Another note takes the free name after the rename, so moving the file back would overwrite
    // it.
    vault.write(QStringLiteral("Plan.md"), "a new plan");
    vault.store->undoRename();
    vault.executor.runAll();
    EXPECT_EQ(vault.store->errorMessage(), QStringLiteral("Can't undo: a note called \"Plan\" exists again."));
    EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), QByteArray("a new plan"));
    EXPECT_EQ(vault.read(QStringLiteral("Road map.md")), QByteArray("plan"));
    // A refused undo is used up as well: the offer is withdrawn, and both files keep their text.
    EXPECT_EQ(vault.store->undoableRename(), std::nullopt);
}

TEST(VaultStoreRename, UndoAfterTheFileWentStillRestoresLinks)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Notes.md"), "[[Plan]]"}});
    vault.store->rebuildDerivedIndexes();
    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    vault.executor.runAll();
    vault.store->renameNote(vault.note(QStringLiteral("Notes.md")), QStringLiteral("Notebook"));
    vault.executor.runAll();
    // Only the second rename can be undone now.
    EXPECT_EQ(vault.store->undoableRename()->oldTitle, QStringLiteral("Notes"));
    vault.store->undoRename();
    vault.executor.runAll();
    EXPECT_EQ(vault.filesIn(), (QStringList{QStringLiteral("Notes.md"), QStringLiteral("Road map.md")}));

    // Notes.md says "[[Road map]]" by now, so this rename turns it into "[[Plan]]". The file is
    // then deleted, which leaves the undo nothing to move.
    vault.store->renameNote(vault.note(QStringLiteral("Road map.md")), QStringLiteral("Plan"));
    vault.executor.runAll();
    QFile::remove(vault.path(QStringLiteral("Plan.md")));
    vault.store->undoRename();
    vault.executor.runAll();
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    // The link is put back although the file is gone, and no error is reported for the missing
    // file.
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("[[Road map]]"));
    // The selection goes to the old id even though no file stands there.
    EXPECT_EQ(vault.store->selectedNoteID(), QStringLiteral("Road map.md"));
}

TEST(VaultStoreRename, UnreachableLinkingNotesAreNamedInOneSentence)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("A.md"), "[[Plan]]"}, {QStringLiteral("B.md"), "[[Plan]]"}});
    vault.store->rebuildDerivedIndexes();
    QStringList downloads;
    QList<std::optional<QString>> statuses;
    // Only the note being renamed is on this machine; the two linking to it are not, so the rename
    // itself can go ahead while their links cannot be read.
    vault.store->cloudFiles.downloadingStatus = [](const QString &url) -> std::optional<QString> {
        return url.endsWith(QStringLiteral("Plan.md")) ? QStringLiteral("current") : QStringLiteral("notDownloaded");
    };
    // Notes the request without changing the status above, so the notes stay unreachable however
    // long the store waits.
    vault.store->cloudFiles.startDownloading = [&](const QString &url) { downloads.append(QFileInfo(url).fileName()); };
    // The opening status is gone again by the time the rename ends, so each value is collected as
    // it is announced.
    QObject::connect(vault.store.get(), &VaultStore::changed, [&](VaultStore::Prop prop) {
        if (prop == VaultStore::Prop::vaultOpeningStatus)
            statuses.append(vault.store->vaultOpeningStatus());
    });

    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    vault.executor.runAll();

    // The whole list is compared: one message for both notes, then one clearing, with nothing
    // announced in between.
    EXPECT_EQ(statuses, (QList<std::optional<QString>>{QStringLiteral("Downloading 2 linked notes from iCloud..."), std::nullopt}));
    EXPECT_TRUE(downloads.contains(QStringLiteral("A.md")));
    EXPECT_EQ(vault.store->errorMessage(),
              QStringLiteral("Renamed, but 2 linking notes could not be updated because iCloud has not downloaded them yet. "
                             "Their links still points at \"Plan\". Download started - rename again once they have arrived."));
    // The linking note is left exactly as it was, and the rename can still be undone because the
    // file did move.
    EXPECT_EQ(vault.read(QStringLiteral("A.md")), QByteArray("[[Plan]]"));
    EXPECT_TRUE(vault.store->undoableRename());
}

// A view of the note follows it through a rename and its undo: whenever the note set is announced
// the selected note is there, and the old id leads to where the note is now.
TEST(VaultStoreRename, ObserversFindTheSelectedNoteThroughARenameAndItsUndo)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Notes.md"), "[[Plan]]"}});
    vault.store->rebuildDerivedIndexes();
    vault.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    QStringList unselected;
    // Looks at the store from inside each announcement, as a view would. If the note set and the
    // selected id were changed and announced one by one, the id would for a moment name a note
    // that is not in the set, and it would be collected here.
    QObject::connect(vault.store.get(), &VaultStore::changed, [&](VaultStore::Prop prop) {
        if ((prop == VaultStore::Prop::notesByID || prop == VaultStore::Prop::selectedNoteID) && !vault.store->selectedNote())
            unselected.append(vault.store->selectedNoteID().value_or(QStringLiteral("none")));
    });

    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    vault.executor.runAll();
    EXPECT_EQ(vault.store->selectedNoteID(), QStringLiteral("Road map.md"));
    EXPECT_EQ(vault.store->currentNoteId(QStringLiteral("Plan.md")), QStringLiteral("Road map.md"));
    // An id that was not renamed leads to itself.
    EXPECT_EQ(vault.store->currentNoteId(QStringLiteral("Notes.md")), QStringLiteral("Notes.md"));

    vault.store->undoRename();
    vault.executor.runAll();
    EXPECT_EQ(vault.store->selectedNoteID(), QStringLiteral("Plan.md"));
    EXPECT_EQ(vault.store->currentNoteId(QStringLiteral("Plan.md")), QStringLiteral("Plan.md"));
    // After the undo the direction turns round: the new id leads to the old one, and the old one
    // to itself, so looking up an id cannot go in a circle.
    EXPECT_EQ(vault.store->currentNoteId(QStringLiteral("Road map.md")), QStringLiteral("Plan.md"));
    EXPECT_TRUE(unselected.isEmpty()) << qPrintable(unselected.join(QLatin1Char(',')));
}

// The links are rewritten in the background; typing that lands in a linking note meanwhile (or
// was not saved before) keeps both: the typing, with its links rewritten as the file's are.
TEST(VaultStoreRename, TypingInALinkingNoteWhileItsLinksAreRewrittenKeepsBoth)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Notes.md"), "[[Plan]] first"},
                       {QStringLiteral("Other.md"), "[[Plan]] other"}});
    vault.store->rebuildDerivedIndexes();
    vault.store->registerLiveDraft(QStringLiteral("[[Plan]] first, typed before"), QStringLiteral("Notes.md"));

    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    // Typed on while the rewrite is still queued.
    vault.store->registerLiveDraft(QStringLiteral("[[Plan]] first, typed before and during"), QStringLiteral("Notes.md"));
    // The rename has returned, but the linking note is not rewritten until the executor runs. The
    // draft above therefore arrives in between.
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("[[Plan]] first"));
    vault.executor.runAll();

    const QString merged = QStringLiteral("[[Road map]] first, typed before and during");
    // The file gets the new link in its own saved text. The typing is not written by the rename;
    // it stays a draft until it is saved.
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("[[Road map]] first"));
    EXPECT_EQ(vault.read(QStringLiteral("Other.md")), QByteArray("[[Road map]] other"));
    EXPECT_EQ(vault.store->liveDraft(QStringLiteral("Notes.md")), merged);
    // Asked with the text as it stood before the rewrite, which an open editor would still hold,
    // the store returns the rewritten text and a way to carry positions over.
    const auto rewrite = vault.store->draftWithRewrittenLinks(QStringLiteral("Notes.md"), QStringLiteral("[[Plan]] first, typed before and during"));
    ASSERT_TRUE(rewrite);
    EXPECT_EQ(rewrite->rewritten, merged);
    // A caret after the link moves with it; one before it stays.
    EXPECT_EQ(rewrite->rewrittenPosition(10), 14);
    EXPECT_EQ(rewrite->rewrittenPosition(0), 0);
    // A text other than the draft that was rewritten has no counterpart, so nothing is returned
    // and an editor keeps what it has.
    EXPECT_FALSE(vault.store->draftWithRewrittenLinks(QStringLiteral("Notes.md"), QStringLiteral("something else")));

    // The pane saves the merged typing: nothing is a conflict, both the typing and the link stay.
    TovelNote typed = vault.note(QStringLiteral("Notes.md"));
    typed.body = merged;
    // The note was fetched after the rewrite, so the save starts from what is on disk now and is
    // not taken for a clash with another writer.
    vault.store->save(typed);
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), merged.toUtf8());
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);

    // The undo puts the file back as it was before the rename, and the links back in new typing.
    vault.store->registerLiveDraft(merged + QStringLiteral(", after"), QStringLiteral("Notes.md"));
    vault.store->undoRename();
    vault.executor.runAll();
    // The file returns to its text from before the rename, without the typing saved since. That
    // typing is not lost: it is stored as a version, and the draft keeps it with its link turned
    // back.
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("[[Plan]] first"));
    EXPECT_EQ(vault.read(QStringLiteral("Other.md")), QByteArray("[[Plan]] other"));
    EXPECT_EQ(vault.store->liveDraft(QStringLiteral("Notes.md")), QStringLiteral("[[Plan]] first, typed before and during, after"));
    EXPECT_EQ(vault.versions(QStringLiteral("Notes.md")).value(0), merged);
}

// The plan of a rename is on disk before the file moves, listing the linking notes; once they are
// read it holds their digests, and it is gone once they are written.
TEST(VaultStoreRename, ThePlanIsRecordedBeforeTheMoveAndForgottenOnceTheLinksAreWritten)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Notes.md"), "[[Plan]]"}});
    vault.store->rebuildDerivedIndexes();
    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    // The executor has not run yet, so this reads the plan as a program stopped at this point
    // would leave it.
    const std::optional<RenameJournal::Plan> listed = RenameJournal::pendingFor(vault.root);
    ASSERT_TRUE(listed);
    // ASSERT rather than EXPECT, as the next line reads the first entry.
    ASSERT_EQ(listed->rewrites.size(), 1);
    EXPECT_EQ(listed->rewrites[0].fileUrl, vault.path(QStringLiteral("Notes.md")));

    // Cut short here: the next start finishes it from the listed plan.
    EXPECT_EQ(vault.store->finishInterruptedRename(), std::make_pair(QStringLiteral("Plan.md"), QStringLiteral("Road map.md")));
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("[[Road map]]"));
    EXPECT_FALSE(RenameJournal::pendingFor(vault.root));
    // The queued rewrite then finds the links already written.
    vault.executor.runAll();
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("[[Road map]]"));
    // The late job must not leave a new plan behind either, or the next start would take up a
    // rename that is already finished.
    EXPECT_FALSE(RenameJournal::pendingFor(vault.root));
}

// A link typed since the index was last built is found all the same: the rename looks the linking
// notes up again from the notes as they stand, without building the index on the window's thread.
TEST(VaultStoreRename, LinksWrittenSinceTheIndexWasBuiltAreRewrittenToo)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Notes.md"), "[[Plan]]"}, {QStringLiteral("Late.md"), "later"}});
    vault.store->rebuildDerivedIndexes();
    TovelNote late = vault.note(QStringLiteral("Late.md"));
    late.body = QStringLiteral("later [[Plan]]");
    vault.store->save(late);
    // Makes sure the index is still behind. If saving had brought it up to date, the test would
    // pass without the second lookup.
    ASSERT_TRUE(vault.store->hasPendingDerivedRebuild());

    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    vault.executor.runAll();
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("[[Road map]]"));
    EXPECT_EQ(vault.read(QStringLiteral("Late.md")), QByteArray("later [[Road map]]"));
    EXPECT_EQ(vault.note(QStringLiteral("Late.md")).body, QStringLiteral("later [[Road map]]"));
    ASSERT_TRUE(vault.store->undoableRename());
    // One earlier text for each rewritten note, so the late link can be undone as well as the one
    // the index knew.
    EXPECT_EQ(vault.store->undoableRename()->previousContents.size(), 2);
}

TEST(VaultStoreRename, UndoIsOfferedAtOnceAndAnUndoBeforeTheLinksAreWrittenPutsAllBack)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Notes.md"), "see [[Plan]]"}});
    vault.store->rebuildDerivedIndexes();

    // The linking note is rewritten in the background; the menu's Undo Rename is there already.
    vault.store->renameNote(vault.note(QStringLiteral("Plan.md")), QStringLiteral("Road map"));
    ASSERT_TRUE(vault.store->undoableRename());
    EXPECT_EQ(vault.store->undoableRename()->newTitle, QStringLiteral("Road map"));

    // The rewriting is still queued when the undo begins. The runAll() after it also runs that
    // older job, which must not write links to a name that has been given up.
    vault.store->undoRename();
    vault.executor.runAll();
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), QByteArray("plan"));
    EXPECT_FALSE(QFile::exists(vault.path(QStringLiteral("Road map.md"))));
    EXPECT_EQ(vault.read(QStringLiteral("Notes.md")), QByteArray("see [[Plan]]"));
    EXPECT_EQ(vault.store->undoableRename(), std::nullopt);
    // Undone before the rewriting began, the linking note was never written: neither rewritten
    // nor put back, and no plan is left to finish at the next open.
    EXPECT_FALSE(vault.store->isSelfWritten(vault.path(QStringLiteral("Notes.md"))));
    EXPECT_FALSE(RenameJournal::pendingFor(vault.store->vault()->rootUrl()).has_value());
}
