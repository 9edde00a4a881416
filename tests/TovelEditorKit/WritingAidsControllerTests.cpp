/*
 * Checks when WritingAidsController analyses a text, what it marks and paints, and when it throws
 * results away. Each test builds a host around a text view, whose edits and selection changes
 * reach the controller as in the editor. A change starts a pause on a virtual clock; once it is
 * over, the analysis is queued as background work and its result is handed back through the main
 * queue. Most tests step clock and queues by hand, so they can edit, switch settings or release
 * the controller between any two stages. Painted words are read from the view's layout, analysed
 * marks from the controller.
 */
#include "WritingAidsFixture.h"

#include "TovelCore/Support/CheckedLineLength.h"

#include <QThread>

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

namespace {

TEST(WritingAidsController, AnalysesOnceAfterThePauseAndDropsOvertakenResults)
{
    const QString text = QStringLiteral("It is good.\n\nEnd");
    WritingAidsHost host(text);
    host.settle();
    // The first analysis was recorded too and would otherwise count towards what follows.
    host.analysedBlocks.clear();
    host.readabilities.clear();

    host.type(QStringLiteral(" very"), TextRange(5, 0));
    host.scheduler.advance(200);
    host.type(QStringLiteral(" really"), TextRange(10, 0));
    // By now 499 ms have passed since the first edit but only 299 since the second, so each edit
    // starts the pause anew. The next millisecond completes 300 and queues one analysis for both
    // edits.
    host.scheduler.advance(299);
    EXPECT_EQ(host.executor.pendingBackground(), 0);
    host.scheduler.advance(1);
    EXPECT_EQ(host.executor.pendingBackground(), 1);

    // A further edit before the result comes back: that result is not applied.
    host.executor.runBackground();
    // The result is computed but not yet delivered, and it belongs to a text that this edit has
    // just changed.
    host.type(QStringLiteral("!"), TextRange(host.view->string().size(), 0));
    host.executor.runMain();
    EXPECT_TRUE(host.aids->marks().isEmpty());
    EXPECT_TRUE(host.readabilities.isEmpty());
    EXPECT_TRUE(host.aids->isStale());

    host.settle();
    // One report, from the new analysis; the overtaken one never got through.
    ASSERT_EQ(host.readabilities.size(), 1);
    EXPECT_FALSE(host.aids->isStale());
    // The sentence holding the caret is not painted, so the caret moves to the last paragraph
    // before the painted words are read.
    host.select(host.view->string().size());
    EXPECT_EQ(host.markedWords(), (QStringList{"very", "really"}));
}

TEST(WritingAidsController, TypingUnpaintsTheCaretParagraphAtOnceAndTheRestAtTheResult)
{
    const QString text = QStringLiteral("It is very good.\nStill here.\n\nWe utilize it.\n\nEnd");
    WritingAidsHost host(text);
    host.settle();
    ASSERT_EQ(host.markedWords(), (QStringList{"very", "utilize"}));

    const qsizetype second = text.indexOf(u"We");
    host.type(QStringLiteral("So "), TextRange(second, 0));
    // No time has passed yet: the edited paragraph has lost its mark, while the other keeps the
    // one from the last result.
    EXPECT_EQ(host.markedWords(), QStringList{"very"});
    host.settle();
    host.select(host.view->string().size());
    EXPECT_EQ(host.markedWords(), (QStringList{"very", "utilize"}));
    // "utilize" stood 3 units after "We" and moved by the 3 units of "So ", hence 6.
    EXPECT_EQ(host.aids->marks()[1].range, TextRange(second + 6, 7));
}

TEST(WritingAidsController, TheMasterSwitchClearsAndRestarts)
{
    const QString text = QStringLiteral("It is very good. Long words here.\n\nEnd");
    WritingAidsHost host(text);
    // With rhythm on there are tints as well as word marks, so switching off has both to clear.
    host.defaults.setValue(WritingAidsSettings::tovel().rhythmKey(), true);
    host.settle();
    ASSERT_TRUE(host.anythingPainted());
    ASSERT_TRUE(host.aids->readability());

    host.readabilities.clear();
    host.defaults.setValue(WritingAidsSettings::tovel().enabledKey(), false);
    // Holds straight after the setting changes, with neither clock nor queues advanced.
    EXPECT_FALSE(host.anythingPainted());
    EXPECT_TRUE(host.aids->marks().isEmpty());
    EXPECT_TRUE(host.aids->sentences().isEmpty());
    EXPECT_EQ(host.aids->readability(), std::nullopt);
    // Exactly one report, and an empty one, so that whoever shows the summary can remove it.
    EXPECT_EQ(host.readabilities, (QList<std::optional<QString>>{std::nullopt}));

    host.defaults.setValue(WritingAidsSettings::tovel().enabledKey(), true);
    host.scheduler.runDue(); // at once: no waiting on the clock
    EXPECT_EQ(host.executor.pendingBackground(), 1);
    host.executor.runAll();
    EXPECT_EQ(host.markedWords(), QStringList{"very"});
}

TEST(WritingAidsController, RhythmRepaintsWhileCategoriesAndPatternsReanalyseFromScratch)
{
    const QString text = QStringLiteral("It is very good.\n\nWe utilize it.\n\nEnd");
    WritingAidsHost host(text);
    host.settle();
    host.analysedBlocks.clear();

    host.defaults.setValue(WritingAidsSettings::tovel().rhythmKey(), true);
    host.scheduler.advance(1000);
    // Even after a full second nothing is queued: the tints come from the analysis already there.
    EXPECT_EQ(host.executor.pendingBackground(), 0);
    EXPECT_NE(host.tintBox(0), nullptr);

    const struct {
        const char *name;
        QString key;
        QVariant value;
        QStringList marked;
    } cases[] = {
        {"category", WritingAidsSettings::tovel().key(WritingAidCategory::filler), false, {"utilize"}},
        {"patterns", WritingAidsSettings::tovel().customPatternsKey(), QStringLiteral("good"), {"good", "utilize"}},
    };
    // The settings add up over the loop. Fillers are still off in the second case, which is why
    // "very" is missing there and only "good" joins "utilize".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        host.analysedBlocks.clear();
        host.defaults.setValue(c.key, c.value);
        host.settle();
        // Every block again, the unchanged ones too: the cache went with the old options.
        EXPECT_EQ(host.analysedBlocks, (QStringList{"It is very good.", "We utilize it.", "End"}));
        EXPECT_EQ(host.markedWords(), c.marked);
    }
}

