/*
 * Drives the quick switcher inside the main window over a small vault and reads the outcome from
 * the list entries, the footer and the store. Time and background work move only when told to:
 * typing starts a pause, the scheduler's advance ends it, the executor then runs the rankings and
 * groupings, and flush brings the widgets up to date. The quick stage lists title and text hits by
 * note, while the all stage lists single occurrences grouped under their notes. The label and
 * filter-choice tests call static functions and need no window.
 */
#include "MainWindowTestSupport.h"
#include "TovelTestSupport.h"

#include "Tovel/Overlay/OverlayLayer.h"
#include "Tovel/QuickSwitcher/QuickSwitcherList.h"
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Kind = QuickSwitcherList::Kind;

// The title is the file name without folder and last suffix, so Work/Beta.md is listed as Beta.
SearchIndex::Result hit(const QString &id, const QString &snippet = QString())
{
    return {id, QFileInfo(id).completeBaseName(), snippet, 1};
}

// Three titles contain "alpha", while Beta has the word only in its text, twice. The tags differ
// on purpose: tag:project has to take in #project/sub as a nested tag but not #projects, which
// merely starts with the same letters.
QList<std::pair<QString, QByteArray>> switcherFiles()
{
    return {{QStringLiteral("Alpha.md"), "alpha one\n\n#project\n"},
            {QStringLiteral("Alpha sub.md"), "alpha\n\n#project/sub\n"},
            {QStringLiteral("Alpha plural.md"), "alpha\n\n#projects\n"},
            {QStringLiteral("Work/Beta.md"), "beta holds alpha and alpha\n"},
            {QStringLiteral("Gamma.md"), "gamma line\n"}};
}

// The main window over a small vault on disk with the switcher open; full-text answers come from
// `answers` at once instead of the database.
struct Switcher : MainWindowFixture {
    // Handed back whatever the query is, so it must be set before the pause ends, and it stays in
    // force for later searches until it is replaced.
    QList<SearchIndex::Result> answers;
    // The queries that reached the full-text source, in order; keys still waiting for the pause
    // leave no trace here.
    QStringList asked;

    explicit Switcher(const QList<std::pair<QString, QByteArray>> &files = switcherFiles()) : MainWindowFixture(files)
    {
        // The window has to be active for the focus given to the field to take effect.
        QApplication::setActiveWindow(&window);
        // The indexes are built and all pending work is drained before opening, so the switcher
        // finds titles and tags ready.
        store().rebuildDerivedIndexes();
        vault.harness.executor.runAll();
        open();
    }
    // Also called by tests after a note was opened, since that closes the overlay. The source and
    // the focus are set each time on the panel then showing.
    void open()
    {
        store().setOverlay(VaultStore::Overlay::switcher);
        flush();
        // Answers within the call itself, so a text pass has its hits as soon as it asks; only the
        // work done on them afterwards still needs the executor.
        view()->setFullTextSource([this](const QString &query, std::function<void(QList<SearchIndex::Result>)> done) {
            asked.append(query);
            done(answers);
        });
        view()->field()->setFocus();
        // The recent notes are listed once their ranking is in.
        vault.harness.executor.runAll();
        flush();
    }
    // Looked up afresh on each call, so no pointer is kept over a close and reopen. Gives null
    // when the layer's panel is not a switcher.
    QuickSwitcherView *view() { return qobject_cast<QuickSwitcherView *>(working()->findChild<OverlayLayer *>()->panel()); }
    // Adds to what the field already holds; a test that wants a new query clears the field first.
    void type(const QString &text) { QTest::keyClicks(view()->field(), text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view()->field(), key, modifiers); }
    // The pause, the answer and any grouping.
    void settle()
    {
        // The order matters: the pass starts when the pause runs out, its work is then queued on
        // the executor, and the rows are updated last.
        vault.harness.scheduler.advance(QuickSwitcherView::passPauseMs);
        vault.harness.executor.runAll();
        flush();
    }
    void search(const QString &text)
    {
        type(text);
        settle();
    }
    // Keeps the order of the list, which lets tests check ranking as well as membership. It serves
    // the show-all buttons too, since they are entries with a title.
    QStringList rowTitles(Kind kind)
    {
        QStringList titles;
        for (const QuickSwitcherList::Entry &entry : view()->list()->entries())
            if (entry.kind == kind)
                titles.append(entry.title);
        return titles;
    }
    QStringList headers()
    {
        QStringList titles;
        // Joins title and trailing text with a bar, so a header without a count reads "Notes|".
        for (const QuickSwitcherList::Entry &entry : view()->list()->entries())
            if (entry.kind == Kind::sectionHeader)
                titles.append(entry.title + QLatin1Char('|') + entry.trailing);
        return titles;
    }
    // Asks whether the list would show if the view did, so the result doesn't hang on the window
    // being on screen.
    bool listShown() { return view()->scrollArea()->isVisibleTo(view()); }
};

} // namespace

