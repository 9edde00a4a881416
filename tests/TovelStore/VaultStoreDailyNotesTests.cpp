/*
 * Tests the journal side of VaultStore: opening or creating the note of a day, telling daily notes
 * from others, stepping between days and appending captured lines. Journal puts files on disk,
 * sets the clock to 1 May 2024 and names the daily folder in the preferences, so a test controls
 * what a daily note depends on. The store keeps the list behind dailyNotes() between calls, and
 * its scan count shows when that list is worked out anew. Quick capture writes to the same notes
 * but is given the day.
 */
#include "common/VaultOnDisk.h"

#include "TovelCore/Daily/DailyNote.h"
#include "TovelCore/Daily/QuickCapture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Noon in UTC is the same calendar day in every time zone the tests may run in.
QDateTime day(int dayOfMay)
{
    return QDateTime(QDate(2024, 5, dayOfMay), QTime(12, 0), Qt::UTC);
}

// The base class sets up the vault and store first; clock and folder preference follow. The store
// therefore has to read both when it needs them, not when it is made.
struct Journal : VaultOnDisk {
    explicit Journal(const QHash<QString, QByteArray> &files = {}, const QString &folder = QStringLiteral("Daily"))
        : VaultOnDisk(files)
    {
        clock.setNow(day(1));
        preferences.setValue(DailyNote::folderKey, folder);
    }
    // Keeps the order of dailyNotes(), which several tests check. The call also brings the kept
    // journal up to date, which the scan counts rely on.
    QStringList ids()
    {
        QStringList ids;
        for (const VaultStore::DailyNoteEntry &entry : store->dailyNotes())
            ids.append(entry.id);
        return ids;
    }
};

} // namespace

TEST(VaultStoreDailyNotes, OpensTodaysNoteCreatingItOnce)
{
    // Spaces and slashes around the folder name are dropped, so both spellings must lead to
    // Daily/2024-05-01.md.
    for (const QString &folder : {QStringLiteral("Daily"), QStringLiteral(" /Daily/ ")}) {
        SCOPED_TRACE(folder.toStdString());
        Journal journal({{QStringLiteral("Plan.md"), "plan"}}, folder);
        VaultStore &store = *journal.store;
        const QString today = QStringLiteral("Daily/2024-05-01.md");

        store.openDailyNote();

        EXPECT_EQ(journal.read(today), "");
        EXPECT_TRUE(store.notesByID().contains(today));
        EXPECT_EQ(store.selectedNoteID(), today);
        EXPECT_EQ(store.openTabs(), QStringList{today});
        EXPECT_EQ(store.previewTabID(), std::nullopt);
        EXPECT_TRUE(store.vaultFolderPaths().contains(QStringLiteral("Daily")));

        // Moves the selection away so that the second call has something to do. The unchanged
        // generation shows that it found the loaded note and left the list alone.
        store.setSelectedNoteID(QStringLiteral("Plan.md"));
        const qint64 generation = store.notesGeneration();
        store.openDailyNote();
        EXPECT_EQ(store.selectedNoteID(), today);
        EXPECT_EQ(store.notesGeneration(), generation);
        EXPECT_EQ(journal.filesIn(QStringLiteral("Daily")), QStringList{QStringLiteral("2024-05-01.md")});
    }
}

// The file is written after the vault was loaded, so the store has no note for it and tries to
// create one. The file on disk must win, with its text untouched.
TEST(VaultStoreDailyNotes, AFileOnDiskThatIsNotLoadedIsReportedAndNothingOpens)
{
    Journal journal;
    journal.write(QStringLiteral("Daily/2024-05-01.md"), "kept");

    journal.store->openDailyNote(day(1));

    EXPECT_EQ(journal.store->errorMessage(), QStringLiteral("A note called \"2024-05-01\" already exists here."));
    EXPECT_EQ(journal.store->selectedNoteID(), std::nullopt);
    EXPECT_TRUE(journal.store->openTabs().isEmpty());
    EXPECT_EQ(journal.read(QStringLiteral("Daily/2024-05-01.md")), "kept");
}

