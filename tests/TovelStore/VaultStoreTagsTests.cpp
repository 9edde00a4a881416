/*
 * Edits tags and front matter properties through a store whose notes are files in a vault folder,
 * then compares the bytes in the files with the store's own copies. Tag renames and the setting,
 * adding or removing of plain properties are queued, so a test calls runAll on the harness
 * executor before it expects the file to change. Adding or removing a tag, nested edits and
 * whole-block edits are read back straight after the call. The store's front matter can therefore
 * run ahead of the file, and a failed write has to bring the earlier value back.
 */
#include "common/DiskVault.h"

#include "TovelCore/Support/FileCoordinator.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using Prop = VaultStore::Prop;

namespace {
// Builds the bytes of a UTF-16 file: the two-byte mark FF FE, then the code units as they lie in
// memory, which matches the mark on a little-endian machine. size() counts 16-bit units, so it is
// doubled: the ten units of the text in b.md give 2 + 20 = 22 bytes.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}
} // namespace

TEST(VaultStoreTags, RenamingRewritesEachTaggedFileOnceInItsOwnEncoding)
{
    const QByteArray board = R"({"nodes":[{"id":"1","type":"text","text":"#Idea"}]})";
    // Each file stands for one case. a.md has the tag in its list, in the body and as a parent,
    // next to the longer #ideas that must not match; b.md is UTF-16; c.md has no tag; d.md has C3
    // followed by 28, which is not valid UTF-8; the canvas holds the tag inside JSON.
    DiskVault f({{QStringLiteral("a.md"), "---\ntags: [Idea, later]\n---\nBody #idea and #IDEA/child, not #ideas\n"},
                    {QStringLiteral("b.md"), utf16le(QStringLiteral("caf\u00e9 #Idea"))},
                    {QStringLiteral("c.md"), "nothing here"},
                    {QStringLiteral("d.md"), "\xC3\x28 broken bytes #Idea"},
                    {QStringLiteral("Board.canvas"), board}});
    f.store->setSnapshots(std::make_shared<SnapshotStore>(QStringLiteral("tag-rename"), f.harness.preferences, f.harness.clock));
    // The old name is given with a space and a hash, which are dropped. The names differ only in
    // case, and that still counts as a rename.
    const int count = renameTagAndWait(*f.store, QStringLiteral(" #Idea"), QStringLiteral("idea"));
    // Files are counted, not matches: a.md has three matches and counts once, b.md is the second,
    // and neither d.md nor the canvas is counted.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(f.read(QStringLiteral("a.md")), "---\ntags: [idea, later]\n---\nBody #idea and #idea/child, not #ideas\n");
    EXPECT_EQ(f.read(QStringLiteral("b.md")), utf16le(QStringLiteral("caf\u00e9 #idea")));
    EXPECT_EQ(f.read(QStringLiteral("Board.canvas")), board);
    EXPECT_FALSE(f.store->errorMessage());
    EXPECT_TRUE(f.store->isSelfWritten(f.path(QStringLiteral("a.md"))));
    EXPECT_FALSE(f.store->isSelfWritten(f.path(QStringLiteral("c.md"))));
    // The store took the new texts in at once; the index follows from a worker.
    EXPECT_EQ(f.frontmatter(QStringLiteral("a.md")).value(QStringLiteral("tags")), QStringLiteral("[idea, later]"));
    f.harness.executor.runAll();
    // The index counts notes as well: a.md names the tag in both its list and its body but adds
    // one, and b.md adds the other.
    EXPECT_EQ(f.store->index().tagCounts().value(QStringLiteral("idea")), 2);
    // One version of each rewritten file, holding its old text.
    const auto versions = f.store->snapshots()->snapshots(QStringLiteral("b.md"));
    ASSERT_EQ(versions.size(), 1);
    // The snapshot gives back decoded text, so the old text of the UTF-16 file is compared as a
    // string and not as bytes.
    EXPECT_EQ(f.store->snapshots()->contents(versions.first()), QStringLiteral("caf\u00e9 #Idea"));
    EXPECT_EQ(f.store->snapshots()->snapshots(QStringLiteral("a.md")).size(), 1);
    EXPECT_TRUE(f.store->snapshots()->snapshots(QStringLiteral("c.md")).isEmpty());
}

