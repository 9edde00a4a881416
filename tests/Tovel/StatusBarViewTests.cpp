/*
 * Checks the status bar from the parsing of reports to the laid-out row. Most tests build a real
 * store over a temporary vault, show a bar on it, then change the store, the preferences or the
 * clock, or post a report through the process-wide signals, and compare the bar's items or its
 * whole text line. Time and background work move only when a test advances the scheduler or runs
 * the executor, so states in between can be checked. A bar has to be shown to receive reports,
 * which is why the fixture shows it at once. The ring that draws goal progress is also checked
 * alone, down to its painted pixels.
 */
#include "Tovel/StatusBar/StatusBarReports.h"
#include "Tovel/StatusBar/StatusBarView.h"
#include "Tovel/StatusBar/StatusGoalButton.h"
#include "Tovel/StatusBar/StatusPlainButton.h"
#include "Tovel/Window/PaneChoice.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelEditorKit/WritingGoalRing.h"

#include "TovelTestSupport.h"
#include "common/StoreTestSupport.h"

#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString blockName = AppSignals::blockFormatChangedName;
const QString selectionName = AppSignals::selectionCountChangedName;
const QString vimName = AppSignals::vimModeChangedName;
const QString readabilityName = AppSignals::writingAidsReadabilityName;

// Goes through the shared AppSignals instance and takes effect before it returns, as the tests
// read the bar straight afterwards. Called without a payload it withdraws the earlier report of
// that name, for instance a selection.
void post(const QString &name, const QVariantMap &userInfo = {})
{
    AppSignals::instance().post(name, userInfo);
}

// Four letters a word and single spaces between them: n words are 5n - 1 characters, so 1200 words
// make 5999. A count of zero gives an empty text.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("word"));
    return list.join(QLatin1Char(' '));
}

// A board of two cards joined by one edge.
const char *twoCards = R"({"nodes": [
    {"id": "a", "type": "text", "text": "A", "x": 0, "y": 0, "width": 100, "height": 100},
    {"id": "b", "type": "text", "text": "B", "x": 200, "y": 0, "width": 100, "height": 100}],
  "edges": [{"id": "e", "fromNode": "a", "toNode": "b"}]})";

// Grouping as a reader in the United States sees it, so that the core's labels show separators.
class ScopedLocale {
public:
    ScopedLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale takes the current default. As a member it is initialized
    // before the constructor body runs, so it keeps the locale in force before the change, which
    // the destructor puts back.
    QLocale m_previous;
};

// A real store on a small vault in a temporary folder, and the bar over it.
struct BarFixture {
    // Member order matters. The locale is set before the store and the bar exist and restored
    // after they are gone, and the harness comes before the store and the path made from it.
    ScopedLocale locale;
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    std::unique_ptr<StatusBarView> bar;

    explicit BarFixture(const QList<std::pair<QString, QString>> &files = {})
    {
        // Makes the folder even without files, so that a vault of no notes can be opened. The
        // files have to be on disk before the reload below reads them.
        QDir().mkpath(root);
        for (const auto &[path, text] : files)
            writeVaultFile(root, path, text);
        store->resetPerVaultState();
        store->setVault(std::make_shared<Vault>(root));
        store->reloadNotes();
        harness.executor.runAll(); // the full-text refresh that a reload starts
        bar = std::make_unique<StatusBarView>(*store, harness.preferences);
        bar->resize(900, StatusBarView::barHeight);
        // A hidden bar misses reports, so posts made by the tests would have no effect without
        // this.
        bar->show();
    }
    // The bar refers to the store and the preferences, so it goes before any member is destroyed.
    ~BarFixture() { bar.reset(); }