TEST(WritingAidsController, TheLengthLimitIsTwoMillionUnits)
{
    QString text = QStringLiteral("It is very good.");
    // Empty lines: a line past the checked length would go unanalysed on its own account.
    text += QString(WritingAidsController::maximumLength - text.size(), u'\n');
    WritingAidsHost host(text, true, 0);
    host.select(text.size());
    host.settle();
    // The text is exactly at the limit here and still analysed.
    EXPECT_EQ(host.aids->marks().size(), 1);
    EXPECT_TRUE(host.aids->readability());

    host.type(QStringLiteral("x"), TextRange(text.size(), 0));
    // A single unit more switches the aids off and drops the results at once, before any pause.
    EXPECT_FALSE(host.aids->isActive());
    EXPECT_TRUE(host.aids->marks().isEmpty());
    EXPECT_EQ(host.aids->readability(), std::nullopt);
    // Running everything that might be due must not bring an analysis back.
    host.settle();
    EXPECT_TRUE(host.aids->marks().isEmpty());
}

// A paragraph holding a line past the checked length is not analysed; the note's other
// paragraphs are, and a line at the length exactly still is.
TEST(WritingAidsController, LinesPastTheCheckedLengthAreNotAnalysed)
{
    // Repeats a sentence containing "very" and cuts it to the exact length, so an analysed line is
    // sure to carry marks.
    const auto lineOf = [](qsizetype length) {
        QString line;
        while (line.size() < length)
            line += QStringLiteral("It is very long. ");
        return line.left(length);
    };
    const QString text = QStringLiteral("It is very good.\n\n") + lineOf(CheckedLineLength::limit + 1) + QStringLiteral("\n\n")
        + lineOf(CheckedLineLength::limit) + QStringLiteral("\n\nEnd");
    WritingAidsHost host(text, true, text.size());
    host.settle();
    // The first break plus the empty line lead to the start of the overlong line.
    const qsizetype longStart = text.indexOf(u'\n') + 2;
    // The overlong line has limit + 1 units and two breaks follow it, which makes limit + 3.
    const qsizetype atLimitStart = longStart + CheckedLineLength::limit + 3;
    bool inFirst = false;
    bool inLong = false;
    bool atLimit = false;
    // Sorts the marks by the paragraph they start in; the overlong line ends 2 units before
    // atLimitStart, where its breaks begin.
    for (const WritingAidMark &mark : host.aids->marks()) {
        inFirst = inFirst || mark.range.location < longStart;
        inLong = inLong || (mark.range.location >= longStart && mark.range.location < atLimitStart - 2);
        atLimit = atLimit || mark.range.location >= atLimitStart;
    }
    EXPECT_TRUE(inFirst);
    EXPECT_FALSE(inLong) << "the line past the checked length was analysed";
    EXPECT_TRUE(atLimit);
}