TEST(VaultStoreTags, RenameRefusals)
{
    const QByteArray text = "#project and #a";
    DiskVault f({{QStringLiteral("a.md"), text}});
    // The space inside the new name is refused with a message. The next two calls change nothing
    // either: "#a " comes down to the same tag a, and "#" leaves no name at all.
    EXPECT_EQ(renameTagAndWait(*f.store, QStringLiteral("project"), QStringLiteral("work project")), 0);
    EXPECT_EQ(f.store->errorMessage(), QStringLiteral("A tag can't contain spaces."));
    EXPECT_EQ(renameTagAndWait(*f.store, QStringLiteral("a"), QStringLiteral("#a ")), 0);
    EXPECT_EQ(renameTagAndWait(*f.store, QStringLiteral("#"), QStringLiteral("b")), 0);
    EXPECT_EQ(f.read(QStringLiteral("a.md")), text);
    // A slash is allowed, so a tag can be moved under a parent. The file still holds its first
    // text here, which shows that the refused calls left no partial change.
    EXPECT_EQ(renameTagAndWait(*f.store, QStringLiteral("project"), QStringLiteral("work/project")), 1);
    EXPECT_EQ(f.read(QStringLiteral("a.md")), "#work/project and #a");
}

TEST(VaultStoreTags, BrowsingATagInSearchOrInTheSidebar)
{
    DiskVault f({{QStringLiteral("a.md"), "#errands"}});
    VaultStore &store = *f.store;
    // Set to the opposite of what is expected, so that the checks below show browseTag resetting
    // the flag and replacing the palette.
    store.setOverlayStartsDeep(true);
    store.setOverlay(VaultStore::Overlay::palette);
    store.browseTag(QStringLiteral("#errands"), true);
    EXPECT_FALSE(store.overlayStartsDeep());
    EXPECT_EQ(store.overlay(), VaultStore::Overlay::switcher);
    EXPECT_EQ(store.overlayQuery(), QStringLiteral("tag:errands"));

    store.setIsExploring(true);
    // The sidebar form leaves explore mode and stores the bare name, with spaces and hash removed,
    // where the search form puts "tag:" before it.
    store.browseTag(QStringLiteral(" #errands "), false);
    EXPECT_FALSE(store.isExploring());
    EXPECT_EQ(store.sidebarTagFilter(), QStringLiteral("errands"));

    // Nothing is left once the hash and spaces are gone, so the call keeps the earlier filter
    // instead of clearing it.
    store.browseTag(QStringLiteral(" # "), false);
    EXPECT_EQ(store.sidebarTagFilter(), QStringLiteral("errands"));
}

TEST(VaultStoreTags, TagListFollowsTheInstalledIndex)
{
    DiskVault f({{QStringLiteral("a.md"), "#tag10 #Tag2 #beta"}, {QStringLiteral("b.md"), "#alpha"}});
    VaultStore &store = *f.store;
    store.rebuildDerivedIndexes();
    // The order ignores case and compares numbers by value. By plain character codes Tag2 would
    // come first for its capital, and tag10 would precede a lowercase tag2.
    EXPECT_EQ(store.allTags(), (QStringList{"alpha", "beta", "Tag2", "tag10"}));
    f.write(QStringLiteral("b.md"), "#gamma");
    f.load();
    EXPECT_EQ(store.allTags().size(), 4);
    store.rebuildDerivedIndexes();
    // alpha was only in the old text of b.md, so it leaves the list once the index is rebuilt from
    // the new text, and gamma enters.
    EXPECT_EQ(store.allTags(), (QStringList{"beta", "gamma", "Tag2", "tag10"}));
}