    void select(const QString &id) { store->setSelectedNoteID(id); }
    // Asks whether the item would show if the bar did, so the answer does not depend on the bar
    // itself being on screen. An item inside a hidden container counts as hidden.
    bool shows(QWidget *item) const { return item->isVisibleTo(bar.get()); }
    // Everything the bar shows, left to right, as one line.
    QString line() const
    {
        QStringList parts;
        // The goal is represented by its inner label, which drops out by itself when the goal item
        // around it is hidden.
        const QList<QWidget *> items = {bar->vimItem(),          bar->noteCountItem(), bar->canvasSummaryItem(),
                                        bar->wordsItem(),        bar->charactersItem(), bar->readingTimeItem(),
                                        bar->goalItem()->label(), bar->sprintItem(),   bar->sprintButton(),
                                        bar->blockItem(),        bar->selectionItem(), bar->tagNoticeLabel()};
        for (QWidget *item : items) {
            if (!item->isVisibleTo(bar.get()))
                continue;
            // Labels give their text and buttons theirs in brackets. An item of another kind would
            // add nothing to the line.
            if (auto *label = qobject_cast<QLabel *>(item))
                parts.append(label->text());
            else if (auto *button = qobject_cast<QAbstractButton *>(item))
                parts.append(QLatin1Char('[') + button->text() + QLatin1Char(']'));
        }
        // Indexing is added from the constant and at the end, wherever its item sits in the bar.
        if (shows(bar->indexingItem()))
            parts.append(StatusBarText::indexing);
        return parts.join(QStringLiteral(" | "));
    }
};

} // namespace

TEST(StatusBarReports, PayloadsWithoutTheirKeyOrOfAnotherTypeGiveNothing)
{
    EXPECT_EQ(StatusBarReports::blockFormat({{"format", "heading2"}}), BlockFormat::heading2);
    EXPECT_EQ(StatusBarReports::blockFormat({{"format", "numberedList"}}), BlockFormat::numberedList);
    // The format name has to match exactly: a capital letter, a number or another key all give
    // nothing.
    for (const QVariantMap &payload : {QVariantMap{}, QVariantMap{{"format", "Heading2"}}, QVariantMap{{"format", 2}},
                                       QVariantMap{{"block", "heading2"}}})
        EXPECT_EQ(StatusBarReports::blockFormat(payload), std::nullopt) << payload.keys().join(',').toStdString();

    EXPECT_EQ(StatusBarReports::vimMode({{"label", "NORMAL"}}), QStringLiteral("NORMAL"));
    // A null value under the right key counts as missing.
    EXPECT_EQ(StatusBarReports::vimMode({{"label", QVariant()}}), std::nullopt);
    // An empty summary is still a summary. The comparison holds only for an optional that has a
    // value, so this differs from the nullopt below it.
    EXPECT_EQ(StatusBarReports::readabilitySummary({{"summary", ""}}), QString());
    EXPECT_EQ(StatusBarReports::readabilitySummary({{"summary", 7}}), std::nullopt);

    const SelectionCount five{5, 1234};
    EXPECT_EQ(StatusBarReports::selection({{"words", 5}, {"characters", 1234}}), five);
    EXPECT_EQ(StatusBarReports::selection({{"words", qint64(5)}, {"characters", qint64(1234)}}), five);
    // QVariant could convert "5", 12.5 and true to whole numbers, yet they are refused: the type
    // of the value is checked, not whether it can be converted. Both keys are needed as well.
    const QVariantMap broken[] = {{},
                                  {{"words", 5}},
                                  {{"words", "5"}, {"characters", 1234}},
                                  {{"words", 5}, {"characters", 12.5}},
                                  {{"words", true}, {"characters", 1234}}};
    for (const QVariantMap &payload : broken)
        EXPECT_EQ(StatusBarReports::selection(payload), std::nullopt);
}

