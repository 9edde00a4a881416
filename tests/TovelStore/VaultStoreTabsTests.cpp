/*
 * Drives a store through tab, selection, split and history calls and checks that these stay in
 * step with one another. Notes are handed to the store by storeWith, and each test then reads back
 * open tabs, the preview mark, the selected and split notes, recents or the history of a pane.
 * Selecting a note touches several of these at once, so the order of calls in a test is part of
 * what it checks. The primary and secondary panes keep separate histories, and back and forward
 * act on the pane that has focus.
 */
#include "common/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString a = QStringLiteral("a.md"), b = QStringLiteral("b.md"), c = QStringLiteral("c.md"),
              d = QStringLiteral("d.md");

// Gives a store that already knows the notes in ids. The tests declare the harness before the
// store, so the store is destroyed first and the harness outlives it.
std::unique_ptr<VaultStore> storeWith(StoreHarness &harness, const QStringList &ids)
{
    auto store = harness.makeStore();
    QList<TovelNote> notes;
    for (const QString &id : ids)
        notes.append(makeNote(id));
    store->setNotes(notes, true);
    return store;
}

} // namespace

TEST(VaultStoreTabs, UntabbedSelectionsReuseOnePreviewTab)
{
    StoreHarness harness;
    auto store = storeWith(harness, {a, b, c, d});
    store->openInNewTab(a);
    for (const QString &id : {b, c, d})
        store->setSelectedNoteID(id);
    // Three selections leave one extra tab: d stands where b and c stood before it, while a,
    // opened in its own tab, is not replaced.
    EXPECT_EQ(store->openTabs(), (QStringList{a, d}));
    EXPECT_EQ(store->previewTabID(), d);

    // A note that has a tab changes neither the tabs nor the preview mark.
    store->setSelectedNoteID(a);
    EXPECT_EQ(store->openTabs(), (QStringList{a, d}));
    EXPECT_EQ(store->previewTabID(), d);

    // A new tab keeps the preview tab as an ordinary one.
    store->openInNewTab(b);
    EXPECT_EQ(store->openTabs(), (QStringList{a, d, b}));
    EXPECT_FALSE(store->previewTabID());
    store->setSelectedNoteID(c);
    // With no preview tab left to reuse, selecting c appends one at the end instead of replacing d
    // or b.
    EXPECT_EQ(store->openTabs(), (QStringList{a, d, b, c}));
    store->promoteTab(c);
    EXPECT_FALSE(store->previewTabID());
}

TEST(VaultStoreTabs, ClosingTheSelectedTabSelectsItsNeighbour)
{
    // Each row gives the tabs to open, the tab to close, and the selection and tabs expected
    // after. Closing b in the middle of a, b, c selects c, which follows it; closing c at the end
    // falls back to b; closing a lone tab leaves no selection.
    struct Case {
        QStringList tabs;
        QString closing;
        std::optional<QString> selected;
        QStringList tabsAfter;
    } cases[] = {
        {{a, b, c}, c, b, {a, b}},
        {{a, b, c}, b, c, {a, c}},
        {{a}, a, std::nullopt, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.closing.toStdString());
        StoreHarness harness;
        auto store = storeWith(harness, {a, b, c});
        for (const QString &id : test.tabs)
            store->openInNewTab(id);
        // Opening the tabs may leave another one selected, so the tab to close is selected
        // explicitly: the neighbour rule concerns the selected tab.
        store->setSelectedNoteID(test.closing);
        store->closeTab(test.closing);
        EXPECT_EQ(store->openTabs(), test.tabsAfter);
        EXPECT_EQ(store->selectedNoteID(), test.selected);
    }
}

TEST(VaultStoreTabs, ClosingTheSplitNotesTabClosesTheSplit)
{
    StoreHarness harness;
    auto store = storeWith(harness, {a, b, c});
    store->openInNewTab(a);
    store->openInSplit(b);
    // Showing b, c and then b again gives the split a history of its own. Without these steps the
    // later check for an empty history would prove nothing.
    store->setSplitNoteID(c);
    store->openInSplit(b);
    store->setFocusedPane(TovelPane::secondary);
    ASSERT_TRUE(store->isSplit());
    ASSERT_TRUE(store->canGoBack());
    EXPECT_EQ(store->focusedPaneName(), QStringLiteral("Split"));

    // Closing b ends the split because b is the note shown there. Focus has to return to the
    // primary pane as the secondary one is gone, and the selection a is untouched.
    store->closeTab(b);
    EXPECT_FALSE(store->isSplit());
    EXPECT_FALSE(store->splitNoteID());
    EXPECT_EQ(store->histories().value(TovelPane::secondary), NavigationHistory());
    EXPECT_EQ(store->focusedPane(), TovelPane::primary);
    EXPECT_EQ(store->selectedNoteID(), a);
}