TEST(WritingAidsController, TheCaretHidesOnlyItsOwnSentence)
{
    const QString text = QStringLiteral("One is very good. Two is very fine. Three is very bad.\n\nEnd");
    const qsizetype one = text.indexOf(u"very");
    const qsizetype two = text.indexOf(u"very", one + 1);
    const qsizetype three = text.indexOf(u"very", two + 1);
    WritingAidsHost host(text, true, 2);
    host.settle();
    EXPECT_EQ(host.wordBox(one), nullptr);
    // Kept to compare by pointer later: the same box means that the mark was not painted again.
    const auto threeBefore = host.wordBox(three);
    ASSERT_NE(threeBefore, nullptr);

    host.select(two + 1);
    EXPECT_NE(host.wordBox(one), nullptr);
    EXPECT_EQ(host.wordBox(two), nullptr);
    EXPECT_EQ(host.wordBox(three), threeBefore); // neither left nor entered: untouched

    const auto oneBefore = host.wordBox(one);
    // Still inside the second sentence, on "fine", so nothing has to be repainted.
    host.select(two + 6);
    EXPECT_EQ(host.wordBox(one), oneBefore);
    EXPECT_EQ(host.wordBox(two), nullptr);

    host.select(text.size());
    EXPECT_NE(host.wordBox(two), nullptr);
}

TEST(WritingAidsController, AnEmptyTextHasNothing)
{
    WritingAidsHost host{QString()};
    host.settle();
    EXPECT_TRUE(host.aids->marks().isEmpty());
    EXPECT_TRUE(host.aids->sentences().isEmpty());
    // An empty text does have a readability, with counts of zero. Only switched-off or inactive
    // aids have none.
    ASSERT_TRUE(host.aids->readability());
    EXPECT_EQ(host.aids->readability()->wordCount, 0);
    EXPECT_EQ(host.aids->readability()->sentenceCount, 0);
    EXPECT_FALSE(host.aids->isStale());
}

TEST(WritingAidsController, AnEditReanalysesOnlyItsBlockWhereverTheOthersMoved)
{
    QString text;
    // The number makes each paragraph's text different, so the first run analyses all 40 of them
    // and the "End".
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Paragraph %1 is very plain.\n\n").arg(i);
    text += QStringLiteral("End");
    WritingAidsHost host(text);
    host.settle();
    ASSERT_EQ(host.analysedBlocks.size(), 41);
    ASSERT_EQ(host.aids->marks().size(), 40);

    host.analysedBlocks.clear();
    host.type(QStringLiteral("Now "), TextRange(0, 0));
    host.settle();
    // The other paragraphs moved by 4 units but kept their text, so their earlier analysis is used
    // again.
    EXPECT_EQ(host.analysedBlocks, QStringList{"Now Paragraph 0 is very plain."});
    const QString now = host.view->string();
    ASSERT_EQ(host.aids->marks().size(), 40);
    // The reused marks have to move along with their paragraphs; a range left at its old place
    // would cut out other text than "very".
    for (const WritingAidMark &mark : host.aids->marks())
        EXPECT_EQ(mark.range.of(now), QStringLiteral("very"));
}

TEST(WritingAidsController, AControllerGoneMidAnalysisIsNotCalledBack)
{
    WritingAidsHost host(QStringLiteral("It is very good.\n\nEnd"));
    bool called = false;
    host.aids->onReadability = [&called](const std::optional<QString> &) { called = true; };
    host.scheduler.advance(1000);
    ASSERT_EQ(host.executor.pendingBackground(), 1);
    host.analysedBlocks.clear();
    // The analysis is queued but has not begun. When the queue runs it, it must notice that the
    // controller is gone and analyse no block at all.
    host.release();
    host.executor.runAll();
    EXPECT_FALSE(called);
    EXPECT_TRUE(host.analysedBlocks.isEmpty());
    EXPECT_FALSE(host.anythingPainted());

    // Gone after its result was posted: the posted result is dropped.
    WritingAidsHost second(QStringLiteral("It is very good.\n\nEnd"));
    second.aids->onReadability = [&called](const std::optional<QString> &) { called = true; };
    second.scheduler.advance(1000);
    second.executor.runBackground();
    // The background part is over, and only the delivery to the main queue is left when the
    // controller goes.
    ASSERT_EQ(second.executor.pendingMain(), 1);
    second.release();
    second.executor.runMain();
    EXPECT_FALSE(called);
}

