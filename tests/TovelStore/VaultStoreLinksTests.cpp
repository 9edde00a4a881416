/*
 * Moves through a small web of linked notes the way a reader would: by opening the link at the
 * caret, by stepping from note to note in either pane, by asking for a heading and by returning to
 * a homepage. The notes exist only in memory, and the fixture installs an index built from the
 * same list, so nothing has to wait for a background build. The last test differs: it ticks task
 * lines in a real file and compares the text on disk.
 */
#include "common/DiskVault.h"

#include <gtest/gtest.h>

using Prop = VaultStore::Prop;
using Direction = LinkNavigation::Direction;

namespace {
// A store over linked notes with an installed index.
struct LinksFixture {
    // Declared before the store, which is created from it and is destroyed first.
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();

    explicit LinksFixture(const QList<TovelNote> &notes)
    {
        store->setNotes(notes, true);
        store->setIndex(std::make_shared<NoteIndex>(notes));
    }

    // The notes shown by stepping `times` times from the focused pane's note.
    QStringList walk(Direction direction, int times)
    {
        QStringList shown;
        for (int i = 0; i < times; ++i) {
            store->stepLinkedNote(direction);
            // The note is read after each step from the pane that has the focus, so the same
            // helper works for both panes; an empty pane is recorded as "none".
            const auto &id = store->focusedPane() == TovelPane::primary ? store->selectedNoteID() : store->splitNoteID();
            shown.append(id.value_or(QStringLiteral("none")));
        }
        return shown;
    }
};

// A links out to B and C and is linked from D, while "Nowhere" has no note. E names C before B and
// also itself, which tests both the order and the leaving out of the note itself.
const QList<TovelNote> web{
    makeNote(QStringLiteral("A.md"), QStringLiteral("to [[B]] and [[C|see C]] and [[Nowhere]]")),
    makeNote(QStringLiteral("B.md"), QStringLiteral("plain")),
    makeNote(QStringLiteral("C.md"), QStringLiteral("plain")),
    makeNote(QStringLiteral("D.md"), QStringLiteral("back to [[A]]")),
    makeNote(QStringLiteral("E.md"), QStringLiteral("[[C]] [[E]] [[B]]")),
    makeNote(QStringLiteral("Self.md"), QStringLiteral("[[Self]] only")),
};
} // namespace

TEST(VaultStoreLinks, OpeningTheLinkAtTheCaret)
{
    LinksFixture f(web);
    VaultStore &store = *f.store;
    EXPECT_FALSE(store.canOpenLinkUnderCaret()); // nothing selected
    store.setSelectedNoteID(QStringLiteral("A.md"));
    EXPECT_FALSE(store.canOpenLinkUnderCaret()); // the caret at the start, in plain text

    // In A's text [[Nowhere]] takes offsets 29 to 39. The link can be opened by its form alone,
    // but with no such note the selection stays on A.
    store.rememberEditorPosition(TextRange{35, 0}, QStringLiteral("A.md")); // inside [[Nowhere]]
    ASSERT_TRUE(store.canOpenLinkUnderCaret());
    store.openLinkUnderCaret();
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("A.md"));

    // [[B]] takes offsets 3 to 7, so this selection covers its two closing brackets and still
    // counts as inside.
    store.rememberEditorPosition(TextRange{6, 2}, QStringLiteral("A.md")); // inside [[B]]
    EXPECT_EQ(store.editorPosition(QStringLiteral("A.md")), (TextRange{6, 2}));
    store.openLinkUnderCaret();
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("B.md"));
    EXPECT_TRUE(store.openTabs().contains(QStringLiteral("B.md")));
    // The note opens in a tab that stays, not in the preview tab.
    EXPECT_NE(store.previewTabID(), QStringLiteral("B.md"));

    // The link is read from the unsaved draft when there is one.
    store.setSelectedNoteID(QStringLiteral("A.md"));
    // The position remembered for A is still offset 6, which falls inside [[C]] in the draft too.
    // Reading the saved text instead would open B.
    store.liveDrafts.insert(QStringLiteral("A.md"), QStringLiteral("to [[C]]"));
    store.openLinkUnderCaret();
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("C.md"));
}

TEST(VaultStoreLinks, LinkedNotesAreOutgoingThenBacklinksWithoutTheNoteItself)
{
    LinksFixture f(web);
    // B and C come in the order of A's text, then D, which links back; "Nowhere" is left out as it
    // leads to no note.
    EXPECT_EQ(f.store->linkedDestinations(QStringLiteral("A.md")), (QStringList{"B.md", "C.md", "D.md"}));
    EXPECT_EQ(f.store->linkedDestinations(QStringLiteral("Self.md")), QStringList());
    EXPECT_EQ(f.store->linkedDestinations(QStringLiteral("Gone.md")), QStringList());
}

TEST(VaultStoreLinks, SteppingWalksTheOriginsLinkedNotes)
{
    LinksFixture f(web);
    VaultStore &store = *f.store;
    EXPECT_FALSE(store.canStepLinkedNote());
    store.setSelectedNoteID(QStringLiteral("A.md"));
    // The walk keeps to A's list B, C, D although the selection moves on with each step, and after
    // D it wraps round to B.
    EXPECT_EQ(f.walk(Direction::forward, 4), (QStringList{"B.md", "C.md", "D.md", "B.md"}));
    EXPECT_TRUE(store.openTabs().contains(QStringLiteral("D.md")));

    store.setSelectedNoteID(QStringLiteral("A.md"));
    // Stepping backward from the origin starts at the end of the same list.
    EXPECT_EQ(f.walk(Direction::backward, 2), (QStringList{"D.md", "C.md"}));

    // Going elsewhere starts a new walk from there.
    store.setSelectedNoteID(QStringLiteral("A.md"));
    f.walk(Direction::forward, 1);
    store.setSelectedNoteID(QStringLiteral("E.md"));
    // E's text gives C, E, B; without E itself that leaves C and then B.
    EXPECT_EQ(f.walk(Direction::forward, 2), (QStringList{"C.md", "B.md"}));

    store.setSelectedNoteID(QStringLiteral("Self.md"));
    EXPECT_FALSE(store.canStepLinkedNote());
    store.stepLinkedNote(Direction::forward);
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Self.md"));
}