TEST(VaultStoreTabs, BackAndForwardAreNotRecordedAsMoves)
{
    StoreHarness harness;
    auto store = storeWith(harness, {a, b, c});
    store->setSelectedNoteID(a);
    store->setSelectedNoteID(b);
    // Going back from b to a moves b to the forward list and uses up the only back entry. Were the
    // step recorded as a move, b would land in the back list and canGoBack would stay true.
    store->goBack();
    EXPECT_EQ(store->selectedNoteID(), a);
    EXPECT_EQ(store->history(TovelPane::primary).forward, QStringList{b});
    EXPECT_FALSE(store->canGoBack());
    // Recents do follow a step back: a moves ahead of b, which was selected last.
    EXPECT_EQ(store->recentNoteIDs().first(), a);
    store->goForward();
    EXPECT_EQ(store->selectedNoteID(), b);
    EXPECT_EQ(store->history(TovelPane::primary).back, QStringList{a});
    EXPECT_FALSE(store->canGoForward());

    // A step in the split moves only the split note.
    store->openInSplit(a);
    store->openInSplit(c);
    store->setFocusedPane(TovelPane::secondary);
    // Taken after the split is filled, so that the comparison below covers the step back alone.
    const QStringList tabs = store->openTabs();
    store->goBack();
    EXPECT_EQ(store->splitNoteID(), a);
    EXPECT_EQ(store->selectedNoteID(), b);
    EXPECT_EQ(store->openTabs(), tabs);
}

TEST(VaultStoreTabs, ReselectingRecordsNoMoveButStillFollowsUp)
{
    StoreHarness harness;
    auto store = storeWith(harness, {a, b});
    store->setSelectedNoteID(a);
    store->setSelectedNoteID(b);
    // The back list holds only a here. Selecting a again adds b, giving a, b; the repeated
    // selection adds nothing, yet the revision rises for both calls, hence revision + 2.
    const qint64 revision = store->historyRevision();
    store->setPendingHighlightQuery(QStringLiteral("word"));
    store->setSelectedNoteID(a);
    store->setSelectedNoteID(a);
    EXPECT_EQ(store->history(TovelPane::primary).back, (QStringList{a, b}));
    EXPECT_EQ(store->historyRevision(), revision + 2);
    EXPECT_EQ(store->recentNoteIDs(), (QStringList{a, b}));
    EXPECT_FALSE(store->pendingHighlightQuery());

    // An armed highlight survives exactly one selection.
    store->setPendingHighlightQuery(QStringLiteral("word"));
    store->highlightArmed = true;
    store->setSelectedNoteID(b);
    EXPECT_EQ(store->pendingHighlightQuery(), QStringLiteral("word"));
    // The selection of b used up the arming, so this one clears the query as an ordinary selection
    // does.
    store->setSelectedNoteID(a);
    EXPECT_FALSE(store->pendingHighlightQuery());

    // A change of selection leaves explore mode; the same note does not.
    store->setIsExploring(true);
    store->setSelectedNoteID(a);
    EXPECT_TRUE(store->isExploring());
    store->setSelectedNoteID(b);
    EXPECT_FALSE(store->isExploring());
}

TEST(VaultStoreTabs, RecentsKeepFifteenNewestFirstAndArePersistedPerVaultName)
{
    StoreHarness harness;
    QStringList ids;
    for (int i = 1; i <= 16; ++i)
        ids.append(QStringLiteral("n%1.md").arg(i));
    auto store = storeWith(harness, ids);
    store->setVault(std::make_shared<Vault>(harness.folder.filePath(QStringLiteral("My Vault"))));
    for (const QString &id : ids)
        store->setSelectedNoteID(id);
    // Sixteen notes are selected in turn, one more than the list holds, so n1, the oldest, falls
    // out.
    ASSERT_EQ(store->recentNoteIDs().size(), 15);
    EXPECT_EQ(store->recentNoteIDs().first(), QStringLiteral("n16.md"));
    EXPECT_FALSE(store->recentNoteIDs().contains(QStringLiteral("n1.md")));

    // n5 is already in the list: it moves to the front instead of being added again, so the size
    // stays 15 and no other note is pushed out.
    store->setSelectedNoteID(QStringLiteral("n5.md"));
    EXPECT_EQ(store->recentNoteIDs().first(), QStringLiteral("n5.md"));
    EXPECT_EQ(store->recentNoteIDs().count(QStringLiteral("n5.md")), 1);
    EXPECT_EQ(store->recentNoteIDs().size(), 15);
    // The preference key ends in the last part of the vault's path, not the whole path.
    EXPECT_EQ(harness.preferences.stringListValue(QStringLiteral("TovelRecents-My Vault")), store->recentNoteIDs());
    EXPECT_EQ(store->recentNotes().first().id(), QStringLiteral("n5.md"));
}