TEST(VaultStoreTags, SettingAPropertyUsesTheNotesSpellingAndSkipsEqualValues)
{
    DiskVault f({{QStringLiteral("a.md"), "---\nStatus: open\ntitle: Plan\n---\nbody\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("a.md");
    // The value comes first, then the key, then the note. Both strings are trimmed, and the key is
    // matched without regard to case, so "  status " changes the existing Status line and keeps
    // its capital instead of adding a second key.
    EXPECT_TRUE(store.setProperty(QStringLiteral(" done "), QStringLiteral("  status "), id));
    // Shown at once; written in the background.
    EXPECT_EQ(f.frontmatter(id).value(QStringLiteral("Status")), QStringLiteral("done"));
    f.harness.executor.runAll();
    EXPECT_EQ(f.read(id), "---\nStatus: done\ntitle: Plan\n---\nbody\n");
    EXPECT_EQ(f.frontmatter(id).value(QStringLiteral("Status")), QStringLiteral("done"));

    // An equal value writes nothing: what another program put there stays.
    f.write(id, "---\nStatus: done\ntitle: changed elsewhere\n---\nbody\n");
    EXPECT_TRUE(store.setProperty(QStringLiteral("done"), QStringLiteral("status"), id));
    EXPECT_EQ(f.read(id), "---\nStatus: done\ntitle: changed elsewhere\n---\nbody\n");

    // A key that is blank after trimming and a note the store does not have are both refused by
    // the return value.
    EXPECT_FALSE(store.setProperty(QStringLiteral("x"), QStringLiteral(" \t"), id));
    EXPECT_FALSE(store.setProperty(QStringLiteral("x"), QStringLiteral("key"), QStringLiteral("gone.md")));
}

TEST(VaultStoreTags, AddingAndRemovingProperties)
{
    DiskVault f({{QStringLiteral("a.md"), "---\nstatus: open\n---\nbody\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("a.md");
    // The four refusals are a name already present in another case, a colon, which would end the
    // key early in the block, a blank name, and a line break, which would split the line in two.
    for (const QString &refused : {QStringLiteral("Status"), QStringLiteral("a:b"), QStringLiteral("  "), QStringLiteral("a\nb")})
        EXPECT_FALSE(store.addProperty(refused, QStringLiteral("x"), id)) << refused.toStdString();
    // The name is trimmed and the new line goes after the last existing property, leaving the body
    // as it was.
    EXPECT_TRUE(store.addProperty(QStringLiteral(" due "), QStringLiteral("tomorrow"), id));
    f.harness.executor.runAll();
    EXPECT_EQ(f.read(id), "---\nstatus: open\ndue: tomorrow\n---\nbody\n");

    EXPECT_TRUE(store.removeProperty(QStringLiteral("STATUS"), id));
    f.harness.executor.runAll();
    EXPECT_EQ(f.read(id), "---\ndue: tomorrow\n---\nbody\n");
    EXPECT_FALSE(f.frontmatter(id).contains(QStringLiteral("status")));
    // The first removal has already taken the key out of the store's copy, so a second one finds
    // nothing and returns false.
    EXPECT_FALSE(store.removeProperty(QStringLiteral("status"), id));
    EXPECT_FALSE(store.removeProperty(QStringLiteral(" due"), id)); // the key is taken as given
}

TEST(VaultStoreTags, AFailedPropertyWriteReportsAndKeepsTheStoresCopy)
{
    DiskVault f({{QStringLiteral("Trip/Plan.md"), "---\nstatus: open\n---\nbody\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("Trip/Plan.md");
    // With its folder gone the note can no longer be written, while the store still holds it and
    // accepts edits.
    ASSERT_TRUE(QDir(f.path(QStringLiteral("Trip"))).removeRecursively());
    // The edit is shown at once and written in the background: the failure is told when it
    // comes, and the stored copy comes back.
    EXPECT_TRUE(store.setProperty(QStringLiteral("done"), QStringLiteral("status"), id));
    EXPECT_EQ(f.frontmatter(id).value(QStringLiteral("status")), QStringLiteral("done"));
    f.harness.executor.runAll();
    ASSERT_TRUE(store.errorMessage());
    // The message names the note by its title, Plan, and not by its path.
    EXPECT_TRUE(store.errorMessage()->startsWith(QStringLiteral("Couldn't update status in Plan: "))) << store.errorMessage()->toStdString();
    EXPECT_EQ(f.frontmatter(id).value(QStringLiteral("status")), QStringLiteral("open"));
    // True means only that the edit was accepted, as the write comes later. The message then says
    // status, the note's own spelling, though the call was given Status.
    EXPECT_TRUE(store.removeProperty(QStringLiteral("Status"), id));
    f.harness.executor.runAll();
    EXPECT_TRUE(store.errorMessage()->startsWith(QStringLiteral("Couldn't remove status from Plan: ")));
    EXPECT_EQ(f.frontmatter(id).value(QStringLiteral("status")), QStringLiteral("open"));
}

TEST(VaultStoreTags, AddingATagIgnoresCaseAndTheHashAndRewritesTheList)
{
    DiskVault f({{QStringLiteral("a.md"), "---\ntags: [ideas, 'later']\n---\nbody\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("a.md");
    const QByteArray before = f.read(id);
    // Ideas matches the listed ideas once the hash and case are set aside, and the second call has
    // no name left. Neither may touch the file: a rewrite would drop the quotes around later and
    // show up in the comparison.
    store.addTag(QStringLiteral("#Ideas"), f.note(id));
    store.addTag(QStringLiteral(" # "), f.note(id));
    EXPECT_EQ(f.read(id), before);

    store.addTag(QStringLiteral("plan"), f.note(id));
    // Adding a tag writes the list anew in one form, so 'later' loses its quotes although only
    // plan was added.
    EXPECT_EQ(f.read(id), "---\ntags: [ideas, later, plan]\n---\nbody\n");
    EXPECT_EQ(f.frontmatter(id).value(QStringLiteral("tags")), QStringLiteral("[ideas, later, plan]"));
}

TEST(VaultStoreTags, RemovingTags)
{
    DiskVault f({{QStringLiteral("a.md"), "---\ntags: [Plan, \"x\"]\ntitle: A\n---\nbody\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("a.md");
    store.removeTag(QStringLiteral("plan"), f.note(id));
    EXPECT_EQ(f.read(id), "---\ntags: [x]\ntitle: A\n---\nbody\n");
    // x is the last tag left. Removing it takes out the whole tags line rather than leaving an
    // empty list, and title stays.
    store.removeTag(QStringLiteral("X"), f.note(id));
    EXPECT_EQ(f.read(id), "---\ntitle: A\n---\nbody\n");

    // A tag the note lacks still saves it.
    DiskVault g({{QStringLiteral("b.md"), "---\ntags: [a]\n---\nbody\n"}});
    g.store->removeTag(QStringLiteral("zzz"), g.note(QStringLiteral("b.md")));
    // The text is the same before and after, so the mark for the store's own writes is what shows
    // that a save took place.
    EXPECT_TRUE(g.store->isSelfWritten(g.path(QStringLiteral("b.md"))));
    EXPECT_EQ(g.read(QStringLiteral("b.md")), "---\ntags: [a]\n---\nbody\n");
}

TEST(VaultStoreTags, NestedValuesAndTheWholeBlock)
{
    DiskVault f({{QStringLiteral("a.md"), "---\nauthor:\n  name: Ann\n  mail: a@b\n---\nbody\n"},
                    {QStringLiteral("plain.md"), "no block\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("a.md");
    // The path to a nested value runs from the outer key to the inner one.
    const QStringList name{QStringLiteral("author"), QStringLiteral("name")};
    // The refusals in turn: a path that stops at the outer key, a value with a line break, an
    // inner key that does not exist, since setting never creates one, and a note without a block.
    EXPECT_FALSE(store.setNestedProperty(QStringLiteral("Bo"), {QStringLiteral("author")}, id));
    EXPECT_FALSE(store.setNestedProperty(QStringLiteral("B\no"), name, id));
    EXPECT_FALSE(store.setNestedProperty(QStringLiteral("Bo"), {QStringLiteral("author"), QStringLiteral("age")}, id));
    EXPECT_FALSE(store.setNestedProperty(QStringLiteral("Bo"), name, QStringLiteral("plain.md")));
    EXPECT_TRUE(store.setNestedProperty(QStringLiteral("Ann"), name, id)); // unchanged
    EXPECT_TRUE(store.setNestedProperty(QStringLiteral("Bo"), name, id));
    EXPECT_EQ(f.read(id), "---\nauthor:\n  name: Bo\n  mail: a@b\n---\nbody\n");
    // Only the mail line goes; author stays because name is still under it. The same call
    // afterwards finds no such key and returns false.
    EXPECT_TRUE(store.removeNestedProperty({QStringLiteral("author"), QStringLiteral("mail")}, id));
    EXPECT_EQ(f.read(id), "---\nauthor:\n  name: Bo\n---\nbody\n");
    EXPECT_FALSE(store.removeNestedProperty({QStringLiteral("author"), QStringLiteral("mail")}, id));

    // A block without fences gets them; the unsaved draft is the body written.
    store.liveDrafts.insert(id, QStringLiteral("typed body\n"));
    EXPECT_TRUE(store.setFrontmatterBlock(QStringLiteral("status: draft"), id));
    EXPECT_EQ(f.read(id), "---\nstatus: draft\n---\ntyped body\n");
    EXPECT_EQ(f.frontmatter(id).value(QStringLiteral("status")), QStringLiteral("draft"));
    // Fences with nothing between them count as an empty block, even with leading spaces, so the
    // block is removed from the file and only the draft's body remains.
    EXPECT_TRUE(store.setFrontmatterBlock(QStringLiteral("  ---\n---\n"), id));
    EXPECT_EQ(f.read(id), "typed body\n");
    EXPECT_FALSE(store.setFrontmatterBlock(QStringLiteral("a: b"), QStringLiteral("gone.md")));
}

// The files are read and written by a background job: the call returns with every file as it was,
// and the count comes with the rewritten notes.
TEST(VaultStoreTags, RenamingRewritesTheFilesInTheBackgroundAndAnswersWhenTheyLand)
{
    DiskVault f({{QStringLiteral("a.md"), "#idea one"}, {QStringLiteral("b.md"), "two #idea/child"}, {QStringLiteral("c.md"), "none"}});
    std::optional<int> renamed;
    // The callback writes to renamed by reference when the job finishes, so the variable must live
    // until runAll has returned.
    f.store->renameTag(QStringLiteral("idea"), QStringLiteral("thought"), [&](int count) { renamed = count; });
    EXPECT_EQ(f.read(QStringLiteral("a.md")), "#idea one");
    EXPECT_FALSE(renamed);
    f.harness.executor.runAll();
    EXPECT_EQ(renamed, 2);
    EXPECT_EQ(f.read(QStringLiteral("a.md")), "#thought one");
    EXPECT_EQ(f.read(QStringLiteral("b.md")), "two #thought/child");
    // The store's own note is replaced along with the file; otherwise a later save could bring the
    // old tag back.
    EXPECT_EQ(f.note(QStringLiteral("b.md")).body, QStringLiteral("two #thought/child"));
    EXPECT_EQ(f.store->index().tagCounts().value(QStringLiteral("thought/child")), 1);
}

// Typing saved while the rewrite still waits for its turn goes to the file after it, as typed:
// the save expects the rewritten file, so it is not taken for another program's change.
TEST(VaultStoreTags, TypingSavedWhileTheRenameRunsIsKeptWithoutAConflictCopy)
{
    const QString id = QStringLiteral("a.md");
    DiskVault f({{id, "---\ntags: [idea]\n---\n#idea body\n"}, {QStringLiteral("b.md"), "#idea"}});
    std::optional<int> renamed;
    f.store->renameTag(QStringLiteral("idea"), QStringLiteral("thought"), [&](int count) { renamed = count; });
    f.store->registerLiveDraft(QStringLiteral("#idea body, typed on\n"), id);
    // The note is copied before the rewrite has run, so its front matter still has the old tag.
    // Only the body is replaced, as it would be by typing.
    TovelNote typed = f.note(id);
    typed.body = QStringLiteral("#idea body, typed on\n");
    // Queued after the rename, so runAll writes the rewritten file first and the typed text on top
    // of it.
    f.store->saveInBackground(typed);
    f.harness.executor.runAll();
    EXPECT_EQ(renamed, 2);
    EXPECT_EQ(f.store->errorMessage(), std::nullopt);
    EXPECT_EQ(QDir(f.root).entryList({QStringLiteral("*conflict*")}, QDir::Files), QStringList());
    // The typed body keeps #idea: the rename covers the text it read, not what was typed
    // meanwhile. The rename still counts a.md, which gives 2 with b.md.
    EXPECT_TRUE(f.read(id).endsWith("#idea body, typed on\n")) << f.read(id).toStdString();
    EXPECT_EQ(f.read(QStringLiteral("b.md")), "#thought");
}

// A file that cannot be written is named in the error slot and left as it was; the others are
// rewritten and counted.
TEST(VaultStoreTags, AFileThatCannotBeWrittenIsReportedAndTheOthersAreRewritten)
{
    DiskVault f({{QStringLiteral("a.md"), "#idea"}, {QStringLiteral("Held.md"), "#idea held"}, {QStringLiteral("c.md"), "#idea"}});
    std::optional<int> renamed;
    {
        // Another writer holds the file for longer than a write waits.
        const FileCoordinator::WriteLock held(f.path(QStringLiteral("Held.md")));
        f.store->renameTag(QStringLiteral("idea"), QStringLiteral("thought"), [&](int count) { renamed = count; });
        // Runs inside the scope of the lock, so the attempt to write Held.md meets it. After the
        // scope the lock is gone and the file can be read for the checks.
        f.harness.executor.runAll();
    }
    EXPECT_EQ(renamed, 2);
    ASSERT_TRUE(f.store->errorMessage());
    EXPECT_TRUE(f.store->errorMessage()->startsWith(QStringLiteral("Couldn't rewrite Held: "))) << f.store->errorMessage()->toStdString();
    EXPECT_EQ(f.read(QStringLiteral("Held.md")), "#idea held");
    // The store's copy keeps the old tag too, so it agrees with the file that was not rewritten.
    EXPECT_EQ(f.note(QStringLiteral("Held.md")).body, QStringLiteral("#idea held"));
    EXPECT_EQ(f.read(QStringLiteral("a.md")), "#thought");
    EXPECT_EQ(f.read(QStringLiteral("c.md")), "#thought");
    // The mark for own writes is given to files that were really written, and this one was not.
    EXPECT_FALSE(f.store->isSelfWritten(f.path(QStringLiteral("Held.md"))));
}
