/*
 * Checks how the store adopts a rename that another program made on disk. Each test builds a small
 * vault, moves a file with renameOnDisk and then passes the old id, the new id and a flag to
 * adoptExternalRename; the disk has to change first, because the store is told of a move that has
 * already happened. Selection, tabs, drafts and notes are asserted right after that call, while
 * the boards are rewritten by queued work that vault.executor.runAll() carries out. Links in other
 * notes are not touched by the adoption: it offers them in a banner, and acceptExternalRename
 * rewrites them.
 */
#include "common/VaultOnDisk.h"

#include "Shared/CanvasKit/CanvasDocument.h"

namespace {

// The vault after another program moved `from` to `to`, before the store adopts it.
void renameOnDisk(const VaultOnDisk &vault, const QString &from, const QString &to)
{
    // QFile::rename does not create folders, so a move from "Plan.md" to "Work/Plan.md" would fail
    // without "Work" being made first.
    QDir().mkpath(QFileInfo(vault.path(to)).absolutePath());
    // QFile::rename does not overwrite, so a target that already exists fails here instead of
    // replacing a note of the test.
    ASSERT_TRUE(QFile::rename(vault.path(from), vault.path(to)));
}

// The ids of every note in the tree.
QStringList treeNoteIds(const QList<TovelTreeNode> &nodes)
{
    // Walks depth first and puts a folder's notes where the folder stands, without the folder's
    // own id, so an empty folder adds nothing. The result is in tree order; a caller that wants a
    // fixed order sorts it.
    QStringList ids;
    for (const TovelTreeNode &node : nodes) {
        if (node.isFolder())
            ids.append(treeNoteIds(node.childNodes()));
        else
            ids.append(node.id());
    }
    return ids;
}

} // namespace

// Other.md links to [[Plan]], yet no banner is expected: the move changes only the folder, the
// title stays "Plan" and the link still names the note. The flag in the adoption is true in the
// tests that keep the file name and false in those that change it.
TEST(VaultStoreExternalRename, AMoveCarriesVersionsTabsSelectionRecentsAndTypingButOffersNoBanner)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Other.md"), "see [[Plan]]"}});
    // With the index built, the link from Other.md is known, so the missing banner at the end is
    // not merely due to an index that has no links yet.
    vault.store->rebuildDerivedIndexes();
    vault.store->snapshots()->snapshot(QStringLiteral("Plan.md"), QStringLiteral("older plan"));
    vault.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    vault.store->promoteTab(QStringLiteral("Plan.md"));
    vault.store->setRecentNoteIDs({QStringLiteral("Other.md"), QStringLiteral("Plan.md")});
    // The draft differs from the file's "plan", so the checks below can tell the saved body from
    // the unsaved typing.
    vault.store->registerLiveDraft(QStringLiteral("plan, typed on"), QStringLiteral("Plan.md"));

    renameOnDisk(vault, QStringLiteral("Plan.md"), QStringLiteral("Work/Plan.md"));
    vault.store->adoptExternalRename({QStringLiteral("Plan.md"), QStringLiteral("Work/Plan.md"), true});

    const QString moved = QStringLiteral("Work/Plan.md");
    EXPECT_EQ(vault.versions(moved), QStringList{QStringLiteral("older plan")});
    EXPECT_EQ(vault.store->selectedNoteID(), moved);
    EXPECT_EQ(vault.store->openTabs(), QStringList{moved});
    EXPECT_FALSE(vault.store->recentNoteIDs().contains(QStringLiteral("Plan.md")));
    // Exactly one entry: the new id replaces the old one in the recents and is not added a second
    // time.
    EXPECT_EQ(vault.store->recentNoteIDs().count(moved), 1);
    // The note keeps the text that is on disk; the typing stays a draft and is not merged into the
    // body by the rename.
    EXPECT_EQ(vault.note(moved).body, QStringLiteral("plan"));
    EXPECT_FALSE(vault.store->notesByID().contains(QStringLiteral("Plan.md")));
    // The unsaved typing follows the note instead of being dropped with the old id.
    EXPECT_EQ(vault.store->liveDraft(moved), QStringLiteral("plan, typed on"));
    EXPECT_TRUE(vault.store->hasUnsavedDraft(moved));
    EXPECT_EQ(vault.store->liveDraft(QStringLiteral("Plan.md")), std::nullopt);
    EXPECT_EQ(vault.store->externalRename(), std::nullopt);
    // The rename is adopted in place, without reading the whole vault again.
    EXPECT_EQ(vault.store->reloadNotesCount(), 0);
}