TEST(VaultStoreTabs, ToggleSplitUsesACompanionAndRemembersTheNoteShown)
{
    StoreHarness harness;
    auto store = storeWith(harness, {b});
    store->openInNewTab(b);
    // The only note is the selected one, so there is no other to show beside it and the call
    // leaves the split closed.
    store->toggleSplit();
    EXPECT_FALSE(store->isSplit());
    EXPECT_FALSE(store->canSplit());

    store->setNotes({makeNote(a), makeNote(b), makeNote(c)}, true);
    store->toggleSplit();
    EXPECT_TRUE(store->isSplit());
    EXPECT_EQ(store->splitNoteID(), a);

    store->toggleSplit();
    EXPECT_FALSE(store->isSplit());
    // The split showed a before it was closed, so after reopening a is a step back in the
    // secondary history.
    store->toggleSplit();
    EXPECT_EQ(store->history(TovelPane::secondary).back, QStringList{a});
}

TEST(VaultStoreTabs, SwapAndBesideRefuseTheSameNote)
{
    StoreHarness harness;
    auto store = storeWith(harness, {a, b});
    store->setIsSplit(true);
    store->setSplitNoteID(a);
    store->swapSplit(); // nothing selected
    EXPECT_EQ(store->splitNoteID(), a);
    store->setSelectedNoteID(a);
    store->swapSplit(); // the same note in both panes
    EXPECT_EQ(store->selectedNoteID(), a);

    // With a selected and b in the split the swap is real: b becomes the selection and a the split
    // note. The note brought over gets a lasting tab, not the preview one.
    store->setSplitNoteID(b);
    store->swapSplit();
    EXPECT_EQ(store->selectedNoteID(), b);
    EXPECT_EQ(store->splitNoteID(), a);
    EXPECT_TRUE(store->openTabs().contains(b));
    EXPECT_FALSE(store->previewTabID() == b);

    // b is already selected, so it is refused beside itself and the split keeps a.
    store->openBeside(b);
    EXPECT_EQ(store->splitNoteID(), a);
    store->setIsSplit(false);
    // With the split closed, openBeside opens it and leaves the selection on b.
    store->openBeside(a);
    EXPECT_TRUE(store->isSplit());
    EXPECT_EQ(store->splitNoteID(), a);
    EXPECT_EQ(store->selectedNoteID(), b);
}

TEST(VaultStoreTabs, OpenByTitleAndHistoryFollowsRenamesAndDeletes)
{
    StoreHarness harness;
    auto store = storeWith(harness, {a, b, c});
    store->rebuildDerivedIndexes();
    EXPECT_FALSE(store->openNote(QStringLiteral("Nowhere")));
    EXPECT_FALSE(store->selectedNoteID());
    // Opening by title gives the note an ordinary tab, unlike setSelectedNoteID, which would have
    // made a preview tab.
    EXPECT_TRUE(store->openNote(QStringLiteral("B")));
    EXPECT_EQ(store->selectedNoteID(), b);
    EXPECT_EQ(store->openTabs(), QStringList{b});
    EXPECT_FALSE(store->previewTabID());

    store->setSelectedNoteID(c);
    store->setSelectedNoteID(a);
    // The moves from b to c to a left b, c in the back list. Rekeying replaces the id in its place
    // and keeps the order; forgetting then drops c and leaves the renamed entry.
    store->rekeyHistory(b, QStringLiteral("renamed.md"));
    EXPECT_EQ(store->history(TovelPane::primary).back, (QStringList{QStringLiteral("renamed.md"), c}));
    store->forgetInHistory(c);
    EXPECT_EQ(store->history(TovelPane::primary).back, QStringList{QStringLiteral("renamed.md")});
}