TEST(VaultStoreLinks, SteppingUsesTheFocusedPane)
{
    LinksFixture f(web);
    VaultStore &store = *f.store;
    store.setSelectedNoteID(QStringLiteral("B.md"));
    store.openInSplit(QStringLiteral("A.md"));
    store.setFocusedPane(TovelPane::secondary);
    store.stepLinkedNote(Direction::forward);
    // B is already shown in the primary pane, but that does not make the step skip it.
    EXPECT_EQ(store.splitNoteID(), QStringLiteral("B.md"));
    store.stepLinkedNote(Direction::forward);
    EXPECT_EQ(store.splitNoteID(), QStringLiteral("C.md"));
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("B.md"));
}

TEST(VaultStoreLinks, HeadingRequests)
{
    LinksFixture f(web);
    VaultStore &store = *f.store;
    store.revealHeading(QStringLiteral("Intro"));
    // The request had no note to belong to, so it is not kept for one selected later.
    EXPECT_FALSE(store.outlineTarget(QStringLiteral("A.md"))); // no note selected, none named

    store.setSelectedNoteID(QStringLiteral("A.md"));
    store.revealHeading(QStringLiteral("Intro"), 1);
    const auto first = store.outlineTarget(QStringLiteral("A.md"));
    store.revealHeading(QStringLiteral("Intro"), 1);
    const auto second = store.outlineTarget(QStringLiteral("A.md"));
    ASSERT_TRUE(first && second);
    // Two equal requests must still differ, so that asking for the same heading again can be told
    // from the request already handled.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(second->headingIndex, 1);
    EXPECT_FALSE(store.outlineTarget(QStringLiteral("B.md")));

    // Naming a note directs the request there even though A is still selected.
    store.revealHeading(QStringLiteral("Other"), std::nullopt, QStringLiteral("B.md"));
    EXPECT_EQ(store.outlineTarget(QStringLiteral("B.md"))->heading, QStringLiteral("Other"));
}

TEST(VaultStoreLinks, HomepagePerVaultFolderName)
{
    LinksFixture f(web);
    VaultStore &store = *f.store;
    QSignalSpy spy(&store, &VaultStore::changed);
    store.setHomepageID(QStringLiteral("C.md"));
    // The key ends in "none" because this store has no vault yet.
    EXPECT_EQ(f.harness.preferences.stringValue(QStringLiteral("TovelHomepage-none")), QStringLiteral("C.md"));

    store.setSelectedNoteID(QStringLiteral("A.md"));
    store.openHomepageIfSet();
    // The homepage is opened only when no note is selected, so A stays.
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("A.md"));
    store.setSelectedNoteID(std::nullopt);
    store.openHomepageIfSet();
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("C.md"));
    EXPECT_NE(store.previewTabID(), QStringLiteral("C.md"));

    store.setSelectedNoteID(std::nullopt);
    store.setHomepageID(QStringLiteral("Gone.md"));
    store.openHomepageIfSet();
    // A homepage whose note doesn't exist is ignored and nothing gets selected.
    EXPECT_EQ(store.selectedNoteID(), std::nullopt);

    store.setHomepageID(std::nullopt);
    EXPECT_FALSE(f.harness.preferences.value(QStringLiteral("TovelHomepage-none")).isValid());
    // One for each of the three setHomepageID calls: C.md, Gone.md and the clearing. Opening the
    // homepage adds none.
    EXPECT_EQ(announced(spy).count(Prop::homepageGeneration), 3);
    EXPECT_EQ(store.homepageGeneration(), 3);

    QTemporaryDir other;
    store.setVault(std::make_shared<Vault>(other.path()));
    EXPECT_EQ(store.homepageID(), std::nullopt);
}

TEST(VaultStoreLinks, TickingATaskLine)
{
    DiskVault f({{QStringLiteral("a.md"), "---\nx: 1\n---\n- [ ] open\n- [x] done\nplain\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("a.md");
    // Lines are counted from the start of the body, after the front matter, so 0 means the fourth
    // line of the file. The front matter has to come through the write unchanged.
    EXPECT_TRUE(store.toggleTask(f.note(id), 0));
    EXPECT_EQ(f.read(id), "---\nx: 1\n---\n- [x] open\n- [x] done\nplain\n");
    // The note is fetched again for each call, so that the second tick starts from the text the
    // first one left.
    EXPECT_TRUE(store.toggleTask(f.note(id), 1));
    EXPECT_EQ(f.read(id), "---\nx: 1\n---\n- [x] open\n- [ ] done\nplain\n");
    EXPECT_FALSE(store.toggleTask(f.note(id), 2));
    EXPECT_FALSE(store.toggleTask(f.note(id), 9));
    EXPECT_EQ(f.note(id).body, QStringLiteral("- [x] open\n- [ ] done\nplain\n"));
}
