/*
 * Exercises saving through a VaultStore against real files in a VaultOnDisk fixture, for text
 * notes, live drafts and canvas boards. The tests take a note as the store holds it, change the
 * text or the file behind the store's back, save, then compare the bytes on disk, the kept
 * versions, the error message and the store's own records. One thread runs through them: a file
 * whose date moved more than a second from the one the store knows is left alone, and the user's
 * text goes to a conflict copy beside it. Background board edits must be drained with
 * finishBackgroundWrites before the file is checked.
 */
#include "common/VaultOnDisk.h"

#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Builds the exact text expected in errorMessage(). The placeholders number the arguments, not
// their place in the sentence: %1 is the name, %2 the copy, %3 the activity and %4 the plural
// noun. All four go into a single arg() call, so a percent sign inside a name is not taken for a
// further placeholder.
QString conflictMessage(const QString &name, const QString &copy, bool board = false)
{
    return QStringLiteral("\"%1\" changed on disk while you were %3 - probably a sync service or another app. "
                          "Your version was saved as \"%2\" so nothing is lost. Both %4 are in the sidebar.")
        .arg(name, copy, board ? QStringLiteral("arranging it") : QStringLiteral("editing"),
             board ? QStringLiteral("canvases") : QStringLiteral("notes"));
}

} // namespace

// MARK: - Text notes

TEST(VaultStoreSaving, KeepsTheOldTextAsAVersionPinsTheTabAndRecordsTheWrite)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "---\ntags: [a]\n---\nold"}});
    vault.store->setOpenTabs({QStringLiteral("Plan.md")});
    // The note is both an open tab and the preview tab, so the checks below can tell pinning
    // (preview cleared, tab still listed) from closing.
    vault.store->setPreviewTabID(QStringLiteral("Plan.md"));
    TovelNote edited = vault.note(QStringLiteral("Plan.md"));
    edited.body = QStringLiteral("new");

    vault.store->save(edited);

    EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), "---\ntags: [a]\n---\nnew");
    // The version is the whole previous file, frontmatter included, not just the old body.
    EXPECT_EQ(vault.versions(QStringLiteral("Plan.md")), QStringList{QStringLiteral("---\ntags: [a]\n---\nold")});
    EXPECT_EQ(vault.store->previewTabID(), std::nullopt);
    EXPECT_EQ(vault.store->openTabs(), QStringList{QStringLiteral("Plan.md")});
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(QStringLiteral("Plan.md"))));
    const TovelNote stored = vault.note(QStringLiteral("Plan.md"));
    EXPECT_EQ(stored.body, QStringLiteral("new"));
    // The stored date must be that of the file just written, because later saves are measured
    // against it.
    EXPECT_EQ(stored.loadedModificationDate, vault.modified(QStringLiteral("Plan.md")));
    // The atomic write put a new file in place; an outside rename must still be recognised.
    EXPECT_EQ(stored.fileIdentity, FileIdentity::of(vault.path(QStringLiteral("Plan.md"))));
    EXPECT_TRUE(vault.store->hasPendingDerivedRebuild());
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);

    // The editor's next autosave, still holding the note as it had it, is no conflict.
    edited.body = QStringLiteral("newer");
    // This copy was taken before the first save, so it still carries the date and identity of the
    // file that save replaced.
    vault.store->save(edited);
    EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), "---\ntags: [a]\n---\nnewer");
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
}