TEST(WritingAidsController, RealWorkerAnalysesOffTheMainThread)
{
    WritingAidsHost host(QStringLiteral("It is very good.\n\nEnd"));
    // Without the manual executor the analysis runs on a real worker thread; the pause still
    // follows the virtual clock.
    host.aids->setExecutor(nullptr);
    // Shared with the analyser by value, so a worker that is still running after the release has
    // something valid to write to.
    auto analysedOn = std::make_shared<std::atomic<Qt::HANDLE>>(nullptr);
    // Also replaces the host's own analyser, which appends to a plain list in the host and must
    // not be called from another thread.
    host.aids->setBlockAnalyser([analysedOn](const QString &block, const QList<TextRange> &excluded,
                                             const QList<TextRange> &lengthExcluded, const WritingAidsOptions &options,
                                      WritingAids::PatternBudget &budget) {
        *analysedOn = QThread::currentThreadId();
        return WritingAids::Engine(options, writingAidsTestLists()).run(WritingAids::masked(block, excluded), lengthExcluded, &budget);
    });
    host.scheduler.advance(1000);
    // Waiting this way keeps the event loop running, which the worker needs to hand its result
    // back to the main thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.aids->marks().isEmpty(); }, 5000));
    EXPECT_NE(analysedOn->load(), QThread::currentThreadId());
    EXPECT_EQ(host.markedWords(), QStringList{"very"});

    // Released while its worker still has work: neither waits for it nor crashes.
    host.type(QStringLiteral(" "), TextRange(0, 0));
    host.scheduler.advance(1000);
    host.release();
    // Gives the remaining work time to finish and deliver while the test is still there to notice
    // a crash.
    QTest::qWait(50);
}

// The user's patterns share one time budget over the whole note: a slow pattern spends it in the
// first paragraph it reaches rather than once in every paragraph (2,000 paragraphs would take
// 50 s), and a later run goes on from the paragraphs the earlier one searched.
TEST(WritingAidsController, OneSlowPatternSpendsOneBudgetForTheWholeNote)
{
    // Backtracks through every way of splitting the run of a's, at each of them, before failing
    // for want of a "b".
    const QString slow = QStringLiteral("/zz|(a+)+b/");
    // Paragraphs differ, so that none reuses another's analysis.
    QString note;
    // Every paragraph begins with "zz", which matches at once, followed by the run of a's on which
    // the search gets stuck. The number of custom marks thus tells how many paragraphs the pattern
    // reached.
    for (int i = 0; i < 200; ++i)
        note += QStringLiteral("zz %1 ").arg(i) + QString(32, u'a') + QStringLiteral("\n\n");
    WritingAidsHost host(note + QStringLiteral("End"), true, 0);
    host.settle();
    const auto customMarks = [&] {
        return std::count_if(host.aids->marks().cbegin(), host.aids->marks().cend(),
                             [](const WritingAidMark &mark) { return mark.category == WritingAidCategory::custom; });
    };
    // Without a pattern there are none, so the later counts come from the slow one alone.
    ASSERT_EQ(customMarks(), 0);

    host.defaults.setValue(WritingAidsSettings::tovel().customPatternsKey(), slow);
    host.settle();
    EXPECT_EQ(customMarks(), 1) << "the pattern had time in more than the first paragraph";

    // Changes only the last paragraph, enough to start another run. The first paragraph keeps its
    // mark and the second gains one, making two.
    host.type(QStringLiteral("."), TextRange(host.view->string().size(), 0));
    host.settle();
    EXPECT_EQ(customMarks(), 2) << "the next run did not go on to the next paragraph";
}

// Each run makes every older one pointless: a run still waiting behind the worker gives up
// rather than analyse a text that has changed since.
TEST(WritingAidsController, ANewerRunStopsAnOlderOne)
{
    WritingAidsHost host(QStringLiteral("It is very good.\n\nIt is really fine.\n\nEnd"), true, 0);
    host.scheduler.advance(1000);
    ASSERT_EQ(host.executor.pendingBackground(), 1);
    host.type(QStringLiteral("Truly "), TextRange(0, 0));
    host.scheduler.advance(1000);
    // The older run is still queued in front of the newer one, as nothing has been executed yet.
    ASSERT_EQ(host.executor.pendingBackground(), 2);

    host.executor.runAll();
    // Had the older run gone on, "It is very good." without "Truly" would be in the list as well.
    EXPECT_EQ(host.analysedBlocks, (QStringList{"Truly It is very good.", "It is really fine.", "End"}));
    host.select(host.view->string().size());
    EXPECT_EQ(host.markedWords(), (QStringList{"very", "really"}));
}

} // namespace
