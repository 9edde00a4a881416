/*
 * Checks the window state a VaultStore keeps beside its notes: overlays, inspector, explore mode,
 * tag filter, focus mode, formatting bar and reading flag. Each test builds a ChromeFixture,
 * drives its store through setters and toggles, and reads the result back through the getters.
 * Where it matters that a change is announced, or that an equal value is not, a QSignalSpy on
 * `changed` is attached after the setup calls so that those are not counted. Time passes only
 * through the harness's scheduler, and preferences live in the harness, so a second store made
 * from it sees what was stored before.
 */
#include "common/StoreTestSupport.h"

#include <gtest/gtest.h>

using Prop = VaultStore::Prop;
using Overlay = VaultStore::Overlay;
using InspectorTab = VaultStore::InspectorTab;

namespace {
// The total runs from the moment the spy was attached and is not reset by reading it: the tag
// filter test gets 1 and later 2 from the same spy.
int count(const QSignalSpy &spy, Prop prop) { return int(announced(spy).count(prop)); }

// A store holding a few notes of every kind, one of them selected.
struct ChromeFixture {
    // Must stay declared before the store: members are built in this order and destroyed in
    // reverse, so the harness exists when makeStore runs and outlives the store made from it.
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();

    ChromeFixture()
    {
        // Other tests rely on these notes: the three words of Plan.md are the focus baseline, the
        // six entries are the size of the unfiltered tree, and the upper-case PDF ending makes the
        // focus test cover the spelling of extensions too.
        store->setNotes({makeNote(QStringLiteral("Plan.md"), QStringLiteral("one two three")),
                         makeNote(QStringLiteral("Other.md")), makeNote(QStringLiteral("Board.canvas")),
                         makeNote(QStringLiteral("Paper.PDF")), makeNote(QStringLiteral("Letter.docx")),
                         makeNote(QStringLiteral("Slides.pptx"))},
                        true);
        store->setSelectedNoteID(QStringLiteral("Plan.md"));
    }
};
} // namespace

TEST(VaultStoreChrome, ChangingTheOverlayEmptiesTheQueryAndTheShownOneKeepsIt)
{
    ChromeFixture f;
    VaultStore &store = *f.store;
    store.setOverlay(Overlay::switcher);
    store.setOverlayQuery(QStringLiteral("plan"));
    QSignalSpy spy(&store, &VaultStore::changed);
    store.setIsQuickSwitcherShown(true);
    EXPECT_EQ(store.overlayQuery(), QStringLiteral("plan"));
    EXPECT_TRUE(announced(spy).isEmpty());

    // Going straight from one overlay to another must drop "plan", or the palette would open with
    // the switcher's query. The list comparison also fixes the order of the announcements: overlay
    // first, then its query.
    store.setIsPaletteShown(true);
    EXPECT_EQ(store.overlay(), Overlay::palette);
    EXPECT_EQ(store.overlayQuery(), QString());
    EXPECT_EQ(announced(spy), (QList<Prop>{Prop::overlay, Prop::overlayQuery}));

    // Hiding one overlay through the other's flag closes whatever is shown.
    store.setIsQuickSwitcherShown(false);
    EXPECT_EQ(store.overlay(), Overlay::none);
    store.setOverlay(Overlay::switcher);
    store.setIsPaletteShown(false);
    EXPECT_EQ(store.overlay(), Overlay::none);
}

// Toggling the tab on show hides the inspector but remembers the tab; toggling a different tab
// while it is shown switches to that tab instead of hiding.
TEST(VaultStoreChrome, InspectorTabToggling)
{
    ChromeFixture f;
    VaultStore &store = *f.store;
    store.toggleInspector(InspectorTab::outline);
    EXPECT_TRUE(store.isInspectorShown());
    EXPECT_EQ(store.inspectorTab(), InspectorTab::outline);
    store.toggleInspector(InspectorTab::outline);
    EXPECT_FALSE(store.isInspectorShown());
    EXPECT_EQ(store.inspectorTab(), InspectorTab::outline);
    store.toggleInspector(InspectorTab::outline);
    store.toggleInspector(InspectorTab::tags);
    EXPECT_TRUE(store.isInspectorShown());
    EXPECT_EQ(store.inspectorTab(), InspectorTab::tags);

    QStringList raw;
    for (InspectorTab tab : InspectorTab::allCases())
        raw.append(tab.rawValue());
    // Pins both the spelling and the order of the raw values. Lookup is case-sensitive, so "Tags"
    // finds nothing although "tags" exists.
    EXPECT_EQ(raw, (QStringList{"backlinks", "outgoing", "tags", "properties", "outline"}));
    EXPECT_EQ(InspectorTab::fromRawValue(QStringLiteral("properties")), InspectorTab(InspectorTab::properties));
    EXPECT_FALSE(InspectorTab::fromRawValue(QStringLiteral("Tags")));
}