TEST(VaultStoreDailyNotes, RecognisesNotesAtTheTopAndInTheDailyFolderOnly)
{
    // The name must be a real date, and the file must lie at the top or directly in the daily
    // folder. A subfolder, another folder or month 13 rules it out; a board counts like a note.
    const struct {
        const char *id;
        bool daily;
    } cases[] = {
        {"2024-05-01.md", true},          {"Daily/2024-05-02.md", true},   {"Daily/2024-05-03.canvas", true},
        {"Daily/2024/2024-05-01.md", false}, {"Daily/Notes.md", false},     {"Other/2024-05-01.md", false},
        {"2024-13-01.md", false},
    };
    QHash<QString, QByteArray> files;
    // The last letter tells the kinds apart: .canvas ends in s and gets {} as content, .md ends in
    // d and gets plain text.
    for (const auto &c : cases)
        files.insert(QString::fromUtf8(c.id), c.id[std::strlen(c.id) - 1] == 's' ? "{}" : "x");
    Journal journal(files);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const TovelNote note = journal.note(QString::fromUtf8(c.id));
        // A note that wasn't found would have no date and pass the false cases for the wrong
        // reason.
        ASSERT_FALSE(note.id().isEmpty());
        EXPECT_EQ(journal.store->dailyNoteDate(note).has_value(), c.daily);
    }
    EXPECT_EQ(journal.store->dailyNoteDate(journal.note(QStringLiteral("Daily/2024-05-02.md"))),
              QDate(2024, 5, 2).startOfDay(QTimeZone::systemTimeZone()));
}

TEST(VaultStoreDailyNotes, StepsToTheNearestOtherDay)
{
    Journal journal({{QStringLiteral("Daily/2024-05-01.md"), ""},
                     {QStringLiteral("Daily/2024-05-03.md"), ""},
                     {QStringLiteral("Daily/2024-05-05.md"), ""},
                     {QStringLiteral("Plan.md"), ""}});
    VaultStore &store = *journal.store;
    const QString first = QStringLiteral("Daily/2024-05-01.md"), third = QStringLiteral("Daily/2024-05-03.md"),
                  fifth = QStringLiteral("Daily/2024-05-05.md");

    // From a note that is no daily note, today (3 May) is the reference, and its own note is never the target.
    journal.clock.setNow(day(3));
    store.setSelectedNoteID(QStringLiteral("Plan.md"));
    store.stepDailyNote(true);
    EXPECT_EQ(store.selectedNoteID(), fifth);
    // The step before selected 5 May, which would now be the reference; Plan.md brings back today.
    store.setSelectedNoteID(QStringLiteral("Plan.md"));
    store.stepDailyNote(false);
    EXPECT_EQ(store.selectedNoteID(), first);
    EXPECT_TRUE(store.openTabs().contains(first));
    EXPECT_EQ(store.previewTabID(), std::nullopt);

    // From a daily note, its own date is the reference whatever today is.
    journal.clock.setNow(day(20));
    // Counted from 20 May, a step back would land on 5 May and a step forward on nothing. Reaching
    // 1 May and 5 May shows that 3 May is the reference.
    store.setSelectedNoteID(third);
    store.stepDailyNote(false);
    EXPECT_EQ(store.selectedNoteID(), first);
    store.setSelectedNoteID(third);
    store.stepDailyNote(true);
    EXPECT_EQ(store.selectedNoteID(), fifth);
    // Nothing follows 5 May, so the step leaves the selection alone and doesn't wrap around to 1
    // May.
    EXPECT_FALSE(store.hasAdjacentDailyNote(true));
    store.stepDailyNote(true);
    EXPECT_EQ(store.selectedNoteID(), fifth);
    EXPECT_TRUE(store.hasAdjacentDailyNote(false));
}

