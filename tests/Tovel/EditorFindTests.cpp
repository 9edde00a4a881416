/*
 * Exercises find and replace at two levels: on a lone text view, where the bar is a child laid
 * over the text, and in a whole pane, where a capsule hosts the bar. Commands go in through
 * respondToCommand or CommandRouter, and results are read from the session, the widgets and the
 * draft. A view keeps one session, so the query and match index set by one step are what the next
 * step works on.
 */
#include "EditorHostFixture.h"

#include "Tovel/CommandRouter.h"
#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelFindCapsule.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelEditorKit/FindReplaceBar.h"
#include "TovelEditorKit/FindReplaceSession.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QUndoStack>

namespace {

using FindTest = EditorHostTest;

// A vault with one note and its editor pane, shown and focused.
struct PaneFindTest : ::testing::Test {
    // "cat" stands at offsets 0, 8 and 16, so a search for it has three matches, with "hat" and
    // "bat" between them as text that must stay.
    DiskVault vault{{{QStringLiteral("Plan.md"), "cat hat cat bat cat"}}};
    ManualScheduler &queue = vault.harness.scheduler;
    std::unique_ptr<EditorView> pane;

    // The pane has to be the active window before setFocus, since the tests read
    // QApplication::focusWidget(). The caret goes to 0 because showing find picks its match from
    // the caret, which makes "1 of 3" the expected start.
    void SetUp() override
    {
        pane = std::make_unique<EditorView>(*vault.store, vault.note("Plan.md"), std::nullopt);
        pane->resize(900, 700);
        pane->show();
        pane->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
        queue.runDue();
        pane->textView()->setFocus();
        pane->textView()->setSelectedRange({0, 0});
    }
    // The pane was built on the vault's store, so it goes while the store still exists.
    void TearDown() override { pane.reset(); }
};

} // namespace

TEST_F(FindTest, TheViewKeepsOneSessionLitInTheAccent)
{
    TovelNSTextView &v = make("abc");
    FindReplaceSession &session = v.findSession();
    EXPECT_EQ(&v.findSession(), &session);
    EXPECT_EQ(session.textView(), &v);
    EXPECT_EQ(session.highlightColour, TovelThemeManager::accentNSColor());
}

TEST_F(FindTest, ShowFindLaysOneBarOverTheViewAndUnknownTagsDoNothing)
{
    TovelNSTextView &v = make("abc abc");
    v.show();
    // Tag 99 names no find action: the command still counts as handled, but neither a bar nor a
    // showing session comes of it.
    EXPECT_TRUE(v.respondToCommand(QStringLiteral("performFindPanelAction:"), 99));
    EXPECT_TRUE(v.findChildren<FindBarHost *>().isEmpty());
    EXPECT_FALSE(v.findSession().isShowing());

    // Showing find twice must reuse the bar, hence exactly one direct child afterwards.
    for (int i = 0; i < 2; ++i)
        v.respondToCommand(CommandRouter::textFinderCommand, int(CommandRouter::showFindBar));
    EXPECT_EQ(v.findChildren<FindBarHost *>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_TRUE(v.findSession().isShowing());
    // Next match travels as a find action too.
    v.findSession().setQuery("abc");
    v.respondToCommand(QStringLiteral("performFindPanelAction:"), int(CommandRouter::nextMatch));
    // The index counts from 0: the second "abc" of "abc abc" is 1.
    EXPECT_EQ(v.findSession().index(), 1);
}

TEST_F(FindTest, APaneHostedBarIsNotLaidOverTheView)
{
    FindReplaceSession *reported = nullptr;
    TovelNSTextView &v = make("abc", [&](TovelTextView &parent) { parent.onFindSession = [&](FindReplaceSession *s) { reported = s; }; });
    EXPECT_TRUE(v.findBarHostedByEditor);
    // Handed over on the next turn.
    EXPECT_EQ(reported, nullptr);
    queue.runDue();
    EXPECT_EQ(reported, &v.findSession());

    v.respondToCommand(CommandRouter::textFinderCommand, int(CommandRouter::showFindBar));
    EXPECT_TRUE(v.findChildren<FindBarHost *>().isEmpty());
    EXPECT_TRUE(v.findSession().isShowing());
}

TEST_F(FindTest, TheSearchWashHandsItsMatchToFind)
{
    TovelNSTextView &v = make("alpha beta alpha", [](TovelTextView &parent) {
        parent.highlightQuery = QStringLiteral("alpha");
        parent.highlightOccurrence = 1;
    });
    update([](TovelTextView &parent) {
        parent.highlightQuery = QStringLiteral("alpha");
        // Occurrences count from 0, so 1 means the second "alpha", which starts at 11 after "alpha
        // beta ".
        parent.highlightOccurrence = 1;
    });
    EXPECT_EQ(v.selectedRange(), TextRange(11, 5));
    EXPECT_EQ(v.findSession().query(), "alpha");
}

TEST_F(PaneFindTest, FindInThePaneShowsTheCapsuleFindsStepsAndReplacesWithUndo)
{
    TovelNSTextView *text = pane->textView();
    ASSERT_NE(pane->findSession(), nullptr);
    EXPECT_EQ(pane->findSession(), &text->findSession());
    // Sent through the router without naming a receiver, so this also checks that the command
    // reaches the focused pane.
    ASSERT_TRUE(CommandRouter::send(CommandRouter::textFinderCommand, int(CommandRouter::showFindBar)));
    TovelFindCapsule *capsule = pane->findCapsule();
    ASSERT_NE(capsule, nullptr);
    EXPECT_TRUE(capsule->isVisible());
    EXPECT_TRUE(text->findChildren<FindBarHost *>().isEmpty());
    FindReplaceBar &bar = *capsule->host()->bar();
    EXPECT_EQ(QApplication::focusWidget(), bar.findField());

    QTest::keyClicks(bar.findField(), "cat");
    EXPECT_EQ(bar.statusLabel()->text(), "1 of 3");
    QTest::keyClick(bar.findField(), Qt::Key_Return);
    EXPECT_EQ(bar.statusLabel()->text(), "2 of 3");

    // Find and Replace from inside the bar reaches the session through the capsule.
    ASSERT_TRUE(CommandRouter::send(CommandRouter::textFinderCommand, int(CommandRouter::showReplaceBar)));
    EXPECT_TRUE(bar.replaceRow()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar.findField());
    // Showing again starts from the caret, which is still at the start.
    EXPECT_EQ(bar.statusLabel()->text(), "1 of 3");
    bar.replaceField()->setFocus();
    QTest::keyClicks(bar.replaceField(), "dog");
    // Return in the replace field replaces the current match, the first "cat". Two remain, so the
    // status becomes "1 of 2".
    QTest::keyClick(bar.replaceField(), Qt::Key_Return);
    EXPECT_EQ(pane->draftBody(), "dog hat cat bat cat");
    EXPECT_EQ(bar.statusLabel()->text(), "1 of 2");

    // Escape hides the capsule and returns focus to the text, where a single undo takes the
    // replacement back.
    QTest::keyClick(bar.replaceField(), Qt::Key_Escape);
    EXPECT_FALSE(capsule->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), text);
    text->undo();
    EXPECT_EQ(pane->draftBody(), "cat hat cat bat cat");
}
