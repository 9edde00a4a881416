/*
 * Checks what a VaultStore holds and announces when its notes, per-vault state and error message
 * are set, and what it reads from preferences when made. Each test makes its own harness and store
 * and calls the setters directly, with no executor run, so what it expects must be true as soon as
 * the setter returns. Announcements are recorded by a QSignalSpy on the changed signal, or by a
 * slot that reads the store back while the signal is being sent.
 */
#include "common/StoreTestSupport.h"

#include <gtest/gtest.h>

using Prop = VaultStore::Prop;

TEST(VaultStoreState, EqualNoteListAdvancesCountersWithoutAnnouncingNotes)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const QList<TovelNote> notes{makeNote(QStringLiteral("a.md"), QStringLiteral("x")), makeNote(QStringLiteral("b.md"))};
    store->setNotes(notes, false);
    // Attached after the first load, so it records only what the second, equal list announces.
    QSignalSpy spy(store.get(), &VaultStore::changed);
    store->setNotes(notes, true);
    // Compares order as well as content. The notes and their lookup table are missing because the
    // list is equal, while both counters still go from 1 to 2. The tree is announced because the
    // second argument is true.
    EXPECT_EQ(announced(spy), (QList<Prop>{Prop::notesGeneration, Prop::treeNodes, Prop::notesRevision}));
    EXPECT_EQ(store->notesGeneration(), 2);
    EXPECT_EQ(store->notesRevision(), 2);

    spy.clear();
    QList<TovelNote> changedBody = notes;
    // A changed body alone makes the list unequal, though ids and titles stay the same. Titles are
    // therefore not announced, and neither is the tree, as the argument is now false.
    changedBody[0].body = QStringLiteral("y");
    store->setNotes(changedBody, false);
    EXPECT_EQ(announced(spy), (QList<Prop>{Prop::notesGeneration, Prop::notes, Prop::notesByID, Prop::notesRevision}));
}

// Every property of a new note set is in place before any of them is announced: an observer of
// the generation (or any other) reads the new notes, and a cache it fills under that generation
// holds them rather than the previous set's.
TEST(VaultStoreState, ObserversOfANewNoteSetReadItWhole)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->setNotes({makeNote(QStringLiteral("old.md"))}, true);

    QHash<Prop, QStringList> seen; // what each announcement found: ids of notes, lookup table, sorted cache, tree
    // Reading the title-sorted list in here fills its cache in the middle of the announcements,
    // which is when a half-replaced note set would leave old notes in it.
    QObject::connect(store.get(), &VaultStore::changed, store.get(), [&](Prop prop) {
        QStringList ids;
        for (const TovelNote &note : store->notes())
            ids << note.id();
        ids << QStringLiteral("|") << store->notesByID().keys() << QStringLiteral("|") << store->noteTitles();
        ids << QStringLiteral("|");
        for (const TovelNote &note : store->notesSortedByTitle())
            ids << note.id();
        ids << QStringLiteral("|") << QString::number(store->treeNodes().size());
        seen.insert(prop, ids);
    });
    store->setNotes({makeNote(QStringLiteral("new.md"))}, true);

    const QStringList expected{QStringLiteral("new.md"), QStringLiteral("|"), QStringLiteral("new.md"), QStringLiteral("|"),
                               QStringLiteral("new"),    QStringLiteral("|"), QStringLiteral("new.md"), QStringLiteral("|"),
                               QStringLiteral("1")};
    // A property that was never announced has no entry and reads as an empty list, so this also
    // proves that each of the six was announced.
    for (const Prop prop : {Prop::notesGeneration, Prop::notes, Prop::notesByID, Prop::noteTitles, Prop::treeNodes, Prop::notesRevision})
        EXPECT_EQ(seen.value(prop), expected) << QMetaEnum::fromType<Prop>().valueToKey(int(prop));
    // The cache filled while the generation was announced still describes the current notes.
    ASSERT_EQ(store->notesSortedByTitle().size(), 1);
    EXPECT_EQ(store->notesSortedByTitle().first().id(), QStringLiteral("new.md"));
}