TEST(StatusBarView, CountsNotesAndAnEmptyBodyWithoutReadingTime)
{
    {
        // Kept in its own scope so that this bar and its locale are gone before the next fixture
        // is built.
        BarFixture f;
        EXPECT_EQ(f.line(), QStringLiteral("0 notes"));
    }
    BarFixture f({{QStringLiteral("Empty.md"), QString()}});
    EXPECT_EQ(f.line(), QStringLiteral("1 note"));
    f.select(QStringLiteral("Empty.md"));
    EXPECT_EQ(f.line(), QStringLiteral("1 note | 0 words | 0 characters"));
    EXPECT_FALSE(f.shows(f.bar->readingTimeItem()));

    // Written past the store, so the new file counts only after the reload. The bar then follows
    // the store without a report.
    writeVaultFile(f.root, QStringLiteral("Second.md"), QStringLiteral("x"));
    f.store->reloadNotes();
    EXPECT_EQ(f.bar->noteCountItem()->text(), QStringLiteral("2 notes"));
}

// A note too large to open is shown as a notice, not in the editor: the bar counts nothing for it
// (counting it would hold the window), and a note just at the limit is still counted.
TEST(StatusBarView, ANoteTooLargeToOpenIsNotCounted)
{
    // Whole lines of 5000 characters fill the text as far as they go, and the rest, the limit
    // modulo 5000, is padded with x. That gives exactly the limit, and one more x goes past it.
    const QString line = QStringLiteral("word ").repeated(1000);
    QString atLimit = line.repeated(int(PaneChoice::openedNoteCharacterLimit / line.size()));
    atLimit += QString(PaneChoice::openedNoteCharacterLimit - atLimit.size(), QLatin1Char('x'));
    BarFixture f({{QStringLiteral("At.md"), atLimit}, {QStringLiteral("Past.md"), atLimit + QLatin1Char('x')}});
    f.select(QStringLiteral("Past.md"));
    // The large note is selected, yet the line holds nothing beyond the vault's own count.
    EXPECT_EQ(f.line(), QStringLiteral("2 notes"));
    f.select(QStringLiteral("At.md"));
    EXPECT_TRUE(f.shows(f.bar->wordsItem()));
    EXPECT_TRUE(f.bar->charactersItem()->text().startsWith(QStringLiteral("10"))) << qPrintable(f.bar->charactersItem()->text());
}

TEST(StatusBarView, FiguresArePlainDigitsWhileCoreLabelsAreGrouped)
{
    // 1,200 words and an emoji, which is no word and one character of several code points.
    const QString body = words(1200) + QStringLiteral(" 👨‍👩‍👧");
    // The front matter sets the goal and is not counted. The body has 5999 characters of words,
    // one space and one emoji, which makes 6001.
    BarFixture f({{QStringLiteral("Long.md"), QStringLiteral("---\nword-goal: 2000\n---\n") + body}});
    f.select(QStringLiteral("Long.md"));
    EXPECT_EQ(f.bar->wordsItem()->text(), QStringLiteral("1200 words"));
    EXPECT_EQ(f.bar->charactersItem()->text(), QStringLiteral("6001 characters"));
    // At the default speed of 238 words a minute 1200 words take about 5.04 minutes, which is
    // rounded up.
    EXPECT_EQ(f.bar->readingTimeItem()->text(), QStringLiteral("6 min read"));
    ASSERT_TRUE(f.shows(f.bar->goalItem()));
    EXPECT_EQ(f.bar->goalItem()->label()->text(), QStringLiteral("1,200 of 2,000 words"));
    EXPECT_EQ(f.bar->goalItem()->ring()->progress(), WritingGoalProgress(1200, 2000));
    EXPECT_EQ(f.bar->goalItem()->toolTip(), QStringLiteral("Writing goal. Click to change it or start a sprint."));

    post(selectionName, {{"words", 1500}, {"characters", 2345}});
    EXPECT_EQ(f.bar->selectionItem()->text(), QStringLiteral("1,500 words selected"));
    EXPECT_EQ(f.bar->selectionItem()->toolTip(), QStringLiteral("2,345 characters"));
    // One of each checks the singular forms in both the text and the help tag.
    post(selectionName, {{"words", 1}, {"characters", 1}});
    EXPECT_EQ(f.bar->selectionItem()->text(), QStringLiteral("1 word selected"));
    EXPECT_EQ(f.bar->selectionItem()->toolTip(), QStringLiteral("1 character"));
}