TEST(QuickSwitcher, EmptyQueryListsRecentNotesAndTypingRanksTitlesThenText)
{
    Switcher s;
    ASSERT_NE(s.view(), nullptr);
    // An empty query lists all five notes of the vault, without any header.
    EXPECT_EQ(s.rowTitles(Kind::titleRow).size(), 5);
    EXPECT_TRUE(s.headers().isEmpty());
    EXPECT_EQ(s.view()->footerTexts(), (QStringList{QStringLiteral("↑↓ move"), QStringLiteral("↩ open"), QStringLiteral("esc close")}));
    EXPECT_FALSE(s.view()->chipsRow()->isVisibleTo(s.view()));
    QStringList tagChoices;
    for (QAction *action : s.view()->tagMenu()->actions())
        tagChoices.append(action->text());
    EXPECT_TRUE(tagChoices.contains(QStringLiteral("#project"))) << qPrintable(tagChoices.join(QLatin1Char('|')));

    // Alpha is a title hit and a text hit: it stays one title row.
    s.answers = {hit(QStringLiteral("Alpha.md")), hit(QStringLiteral("Work/Beta.md"), QStringLiteral("beta holds \x01" "alpha\x02"))};
    s.type(QStringLiteral("alpha"));
    EXPECT_TRUE(s.asked.isEmpty()) << "the pass waits for its pause";
    s.settle();
    // Five keystrokes lead to one request, for the finished word.
    EXPECT_EQ(s.asked, QStringList{QStringLiteral("alpha")});
    EXPECT_EQ(s.rowTitles(Kind::textRow), QStringList{QStringLiteral("Beta")});
    EXPECT_EQ(s.rowTitles(Kind::titleRow).size(), 3);
    // The count covers both text hits, although Alpha's is shown only as a title row.
    EXPECT_EQ(s.headers(), (QStringList{QStringLiteral("Notes|"), QStringLiteral("Text matches, ranked|2 notes")}));
    // Rows are counted without headers: 0 to 2 are the titles, so 3 is the first text row.
    const QuickSwitcherList::Entry *beta = s.view()->list()->rowEntry(3);
    ASSERT_NE(beta, nullptr);
    // The snippet marks one match, but the note's text holds the word twice, and the row shows the
    // count from the text.
    EXPECT_EQ(beta->trailing, QStringLiteral("2 matches"));
    EXPECT_TRUE(s.view()->chipsRow()->isVisibleTo(s.view()));
    // The chips row appears with any query, but a plain word has no filter to make a chip from.
    EXPECT_TRUE(s.view()->chipButtons().isEmpty());

    // Emptying the query drops the text hits at once, without the pause.
    s.view()->field()->selectAll();
    // No settle() follows, so the checks below see what the key press alone did.
    s.key(Qt::Key_Backspace);
    EXPECT_TRUE(s.view()->textHits().isEmpty());
    EXPECT_TRUE(s.rowTitles(Kind::textRow).isEmpty());
}