TEST(VaultStoreExternalRename, ASelectedNoteReopensUnderItsNewName)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Other.md"), "other"}});
    vault.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    vault.store->promoteTab(QStringLiteral("Plan.md"));

    renameOnDisk(vault, QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"));
    vault.store->adoptExternalRename({QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"), false});

    EXPECT_EQ(vault.store->selectedNoteID(), QStringLiteral("Roadmap.md"));
    EXPECT_EQ(vault.store->openTabs(), QStringList{QStringLiteral("Roadmap.md")});
    EXPECT_EQ(vault.note(QStringLiteral("Roadmap.md")).body, QStringLiteral("plan"));
    // Sorted because the test is about which notes the tree holds, the old id gone and the new one
    // there once, and not about their order.
    QStringList inTree = treeNoteIds(vault.store->treeNodes());
    inTree.sort();
    EXPECT_EQ(inTree, QStringList({QStringLiteral("Other.md"), QStringLiteral("Roadmap.md")}));
    // Nobody linked to it: no banner.
    EXPECT_EQ(vault.store->externalRename(), std::nullopt);
}

// The renamed note is not the selected one, so the split has to be followed on its own: the
// selection stays on Other.md and the split stays open.
TEST(VaultStoreExternalRename, ANoteShownOnlyInTheSplitReopensThere)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Other.md"), "other"}});
    vault.store->setSelectedNoteID(QStringLiteral("Other.md"));
    vault.store->setSplitNoteID(QStringLiteral("Plan.md"));
    vault.store->setIsSplit(true);

    renameOnDisk(vault, QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"));
    vault.store->adoptExternalRename({QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"), false});

    EXPECT_EQ(vault.store->selectedNoteID(), QStringLiteral("Other.md"));
    EXPECT_EQ(vault.store->splitNoteID(), QStringLiteral("Roadmap.md"));
    EXPECT_TRUE(vault.store->isSplit());
}

TEST(VaultStoreExternalRename, BoardCardsFollowAndTheBoardIsWrittenOnce)
{
    // Card "c" names the note that moves and card "d" one that stays, so a rewrite that touched
    // every file card would show.
    const QByteArray board = R"({"nodes": [{"id": "c", "type": "file", "file": "Plan.md", "x": 0, "y": 0,
        "width": 10, "height": 10}, {"id": "d", "type": "file", "file": "Other.md", "x": 0, "y": 0, "width": 10,
        "height": 10}], "edges": []})";
    // Two boards serve as controls. Untouched.canvas has no card to change and must not be written
    // at all; Broken.canvas cannot be parsed and must keep its bytes without an error reaching the
    // user.
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Other.md"), "other"},
                       {QStringLiteral("Maps/Board.canvas"), board},
                       {QStringLiteral("Untouched.canvas"), R"({"nodes": [], "edges": []})"},
                       {QStringLiteral("Broken.canvas"), "not json"}});

    renameOnDisk(vault, QStringLiteral("Plan.md"), QStringLiteral("Work/Plan.md"));
    vault.store->adoptExternalRename({QStringLiteral("Plan.md"), QStringLiteral("Work/Plan.md"), true});
    // The boards are rewritten in the background.
    EXPECT_EQ(CanvasDocument(vault.read(QStringLiteral("Maps/Board.canvas"))).node(QStringLiteral("c"))->file(),
              QStringLiteral("Plan.md"));
    // Up to here the card still named Plan.md, which shows that the adoption itself did not write
    // the board; the queued rewrite happens in this call.
    vault.executor.runAll();

    const CanvasDocument after(vault.read(QStringLiteral("Maps/Board.canvas")));
    EXPECT_EQ(after.node(QStringLiteral("c"))->file(), QStringLiteral("Work/Plan.md"));
    EXPECT_EQ(after.node(QStringLiteral("d"))->file(), QStringLiteral("Other.md"));
    // The rewritten board is marked as the store's own write. The mark is missing on
    // Untouched.canvas below, which tells a skipped board from one written again with the same
    // bytes.
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(QStringLiteral("Maps/Board.canvas"))));
    EXPECT_EQ(vault.read(QStringLiteral("Untouched.canvas")), R"({"nodes": [], "edges": []})");
    EXPECT_FALSE(vault.store->isSelfWritten(vault.path(QStringLiteral("Untouched.canvas"))));
    EXPECT_EQ(vault.read(QStringLiteral("Broken.canvas")), "not json");
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
}

