/*
 * Drives word completion through real key presses and checks the text, the selection and the log
 * of inserted completions after each. A key pressed in the view opens a list, later keys go to the
 * list, and each highlighted word passes through the view's insertCompletion, where a recording
 * subclass logs it before the base class puts it in the text. A closed list is destroyed by a
 * deferred delete, so tests flush events before they check that it is gone. Two tests at the end
 * cover the context menu and swapping the undo stack.
 */
#include "TovelText/CompletionList.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/WordCompleter.h"

#include "common/TestEnvironment.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Lets a closed list go, as the event loop would.
void flush()
{
    // processEvents does not deliver deferred deletes, so they are sent explicitly in the next
    // step.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct FakeCompleter final : WordCompleter {
    QStringList words;
    // Mutable because completions() is const, yet each partial word it is asked about has to be
    // kept.
    mutable QStringList asked;
    QStringList completions(const QString &partialWord) const override
    {
        asked.append(partialWord);
        return words;
    }
};

struct Recorded {
    QString word;
    TextRange partial;
    TextMovement movement;
    bool isFinal;
    // Lets a test compare a whole record in one expectation, so word, range, movement and finality
    // are checked together.
    friend bool operator==(const Recorded &, const Recorded &) = default;
};

// Records every completion inserted, then inserts it as the base does.
struct RecordingView : TextView {
    QList<Recorded> inserted;
    void insertCompletion(const QString &word, TextRange partial, TextMovement movement, bool isFinal) override
    {
        // Logged before the base class runs, so the record holds the arguments as they came in,
        // whatever the insertion then does to the text.
        inserted.append({word, partial, movement, isFinal});
        TextView::insertCompletion(word, partial, movement, isFinal);
    }
};

// Offers its own words and highlights one of them first.
struct ReorderingDelegate : TextViewDelegate {
    // An index into the reversed list, not into the words passed in; -1 stands for no highlight.
    int preselect = 1;
    QStringList completions(TextView &, const QStringList &words, TextRange, int &index) override
    {
        index = preselect;
        // "word", "world", "wordy" becomes "wordy", "world", "word", so the default index 1 picks
        // "world".
        QStringList reversed(words.rbegin(), words.rend());
        return reversed;
    }
};

struct CompletionTest : ::testing::Test {
    RecordingView view;
    // Held by both the fixture and the view, so a test can change the words later without setting
    // the completer again.
    std::shared_ptr<FakeCompleter> completer = std::make_shared<FakeCompleter>();