// The journal runs by date, and within one day in the order of the note list. Stepping compares
// dates, not positions: from either note of 1 May there is no earlier day, although one stands
// before the other.
TEST(VaultStoreDailyNotes, NotesOfTheSameDayKeepTheListOrderAndNeverStepToEachOther)
{
    Journal journal({{QStringLiteral("2024-05-01.md"), ""},
                     {QStringLiteral("Daily/2024-05-01.md"), ""},
                     {QStringLiteral("Daily/2024-05-03.md"), ""}});
    VaultStore &store = *journal.store;
    QStringList sameDay;
    for (const TovelNote &note : store.notes()) {
        if (note.title() == u"2024-05-01")
            sameDay.append(note.id());
    }
    EXPECT_EQ(journal.ids(), sameDay + QStringList{QStringLiteral("Daily/2024-05-03.md")});

    store.setSelectedNoteID(sameDay.last());
    EXPECT_FALSE(store.hasAdjacentDailyNote(false));
    store.setSelectedNoteID(sameDay.first());
    EXPECT_FALSE(store.hasAdjacentDailyNote(false));
    // The next entry is the other note of 1 May, which the step has to pass over to reach 3 May.
    store.stepDailyNote(true);
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Daily/2024-05-03.md"));
}

TEST(VaultStoreDailyNotes, TheJournalIsScannedAgainOnlyWhenNotesOrPreferencesChange)
{
    // Both names mean 1 May in different formats. The current format decides which one is a daily
    // note, so changing it swaps them.
    Journal journal({{QStringLiteral("Daily/2024-05-01.md"), ""}, {QStringLiteral("Daily/01.05.2024.md"), ""}});
    VaultStore &store = *journal.store;
    EXPECT_EQ(journal.ids(), QStringList{QStringLiteral("Daily/2024-05-01.md")});
    const qint64 scans = store.journalScanCount();
    journal.ids();
    EXPECT_EQ(store.journalScanCount(), scans);

    journal.preferences.setValue(DailyNote::formatKey, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(journal.ids(), QStringList{QStringLiteral("Daily/01.05.2024.md")});
    EXPECT_EQ(store.journalScanCount(), scans + 1);
    journal.ids();
    EXPECT_EQ(store.journalScanCount(), scans + 1);

    // No note lies in Journal yet. The empty result is kept like any other, so it costs a single
    // scan.
    journal.preferences.setValue(DailyNote::folderKey, QStringLiteral("Journal"));
    EXPECT_TRUE(journal.ids().isEmpty());
    EXPECT_EQ(store.journalScanCount(), scans + 2);

    // The same notes again, one of them with new text: the same journal, not scanned again.
    QList<TovelNote> notes = store.notes();
    notes.first().body = QStringLiteral("written since");
    store.setNotes(notes, false);
    EXPECT_TRUE(journal.ids().isEmpty());
    EXPECT_EQ(store.journalScanCount(), scans + 2);

    // A note comes into the journal's folder: scanned again, and found.
    notes.append(TovelNote(QStringLiteral("Journal/02.05.2024.md"), store.notes().first().fileUrl, {}, {}));
    // The added note borrows another one's file and has none of its own on disk: its ID alone, in
    // the folder and format now set, puts it into the journal.
    store.setNotes(notes, false);
    EXPECT_EQ(journal.ids(), QStringList{QStringLiteral("Journal/02.05.2024.md")});
    EXPECT_EQ(store.journalScanCount(), scans + 3);
}

// A new sort holds the same notes: the journal stays without reading every name again, unless
// two notes of one day stand in it, whose order is the list's.
TEST(VaultStoreDailyNotes, ANewSortKeepsTheJournalUnlessNotesShareADay)
{
    Journal journal({{QStringLiteral("Daily/2024-05-01.md"), ""}, {QStringLiteral("Daily/2024-05-03.md"), ""},
                     {QStringLiteral("Plan.md"), ""}});
    VaultStore &store = *journal.store;
    const QStringList days{QStringLiteral("Daily/2024-05-01.md"), QStringLiteral("Daily/2024-05-03.md")};
    EXPECT_EQ(journal.ids(), days);
    const qint64 scans = store.journalScanCount();
    store.setSortOrder(NoteSortOrder::nameDescending);
    journal.executor.runAll();
    EXPECT_EQ(journal.ids(), days);
    EXPECT_EQ(store.journalScanCount(), scans);

    // Two notes of one day stand in the list's order, which a sort by date turns around here.
    Journal shared({{QStringLiteral("2024-05-01.md"), ""}, {QStringLiteral("Daily/2024-05-01.md"), ""}});
    // Makes the note at the top the older one. Loading again is needed because the notes in the
    // store still carry the former time.
    shared.shiftModified(QStringLiteral("2024-05-01.md"), -60000);
    shared.store->setNotes(shared.store->sorted(shared.store->vault()->loadAllNotes()), true);
    const auto listed = [&] {
        QStringList ids;
        for (const TovelNote &note : shared.store->notes())
            ids.append(note.id());
        return ids;
    };
    for (const NoteSortOrder order : {NoteSortOrder::modifiedNewest, NoteSortOrder::modifiedOldest}) {
        // Fills the journal before the sort, so there is a kept order that can go stale. Newest
        // first lists the Daily note before the one at the top, oldest first the other way round.
        EXPECT_EQ(shared.ids().size(), 2);
        shared.store->setSortOrder(order);
        shared.executor.runAll();
        EXPECT_EQ(shared.ids(), listed());
    }
}

// MARK: - Quick capture

TEST(VaultStoreQuickCapture, AppendsOneLineToTodaysNote)
{
    // One line break separates old text and new line: the two after the first body shrink to one,
    // the last body gets the one it lacks, and an empty note starts without a blank line. The
    // captured text is trimmed as well.
    const struct {
        QByteArray before;
        QByteArray after;
    } cases[] = {{"body\n\n", "body\n- milk\n"}, {"", "- milk\n"}, {"body", "body\n- milk\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        Journal journal({{QStringLiteral("Daily/2024-05-01.md"), c.before}});
        journal.preferences.setValue(QuickCapture::formatKey, QStringLiteral("- {{text}}"));

        EXPECT_TRUE(journal.store->capture(QStringLiteral("  milk \n"), day(1)));

        EXPECT_EQ(journal.read(QStringLiteral("Daily/2024-05-01.md")), c.after);
    }
}

// The clock still says 1 May, so the argument alone picks both the note and the {{date}} in the
// line. The new tab goes after Plan.md, and the user stays where they are.
TEST(VaultStoreQuickCapture, ANewDaysCaptureCreatesTheNoteAndTabLeavingTheSelection)
{
    Journal journal({{QStringLiteral("Plan.md"), "plan"}});
    VaultStore &store = *journal.store;
    journal.preferences.setValue(QuickCapture::formatKey, QStringLiteral("- {{date}} {{text}}"));
    store.setSelectedNoteID(QStringLiteral("Plan.md"));

    EXPECT_TRUE(store.capture(QStringLiteral("call Ann"), day(2)));

    const QString id = QStringLiteral("Daily/2024-05-02.md");
    EXPECT_EQ(journal.read(id), "- 2024-05-02 call Ann\n");
    EXPECT_TRUE(store.notesByID().contains(id));
    EXPECT_EQ(store.openTabs(), (QStringList{QStringLiteral("Plan.md"), id}));
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Plan.md"));
}

// Nothing may be created before it is clear that there is a line to write: neither the blank text
// nor the empty format leaves a Daily folder behind.
TEST(VaultStoreQuickCapture, NothingToCaptureWritesNothing)
{
    Journal journal;
    EXPECT_FALSE(journal.store->capture(QStringLiteral(" \n\t\n "), day(1)));
    // A format that renders to nothing keeps nothing either.
    journal.preferences.setValue(QuickCapture::formatKey, QString());
    EXPECT_FALSE(journal.store->capture(QStringLiteral("milk"), day(1)));
    EXPECT_FALSE(QDir(journal.path(QStringLiteral("Daily"))).exists());

    StoreHarness harness;
    auto noVault = harness.makeStore();
    EXPECT_FALSE(noVault->capture(QStringLiteral("milk"), day(1)));
    noVault->openDailyNote();
    EXPECT_EQ(noVault->selectedNoteID(), std::nullopt);
}