TEST(StatusBarView, CountsTheUnsavedDraftAtTheNextRefresh)
{
    BarFixture f({{QStringLiteral("Draft.md"), QStringLiteral("one two")}});
    f.select(QStringLiteral("Draft.md"));
    EXPECT_EQ(f.bar->wordsItem()->text(), QStringLiteral("2 words"));
    f.store->registerLiveDraft(QStringLiteral("one two three"), QStringLiteral("Draft.md"));
    EXPECT_EQ(f.bar->wordsItem()->text(), QStringLiteral("2 words")); // a draft alone is not observed
    // The report has nothing to do with words, but any refresh counts again and finds the draft's
    // three instead of the saved two.
    post(blockName, {{"format", "paragraph"}});
    EXPECT_EQ(f.bar->wordsItem()->text(), QStringLiteral("3 words"));
    EXPECT_EQ(f.bar->blockItem()->text(), BlockFormat(BlockFormat::paragraph).title());
}

TEST(StatusBarView, WordHelpTagFollowsTheWritingAidsSwitch)
{
    // The help tag needs both the switch turned on and a summary. A switch that was never set
    // counts as off.
    struct Case {
        std::optional<bool> aids;
        std::optional<QString> summary;
        QString help;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Grade 6"), QString()},
        {false, QStringLiteral("Grade 6"), QString()},
        {true, std::nullopt, QString()},
        {true, QStringLiteral("Grade 6"), QStringLiteral("Grade 6")},
    };
    for (const Case &c : cases) {
        BarFixture f({{QStringLiteral("A.md"), QStringLiteral("text")}});
        // Without a value the key stays unwritten, so the first case differs from an explicit
        // false.
        if (c.aids)
            f.harness.preferences.setValue(StatusBarView::writingAidsKey, *c.aids);
        f.select(QStringLiteral("A.md"));
        if (c.summary)
            post(readabilityName, {{"summary", *c.summary}});
        EXPECT_EQ(f.bar->wordsItem()->toolTip(), c.help) << c.aids.value_or(false) << c.summary.has_value();
    }

    // Switching the aids on later shows the summary that arrived while they were off.
    BarFixture f({{QStringLiteral("A.md"), QStringLiteral("text")}});
    f.select(QStringLiteral("A.md"));
    post(readabilityName, {{"summary", "Grade 6"}});
    // The bar follows the preference by itself: no report is posted between this line and the
    // check.
    f.harness.preferences.setValue(StatusBarView::writingAidsKey, true);
    EXPECT_EQ(f.bar->wordsItem()->toolTip(), QStringLiteral("Grade 6"));
    // A summary of the wrong type does not leave the old one standing but clears it.
    post(readabilityName, {{"summary", 3}});
    EXPECT_EQ(f.bar->wordsItem()->toolTip(), QString());
}

TEST(StatusBarView, ReadingSpeedOfZeroOrLessStillGivesAReadingTime)
{
    // The help tag shows the stored speed as it is, even 0 or -40, while the calculation uses the
    // default in their place, which also avoids dividing by zero.
    const std::pair<std::optional<qint64>, QString> cases[] = {
        {std::nullopt, QStringLiteral("238")},
        {0, QStringLiteral("0")},
        {-40, QStringLiteral("-40")},
        {5000, QStringLiteral("5000")},
    };
    for (const auto &[speed, shown] : cases) {
        BarFixture f({{QStringLiteral("A.md"), words(476)}});
        if (speed)
            f.harness.preferences.setValue(StatusBarView::readingSpeedKey, *speed);
        f.select(QStringLiteral("A.md"));
        ASSERT_TRUE(f.shows(f.bar->readingTimeItem())) << shown.toStdString();
        EXPECT_EQ(f.bar->readingTimeItem()->toolTip(),
                  QStringLiteral("At %1 words a minute. Change the speed in Settings > Writing.").arg(shown));
        // 476 words: 2 minutes at the default speed, which 0 and below fall back to.
        const bool fallsBack = !speed || *speed <= 0;
        // One comparison checks both directions: the fallback cases must read 2 minutes, and 5000
        // words a minute must not.
        EXPECT_EQ(f.bar->readingTimeItem()->text() == QStringLiteral("2 min read"), fallsBack) << shown.toStdString();
    }
}