TEST(VaultStoreSaving, AChangeOnDiskBeyondOneSecondGoesToAConflictCopy)
{
    // The tolerance is one second inclusive and works both ways: a shift of 1000 ms still
    // overwrites, 1500 ms does not, and a file that became older counts just like one that became
    // newer.
    const struct {
        qint64 shiftMs;
        bool conflict;
    } cases[] = {{1000, false}, {-1000, false}, {1500, true}, {-1500, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shiftMs);
        VaultOnDisk vault({{QStringLiteral("Plan.md"), "theirs"}});
        vault.clock.advance(20000); // past the load, outside any own-write window
        vault.shiftModified(QStringLiteral("Plan.md"), c.shiftMs);
        // Taken before the save, so that the conflict branch can count exactly one reload from it.
        const qint64 reloads = vault.store->reloadNotesCount();
        // The store has not reloaded since the shift, so this note still has the date from
        // loading, and the gap to the file is exactly shiftMs.
        TovelNote mine = vault.note(QStringLiteral("Plan.md"));
        mine.frontmatter = {{QStringLiteral("title"), QStringLiteral("x")}};
    mine.frontmatterRaw = QStringLiteral("---\ntitle: x\n---");
        mine.body = QStringLiteral("mine");

        vault.store->save(mine);

        if (!c.conflict) {
            EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), "---\ntitle: x\n---\nmine");
            // Within the tolerance the save goes to the note itself and leaves no copy beside it.
            EXPECT_EQ(vault.filesIn(), QStringList{QStringLiteral("Plan.md")});
            continue;
        }
        // The name has no extension because the message shows it that way; the file checks add
        // ".md" themselves. The clock must not be advanced between the save and this stamp.
        const QString copy = QStringLiteral("Plan (conflict %1)").arg(vault.stamp());
        EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), "theirs");
        EXPECT_EQ(vault.read(copy + QStringLiteral(".md")), "---\ntitle: x\n---\nmine");
        EXPECT_EQ(vault.store->errorMessage(), conflictMessage(QStringLiteral("Plan"), copy));
        // The reload is what puts the new copy into notesByID(), checked next.
        EXPECT_EQ(vault.store->reloadNotesCount(), reloads + 1);
        EXPECT_TRUE(vault.store->notesByID().contains(copy + QStringLiteral(".md")));
        // Nothing was overwritten, so there is no old text to keep as a version, and the copy is
        // not opened in a tab either.
        EXPECT_TRUE(vault.versions(QStringLiteral("Plan.md")).isEmpty());
        EXPECT_TRUE(vault.store->openTabs().isEmpty());
    }
}

TEST(VaultStoreSaving, TwoConflictsInOneSecondNeverReplaceEachOther)
{
    VaultOnDisk vault({{QStringLiteral("Plans/Plan.md"), "theirs"}});
    vault.clock.advance(20000);
    vault.shiftModified(QStringLiteral("Plans/Plan.md"), 5000);
    TovelNote mine = vault.note(QStringLiteral("Plans/Plan.md"));
    // Starts from the same early note on each call, with only the body replaced. The clock stands
    // still between calls, so the copies compete for one stamp and therefore for one file name.
    const auto saveConflicting = [&](const QString &body) {
        TovelNote note = mine;
        note.body = body;
        vault.store->save(note);
        // The reload took the other program's date: move the file again.
        vault.shiftModified(QStringLiteral("Plans/Plan.md"), 5000);
    };

    saveConflicting(QStringLiteral("first"));
    saveConflicting(QStringLiteral("second"));
    // Traced: "first" takes the plain conflict name, "second" finds it holding other text and
    // takes " 2", and this third save finds its own text already under " 2" and adds no file.
    saveConflicting(QStringLiteral("second")); // the same text again is the same copy

    const QString stem = QStringLiteral("Plans/Plan (conflict %1)").arg(vault.stamp());
    EXPECT_EQ(vault.read(stem + QStringLiteral(".md")), "first");
    EXPECT_EQ(vault.read(stem + QStringLiteral(" 2.md")), "second");
    // Plan.md itself plus two copies.
    EXPECT_EQ(vault.filesIn(QStringLiteral("Plans")).size(), 3);
    // The message names the copy without its folder, while stem includes "Plans/" for reading the
    // files.
    EXPECT_EQ(vault.store->errorMessage(),
              conflictMessage(QStringLiteral("Plan"), QFileInfo(stem).fileName() + QStringLiteral(" 2")));
}

