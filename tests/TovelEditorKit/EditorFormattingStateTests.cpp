/*
 * Checks how the editor's formatting state takes reports and publishes them later, on the queue's
 * next turn, so observers are never called from inside a report. Reports of block and inline
 * formats share one revision, while selection reports have their own request and leave that
 * revision alone. Each test reports values, runs the manual queue, then counts the signals and
 * reads the state.
 */
#include "TovelEditorKit/EditorFormattingState.h"

#include "TovelCore/Support/Scheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The queue is declared before the state and so outlives it. The state is held by pointer so that
// a test can destroy it while steps are still queued.
struct FormattingStateTest : ::testing::Test {
    VirtualClock clock;
    ManualScheduler queue{clock};
    std::unique_ptr<EditorFormattingState> state = std::make_unique<EditorFormattingState>(queue);
};

InlineFormattingSelection boldText()
{
    // The range covers the "o" at index 3, inside the asterisks, so bold reads as on.
    return InlineFormattingSelection::read(QStringLiteral("**bold**"), {3, 1});
}

} // namespace

TEST_F(FormattingStateTest, BlockAndInlineReportsPublishTheNewestOnTheNextTurn)
{
    QSignalSpy block(state.get(), &EditorFormattingState::blockChanged);
    QSignalSpy inlines(state.get(), &EditorFormattingState::inlineChanged);
    QSignalSpy willChange(state.get(), &EditorFormattingState::objectWillChange);

    // The initial values reported: accepted, nothing published.
    state->report(std::nullopt, InlineFormattingSelection::empty());
    EXPECT_TRUE(state->hasRequest());
    // The revision counts accepted reports, not published changes: it rises to 1 although the
    // values equal the initial ones and no signal follows.
    EXPECT_EQ(state->revision(), 1);
    queue.runDue();
    EXPECT_EQ(willChange.count(), 0);

    // A repeated report schedules nothing.
    state->report(std::nullopt, InlineFormattingSelection::empty());
    EXPECT_EQ(queue.pendingCount(), 0);
    EXPECT_EQ(state->revision(), 1);

    // A then B before the turn: only B.
    state->report(BlockFormat::heading1, InlineFormattingSelection::empty());
    state->report(BlockFormat::quote, InlineFormattingSelection::empty());
    EXPECT_EQ(state->block(), std::nullopt) << "never inside the report";
    queue.runDue();
    // Each differing report raises the revision, so two more make 3, yet only the last value is
    // published.
    EXPECT_EQ(state->revision(), 3);
    EXPECT_EQ(state->block(), BlockFormat::quote);
    EXPECT_EQ(block.count(), 1);

    // A, B, A again: the last step publishes A, once.
    state->report(BlockFormat::task, InlineFormattingSelection::empty());
    state->report(BlockFormat::heading2, InlineFormattingSelection::empty());
    state->report(BlockFormat::task, InlineFormattingSelection::empty());
    queue.runDue();
    EXPECT_EQ(state->revision(), 6);
    EXPECT_EQ(state->block(), BlockFormat::task);
    EXPECT_EQ(block.count(), 2);

    // A new inline value with the same block assigns both, block first.
    QStringList order;
    QObject::connect(state.get(), &EditorFormattingState::blockChanged, [&] { order << "block"; });
    QObject::connect(state.get(), &EditorFormattingState::inlineChanged, [&] { order << "inline"; });
    state->report(BlockFormat::task, boldText());
    queue.runDue();
    EXPECT_EQ(order, (QStringList{"block", "inline"}));
    EXPECT_EQ(state->inlineSelection(), boldText());
    EXPECT_EQ(state->inlineSelection()[InlineFormattingKind::bold], FormattingPresence::on);
}

TEST_F(FormattingStateTest, SelectionReportsAreFilteredByTheLatestRequest)
{
    QSignalSpy selection(state.get(), &EditorFormattingState::selectionChanged);
    state->reportSelection(std::nullopt);
    // The flag tells "no selection was reported" apart from "nothing reported yet", which the
    // empty value alone cannot do.
    EXPECT_TRUE(state->hasSelectionRequest());
    queue.runDue();
    EXPECT_EQ(selection.count(), 0) << "absent while absent publishes nothing";

    const SelectionCount some{5, 30};
    state->reportSelection(some);
    state->reportSelection(std::nullopt);
    state->reportSelection(some);
    // Unlike a repeated report, a return to an earlier value is queued again. All three steps run,
    // but observers hear of one change.
    EXPECT_EQ(queue.pendingCount(), 3);
    queue.runDue();
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(state->selection(), some);
    EXPECT_EQ(state->revision(), 0) << "selection reports keep the block revision";

    // The two kinds never cancel each other.
    state->report(BlockFormat::quote, InlineFormattingSelection::empty());
    state->reportSelection(std::nullopt);
    queue.runDue();
    EXPECT_EQ(state->block(), BlockFormat::quote);
    EXPECT_EQ(state->selection(), std::nullopt);
}

TEST_F(FormattingStateTest, AStateGoneBeforeItsStepIsLeftAlone)
{
    state->report(BlockFormat::quote, InlineFormattingSelection::empty());
    state->reportSelection(SelectionCount{1, 4});
    state.reset();
    // Both steps are still queued when the state is gone. They must run without touching it and
    // leave the queue empty.
    queue.runDue();
    EXPECT_EQ(queue.pendingCount(), 0);
}