// Rankings run on a worker: an answer that comes back after a newer key is dropped, the rows shown
// stay until the newest answer is in, and Return in between opens the newest answer's first row.
TEST(QuickSwitcher, OnlyTheNewestQueryAnswerIsShown)
{
    Switcher s;
    ASSERT_EQ(s.rowTitles(Kind::titleRow).size(), 5);
    s.type(QStringLiteral("gamma"));
    // Runs the ranking but holds back its delivery to the main thread, so the next key can slip in
    // between.
    s.vault.harness.executor.runBackground();
    s.type(QStringLiteral("x"));
    // The ranking of "gamma" lands after "gammax" was typed.
    s.vault.harness.executor.runMain();
    flush();
    EXPECT_EQ(s.rowTitles(Kind::titleRow).size(), 5) << "the recent notes stay until the newest ranking is in";
    EXPECT_TRUE(s.view()->ranksTitles());
    s.vault.harness.executor.runAll();
    flush();
    // No title matches "gammax", so the recent notes give way to an empty list.
    EXPECT_TRUE(s.rowTitles(Kind::titleRow).isEmpty());
    EXPECT_FALSE(s.view()->ranksTitles());

    // Text rows answered for a query that has changed since are dropped as well.
    s.view()->field()->clear();
    // The field and the store each hold the query, so both are emptied before the next part.
    s.store().setOverlayQuery(QString());
    s.vault.harness.executor.runAll();
    // The literal is in two pieces because a hex escape swallows all hex digits after it: written
    // as one, the "a" of alpha would become part of the escape.
    s.answers = {hit(QStringLiteral("Work/Beta.md"), QStringLiteral("\x01" "alpha\x02"))};
    s.type(QStringLiteral("alpha"));
    // The text pass for "alpha" has asked and has its hit, but the result isn't delivered yet.
    s.vault.harness.scheduler.advance(QuickSwitcherView::passPauseMs);
    s.vault.harness.executor.runBackground();
    // The newer query gets no hits, so any text row seen below could only come from the outdated
    // answer.
    s.answers = {};
    s.type(QStringLiteral("x"));
    s.vault.harness.executor.runAll();
    flush();
    EXPECT_TRUE(s.view()->textHits().isEmpty());
    EXPECT_TRUE(s.rowTitles(Kind::textRow).isEmpty());

    // Return before the ranking is in waits for it, then opens its first row.
    s.view()->field()->clear();
    s.store().setOverlayQuery(QString());
    s.vault.harness.executor.runAll();
    s.type(QStringLiteral("gamma"));
    s.key(Qt::Key_Return);
    // The switcher stays open after Return because the ranking it needs hasn't arrived; opening a
    // row now would pick one of the recent notes.
    EXPECT_EQ(s.store().overlay(), VaultStore::Overlay::switcher);
    s.vault.harness.executor.runAll();
    flush();
    EXPECT_EQ(s.store().overlay(), VaultStore::Overlay::none);
    EXPECT_EQ(s.store().selectedNoteID(), std::optional<QString>(QStringLiteral("Gamma.md")));
}

TEST(QuickSwitcher, HighlightWrapsAndReturnOpensTheRowBeforeClosing)
{
    Switcher s;
    s.answers = {hit(QStringLiteral("Work/Beta.md"))};
    s.search(QStringLiteral("alpha"));
    const int rows = int(s.view()->quickRows().size());
    // Three title rows and Beta's text row.
    ASSERT_EQ(rows, 4);
    // Up from row 0 wraps to row 3, and Down from there wraps back to 0.
    s.key(Qt::Key_Up);
    EXPECT_EQ(s.view()->highlightedIndex(), rows - 1);
    s.key(Qt::Key_Down);
    EXPECT_EQ(s.view()->highlightedIndex(), 0);
    s.key(Qt::Key_Up);
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.store().overlay(), VaultStore::Overlay::none);
    EXPECT_EQ(s.store().selectedNoteID(), std::optional<QString>(QStringLiteral("Work/Beta.md")));
    // A text row passes the query on so that the note can highlight it. It stands for the whole
    // note, so no single occurrence is named.
    EXPECT_EQ(s.store().pendingHighlightQuery(), std::optional<QString>(QStringLiteral("alpha")));
    EXPECT_EQ(s.store().pendingHighlightOccurrence(), std::nullopt);

    // A title row selects with no highlight request.
    s.open();
    // The answer still holds Beta, but title rows come first, so Return takes Gamma.
    s.search(QStringLiteral("gamma"));
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.store().selectedNoteID(), std::optional<QString>(QStringLiteral("Gamma.md")));
    EXPECT_EQ(s.store().pendingHighlightQuery(), std::nullopt);

    // No rows: both keys give 0.
    s.open();
    s.answers = {};
    s.search(QStringLiteral("zzzz"));
    s.key(Qt::Key_Down);
    EXPECT_EQ(s.view()->highlightedIndex(), 0);
    s.key(Qt::Key_Up);
    EXPECT_EQ(s.view()->highlightedIndex(), 0);
    // With no rows the list is hidden and the footer is empty, rather than offering actions for
    // nothing.
    EXPECT_FALSE(s.listShown());
    EXPECT_TRUE(s.view()->footerTexts().isEmpty());
}