// The boards of a rename are rewritten in the background, in the order of the renames: a second
// rename adopted before the first one's boards are done still finds its cards.
TEST(VaultStoreExternalRename, BoardRewritesFollowTheRenamesInTheirOrder)
{
    // The only card names Plan.md. In order, it goes from Plan.md to Roadmap.md to Work/Final.md.
    // Were the second rewrite to run first, it would look for Roadmap.md, find no card, and the
    // first would then leave the card at Roadmap.md.
    const QByteArray board = R"({"nodes": [{"id": "c", "type": "file", "file": "Plan.md", "x": 0, "y": 0,
        "width": 10, "height": 10}], "edges": []})";
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Board.canvas"), board}});

    renameOnDisk(vault, QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"));
    vault.store->adoptExternalRename({QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"), false});
    renameOnDisk(vault, QStringLiteral("Roadmap.md"), QStringLiteral("Work/Final.md"));
    vault.store->adoptExternalRename({QStringLiteral("Roadmap.md"), QStringLiteral("Work/Final.md"), false});
    // Both renames are adopted before any queued work has run, so the second is taken on while the
    // first one's board is still unwritten.
    EXPECT_TRUE(vault.store->hasBackgroundWrites());
    vault.executor.runAll();

    EXPECT_FALSE(vault.store->hasBackgroundWrites());
    EXPECT_EQ(CanvasDocument(vault.read(QStringLiteral("Board.canvas"))).node(QStringLiteral("c"))->file(),
              QStringLiteral("Work/Final.md"));
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(QStringLiteral("Board.canvas"))));
    // Nothing was selected before the renames, and adopting them must not open the note.
    EXPECT_EQ(vault.store->selectedNoteID(), std::nullopt);
}

// Boards are looked at without parsing when their bytes cannot name the note: every spelling
// that does name it (escaped, or canonically equal) must still be found.
TEST(VaultStoreExternalRename, BoardCardsFollowInEverySpellingOfTheName)
{
    // The spellings are the raw bytes between the JSON quotes: "\\/" in C++ puts \/ into the file,
    // which JSON reads as a plain slash. The last two rows are near misses. "Kit/Plan.md.bak"
    // contains the whole old name, so finding the name inside the bytes is not enough to move a
    // card.
    const struct {
        const char *spelling; // the card's "file" as written in the board's JSON
        bool follows;
    } cases[] = {
        {"Kit/Plan.md", true},
        {"Kit\\/Plan.md", true},            // an escaped slash
        {"Kit/\\u0050lan.md", true},        // "P" escaped
        {"\xE2\x84\xAA" "it/Plan.md", true}, // KELVIN SIGN, canonically "K"
        {"Kit/Plan.md.bak", false},
        {"Kit/Plán.md", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spelling);
        // The JSON is joined as bytes around the spelling, since building it with a JSON writer
        // could normalise the very escapes under test.
        const QByteArray board = QByteArray(R"({"nodes": [{"id": "c", "type": "file", "file": ")") + c.spelling
            + R"(", "x": 0, "y": 0, "width": 10, "height": 10}], "edges": []})";
        // A new vault for each row, because the rename uses up Kit/Plan.md.
        VaultOnDisk vault({{QStringLiteral("Kit/Plan.md"), "plan"}, {QStringLiteral("Board.canvas"), board}});

        renameOnDisk(vault, QStringLiteral("Kit/Plan.md"), QStringLiteral("Kit/Roadmap.md"));
        vault.store->adoptExternalRename({QStringLiteral("Kit/Plan.md"), QStringLiteral("Kit/Roadmap.md"), false});
        vault.executor.runAll();

        const bool followed = CanvasDocument(vault.read(QStringLiteral("Board.canvas"))).node(QStringLiteral("c"))->file()
            == QStringLiteral("Kit/Roadmap.md");
        EXPECT_EQ(followed, c.follows);
    }
}