TEST(VaultStoreSaving, RefusedKindsAndVanishedNotesWriteNothing)
{
    // A board has no text body: saving it as text would empty it.
    VaultOnDisk vault({{QStringLiteral("Scan.PDF"), "%PDF"}, {QStringLiteral("Board.canvas"), R"({"nodes": []})"}});
    for (const QString &id : {QStringLiteral("Scan.PDF"), QStringLiteral("Board.canvas")}) {
        const QByteArray before = vault.read(id);
        TovelNote note = vault.note(id);
        note.body = QStringLiteral("text");
        vault.store->save(note);
        EXPECT_EQ(vault.read(id), before);
    }

    // Deleted meanwhile: neither held nor on disk.
    vault.store->save(TovelNote(QStringLiteral("Gone.md"), vault.path(QStringLiteral("Gone.md")), {}, QStringLiteral("late")));
    EXPECT_FALSE(QFile::exists(vault.path(QStringLiteral("Gone.md"))));
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_EQ(vault.store->reloadNotesCount(), 0);
}

TEST(VaultStoreSaving, ANoteTheStoreDoesNotListIsWrittenThenEverythingReloads)
{
    VaultOnDisk vault;
    // Written after the store was set up, so the file exists while the store has no entry for it.
    vault.write(QStringLiteral("Fresh.md"), "from elsewhere");
    // The note is built without a modification date, and the save goes through instead of making a
    // conflict copy. The text it replaces survives as a version.
    vault.store->save(TovelNote(QStringLiteral("Fresh.md"), vault.path(QStringLiteral("Fresh.md")), {}, QStringLiteral("mine")));
    EXPECT_EQ(vault.read(QStringLiteral("Fresh.md")), "mine");
    EXPECT_EQ(vault.versions(QStringLiteral("Fresh.md")), QStringList{QStringLiteral("from elsewhere")});
    // The single reload is how the unlisted note gets into the store, which the next check reads
    // it from.
    EXPECT_EQ(vault.store->reloadNotesCount(), 1);
    EXPECT_EQ(vault.note(QStringLiteral("Fresh.md")).body, QStringLiteral("mine"));
}

TEST(VaultStoreSaving, AFailedWriteReportsAndStillKeepsTheVersion)
{
    // The file's place is taken by a folder: it is there, and nothing can be written to it.
    VaultOnDisk vault({{QStringLiteral("Sub/Plan.md"), "old"}});
    // These steps are asserted because the test means nothing unless a folder really stands at the
    // note's path.
    ASSERT_TRUE(QFile::remove(vault.path(QStringLiteral("Sub/Plan.md"))));
    ASSERT_TRUE(QDir().mkpath(vault.path(QStringLiteral("Sub/Plan.md"))));
    TovelNote edited = vault.note(QStringLiteral("Sub/Plan.md"));
    edited.body = QStringLiteral("new");
    vault.store->save(edited);
    // Must be an assertion that stops the test, since the next lines dereference the optional.
    ASSERT_TRUE(vault.store->errorMessage());
    EXPECT_TRUE(vault.store->errorMessage()->startsWith(QStringLiteral("Couldn't save Plan: ")));
    // The reason after the prefix depends on the system, so only its presence is checked.
    EXPECT_GT(vault.store->errorMessage()->size(), QStringLiteral("Couldn't save Plan: ").size());
    // "old" is no longer on disk at this point, so the version has to come from the text the store
    // held.
    EXPECT_EQ(vault.versions(QStringLiteral("Sub/Plan.md")), QStringList{QStringLiteral("old")});
    // A failed write must not move the store ahead of the disk: it goes on holding the old body.
    EXPECT_EQ(vault.note(QStringLiteral("Sub/Plan.md")).body, QStringLiteral("old"));
}

TEST(VaultStoreSaving, AUtf16NoteKeepsItsEncodingAndMark)
{
    const QByteArray utf16 = TextFileEncoding(TextFileEncoding::utf16LittleEndian).encode(QStringLiteral("Grüße"));
    VaultOnDisk vault({{QStringLiteral("Wide.md"), utf16}});
    // Two rounds, because the second starts from a file the store wrote itself; an encoding lost
    // after the first save would only show there.
    for (const QString &body : {QStringLiteral("eins"), QStringLiteral("zwei")}) {
        TovelNote edited = vault.note(QStringLiteral("Wide.md"));
        edited.body = body;
        vault.store->save(edited);
        EXPECT_EQ(vault.read(QStringLiteral("Wide.md")), TextFileEncoding(TextFileEncoding::utf16LittleEndian).encode(body));
    }
}