TEST(StatusBarView, SelectionTakesThePlaceOfTheStatisticsAtTheRightEdge)
{
    BarFixture f({{QStringLiteral("A.md"), QStringLiteral("alpha beta")},
                  {QStringLiteral("Board.canvas"), QString::fromUtf8(twoCards)},
                  {QStringLiteral("Broken.canvas"), QStringLiteral("{not json")}});
    // Posted before a note is selected. The bar remembers the count and shows it as soon as a note
    // is chosen, without a second report.
    post(selectionName, {{"words", 2}, {"characters", 10}});
    EXPECT_EQ(f.line(), QStringLiteral("3 notes")); // no note selected: the remembered count stays out

    f.select(QStringLiteral("A.md"));
    EXPECT_EQ(f.line(), QStringLiteral("3 notes | 2 words selected"));
    // Runs the pending layout now, as the position read below would otherwise be out of date.
    f.bar->layout()->activate();
    QWidget *selection = f.bar->selectionItem();
    const int rightEdge = selection->mapTo(f.bar.get(), QPoint(selection->width(), 0)).x();
    // The bar is 900 wide, so the selection has to end at 888, give or take one pixel for
    // rounding.
    EXPECT_NEAR(rightEdge, f.bar->width() - 12, 1);

    // An empty payload ends the selection, and the note's own statistics come back.
    post(selectionName);
    EXPECT_EQ(f.line(), QStringLiteral("3 notes | 2 words | 10 characters | under a minute"));

    post(selectionName, {{"words", 2}, {"characters", 10}});
    // A board shows its summary in place of both the statistics and the selection. The selection
    // is still remembered, as the next note shows.
    f.select(QStringLiteral("Board.canvas"));
    EXPECT_EQ(f.line(), QStringLiteral("3 notes | 2 cards · 1 edges · 0 groups"));

    // A board that does not parse is counted like a text note (its body is empty).
    f.select(QStringLiteral("Broken.canvas"));
    EXPECT_EQ(f.line(), QStringLiteral("3 notes | 2 words selected"));
    // Words given as text make the payload invalid, which drops the remembered selection, and the
    // empty body is counted instead.
    post(selectionName, {{"words", "2"}});
    EXPECT_EQ(f.line(), QStringLiteral("3 notes | 0 words | 0 characters"));
}

TEST(StatusBarView, VimModeAndBlockFormatFollowTheirReports)
{
    BarFixture f({{QStringLiteral("A.md"), QStringLiteral("x")}});
    f.select(QStringLiteral("A.md"));
    post(vimName, {{"label", "NORMAL"}});
    post(blockName, {{"format", "heading1"}});
    EXPECT_EQ(f.line(), QStringLiteral("NORMAL | 1 note | 1 word | 1 character | under a minute | Heading 1"));
    EXPECT_EQ(f.bar->vimItem()->accessibleName(), QStringLiteral("Vim mode: normal"));
    EXPECT_GE(f.bar->vimItem()->font().weight(), QFont::DemiBold);

    // A payload that is no map at all counts as an empty one.
    AppSignals::instance().post(vimName, QStringLiteral("NORMAL"));
    // An unknown format name clears the block item rather than leaving Heading 1 in place.
    post(blockName, {{"format", "heading9"}});
    EXPECT_EQ(f.line(), QStringLiteral("1 note | 1 word | 1 character | under a minute"));
}