TEST(QuickSwitcher, CtrlReturnBelongsToTheSwitcherAndFilterOnlyQueriesStayQuick)
{
    Switcher s;
    // Two window actions share the shortcut. Qt treats that as ambiguous and would swallow the key
    // without triggering either, so a zero count alone proves little; the stage change further
    // down shows that the switcher got the key.
    int fired = 0;
    for (int i = 0; i < 2; ++i) {
        auto *action = new QAction(&s.window);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
        s.window.addAction(action);
        QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
    }
    s.answers = {hit(QStringLiteral("Alpha.md")), hit(QStringLiteral("Alpha sub.md"))};
    s.search(QStringLiteral("tag:project"));
    // With only a filter there are no words to rank titles by, so every match is listed as a text
    // row under its own heading.
    EXPECT_TRUE(s.view()->isFilterOnly());
    EXPECT_TRUE(s.rowTitles(Kind::titleRow).isEmpty());
    EXPECT_EQ(s.rowTitles(Kind::textRow), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha sub")}));
    EXPECT_EQ(s.headers(), QStringList{QStringLiteral("Matching notes|2 notes")});
    // Without a search word there are no matches to count in a note.
    EXPECT_TRUE(s.view()->list()->rowEntry(0)->trailing.isEmpty());
    s.key(Qt::Key_Return, Qt::ControlModifier);
    // The all stage groups occurrences of a word, and a bare filter has none, so Ctrl+Return
    // changes nothing.
    EXPECT_EQ(s.view()->stage(), QuickSwitcherView::Stage::quick);
    EXPECT_EQ(s.view()->chipButtons().size(), 1);

    s.view()->field()->clear();
    s.store().setOverlayQuery(QString());
    s.answers = {hit(QStringLiteral("Work/Beta.md"))};
    s.search(QStringLiteral("alpha"));
    s.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(s.view()->stage(), QuickSwitcherView::Stage::all);
    EXPECT_GE(s.view()->width(), QuickSwitcherView::allWidth);
    // The wider panel stays centred over the window.
    EXPECT_NEAR(s.view()->geometry().center().x(), s.view()->parentWidget()->width() / 2, 1);
    // Escape in the all stage steps back to the quick stage and leaves the switcher open.
    s.key(Qt::Key_Escape);
    EXPECT_EQ(s.view()->stage(), QuickSwitcherView::Stage::quick);
    EXPECT_EQ(s.store().overlay(), VaultStore::Overlay::switcher);
    EXPECT_EQ(fired, 0);
}

TEST(QuickSwitcher, TagFilterAppliesToRankedTitleHitsWithNestedTags)
{
    Switcher s;
    s.search(QStringLiteral("alpha tag:project"));
    QStringList titles = s.rowTitles(Kind::titleRow);
    // Sorted because only membership matters here. Alpha plural drops out, as its tag is
    // #projects.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha sub")}));
}

TEST(QuickSwitcher, RightDrillsIntoATextRowAndGroupsShowFourUntilExpanded)
{
    QByteArray nine;
    for (int i = 0; i < 9; ++i)
        nine += "alpha line\n";
    QByteArray five;
    for (int i = 0; i < 5; ++i)
        five += "alpha\n";
    // No title contains "alpha", so each result is a text row and the row numbers are easy to
    // follow.
    Switcher s({{QStringLiteral("Nine.md"), nine}, {QStringLiteral("Five.md"), five}, {QStringLiteral("Other.md"), "x\n"}});
    s.answers = {hit(QStringLiteral("Five.md")), hit(QStringLiteral("Nine.md"))};
    s.search(QStringLiteral("alpha"));
    ASSERT_EQ(s.rowTitles(Kind::textRow), (QStringList{QStringLiteral("Five"), QStringLiteral("Nine")}));
    // Moves from Five on row 0 to Nine on row 1, so drilling in has to find the second group.
    s.key(Qt::Key_Down);
    // The caret is at the end with nothing selected: Right drills in.
    s.key(Qt::Key_Right);
    EXPECT_EQ(s.view()->stage(), QuickSwitcherView::Stage::all);
    // The stage changes at once, but the occurrence rows exist only after the grouping has run.
    s.vault.harness.executor.runAll();
    flush();
    // Five's group shows occurrence rows 0 to 3, so Nine's first is row 4; headers and show-all
    // buttons aren't counted.
    EXPECT_EQ(s.view()->highlightedIndex(), 4) << "Nine's first occurrence row";
    EXPECT_EQ(s.view()->deepRows().size(), 8);
    EXPECT_EQ(s.rowTitles(Kind::showAll), (QStringList{QStringLiteral("Show all 5 matches"), QStringLiteral("Show all 9 matches")}));
    // The footer counts every match, 5 + 9 = 14, not the 4 + 4 rows on show.
    EXPECT_EQ(s.view()->footerTexts().first(), QStringLiteral("14 matches in 2 notes"));

    s.view()->expandGroup(QStringLiteral("Five.md"));
    // Five now shows all 5 and Nine still 4, and the total in the footer is unaffected.
    EXPECT_EQ(s.view()->deepRows().size(), 9);
    EXPECT_EQ(s.rowTitles(Kind::showAll), QStringList{QStringLiteral("Show all 9 matches")});
    EXPECT_EQ(s.view()->footerTexts().first(), QStringLiteral("14 matches in 2 notes"));

    // Left at the caret's start goes back.
    s.view()->field()->setCursorPosition(0);
    s.key(Qt::Key_Left);
    EXPECT_EQ(s.view()->stage(), QuickSwitcherView::Stage::quick);
}

// The pointer reaches the entries where the list draws them: hovering highlights a row, the
// show-all button expands its group, and a click opens the row under it.
TEST(QuickSwitcher, ThePointerHighlightsExpandsAndOpensWhereTheEntriesAreDrawn)
{
    QByteArray nine;
    for (int i = 0; i < 9; ++i)
        nine += "alpha line\n";
    Switcher s({{QStringLiteral("Nine.md"), nine}, {QStringLiteral("Other.md"), "x\n"}});
    s.answers = {hit(QStringLiteral("Nine.md"))};
    s.search(QStringLiteral("alpha"));
    s.key(Qt::Key_Return, Qt::ControlModifier);
    s.vault.harness.executor.runAll();
    flush();
    // Four of the nine occurrences; the rest wait behind the show-all button.
    ASSERT_EQ(s.view()->deepRows().size(), 4);
    QWidget *viewport = s.view()->scrollArea()->viewport();
    const int scrolled = s.view()->scrollArea()->verticalScrollBar()->value();
    // Entries hold their position within the whole list, so the scroll offset is taken off to get
    // viewport coordinates. Half the height aims at the middle of the entry.
    const auto drawnAt = [&](const QuickSwitcherList::Entry &entry, int x) { return QPoint(x, entry.y - scrolled + entry.height / 2); };

    const QuickSwitcherList::Entry *third = s.view()->list()->rowEntry(2);
    ASSERT_NE(third, nullptr);
    QTest::mouseMove(viewport, drawnAt(*third, 100));
    flush();
    EXPECT_EQ(s.view()->highlightedIndex(), 2);

    const QuickSwitcherList::Entry *showAll = nullptr;
    for (const QuickSwitcherList::Entry &entry : s.view()->list()->entries())
        if (entry.kind == Kind::showAll)
            showAll = &entry;
    ASSERT_NE(showAll, nullptr);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, drawnAt(*showAll, 60));
    flush();
    EXPECT_EQ(s.view()->deepRows().size(), 9);
    EXPECT_TRUE(s.rowTitles(Kind::showAll).isEmpty());

    // Fetched again after expanding, because the entries looked up earlier belong to the list as
    // it was before.
    const QuickSwitcherList::Entry *sixth = s.view()->list()->rowEntry(5);
    ASSERT_NE(sixth, nullptr);
    // Copied before the click, since the click closes the switcher and the entry can't be relied
    // on afterwards.
    const int occurrence = sixth->occurrence;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, drawnAt(*sixth, 100));
    flush();
    EXPECT_EQ(s.store().overlay(), VaultStore::Overlay::none);
    EXPECT_EQ(s.store().selectedNoteID(), std::optional<QString>(QStringLiteral("Nine.md")));
    // Unlike a quick text row, an occurrence row also says which match to highlight.
    EXPECT_EQ(s.store().pendingHighlightOccurrence(), std::optional<int>(occurrence));
}