TEST(VaultStoreSaving, AStubIsNeverWrittenOverItsFile)
{
    VaultOnDisk vault({{QStringLiteral("Big.md"), "the real text"}});
    // The stub has an empty body but the file's real date, so a date comparison finds nothing
    // wrong with it. Only the entry in setStubNoteIDs marks the body as not loaded.
    TovelNote stub(QStringLiteral("Big.md"), vault.path(QStringLiteral("Big.md")), {}, QString(),
                   vault.modified(QStringLiteral("Big.md")));
    vault.store->setNotes({stub}, true);
    vault.store->setStubNoteIDs({QStringLiteral("Big.md")});
    // Changes only the frontmatter, as adding a property would. Written as it stands, it would
    // replace the real text with an empty body.
    TovelNote tagged = stub;
    tagged.frontmatter = {{QStringLiteral("title"), QStringLiteral("x")}};
    tagged.frontmatterRaw = QStringLiteral("---\ntitle: x\n---");

    vault.store->save(tagged);

    EXPECT_EQ(vault.read(QStringLiteral("Big.md")), "the real text");
    EXPECT_TRUE(vault.versions(QStringLiteral("Big.md")).isEmpty());
    EXPECT_EQ(vault.store->errorMessage(), QStringLiteral("Couldn't save Big: The note was still loading. Try again."));
    // Read now, so that the caller's next attempt starts from the real text.
    EXPECT_EQ(vault.note(QStringLiteral("Big.md")).body, QStringLiteral("the real text"));
}

// MARK: - Live drafts

TEST(VaultStoreSaving, UnsavedTypingSurvivesAStoreRewriteButNotTheEditorsOwnText)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "saved"}});
    const QString id = QStringLiteral("Plan.md");
    vault.store->registerLiveDraft(QStringLiteral("typed"), id);
    EXPECT_TRUE(vault.store->hasUnsavedDraft(id));

    // A tag added through the store rewrites the stored copy: the typing goes along.
    TovelNote tagged = vault.note(id);
    tagged.frontmatter = {{QStringLiteral("title"), QStringLiteral("x")}};
    tagged.frontmatterRaw = QStringLiteral("---\ntitle: x\n---");
    vault.store->save(tagged);
    EXPECT_EQ(vault.read(id), "---\ntitle: x\n---\ntyped");
    EXPECT_FALSE(vault.store->hasUnsavedDraft(id)); // the store holds the typing now
    // The draft stays registered after the save; it just no longer counts as unsaved, because it
    // equals the stored body.
    EXPECT_EQ(vault.store->liveDraft(id), QStringLiteral("typed"));

    // The editor passes its own text: that wins over any draft.
    vault.store->registerLiveDraft(QStringLiteral("typed more"), id);
    TovelNote fromEditor = vault.note(id);
    // Unlike the tagged note above, this body differs from the stored "typed", so it is new text
    // and beats the draft "typed more".
    fromEditor.body = QStringLiteral("editor");
    vault.store->save(fromEditor);
    EXPECT_EQ(vault.read(id), "---\ntitle: x\n---\neditor");

    // Registering text equal to the stored body leaves no draft at all, unlike above, where the
    // draft was registered first and the store caught up with it.
    vault.store->registerLiveDraft(QStringLiteral("editor"), id);
    EXPECT_EQ(vault.store->liveDraft(id), std::nullopt);
    EXPECT_FALSE(vault.store->hasUnsavedDraft(id));

    // A draft of a note the store doesn't hold is kept and counts as unsaved.
    vault.store->registerLiveDraft(QStringLiteral("x"), QStringLiteral("Elsewhere.md"));
    EXPECT_TRUE(vault.store->hasUnsavedDraft(QStringLiteral("Elsewhere.md")));
    vault.store->clearLiveDraft(QStringLiteral("Elsewhere.md"));
    EXPECT_FALSE(vault.store->hasUnsavedDraft(QStringLiteral("Elsewhere.md")));
}