TEST(VaultStoreChrome, ExploreModeNeedsASelectionAndLeavesFocus)
{
    ChromeFixture f;
    VaultStore &store = *f.store;
    store.setSelectedNoteID(std::nullopt);
    store.toggleExplore();
    EXPECT_FALSE(store.isExploring());

    store.setSelectedNoteID(QStringLiteral("Plan.md"));
    store.setIsInspectorShown(true);
    store.toggleFocus();
    ASSERT_TRUE(store.isFocusing());
    // Entering explore mode ends focus first, which brings back the inspector that was open before
    // focus hid it.
    store.toggleExplore();
    EXPECT_FALSE(store.isFocusing());
    EXPECT_TRUE(store.isInspectorShown());
    EXPECT_TRUE(store.isExploring());
    EXPECT_EQ(store.exploreCentreID(), QStringLiteral("Plan.md"));

    // An id without a note leaves the centre alone. A known one moves only the centre, not the
    // selection.
    store.exploreRecentre(QStringLiteral("Gone.md"));
    EXPECT_EQ(store.exploreCentreID(), QStringLiteral("Plan.md"));
    store.exploreRecentre(QStringLiteral("Other.md"));
    EXPECT_EQ(store.exploreCentreID(), QStringLiteral("Other.md"));
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Plan.md"));

    store.openFromExplore(QStringLiteral("Gone.md"));
    EXPECT_TRUE(store.isExploring());
    // Opening a note closes explore mode but does not move the centre, which stays on Other.md
    // even though Plan.md was opened.
    store.openFromExplore(QStringLiteral("Plan.md"));
    EXPECT_FALSE(store.isExploring());
    EXPECT_EQ(store.exploreCentreID(), QStringLiteral("Other.md"));

    store.toggleExplore();
    store.openFromExplore(QStringLiteral("Other.md"));
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Other.md"));
    EXPECT_FALSE(store.isExploring());
    EXPECT_EQ(store.previewTabID(), QStringLiteral("Other.md")); // not pinned
}

TEST(VaultStoreChrome, AnEqualTagFilterRebuildsNothing)
{
    ChromeFixture f;
    VaultStore &store = *f.store;
    QSignalSpy spy(&store, &VaultStore::changed);
    store.setSidebarTagFilter(QStringLiteral("idea"));
    store.setSidebarTagFilter(QStringLiteral("idea"));
    // Two calls with the same tag announce the tree once. No fixture note matches the tag, so the
    // tree is empty until clearing the filter brings back all six.
    EXPECT_EQ(count(spy, Prop::treeNodes), 1);
    EXPECT_TRUE(store.treeNodes().isEmpty());
    store.setSidebarTagFilter(std::nullopt);
    EXPECT_EQ(count(spy, Prop::treeNodes), 2);
    EXPECT_EQ(store.treeNodes().size(), 6);
}

TEST(VaultStoreChrome, FocusIsOnlyForMarkdownInWriteOrSourceMode)
{
    // The mode and the kind of note must both fit: Slides.pptx fails even in source mode, and
    // Plan.md fails in read mode. Gone.md is selected but names no note, so it is refused like an
    // empty selection.
    const struct {
        std::optional<QString> selected;
        EditorViewMode mode;
        bool enters;
    } cases[] = {
        {QStringLiteral("Board.canvas"), EditorViewMode::write, false},
        {QStringLiteral("Paper.PDF"), EditorViewMode::write, false},
        {QStringLiteral("Letter.docx"), EditorViewMode::write, false},
        {QStringLiteral("Slides.pptx"), EditorViewMode::source, false},
        {std::nullopt, EditorViewMode::write, false},
        {QStringLiteral("Gone.md"), EditorViewMode::write, false},
        {QStringLiteral("Plan.md"), EditorViewMode::read, false},
        {QStringLiteral("Plan.md"), EditorViewMode::source, true},
        {QStringLiteral("Plan.md"), EditorViewMode::write, true},
    };
    for (const auto &c : cases) {
        // A fresh store for each row, since focus left on by one row would make the next toggle
        // leave it instead of entering.
        ChromeFixture f;
        VaultStore &store = *f.store;
        store.setSelectedNoteID(c.selected);
        store.setEditorMode(c.mode);
        store.toggleFocus();
        EXPECT_EQ(store.isFocusing(), c.enters) << c.selected.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(store.isSidebarShown(), !c.enters);
    }
}

TEST(VaultStoreChrome, LeavingFocusRestoresThePanelsAsTheyWere)
{
    ChromeFixture f;
    VaultStore &store = *f.store;
    store.setIsInspectorShown(true);
    store.setIsExploring(true);
    store.toggleFocus();
    EXPECT_FALSE(store.isSidebarShown());
    EXPECT_FALSE(store.isInspectorShown());
    EXPECT_FALSE(store.isExploring());
    EXPECT_EQ(store.focusBaselineWords(), 3);
    ASSERT_TRUE(store.panelsBeforeFocus());

    // A graph toggled during focus does not outlast it: leaving goes back to the panels recorded
    // on entry, where the graph was hidden, and then empties the record.
    store.toggleGraph();
    store.toggleFocus();
    EXPECT_TRUE(store.isSidebarShown());
    EXPECT_FALSE(store.isGraphShown());
    EXPECT_TRUE(store.isInspectorShown());
    EXPECT_FALSE(store.panelsBeforeFocus());
}