TEST(StatusBarView, TagRenameNoticeClearsSixSecondsAfterTheLatestCount)
{
    BarFixture f;
    f.store->setLastTagRenameCount(1);
    EXPECT_EQ(f.line(), QStringLiteral("0 notes | renamed in 1 note"));
    f.harness.scheduler.advance(4000);
    // Zero is still a count and keeps the notice up; only an unset value means no notice. Setting
    // it 4 seconds in starts the wait again, so the notice now ends at 10 seconds instead of 6.
    f.store->setLastTagRenameCount(0);
    EXPECT_EQ(f.bar->tagNoticeLabel()->text(), QStringLiteral("renamed in 0 notes"));
    // Now at 9.999 seconds, well past the 6 seconds of the first count. The notice is still there
    // only if the first wait was cancelled.
    f.harness.scheduler.advance(5999);
    EXPECT_EQ(f.store->lastTagRenameCount(), 0);
    EXPECT_TRUE(f.shows(f.bar->tagNoticeItem()));
    f.harness.scheduler.advance(1);
    EXPECT_EQ(f.store->lastTagRenameCount(), std::nullopt);
    EXPECT_FALSE(f.shows(f.bar->tagNoticeItem()));

    // Going away cancels the wait without touching the store; coming back starts a new one.
    f.store->setLastTagRenameCount(7);
    f.bar->hide();
    // Longer than the whole wait, so a timer left running would have cleared the count by now.
    f.harness.scheduler.advance(10000);
    EXPECT_EQ(f.store->lastTagRenameCount(), 7);
    f.bar->show();
    // The new wait is a full six seconds from the moment of showing, whatever had passed before
    // the bar was hidden.
    f.harness.scheduler.advance(5999);
    EXPECT_EQ(f.store->lastTagRenameCount(), 7);
    f.harness.scheduler.advance(1);
    EXPECT_EQ(f.store->lastTagRenameCount(), std::nullopt);
}

TEST(StatusBarView, SprintTicksEverySecondAndItsButtonIsDecidedAtRefresh)
{
    BarFixture f({{QStringLiteral("A.md"), QStringLiteral("one two")}});
    f.select(QStringLiteral("A.md"));
    // Starts at the harness clock, the same one the scheduler moves, so the expected labels can be
    // worked out from its current time.
    f.store->setSprint(WritingSprint(f.harness.clock.now(), 1, 0, 0));
    EXPECT_EQ(f.bar->sprintItem()->text(), f.store->sprint()->label(2, f.harness.clock.now()));
    EXPECT_EQ(f.bar->sprintButton()->text(), QStringLiteral("End Sprint"));

    f.store->registerLiveDraft(QStringLiteral("one two three"), QStringLiteral("A.md"));
    // One tick. The sprint label counts the live draft, three words now, although the words item
    // still shows the two of the last refresh.
    f.harness.scheduler.advance(1000);
    EXPECT_EQ(f.bar->sprintItem()->text(), f.store->sprint()->label(3, f.harness.clock.now()));
    EXPECT_EQ(f.bar->wordsItem()->text(), QStringLiteral("2 words")); // the tick redraws only the sprint

    // Now 61 seconds in, the sprint is over. The tick changes the label, but the button keeps its
    // text until something refreshes the whole bar.
    f.harness.scheduler.advance(60000);
    EXPECT_TRUE(f.bar->sprintItem()->text().startsWith(QStringLiteral("Sprint over: ")));
    EXPECT_EQ(f.bar->sprintButton()->text(), QStringLiteral("End Sprint"));
    // An empty Vim report is enough to cause that refresh.
    post(vimName);
    EXPECT_EQ(f.bar->sprintButton()->text(), QStringLiteral("Done"));

    QTest::mouseClick(f.bar->sprintButton(), Qt::LeftButton);
    EXPECT_EQ(f.store->sprint(), std::nullopt);
    EXPECT_FALSE(f.shows(f.bar->sprintItem()));
    EXPECT_FALSE(f.shows(f.bar->sprintButton()));
    EXPECT_EQ(f.harness.scheduler.pendingCount(), 0); // the timeline went with the sprint
}