// A.md links twice but counts as one linking note, so the banner has 2 and not 3. "[[ plan |it]]"
// matches despite its blanks and lower case, "[[Plan#Goals]]" despite its heading, and
// "[[Planet]]" only begins like the title and is left out.
TEST(VaultStoreExternalRename, TheBannerListsTheLinkingNotesAndAcceptingRewritesThem)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("A.md"), "see [[Plan]] and [[ plan |it]]"},
                       {QStringLiteral("Sub/B.md"), "[[Plan#Goals]]"}, {QStringLiteral("C.md"), "[[Planet]]"}});
    // The index supplies the links to Plan, so it is built while the note still has its old name.
    vault.store->rebuildDerivedIndexes();

    renameOnDisk(vault, QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"));
    vault.store->adoptExternalRename({QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"), false});

    ASSERT_TRUE(vault.store->externalRename());
    // A copy, so the values stay valid whatever happens to the store's banner later.
    const VaultStore::ExternalRename banner = *vault.store->externalRename();
    EXPECT_EQ(banner.oldTitle, QStringLiteral("Plan"));
    EXPECT_EQ(banner.newTitle, QStringLiteral("Roadmap"));
    QStringList linking = banner.linkingNoteIDs;
    linking.sort();
    EXPECT_EQ(linking, QStringList({QStringLiteral("A.md"), QStringLiteral("Sub/B.md")}));
    EXPECT_EQ(banner.linkedNoteCount(), 2);
    // The renamed note itself was not written by us.
    EXPECT_FALSE(vault.store->isSelfWritten(vault.path(QStringLiteral("Roadmap.md"))));

    vault.store->acceptExternalRename();
    // The files are written on the store's file queue, the index built again on a worker.
    vault.executor.runAll();

    EXPECT_EQ(vault.store->externalRename(), std::nullopt);
    // Only the title part of a link is replaced: the alias "it" and, in Sub/B.md, the heading
    // "#Goals" are kept, while the blanks around the old title go.
    EXPECT_EQ(vault.read(QStringLiteral("A.md")), "see [[Roadmap]] and [[Roadmap|it]]");
    EXPECT_EQ(vault.read(QStringLiteral("Sub/B.md")), "[[Roadmap#Goals]]");
    EXPECT_EQ(vault.read(QStringLiteral("C.md")), "[[Planet]]");
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(QStringLiteral("A.md"))));
    EXPECT_TRUE(vault.store->isSelfWritten(vault.path(QStringLiteral("Sub/B.md"))));
    EXPECT_EQ(vault.note(QStringLiteral("Sub/B.md")).body, QStringLiteral("[[Roadmap#Goals]]"));
    // The rebuilt index knows both notes under the new title, and the test advances no scheduler
    // time to get there.
    EXPECT_EQ(vault.store->index().backlinkIds(QStringLiteral("Roadmap")).size(), 2);
}

TEST(VaultStoreExternalRename, DismissingTheBannerLeavesTheLinks)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("A.md"), "[[Plan]]"}});
    vault.store->rebuildDerivedIndexes();
    renameOnDisk(vault, QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"));
    vault.store->adoptExternalRename({QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"), false});
    ASSERT_TRUE(vault.store->externalRename());

    // Clearing the banner is how it is dismissed. The accept that follows has no rename left to
    // work on.
    vault.store->setExternalRename(std::nullopt);
    vault.store->acceptExternalRename();
    EXPECT_EQ(vault.read(QStringLiteral("A.md")), "[[Plan]]");
}

// The boards a rename rewrites are the boards the store holds now: one renamed, created or
// edited since the vault was read is found where it is.
TEST(VaultStoreExternalRename, BoardsMovedSinceTheReadAreStillRewritten)
{
    const QByteArray board = R"({"nodes": [{"id": "c", "type": "file", "file": "Plan.md", "x": 0, "y": 0,
        "width": 10, "height": 10}], "edges": []})";
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Board.canvas"), board}});

    // The board itself is moved first, so the path it was read under no longer exists when the
    // note is renamed.
    renameOnDisk(vault, QStringLiteral("Board.canvas"), QStringLiteral("Maps/Wall.canvas"));
    vault.store->adoptExternalRename({QStringLiteral("Board.canvas"), QStringLiteral("Maps/Wall.canvas"), false});
    vault.executor.runAll();
    vault.write(QStringLiteral("Second.canvas"), board);
    // Second.canvas was written after the vault was built, so the store has to take it in here
    // before the rename can reach its card.
    ASSERT_TRUE(vault.store->adoptChangedFiles({}, {vault.path(QStringLiteral("Second.canvas"))}, true, false));
    renameOnDisk(vault, QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"));
    vault.store->adoptExternalRename({QStringLiteral("Plan.md"), QStringLiteral("Roadmap.md"), false});
    vault.executor.runAll();

    for (const QString &path : {QStringLiteral("Maps/Wall.canvas"), QStringLiteral("Second.canvas")}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_EQ(CanvasDocument(vault.read(path)).node(QStringLiteral("c"))->file(), QStringLiteral("Roadmap.md"));
        EXPECT_TRUE(vault.store->isSelfWritten(vault.path(path)));
    }
    // A rewrite that used the path from the first read would have created this file again.
    EXPECT_FALSE(QFileInfo::exists(vault.path(QStringLiteral("Board.canvas"))));
}