    void SetUp() override
    {
        view.layoutManager()->setDefaultFont(Font{TestEnvironment::loadDejaVuSans(), 15});
        view.resize(400, 200);
        completer->words = {QStringLiteral("word"), QStringLiteral("world"), QStringLiteral("wordy")};
        view.setWordCompleter(completer);
        view.show();
        view.activateWindow();
        view.setFocus();
        // A fatal failure in SetUp keeps the test body from running, so no test sends keys to an
        // inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    void start(const QString &text, qsizetype caret, QKeyCombination keys = QKeyCombination(Qt::Key_F5))
    {
        view.setString(text);
        view.setSelectedRange({caret, 0});
        // Cleared before the key press, so the log starts with what that key sets off.
        view.inserted.clear();
        QTest::keyClick(&view, keys.key(), keys.keyboardModifiers());
    }
};

TEST_F(CompletionTest, TheListShowsEachHighlightInTheTextAndEndsByItsKey)
{
    // The "wo" in "say wo now". Each record keeps this range, even when a longer word already
    // stands in its place.
    const TextRange partial{4, 2};
    const struct {
        const char *name;
        QList<Qt::Key> keys;
        QString text;
        TextMovement movement;
        QString finalWord;
    } cases[] = {
        {"return takes the first word", {Qt::Key_Return}, QStringLiteral("say word now"), TextMovement::returnKey, QStringLiteral("word")},
        {"down then tab", {Qt::Key_Down, Qt::Key_Tab}, QStringLiteral("say world now"), TextMovement::tab, QStringLiteral("world")},
        {"down past the end stays on the last", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, QStringLiteral("say wordy now"),
         TextMovement::returnKey, QStringLiteral("wordy")},
        {"escape puts the partial word back", {Qt::Key_Down, Qt::Key_Escape}, QStringLiteral("say wo now"), TextMovement::cancel, QStringLiteral("wo")},
        {"left ends it with its movement", {Qt::Key_Left}, QStringLiteral("say word now"), TextMovement::left, QStringLiteral("word")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start(QStringLiteral("say wo now"), 6);
        // The list deletes itself after it ends, and a QPointer turns null then instead of
        // dangling.
        QPointer<CompletionList> list = view.completionList();
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(completer->asked.last(), QStringLiteral("wo"));
        for (const Qt::Key key : c.keys)
            QTest::keyClick(list.data(), key);
        flush();
        EXPECT_TRUE(list.isNull());
        EXPECT_EQ(view.string(), c.text);
        // The completed word starts at 4 and the caret ends up right behind it: 4 + 5 = 9 for
        // "world", 4 + 2 = 6 after Escape.
        EXPECT_EQ(view.selectedRange(), TextRange(4 + c.finalWord.size(), 0));
        ASSERT_FALSE(view.inserted.isEmpty());
        // Every step before the last shows a word without ending the completion.
        for (qsizetype i = 0; i + 1 < view.inserted.size(); ++i)
            EXPECT_FALSE(view.inserted[i].isFinal);
        // Opening the list already puts its first highlight in the text, before any key reaches
        // the list, as a step that is not final.
        EXPECT_EQ(view.inserted.first(), (Recorded{QStringLiteral("word"), partial, TextMovement::other, false}));
        EXPECT_EQ(view.inserted.last(), (Recorded{c.finalWord, partial, c.movement, true}));
    }
}

TEST_F(CompletionTest, TypingOnTakesTheWordAndReachesTheText)
{
    // Alt-Escape opens the list just as the fixture's default F5 does.
    start(QStringLiteral("wo"), 2, QKeyCombination(Qt::AltModifier, Qt::Key_Escape));
    ASSERT_TRUE(view.completionList());
    QTest::keyClick(view.completionList(), Qt::Key_Down);
    // A letter is no key of the list: it ends the completion with the highlighted "world", and the
    // letter itself is then typed behind it.
    QTest::keyClick(view.completionList(), Qt::Key_S);
    flush();
    EXPECT_EQ(view.completionList(), nullptr);
    EXPECT_EQ(view.string(), QStringLiteral("worlds"));
    EXPECT_EQ(view.inserted.last(), (Recorded{QStringLiteral("world"), {0, 2}, TextMovement::other, true}));

    // Undo takes back the typing, then the completion as one step.
    view.undo();
    // Both "word" and "world" stood in the text while the list was open, but the next undo goes
    // straight back to "wo", with no stop at "word".
    EXPECT_EQ(view.string(), QStringLiteral("world"));
    view.undo();
    EXPECT_EQ(view.string(), QStringLiteral("wo"));
}

TEST_F(CompletionTest, ADelegateChoosesTheWordsAndTheFirstHighlight)
{
    ReorderingDelegate delegate;
    view.setDelegate(&delegate);
    start(QStringLiteral("wo"), 2);
    ASSERT_TRUE(view.completionList());
    EXPECT_EQ(view.string(), QStringLiteral("world"));
    // The highlight starts at index 1 of "wordy", "world", "word", so Up reaches "wordy".
    QTest::keyClick(view.completionList(), Qt::Key_Up);
    QTest::keyClick(view.completionList(), Qt::Key_Return);
    EXPECT_EQ(view.string(), QStringLiteral("wordy"));

    // No highlight: nothing changes until a word is chosen.
    delegate.preselect = -1;
    start(QStringLiteral("wo"), 2);
    ASSERT_TRUE(view.completionList());
    EXPECT_TRUE(view.inserted.isEmpty());
    // With no highlight, Return has no word to take and the partial word stays.
    QTest::keyClick(view.completionList(), Qt::Key_Return);
    EXPECT_EQ(view.string(), QStringLiteral("wo"));
    view.setDelegate(nullptr);
}

TEST_F(CompletionTest, NothingOpensWithoutAPartialWordOrAnyWords)
{
    // The caret follows a space, so there is no partial word to complete.
    start(QStringLiteral("say "), 4);
    EXPECT_EQ(view.completionList(), nullptr);
    completer->words.clear();
    start(QStringLiteral("say wo"), 6);
    EXPECT_EQ(view.completionList(), nullptr);
    // The shared completer offers no words on this desktop.
    view.setWordCompleter(nullptr);
    EXPECT_TRUE(view.wordCompleter()->completions(QStringLiteral("wo")).isEmpty());
    EXPECT_EQ(view.string(), QStringLiteral("say wo"));
}

TEST_F(CompletionTest, ClosingTheListOtherwiseKeepsTheHighlightedWord)
{
    start(QStringLiteral("wo"), 2);
    QPointer<CompletionList> list = view.completionList();
    ASSERT_TRUE(list);
    list->close();
    flush();
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(view.inserted.last(), (Recorded{QStringLiteral("word"), {0, 2}, TextMovement::other, true}));

    // A list whose view is gone does nothing.
    auto doomed = std::make_unique<TextView>();
    doomed->setWordCompleter(completer);
    doomed->setString(QStringLiteral("wo"));
    doomed->setSelectedRange({2, 0});
    doomed->doCommandBySelector(QStringLiteral("complete:"));
    QPointer<CompletionList> orphan = doomed->completionList();
    ASSERT_TRUE(orphan);
    // Built directly instead of by the view's command, so it does not go away with the view and
    // the test has to delete it.
    auto *survivor = new CompletionList(*doomed, {QStringLiteral("x")}, {0, 2}, QStringLiteral("wo"), 0);
    doomed.reset();
    EXPECT_TRUE(orphan.isNull()); // a list shown by the view goes with it
    // The view is already destroyed here; both calls have to work without touching it, and finish
    // still marks the list as finished.
    survivor->highlight(0);
    survivor->finish(TextMovement::returnKey);
    EXPECT_TRUE(survivor->isFinished());
    delete survivor;
}

TEST(TextViewMenu, EachMenuIsFreshWithTheStandardItems)
{
    TextView view;
    view.setString(QStringLiteral("some text"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, {3, 3});
    std::unique_ptr<QMenu> first = view.menuForEvent(&event);
    // Changes the first menu only. If menus were reused, "Added" would turn up among the second
    // one's titles.
    first->addAction(QStringLiteral("Added"));
    std::unique_ptr<QMenu> second = view.menuForEvent(&event);
    QStringList titles;
    for (const QAction *action : second->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("-"),
                                   QStringLiteral("Select All")}));
    // Cut and Copy need a selection; the items run the view's commands.
    EXPECT_FALSE(second->actions().at(1)->isEnabled());
    // Index 4 is Select All, since the separator at 3 counts as an action.
    second->actions().at(4)->trigger();
    EXPECT_EQ(view.selectedRange(), TextRange(0, 9));
    EXPECT_TRUE(view.menuForEvent(&event)->actions().at(1)->isEnabled());
}

TEST(TextViewUndo, AGivenStackTakesTheStepsAndNullRestoresTheViewsOwn)
{
    TextView view;
    QUndoStack *own = view.undoStack();
    // Destroyed before the view, being declared after it; by then the view is back on its own
    // stack.
    QUndoStack given;
    view.setUndoStack(&given);
    view.insertText(QStringLiteral("ab"));
    EXPECT_EQ(given.count(), 1);
    EXPECT_EQ(own->count(), 0);
    view.undo();
    EXPECT_EQ(view.string(), QString());
    view.setUndoStack(nullptr);
    EXPECT_EQ(view.undoStack(), own);
    view.insertText(QStringLiteral("c"));
    EXPECT_EQ(own->count(), 1);
    // Still 1 although that step was undone: a QUndoStack counts undone commands until a new push
    // drops them.
    EXPECT_EQ(given.count(), 1);
}

} // namespace