TEST(QuickSwitcher, GroupingForAnOlderQueryIsDropped)
{
    Switcher s;
    s.answers = {hit(QStringLiteral("Work/Beta.md"))};
    s.search(QStringLiteral("alpha"));
    s.key(Qt::Key_Return, Qt::ControlModifier);
    // The grouping is under way when the query changes.
    s.type(QStringLiteral("x"));
    // Finishes the grouping for "alpha". The pause for "alphax" hasn't run out, so any group found
    // here would be the outdated one.
    s.vault.harness.executor.runAll();
    flush();
    EXPECT_TRUE(s.view()->groups().isEmpty());
}

TEST(QuickSwitcher, CopyAsLinksAndOpenInTabs)
{
    Switcher s;
    s.answers = {hit(QStringLiteral("Work/Beta.md")), hit(QStringLiteral("Alpha.md"))};
    s.search(QStringLiteral("beta"));
    // Beta is a title and a text hit; Alpha only a text hit.
    EXPECT_EQ(s.view()->resultNoteIds(), (QStringList{QStringLiteral("Work/Beta.md"), QStringLiteral("Alpha.md")}));
    QAbstractButton *copy = s.view()->footerButton(QStringLiteral("Copy as links"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy a [[wikilink]] for each of these 2 notes"));
    QTest::mouseClick(copy, Qt::LeftButton);
    flush();
    // One link per line, by note name without folder or suffix, in the order of the results.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("[[Beta]]\n[[Alpha]]"));
    // Plain text is the only format offered, so a paste can't pick up anything else.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_NE(s.view()->footerButton(QStringLiteral("Copied 2")), nullptr);
    // Any edit of the query, even a single space, puts the button's normal label back.
    s.type(QStringLiteral(" "));
    EXPECT_NE(s.view()->footerButton(QStringLiteral("Copy as links")), nullptr);

    QAbstractButton *tabs = s.view()->footerButton(QStringLiteral("Open in tabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->toolTip(), QStringLiteral("Open these 2 notes as tabs"));
    QTest::mouseClick(tabs, Qt::LeftButton);
    flush();
    EXPECT_EQ(s.store().overlay(), VaultStore::Overlay::none);
    // The first result becomes the selected note, and the others are opened beside it.
    EXPECT_EQ(s.store().selectedNoteID(), std::optional<QString>(QStringLiteral("Work/Beta.md")));
    EXPECT_TRUE(s.store().openTabs().contains(QStringLiteral("Work/Beta.md")));
    EXPECT_TRUE(s.store().openTabs().contains(QStringLiteral("Alpha.md")));
    // Both notes get lasting tabs; neither is left as the preview tab.
    EXPECT_EQ(s.store().previewTabID(), std::nullopt);
}

TEST(QuickSwitcher, Labels)
{
    // Locale and current time are fixed, so the labels don't depend on the machine or the day the
    // test runs.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime now(QDate(2025, 3, 20), QTime(15, 0), Qt::UTC);
    struct Case {
        QDateTime date;
        QString label;
    };
    // The reference day is a Thursday, so five days back is a Saturday and still goes by its
    // weekday, while eight days back needs a date. Another year adds the year, and a day ahead
    // gets a date even though it is near.
    for (const Case &c : QList<Case>{{now.addSecs(-3600), QStringLiteral("today")},
                                     {now.addDays(-1), QStringLiteral("yesterday")},
                                     {now.addDays(-5), QStringLiteral("Saturday")},
                                     {now.addDays(-8), QStringLiteral("12 Mar")},
                                     {QDateTime(QDate(2024, 12, 30), QTime(9, 0), Qt::UTC), QStringLiteral("30 Dec 2024")},
                                     {now.addDays(3), QStringLiteral("23 Mar")}})
        EXPECT_EQ(QuickSwitcherView::day(c.date, now, locale), c.label) << c.date.toString(Qt::ISODate).toStdString();

    SearchRanking::Hit h;
    h.modified = now;
    // The day is capitalised when it opens the subtitle and lower case after a folder. With
    // neither folder nor date the subtitle is empty.
    EXPECT_EQ(QuickSwitcherView::subtitle(h, now, locale), QStringLiteral("Today"));
    h.folder = QStringLiteral("Work");
    EXPECT_EQ(QuickSwitcherView::subtitle(h, now, locale), QStringLiteral("Work · today"));
    EXPECT_EQ(QuickSwitcherView::subtitle(SearchRanking::Hit{}, now, locale), QString());

    EXPECT_EQ(QuickSwitcherView::textHitsCount(119), QStringLiteral("119 notes"));
    // From 120 on the count is shown as a lower bound, and 119 is the last exact one.
    EXPECT_EQ(QuickSwitcherView::textHitsCount(120), QStringLiteral("120+ notes"));
    EXPECT_EQ(QuickSwitcherView::textHitsCount(1), QStringLiteral("1 note"));

    const SearchIndex::Result r{QStringLiteral("a.md"), QStringLiteral("Plans for alpha"), QString(), 1};
    // Matches in the text are counted first; failing that, the title is tried. "runs" occurs in
    // neither "running" nor the title, so only a similar match is left.
    EXPECT_EQ(QuickSwitcherView::matchLabel(QStringLiteral("alpha"), r, QStringLiteral("alpha and alpha")), QStringLiteral("2 matches"));
    EXPECT_EQ(QuickSwitcherView::matchLabel(QStringLiteral("alpha"), r, QStringLiteral("nothing")), QStringLiteral("title match"));
    EXPECT_EQ(QuickSwitcherView::matchLabel(QStringLiteral("runs"), r, QStringLiteral("running")), QStringLiteral("similar match"));

    // Positions 0 and 2 are marked. Position 9 lies beyond the five letters and is ignored.
    EXPECT_EQ(QuickSwitcherList::titleEmphasis(QStringLiteral("Alpha"), {0, 2, 9}), (QList<bool>{true, false, true, false, false}));
}

TEST(QuickSwitcher, FilterChoicesOfferTheMostUsedAlphabetically)
{
    QHash<QString, int> counts;
    QHash<QString, QString> names;
    // tag1 is used once and tag40 forty times, so keeping the 30 most used drops tag1 to tag10.
    for (int i = 1; i <= 40; ++i)
        counts.insert(QStringLiteral("tag%1").arg(i), i);
    names.insert(QStringLiteral("tag40"), QStringLiteral("Tag40"));
    const auto choices = QuickSwitcherView::FilterChoices::make(
        counts, names, {QStringLiteral("Top/Sub/a.md"), QStringLiteral("Top/Sub/b.md"), QStringLiteral("root.md"), QStringLiteral("Folder 2/c.md")});
    ASSERT_EQ(choices.tags.size(), 30);
    EXPECT_EQ(choices.tags.first(), QStringLiteral("tag11"));
    // The name given for display replaces the key. It still sorts last, so the order ignores case;
    // otherwise the capital T would put it first.
    EXPECT_EQ(choices.tags.last(), QStringLiteral("Tag40"));
    // Top/Sub appears once for its two notes, its parent Top isn't offered by itself, and a note
    // at the root adds no folder.
    EXPECT_EQ(choices.folders, (QStringList{QStringLiteral("Folder 2"), QStringLiteral("Top/Sub")}));
}

TEST(QuickSwitcher, OnlyGroupsOfMoreThanFourOfferShowAllAndHeadersCountEveryMatch)
{
    QByteArray four;
    // Four matches is the largest group that is shown whole; the fifth line added below is what
    // brings in the button.
    for (int i = 0; i < 4; ++i)
        four += "alpha\n";
    QByteArray five = four + "alpha\n";
    Switcher s({{QStringLiteral("Four.md"), four}, {QStringLiteral("Five.md"), five}});
    s.answers = {hit(QStringLiteral("Four.md")), hit(QStringLiteral("Five.md"))};
    s.search(QStringLiteral("alpha"));
    s.key(Qt::Key_Return, Qt::ControlModifier);
    s.vault.harness.executor.runAll();
    flush();
    // Same form as headers(), but for the per-note headers of the all stage.
    const auto groupHeaders = [&s] {
        QStringList headers;
        for (const QuickSwitcherList::Entry &entry : s.view()->list()->entries())
            if (entry.kind == Kind::groupHeader)
                headers.append(entry.title + QLatin1Char('|') + entry.trailing);
        return headers;
    };
    ASSERT_EQ(groupHeaders(), (QStringList{QStringLiteral("Four|4 matches"), QStringLiteral("Five|5 matches")}));
    EXPECT_EQ(s.rowTitles(Kind::showAll), QStringList{QStringLiteral("Show all 5 matches")});
    // Four rows from each group. Expanding Five makes it 4 + 5 = 9, while the headers keep their
    // full counts.
    EXPECT_EQ(s.view()->deepRows().size(), 8);

    s.view()->expandGroup(QStringLiteral("Five.md"));
    EXPECT_EQ(groupHeaders(), (QStringList{QStringLiteral("Four|4 matches"), QStringLiteral("Five|5 matches")}));
    EXPECT_TRUE(s.rowTitles(Kind::showAll).isEmpty());
    EXPECT_EQ(s.view()->deepRows().size(), 9);
}

TEST(QuickSwitcher, TheListScrollsToFollowTheHighlight)
{
    QList<std::pair<QString, QByteArray>> files;
    // Two digits with a leading zero give Note 00 to Note 29, thirty different names.
    for (int i = 0; i < 30; ++i)
        files.append({QStringLiteral("Note %1.md").arg(i, 2, 10, QLatin1Char('0')), "text\n"});
    Switcher s(files);
    QScrollBar *bar = s.view()->scrollArea()->verticalScrollBar();
    ASSERT_EQ(s.view()->quickRows().size(), 30);
    ASSERT_GT(bar->maximum(), 0) << "30 rows overflow the list";
    // True only if the row lies wholly inside the viewport. A row number outside the list gives no
    // entry and so false, which also stops the loop below at the top.
    const auto rowShown = [&s, bar](int row) {
        const QuickSwitcherList::Entry *entry = s.view()->list()->rowEntry(row);
        const int viewport = s.view()->scrollArea()->viewport()->height();
        return entry && entry->y >= bar->value() && entry->y + entry->height <= bar->value() + viewport;
    };
    EXPECT_EQ(bar->value(), 0);

    // Up from the first row wraps to the last, which comes into view.
    s.key(Qt::Key_Up);
    EXPECT_EQ(s.view()->highlightedIndex(), 29);
    EXPECT_TRUE(rowShown(29));
    // Moving up within the view scrolls nothing; past its top edge scrolls the least that shows the row.
    const int atBottom = bar->value();
    s.key(Qt::Key_Up);
    EXPECT_EQ(bar->value(), atBottom);
    // Walks up until the next row would be cut off or out of sight; the one key after the loop is
    // the one that has to scroll.
    while (rowShown(s.view()->highlightedIndex() - 1))
        s.key(Qt::Key_Up);
    s.key(Qt::Key_Up);
    const int row = s.view()->highlightedIndex();
    EXPECT_TRUE(rowShown(row));
    // Scrolling the least means the row ends up exactly at the top edge of the view.
    EXPECT_EQ(bar->value(), s.view()->list()->rowEntry(row)->y);

    // Goes on down past row 29 until the highlight wraps to row 0, which makes the list jump back
    // up.
    s.key(Qt::Key_Down);
    while (s.view()->highlightedIndex() != 0)
        s.key(Qt::Key_Down);
    EXPECT_TRUE(rowShown(0));
    EXPECT_EQ(bar->value(), s.view()->list()->rowEntry(0)->y);
}

TEST(QuickSwitcher, RemovingTheOnlyChipOfAPathQueryEmptiesIt)
{
    Switcher s;
    s.answers = {hit(QStringLiteral("Work/Beta.md"))};
    s.search(QStringLiteral("path:Work"));
    ASSERT_EQ(s.view()->chipButtons().size(), 1);
    // The chip stands for the whole query here, so taking it away must leave an empty string, with
    // no stray blank that would count as a query.
    QTest::mouseClick(s.view()->chipButtons().first(), Qt::LeftButton);
    s.settle();
    EXPECT_EQ(s.store().overlayQuery(), QString());
    EXPECT_EQ(s.view()->field()->text(), QString());
    EXPECT_FALSE(s.view()->chipsRow()->isVisibleTo(s.view()));
    // The source would still answer with Beta, so an empty list shows that an empty query brings
    // in no text hits.
    EXPECT_TRUE(s.view()->textHits().isEmpty());
    // Back to the recent notes with the hint footer.
    EXPECT_EQ(s.rowTitles(Kind::titleRow).size(), 5);
    EXPECT_TRUE(s.headers().isEmpty());
    EXPECT_EQ(s.view()->footerTexts().first(), QStringLiteral("↑↓ move"));
}

TEST(QuickSwitcher, OpenInTabsTakesAtMostTenNotes)
{
    QList<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < 11; ++i)
        files.append({QStringLiteral("N%1.md").arg(i, 2, 10, QLatin1Char('0')), "#x\n"});
    // One case right at the limit and one a single note above it, where the tooltip has to say
    // that some are left out.
    const struct {
        int results;
        QString help;
    } cases[] = {{10, QStringLiteral("Open these 10 notes as tabs")}, {11, QStringLiteral("Open the first 10 of 11 notes as tabs")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.results);
        // A new window and vault for each case, so tabs opened in the first don't count in the
        // second.
        Switcher s(files);
        for (int i = 0; i < c.results; ++i)
            s.answers.append(hit(QStringLiteral("N%1.md").arg(i, 2, 10, QLatin1Char('0'))));
        // A filter alone lists the text hits in the order of `answers`, so N00 comes first and
        // N10, when present, is the eleventh.
        s.search(QStringLiteral("tag:x"));
        QAbstractButton *tabs = s.view()->footerButton(QStringLiteral("Open in tabs"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->toolTip(), c.help);
        QTest::mouseClick(tabs, Qt::LeftButton);
        flush();
        // Ten tabs in both cases. In the second one N10 is a result but falls past the limit.
        EXPECT_EQ(s.store().openTabs().size(), 10);
        EXPECT_FALSE(s.store().openTabs().contains(QStringLiteral("N10.md")));
        EXPECT_EQ(s.store().selectedNoteID(), std::optional<QString>(QStringLiteral("N00.md")));
    }
}