// MARK: - Boards

namespace {
// Compared byte for byte below, so the uneven spacing matters: a board written back in another
// layout would fail even with the same content.
const QByteArray boardOnDisk = R"({ "nodes":[{"type":"text","id":"a","text":"Hi","x":0,"y":0,"width":10,"height":10}],
  "edges":[] })";
} // namespace

TEST(VaultStoreSavingBoards, AnEqualDocumentWritesNothingAChangedOneIsWrittenAndRemembered)
{
    VaultOnDisk vault({{QStringLiteral("Board.canvas"), boardOnDisk}});
    const QString id = QStringLiteral("Board.canvas");
    CanvasDocument document(boardOnDisk);
    EXPECT_FALSE(vault.store->saveCanvas(document, vault.note(id)));
    EXPECT_EQ(vault.read(id), boardOnDisk);
    EXPECT_TRUE(vault.versions(id).isEmpty());
    // With no write by the store yet, the answer is false even though the file is exactly as
    // loaded.
    EXPECT_FALSE(vault.store->canvasIsOurOwnLastWrite(vault.note(id)));

    const CanvasDocument changed(
        QByteArray(R"({"nodes": [{"type": "text", "id": "a", "text": "Hello", "x": 0, "y": 0, "width": 10, "height": 10}],
        "edges": []})"));
    // Only the preview is set here, not the open tabs, so the save has to add the board to the
    // list as well as pin it.
    vault.store->setPreviewTabID(id);
    EXPECT_TRUE(vault.store->saveCanvas(changed, vault.note(id)));
    EXPECT_EQ(vault.read(id), changed.serialised());
    EXPECT_EQ(vault.versions(id), QStringList{QString::fromUtf8(boardOnDisk)});
    EXPECT_EQ(vault.store->lastCanvasWrite().value(id), vault.modified(id));
    EXPECT_EQ(vault.store->openTabs(), QStringList{id});
    EXPECT_TRUE(vault.note(id).canvasDigest && vault.note(id).canvasDigest->text.contains(QStringLiteral("Hello")));
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(id)));

    EXPECT_TRUE(vault.store->canvasIsOurOwnLastWrite(vault.note(id)));
    // The shifts add up: after the first the file is 1000 ms from the recorded write and still
    // counts as the store's own, after the second it is 2000 ms away and does not.
    vault.shiftModified(id, 1000);
    EXPECT_TRUE(vault.store->canvasIsOurOwnLastWrite(vault.note(id)));
    vault.shiftModified(id, 1000);
    EXPECT_FALSE(vault.store->canvasIsOurOwnLastWrite(vault.note(id)));
}