TEST(VaultStoreChrome, FocusBaselineCountsTheUnsavedDraft)
{
    ChromeFixture f;
    VaultStore &store = *f.store;
    // The saved body has three words and the draft five, so a baseline of 5 shows that the draft
    // is counted in place of the body.
    store.liveDrafts.insert(QStringLiteral("Plan.md"), QStringLiteral("one two three four five"));
    store.toggleFocus();
    EXPECT_EQ(store.focusBaselineWords(), 5);
}

TEST(VaultStoreChrome, ChromeFadesFourTenthsOfASecondAfterTheLastKeystroke)
{
    ChromeFixture f;
    VaultStore &store = *f.store;
    store.focusTyped();
    store.focusPointerMoved();
    EXPECT_EQ(f.harness.scheduler.pendingCount(), 0); // outside focus mode nothing happens

    store.toggleFocus();
    // Each keystroke restarts the wait: five of them 300 ms apart span 1500 ms without a fade. The
    // last was followed by 300 ms, so 99 more make 399 and the chrome still shows; one more
    // reaches 400 and it fades.
    for (int i = 0; i < 5; ++i) {
        store.focusTyped();
        f.harness.scheduler.advance(300);
        EXPECT_FALSE(store.isFocusChromeFaded());
    }
    f.harness.scheduler.advance(99);
    EXPECT_FALSE(store.isFocusChromeFaded());
    f.harness.scheduler.advance(1);
    EXPECT_TRUE(store.isFocusChromeFaded());

    // The pointer brings the chrome back; during the wait it prevents the fade.
    store.focusPointerMoved();
    EXPECT_FALSE(store.isFocusChromeFaded());
    store.focusTyped();
    f.harness.scheduler.advance(200);
    // The pointer moves 200 ms into the wait and cancels it rather than restarting it, so even
    // 1000 ms later nothing has faded.
    store.focusPointerMoved();
    f.harness.scheduler.advance(1000);
    EXPECT_FALSE(store.isFocusChromeFaded());

    // Leaving focus cancels a pending fade.
    store.focusTyped();
    store.toggleFocus();
    f.harness.scheduler.advance(1000);
    EXPECT_FALSE(store.isFocusChromeFaded());
}

TEST(VaultStoreChrome, APendingFadeNeverTouchesAStoreThatIsGone)
{
    ChromeFixture f;
    f.store->toggleFocus();
    f.store->focusTyped();
    // The store goes while its fade is still pending, and the scheduler then runs well past the
    // 400 ms. With no store left to ask, reaching the end without a crash is the result.
    f.store.reset();
    f.harness.scheduler.advance(1000);
    SUCCEED();
}

TEST(VaultStoreChrome, FormattingBarPreferences)
{
    ChromeFixture f;
    VaultStore &store = *f.store;
    const QString itemsKey = QStringLiteral("TovelFormattingBarItems");
    const QString showKey = QStringLiteral("TovelShowFormattingBar");
    QSignalSpy spy(&store, &VaultStore::changed);

    store.setShowFormattingBar(true);
    EXPECT_FALSE(f.harness.preferences.boolValue(showKey));
    store.setShowFormattingBar(false);
    EXPECT_EQ(f.harness.preferences.boolValue(showKey), false);

    // An equal list is written again but announced to nobody.
    store.setFormattingBarItems(FormatItems::defaultBar());
    EXPECT_EQ(f.harness.preferences.stringListValue(itemsKey)->size(), 9);
    EXPECT_EQ(count(spy, Prop::formattingBarItems), 0);
    store.setFormattingBarItems({FormatItem::bold, FormatItem::bold});
    EXPECT_EQ(f.harness.preferences.stringListValue(itemsKey), (QStringList{"bold", "bold"}));
    EXPECT_EQ(count(spy, Prop::formattingBarItems), 1);

    // Repeats survive a restart.
    f.harness.preferences.setValue(itemsKey, QStringList{"bold", "nothing", "bold"});
    // A new store reads the stored list: the unknown name "nothing" is dropped, while the repeated
    // "bold" is kept. An empty stored list gives the default bar, not an empty one.
    EXPECT_EQ(f.harness.makeStore()->formattingBarItems(), (QList<FormatItem>{FormatItem::bold, FormatItem::bold}));
    f.harness.preferences.setValue(itemsKey, QStringList{});
    EXPECT_EQ(f.harness.makeStore()->formattingBarItems(), FormatItems::defaultBar());
}

TEST(VaultStoreChrome, ReadingFlagSwitchesBetweenReadAndWrite)
{
    ChromeFixture f;
    VaultStore &store = *f.store;
    store.setEditorMode(EditorViewMode::source);
    // Clearing the flag always lands in write mode, even from source mode, where the store was not
    // reading to begin with.
    store.setIsReading(false);
    EXPECT_EQ(store.editorMode(), EditorViewMode::write);
    store.setIsReading(true);
    QSignalSpy spy(&store, &VaultStore::changed);
    store.setIsReading(true);
    EXPECT_EQ(store.editorMode(), EditorViewMode::read);
    EXPECT_TRUE(announced(spy).isEmpty());
}