TEST(VaultStoreState, LaterDuplicateIdWinsInTheMapButBothStayListed)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    // Only the bodies differ, so the map's value shows which of the two notes it kept.
    store->setNotes({makeNote(QStringLiteral("a.md"), QStringLiteral("first")), makeNote(QStringLiteral("a.md"), QStringLiteral("second"))}, false);
    EXPECT_EQ(store->notes().size(), 2);
    EXPECT_EQ(store->notesByID().value(QStringLiteral("a.md")).body, QStringLiteral("second"));
    EXPECT_EQ(store->noteTitles(), (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
}

TEST(VaultStoreState, PreferencesReadAtCreation)
{
    // The first case stores a valid order and leaves the rest unset. The second has an order name
    // in the wrong case, a bar list with no known item and text in place of a bool, and each falls
    // back to its default. In the third a number is no order, but the unknown item is dropped from
    // the bar while bold and heading1 stay, and false is honoured.
    struct Case {
        QVariant sortOrder, barItems, showBar;
        NoteSortOrder expectedOrder;
        QList<FormatItem> expectedItems;
        bool expectedShowBar;
    } cases[] = {
        {QStringLiteral("modifiedNewest"), QVariant(), QVariant(), NoteSortOrder::modifiedNewest, FormatItems::defaultBar(), true},
        {QStringLiteral("ModifiedNewest"), QStringList{QStringLiteral("nope")}, QStringLiteral("no"), NoteSortOrder::nameAscending,
         FormatItems::defaultBar(), true},
        {5, QStringList{QStringLiteral("bold"), QStringLiteral("nope"), QStringLiteral("heading1")}, false,
         NoteSortOrder::nameAscending, QList<FormatItem>{FormatItem::bold, FormatItem::heading1}, false},
    };
    for (const auto &c : cases) {
        StoreHarness harness;
        harness.preferences.setValue(QStringLiteral("TovelSortOrder"), c.sortOrder);
        harness.preferences.setValue(QStringLiteral("TovelFormattingBarItems"), c.barItems);
        harness.preferences.setValue(QStringLiteral("TovelShowFormattingBar"), c.showBar);
        harness.preferences.setValue(QStringLiteral("TovelOpenInReadingMode"), true);
        // The switcher order has no column of its own: the case with a real bool stores the exact
        // name, the others a miscased one that must fall back to bestMatch.
        harness.preferences.setValue(QStringLiteral("TovelSwitcherOrder"), c.showBar.typeId() == QMetaType::Bool
                                         ? QStringLiteral("recentlyEdited") : QStringLiteral("RecentlyEdited"));
        // Preferences have to be stored before this call, since the store reads them when it is
        // made.
        auto store = harness.makeStore();
        EXPECT_EQ(store->switcherOrder(), c.showBar.typeId() == QMetaType::Bool ? SearchRanking::Order::recentlyEdited
                                                                                 : SearchRanking::Order::bestMatch);
        EXPECT_EQ(store->sortOrder(), c.expectedOrder);
        EXPECT_EQ(store->formattingBarItems(), c.expectedItems);
        EXPECT_EQ(store->showFormattingBar(), c.expectedShowBar);
        EXPECT_EQ(store->editorMode(), EditorViewMode::read);
    }
}

TEST(VaultStoreState, ResetClearsPerVaultStateAndKeepsTheNotes)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->setNotes({makeNote(QStringLiteral("a.md")), makeNote(QStringLiteral("b.md"))}, true);
    store->setSelectedNoteID(QStringLiteral("a.md"));
    store->setIsSplit(true);
    store->setSplitNoteID(QStringLiteral("b.md"));
    store->setFocusedPane(TovelPane::secondary);
    // Gives the primary pane a history that is not empty, so the comparison with a fresh
    // NavigationHistory after the reset means something.
    store->history(TovelPane::primary).record(QStringLiteral("b.md"), QStringLiteral("a.md"));
    store->setOpenTabs({QStringLiteral("a.md")});
    store->liveDrafts.insert(QStringLiteral("a.md"), QStringLiteral("typing"));
    store->setSelfWrittenPaths({{QStringLiteral("/vault/a.md"), harness.clock.now()}});
    store->setErrorMessage(QStringLiteral("Couldn't save a: disk full"));
    // Read just before the reset, because the setup above may already have raised it.
    const qint64 historyRevision = store->historyRevision();

    store->resetPerVaultState();
    EXPECT_FALSE(store->selectedNoteID());
    EXPECT_FALSE(store->isSplit());
    EXPECT_EQ(store->focusedPane(), TovelPane::primary);
    for (TovelPane pane : TovelPanes::allCases())
        EXPECT_EQ(store->histories().value(pane), NavigationHistory());
    EXPECT_GT(store->historyRevision(), historyRevision); // the pane reactions raise it too
    EXPECT_TRUE(store->openTabs().isEmpty());
    EXPECT_TRUE(store->liveDrafts.isEmpty());
    EXPECT_TRUE(store->selfWrittenPaths().isEmpty());
    EXPECT_EQ(store->notes().size(), 2); // until the next vault's load replaces them
    // The error message is not per-vault state and survives the reset.
    EXPECT_TRUE(store->errorMessage());
}

TEST(VaultStoreState, ErrorSlotAnnouncesOnlyNewSentences)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    QSignalSpy spy(store.get(), &VaultStore::changed);
    store->setErrorMessage(QStringLiteral("Couldn't save Plan: no space"));
    store->setErrorMessage(QStringLiteral("Couldn't save Plan: no space"));
    store->setErrorMessage(QStringLiteral("Couldn't save Road: no space"));
    // Three assignments give two signals, as repeating the same sentence is silent. The spy counts
    // every property, so nothing besides the message may be announced either.
    EXPECT_EQ(spy.size(), 2);
    EXPECT_EQ(store->errorMessage(), QStringLiteral("Couldn't save Road: no space"));
}