// A board saved among other notes: its entry is new in the list and the lookup table alike, at
// its place, and the notes around it are left as they were.
TEST(VaultStoreSavingBoards, ASavedBoardIsNewInTheListAndTheTableAtItsPlace)
{
    VaultOnDisk vault({{QStringLiteral("A.md"), "Alpha"},
                       {QStringLiteral("Board.canvas"), boardOnDisk},
                       {QStringLiteral("Z.md"), "Zulu"},
                       {QStringLiteral("2024-05-01.md"), "A day"}});
    const QString id = QStringLiteral("Board.canvas");
    // Asked for before the scan counter is read, so that the first search is already counted and a
    // later increase can only come from the save or the second call.
    const QList<VaultStore::DailyNoteEntry> days = vault.store->dailyNotes();
    ASSERT_EQ(days.size(), 1);
    const qint64 journalScans = vault.store->journalScanCount();
    // A copy, so the store's later changes to its list leave it as it was; "after" below is a
    // reference to the live list.
    const QList<TovelNote> before = vault.store->notes();
    const qint64 generation = vault.store->notesGeneration();
    const qint64 revision = vault.store->notesRevision();
    QList<VaultStore::Prop> announced;
    // What views of the vault's notes are told while the note set is announced.
    QList<std::optional<QString>> toldBoardSave;
    // Runs directly inside the save, which is the only time boardSaveBeingAnnounced() has a value
    // to catch.
    QObject::connect(vault.store.get(), &VaultStore::changed, [&](VaultStore::Prop prop) {
        announced.append(prop);
        if (prop == VaultStore::Prop::notes)
            toldBoardSave.append(vault.store->boardSaveBeingAnnounced());
    });

    const CanvasDocument changed(
        QByteArray(R"({"nodes": [{"type": "text", "id": "a", "text": "Pasted [[Zulu]]", "x": 0, "y": 0, "width": 10, "height": 10}],
        "edges": []})"));
    ASSERT_TRUE(vault.store->saveCanvas(changed, vault.note(id)));

    const QList<TovelNote> &after = vault.store->notes();
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].id(), before[i].id());
        // The list and the table must hold equal entries for the same id; updating just one of
        // them would fail here.
        EXPECT_EQ(vault.store->notesByID().value(after[i].id()), after[i]) << after[i].id().toStdString();
        if (after[i].id() != id)
            EXPECT_EQ(after[i], before[i]);
    }
    const TovelNote board = vault.store->notesByID().value(id);
    EXPECT_TRUE(board.canvasDigest && board.canvasDigest->text.contains(QStringLiteral("Pasted")));
    EXPECT_EQ(board.loadedModificationDate, vault.modified(id));
    EXPECT_GT(vault.store->notesGeneration(), generation);
    EXPECT_GT(vault.store->notesRevision(), revision);
    EXPECT_TRUE(announced.contains(VaultStore::Prop::notesByID));
    EXPECT_TRUE(announced.contains(VaultStore::Prop::notes));
    // Exactly one announcement of the notes, made while the board's id was set; the next check
    // shows that the id is cleared afterwards.
    EXPECT_EQ(toldBoardSave, QList<std::optional<QString>>{id});
    EXPECT_EQ(vault.store->boardSaveBeingAnnounced(), std::nullopt);
    // The names are the same, so the daily notes found in them are too: not searched for again.
    EXPECT_EQ(vault.store->dailyNotes(), days);
    EXPECT_EQ(vault.store->journalScanCount(), journalScans) << "a board's save walked every note for the daily notes";
    // The next save finds the board as the store last wrote it: no conflict copy.
    const CanvasDocument again(QByteArray(R"({"nodes": [], "edges": []})"));
    EXPECT_TRUE(vault.store->saveCanvas(again, board));
    EXPECT_EQ(vault.read(id), again.serialised());
    // A text note's save may change its words and goal: it is no board's save.
    toldBoardSave.clear();
    TovelNote note = vault.note(QStringLiteral("A.md"));
    note.body = QStringLiteral("Alpha and more words");
    vault.store->save(note);
    // Guards last(), which must not be called on an empty list.
    ASSERT_FALSE(toldBoardSave.isEmpty());
    EXPECT_EQ(toldBoardSave.last(), std::nullopt);
}

TEST(VaultStoreSavingBoards, AConflictInASubfolderLeavesACanvasCopyThere)
{
    VaultOnDisk vault({{QStringLiteral("Maps/Board.canvas"), boardOnDisk}});
    const QString id = QStringLiteral("Maps/Board.canvas");
    vault.shiftModified(id, 1500);
    const CanvasDocument mine(R"({"nodes": [], "edges": [], "extra": 1})");

    // False although a file was written: the result tells whether the board itself was saved, so a
    // conflict and an unchanged board look the same to the caller.
    EXPECT_FALSE(vault.store->saveCanvas(mine, vault.note(id)));

    const QString copy = QStringLiteral("Board (conflict %1)").arg(vault.stamp());
    EXPECT_EQ(vault.read(id), boardOnDisk);
    EXPECT_EQ(vault.read(QStringLiteral("Maps/") + copy + QStringLiteral(".canvas")), mine.serialised());
    // The last argument selects the board wording, "arranging it" and "canvases".
    EXPECT_EQ(vault.store->errorMessage(), conflictMessage(QStringLiteral("Board"), copy, true));
    EXPECT_EQ(vault.store->reloadNotesCount(), 1);
    EXPECT_TRUE(vault.versions(id).isEmpty());
}