TEST(StatusBarView, GoalButtonAsksForTheSelectedNotesGoal)
{
    // Four words against a goal of three: the goal is already passed and the button still shows.
    // The other note sets no goal, so its button stays hidden.
    BarFixture f({{QStringLiteral("Goal.md"), QStringLiteral("---\nword-goal: 3\n---\na b c d")},
                  {QStringLiteral("Plain.md"), QStringLiteral("a")}});
    f.select(QStringLiteral("Plain.md"));
    EXPECT_FALSE(f.shows(f.bar->goalItem()));
    f.select(QStringLiteral("Goal.md"));
    ASSERT_TRUE(f.shows(f.bar->goalItem()));
    EXPECT_EQ(f.bar->goalItem()->label()->text(), WritingGoalProgress(4, 3).label());
    // The ring is part of the hit area.
    QTest::mouseClick(f.bar->goalItem(), Qt::LeftButton, {}, f.bar->goalItem()->ring()->geometry().center());
    // The click changes no goal by itself. It leaves a request in the store that names the
    // selected note.
    EXPECT_EQ(f.store->writingGoalPrompt(), VaultStore::WritingGoalPrompt::note(QStringLiteral("Goal.md")));
}

TEST(StatusBarView, ShowsIndexingWhileTheIndexIsBuilt)
{
    BarFixture f({{QStringLiteral("A.md"), QStringLiteral("x")}});
    // The work waits in the harness executor until runAll, which keeps the state in between open
    // to checks.
    f.store->rebuildDerivedIndexesInBackground();
    ASSERT_TRUE(f.store->isIndexing());
    EXPECT_TRUE(f.shows(f.bar->indexingItem()));
    f.harness.executor.runAll();
    EXPECT_FALSE(f.store->isIndexing());
    EXPECT_FALSE(f.shows(f.bar->indexingItem()));
}

TEST(StatusBarView, AHiddenBarForgetsAndMissesReports)
{
    BarFixture f({{QStringLiteral("A.md"), QStringLiteral("x")}});
    f.select(QStringLiteral("A.md"));
    post(vimName, {{"label", "INSERT"}});
    post(blockName, {{"format", "quote"}});
    // Hiding drops the Vim mode and block format already received, and the selection posted next
    // is missed rather than queued, so the bar comes back with the note's figures alone.
    f.bar->hide();
    post(selectionName, {{"words", 1}, {"characters", 1}});
    f.bar->show();
    EXPECT_EQ(f.line(), QStringLiteral("1 note | 1 word | 1 character | under a minute"));
}