TEST(VaultStoreSavingBoards, ABoardWhoseFileIsGoneIsWrittenAnew)
{
    VaultOnDisk vault({{QStringLiteral("Board.canvas"), boardOnDisk}});
    const QString id = QStringLiteral("Board.canvas");
    // Taken while the file still exists; the store goes on listing the board, unlike the deleted
    // text note above that it neither held nor found on disk. With no file to replace, no version
    // is kept.
    const TovelNote board = vault.note(id);
    QFile::remove(vault.path(id));
    const CanvasDocument document(R"({"nodes": [], "edges": []})");
    EXPECT_TRUE(vault.store->saveCanvas(document, board));
    EXPECT_EQ(vault.read(id), document.serialised());
    EXPECT_TRUE(vault.versions(id).isEmpty());
}

// Edits handed to the background: nothing waits on the disk, the file gets the newest board once,
// the next write expects the file as the one before left it, and a change another program makes
// meanwhile still goes to a copy.
TEST(VaultStoreSavingBoards, CommittedEditsReachTheFileInTheBackgroundTheNewestOnce)
{
    VaultOnDisk vault({{QStringLiteral("Board.canvas"), boardOnDisk}});
    const QString id = QStringLiteral("Board.canvas");
    // The text goes into the JSON unescaped, so it must not contain quotes or backslashes.
    const auto board = [](const QString &text) {
        return CanvasDocument(QStringLiteral(R"({"nodes": [{"type": "text", "id": "a", "text": "%1", "x": 0, "y": 0,
            "width": 10, "height": 10}], "edges": []})").arg(text).toUtf8());
    };
    for (const QString &text : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        vault.store->commitCanvas(board(text), vault.note(id));
    EXPECT_EQ(vault.read(id), boardOnDisk);
    // The edit on its way is newer than the file: a pane showing it keeps it.
    EXPECT_TRUE(vault.store->canvasIsOurOwnLastWrite(vault.note(id)));

    vault.store->finishBackgroundWrites();
    EXPECT_EQ(vault.read(id), board(QStringLiteral("three")).serialised());
    // A single version shows that "one" and "two" never reached the file; otherwise they would
    // have been kept as versions when replaced.
    EXPECT_EQ(vault.versions(id), QStringList{QString::fromUtf8(boardOnDisk)});
    EXPECT_TRUE(vault.note(id).canvasDigest && vault.note(id).canvasDigest->text.contains(QStringLiteral("three")));
    EXPECT_EQ(vault.store->lastCanvasWrite().value(id), vault.modified(id));
    EXPECT_TRUE(vault.store->canvasIsOurOwnLastWrite(vault.note(id)));

    // Two writes in a row, the second queued while the first waits to be settled.
    const TovelNote before = vault.note(id);
    vault.store->commitCanvas(board(QStringLiteral("four")), before);
    // Does only the disk part for "four"; the store has not yet taken in the result when "five" is
    // queued. Both use the note from before "four", so its date is out of date by the time "five"
    // is written, and that must not be taken for another program's change.
    vault.executor.runBackground();
    vault.store->commitCanvas(board(QStringLiteral("five")), before);
    vault.store->finishBackgroundWrites();
    EXPECT_EQ(vault.read(id), board(QStringLiteral("five")).serialised());
    EXPECT_FALSE(vault.store->errorMessage());

    vault.write(id, boardOnDisk);
    // The five seconds put the file clearly beyond the tolerance, however quickly the outside
    // write follows the store's own.
    vault.shiftModified(id, 5000);
    vault.store->commitCanvas(board(QStringLiteral("mine")), vault.note(id));
    vault.store->finishBackgroundWrites();
    const QString copy = QStringLiteral("Board (conflict %1)").arg(vault.stamp());
    EXPECT_EQ(vault.read(id), boardOnDisk);
    EXPECT_EQ(vault.read(copy + QStringLiteral(".canvas")), board(QStringLiteral("mine")).serialised());
    // A conflict found in the background has no return value to show it, so the message is how it
    // is reported.
    EXPECT_EQ(vault.store->errorMessage(), conflictMessage(QStringLiteral("Board"), copy, true));
}