TEST(WritingGoalRing, StrokeFractionAndColour)
{
    // The widths fit a seventh of the size with a lower limit of 1.5: 28 gives 4, while 7 would
    // give 1 and 3 even less.
    EXPECT_DOUBLE_EQ(WritingGoalRing::lineWidth(7), 1.5);
    EXPECT_DOUBLE_EQ(WritingGoalRing::lineWidth(28), 4);
    EXPECT_DOUBLE_EQ(WritingGoalRing::lineWidth(3), 1.5);

    const QColor track(Qt::gray), fill(Qt::blue), reached(Qt::green);
    struct Case {
        WritingGoalProgress progress;
        double fraction;
        QColor arc;
    };
    // A goal of zero gives an empty ring instead of a division by zero. Above the goal the
    // fraction stops at 1, and the colour changes at exactly 100 of 100, not at 99.
    const Case cases[] = {
        {{50, 0}, 0, fill},
        {{150, 100}, 1, reached},
        {{99, 100}, 0.99, fill},
        {{100, 100}, 1, reached},
    };
    for (const Case &c : cases) {
        WritingGoalRing ring(c.progress, 28, track, fill, reached);
        EXPECT_DOUBLE_EQ(WritingGoalRing::fraction(c.progress), c.fraction);
        EXPECT_EQ(ring.arcColor().resolved(), c.arc);
        EXPECT_EQ(ring.accessibleDescription(), c.progress.label());
    }

    // Drawn: a quarter of the goal fills the ring from twelve to three o'clock.
    WritingGoalRing ring({25, 100}, 28, track, fill, reached);
    // At size 28 the stroke is 4 wide, so the ring lies between 10 and 14 pixels from the centre.
    // Both points sampled below are about 13 away, one inside the first quarter and one outside
    // it. The tolerance of 40 allows for smoothed edges.
    const QImage image = paintedImage(ring);
    const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    EXPECT_TRUE(near(at(20, 2), fill, 40)) << rgba(at(20, 2)).toStdString(); // upper right
    EXPECT_TRUE(near(at(8, 25), track, 40)) << rgba(at(8, 25)).toStdString(); // lower left
    EXPECT_EQ(ring.accessibleName(), QStringLiteral("Writing goal"));
}

TEST(StatusBarView, ItemsSitInOneRowWithoutOverlap)
{
    // Turns on every item that can show together for a text note. The selection is left out
    // because it would replace the statistics, and the board summary because it belongs to boards.
    BarFixture f({{QStringLiteral("Goal.md"), QStringLiteral("---\nword-goal: 500\n---\n") + words(120)}});
    f.harness.preferences.setValue(StatusBarView::writingAidsKey, true);
    f.select(QStringLiteral("Goal.md"));
    post(vimName, {{"label", "NORMAL"}});
    post(blockName, {{"format", "heading2"}});
    f.store->setSprint(WritingSprint(f.harness.clock.now(), 25, 300, 100));
    f.store->setLastTagRenameCount(3);
    // Left unfinished on purpose, so that the indexing item stays visible while the row is
    // measured.
    f.store->rebuildDerivedIndexesInBackground();
    f.bar->resize(1300, StatusBarView::barHeight);
    QCoreApplication::processEvents(); // the nested rows lay out on posted requests

    const QImage image = f.bar->grab().toImage();
    // Saves a picture of the bar when the variable names a file. Nothing checked below depends on
    // it.
    if (const QByteArray path = qgetenv("TOVEL_STATUS_BAR_PNG"); !path.isEmpty())
        image.save(QString::fromLocal8Bit(path));

    // Holds the rectangles of the items already visited. Each new one is compared with those
    // before it, so the 11 items are checked in all 55 pairs.
    QList<QRect> boxes;
    const QList<QWidget *> items = {f.bar->vimItem(),   f.bar->noteCountItem(), f.bar->wordsItem(),
                                    f.bar->charactersItem(), f.bar->readingTimeItem(), f.bar->goalItem(),
                                    f.bar->sprintItem(), f.bar->sprintButton(), f.bar->blockItem(),
                                    f.bar->indexingItem(), f.bar->tagNoticeItem()};
    for (QWidget *item : items) {
        ASSERT_TRUE(f.shows(item)) << item->metaObject()->className();
        // Items sit in nested rows, so their own positions are not comparable until mapped into
        // the bar's coordinates.
        const QRect box(item->mapTo(f.bar.get(), QPoint()), item->size());
        EXPECT_TRUE(f.bar->rect().contains(box)) << f.line().toStdString();
        // An item narrower than its hint would have its text cut, which could hide a lack of room
        // that the overlap check does not see.
        EXPECT_GE(box.width(), item->sizeHint().width()) << item->metaObject()->className();
        for (const QRect &other : boxes)
            EXPECT_FALSE(box.intersects(other)) << f.line().toStdString();
        boxes.append(box);
    }
    // Finishes the index work started above before the fixture and its store are taken down.
    f.harness.executor.runAll();
}
