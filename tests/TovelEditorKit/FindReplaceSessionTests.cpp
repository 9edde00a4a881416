/*
 * Checks the find and replace logic behind the bar, without any bar. A test puts text and a
 * selection in the view, sets options, query and replacement on the session, and then reads back
 * the matches, the current index, the summary, the text and the selection. Highlights are
 * temporary attributes in the layout manager, so they're read there and not from the text storage.
 * Matches are listed and lit while the session is showing; hidden, it still finds, selects and
 * follows edits. The order of calls counts: the scope is taken from the selection at the moment
 * the search is limited to it.
 */
#include "TovelEditorKit/FindReplaceSession.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextAttributes.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QAction>
#include <QSignalSpy>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

struct SessionTest : ::testing::Test {
    TextView view;
    FindReplaceSession session;
    int beeps = 0;

    void SetUp() override
    {
        // The red is opaque, so the alpha that washAt reads is the strength of the highlight
        // alone.
        session.highlightColour = QColor(Qt::red);
        // Counts the beeps instead of sounding them, so a test can tell a failed search from a
        // successful one.
        session.beep = [this] { ++beeps; };
        session.setTextView(&view);
    }

    void open(const QString &text, TextRange selection = {0, 0})
    {
        // The text goes in first, since the selection is a range in the new text.
        view.setString(text);
        view.setSelectedRange(selection);
    }

    // The temporary background's alpha at a character; 0 when none.
    qreal washAt(qsizetype index) const
    {
        const AttributeValue value = view.layoutManager()->temporaryAttribute(TextAttribute::backgroundColor, index);
        const std::optional<Color> colour = value.color();
        return colour ? colour->resolved().alphaF() : 0;
    }
};

// "x" at 10, 40 and 90 in a line of 100 dashes.
QString threeMarks()
{
    QString text(100, u'-');
    for (int at : {10, 40, 90})
        text[at] = u'x';
    return text;
}

} // namespace

TEST_F(SessionTest, StatusTexts)
{
    // One character over a hundred thousand, each of them a match for "a", to go past the match
    // limit.
    QString many(100001, u'a');
    const struct {
        const char *name;
        QString text;
        QString query;
        FindOptions options;
        bool inSelection;
        QString summary;
    } cases[] = {
        {"empty query", "abc", "", {}, false, ""},
        {"no match", "abc", "z", {}, false, "None"},
        {"twelve matches", "a a a a a a a a a a a a", "a", {}, false, "1 of 12"},
        {"bad pattern", "abc", "(", {false, false, true}, false, "Invalid pattern"},
        {"in selection with an empty selection", "abc", "a", {}, true, "No selection"},
        {"past the match limit", many, "a", {false, false, true}, false, "Search too complex"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session.hide();
        // Drops the scope of the case before, so that switching it on below takes the selection of
        // the new text.
        session.setInSelection(false);
        open(c.text);
        session.setOptions(c.options);
        session.setInSelection(c.inSelection);
        session.show(false);
        session.setQuery(c.query);
        EXPECT_EQ(session.summary(), c.summary);
        // Picks the cases that must end without matches; of the table, just "1 of 12" is passed
        // over.
        if (c.summary == "None" || c.summary.isEmpty() || c.summary.contains("pattern") || c.summary.contains("complex")
            || c.summary.contains("selection")) {
            EXPECT_TRUE(session.matches().isEmpty());
            EXPECT_EQ(washAt(0), 0);
        }
        session.setQuery("");
    }
    // The letters stand at even positions, so a caret at 6 starts at the fourth match and one step
    // gives "5 of 12".
    open("a a a a a a a a a a a a", {6, 0});
    session.setQuery("a");
    session.next();
    EXPECT_EQ(session.summary(), "5 of 12");
}

TEST_F(SessionTest, OpeningStartsAtTheCaretAndSteppingWraps)
{
    const struct {
        qsizetype caret;
        TextRange current;
    } cases[] = {{50, {90, 1}}, {95, {10, 1}}, {0, {10, 1}}, {40, {40, 1}}};
    // The current match is the first one at or after the caret: 50 gives 90 and 40 gives 40
    // itself. From 95 nothing follows, so it wraps to 10.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caret);
        session.hide();
        session.setQuery("x");
        open(threeMarks(), {c.caret, 0});
        session.show(false);
        ASSERT_EQ(session.matches(), (QList<TextRange>{{10, 1}, {40, 1}, {90, 1}}));
        EXPECT_EQ(session.matches().at(session.index()), c.current);
    }

    open(threeMarks(), {95, 0});
    // Hiding and showing again makes the session choose its starting match from the new caret. At
    // 95 that's index 0, so previous wraps to 2 and next wraps back to 0.
    session.hide();
    session.show(false);
    session.previous();
    EXPECT_EQ(session.index(), 2);
    session.next();
    EXPECT_EQ(session.index(), 0);
    // The current match is lit more strongly than the rest.
    EXPECT_NEAR(washAt(10), 0.45, 0.01);
    EXPECT_NEAR(washAt(40), 0.22, 0.01);
    EXPECT_EQ(washAt(11), 0);
}

TEST_F(SessionTest, ReplaceMovesToTheNextOldMatchAndUndoesInOneStep)
{
    open("a a a");
    session.show(true);
    session.setQuery("a");
    session.setReplacement("bb");
    session.replace();
    EXPECT_EQ(view.string(), "bb a a");
    // The old matches at 2 and 4 move by one because "bb" is one longer than "a". The one now at 3
    // is current, so a second replace would go on from there.
    ASSERT_EQ(session.matches(), (QList<TextRange>{{3, 1}, {5, 1}}));
    EXPECT_EQ(session.index(), 0);
    EXPECT_EQ(view.undoStack()->undoText(), "Replace");
    view.undo();
    EXPECT_EQ(view.string(), "a a a");
}

TEST_F(SessionTest, ReplacingTheLastMatchWrapsToTheFirst)
{
    open("a a a", {4, 0});
    session.show(true);
    session.setQuery("a");
    ASSERT_EQ(session.index(), 2);
    // The replacement is the query itself, so there are still three matches afterwards. The search
    // goes on behind the replaced one at 4, finds nothing and wraps to index 0.
    session.setReplacement("a");
    session.replace();
    EXPECT_EQ(session.index(), 0);
}

TEST_F(SessionTest, ReplaceAllIsOneUndoStep)
{
    open("x x x x x x x x x x");
    session.show(true);
    session.setQuery("x");
    // Each replacement is one longer than its match and moves the later ones along, so using stale
    // positions would garble the text. No "x" is left, hence the summary "None".
    session.setReplacement("yz");
    session.replaceAll();
    EXPECT_EQ(view.string(), "yz yz yz yz yz yz yz yz yz yz");
    EXPECT_EQ(view.undoStack()->undoText(), "Replace All");
    EXPECT_EQ(session.summary(), "None");
    view.undo();
    EXPECT_EQ(view.string(), "x x x x x x x x x x");
}

TEST_F(SessionTest, RegularExpressionReplaceAllExpandsEachMatchAgainstTheOriginalText)
{
    open("a-b b-c");
    session.show(true);
    // The option goes on before the query, so the query is read as a pattern from the start.
    session.setOptions({false, false, true});
    session.setQuery("(\\w)-(\\w)");
    // The groups are swapped for each match by itself: "a-b" gives "b-a" and "b-c" gives "c-b".
    session.setReplacement("$2-$1");
    session.replaceAll();
    EXPECT_EQ(view.string(), "b-a c-b");
}

TEST_F(SessionTest, ReplaceAllInsideTheScopeKeepsItSelected)
{
    open("a a | a a", {0, 3});
    session.show(true);
    session.setQuery("a");
    session.setReplacement("bb");
    EXPECT_TRUE(session.perform(FindReplaceSession::Action::replaceAllInSelection));
    EXPECT_EQ(view.string(), "bb bb | a a");
    // The selection grows with its text, from the 3 characters of "a a" to the 5 of "bb bb". The
    // letters behind the bar stay as they were.
    EXPECT_EQ(view.selectedRange(), TextRange(0, 5));
}

TEST_F(SessionTest, NothingIsReplacedInAReadOnlyViewOrWithABadPattern)
{
    open("a a");
    session.show(true);
    session.setQuery("a");
    session.setReplacement("b");
    view.setEditable(false);
    session.replace();
    session.replaceAll();
    EXPECT_EQ(view.string(), "a a");
    // Editing is allowed again, so in the second half the unclosed group alone must stop the
    // replacement.
    view.setEditable(true);
    session.setOptions({false, false, true});
    session.setQuery("a(");
    session.replaceAll();
    EXPECT_EQ(view.string(), "a a");
}

TEST_F(SessionTest, MatchesTouchingHiddenMarksAreNeitherListedNorLit)
{
    open("**bold** and **");
    // Marks the asterisks at 0 and 6 as hidden; the pair at 13 stays an ordinary match.
    view.textStorage()->addAttribute(EditorAttribute::tovelHiddenMarker, true, {0, 2});
    view.textStorage()->addAttribute(EditorAttribute::tovelHiddenMarker, true, {6, 2});
    session.show(false);
    session.setQuery("**");
    EXPECT_EQ(session.matches(), (QList<TextRange>{{13, 2}}));
    EXPECT_EQ(washAt(0), 0);
    EXPECT_EQ(washAt(6), 0);
    session.setQuery("bold");
    // The word lies right between two hidden marks and is still found: a match is dropped for
    // overlapping a mark, not for being next to one.
    EXPECT_EQ(session.matches(), (QList<TextRange>{{2, 4}}));
}

TEST_F(SessionTest, TheScopeFollowsEdits)
{
    const struct {
        const char *name;
        TextRange edit; // replaced range in the old text
        QString typed;
        // The scope starts as {2, 4}, the characters 2 to 5. Deleting {4, 4} leaves 2 and 3, so
        // {2, 2}. Replacing {5, 3} with four characters keeps 2, 3 and 4 and takes in the typed
        // ones, so 3 + 4 = 7.
        TextRange scope;
    } cases[] = {
        {"typing inside", {4, 0}, "XY", {2, 6}},
        {"typing at the start joins", {2, 0}, "X", {2, 5}},
        {"typing at the end stays out", {6, 0}, "X", {2, 4}},
        {"typing before moves it", {0, 0}, "XY", {4, 4}},
        {"deleting across the end", {4, 4}, "", {2, 2}},
        {"deleting across the start", {0, 3}, "", {0, 3}},
        {"replacing across the end", {5, 3}, "XYZW", {2, 7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session.setInSelection(false);
        open("0123456789", {2, 4});
        session.setInSelection(true);
        // Moving the selection to the edited range doesn't change the scope, which was fixed when
        // it was switched on.
        view.setSelectedRange(c.edit);
        view.insertText(c.typed);
        EXPECT_EQ(session.scope(), c.scope);
    }
}

TEST_F(SessionTest, InSelectionSearchesOnlyTheScopeAsItGrows)
{
    open("a a a a", {0, 3});
    session.show(false);
    session.setInSelection(true);
    session.setQuery("a");
    EXPECT_EQ(session.matches().size(), 2);
    view.setSelectedRange({1, 0});
    view.insertText("a");
    // Typing at 1 makes the scope "aa a", with three matches. Searching the whole text would give
    // five.
    EXPECT_EQ(session.matches().size(), 3);
}

TEST_F(SessionTest, EditingWhileHiddenLeavesNothingStale)
{
    open("a a");
    session.show(false);
    session.setQuery("a");
    session.hide();
    EXPECT_EQ(washAt(0), 0);
    view.setSelectedRange({3, 0});
    view.insertText(" a");
    // The new letter at 4 matches the query, but with the bar hidden nothing may be lit.
    EXPECT_EQ(washAt(4), 0);
    view.setSelectedRange({2, 0});
    session.show(false);
    EXPECT_EQ(session.matches().size(), 3);
    // The text is now "a a a", searched afresh, and the caret at 2 is on the second match.
    EXPECT_EQ(session.index(), 1);
}

TEST_F(SessionTest, FindNextWithTheBarHiddenSelectsOrBeeps)
{
    open("one two one");
    session.findNext();
    // An empty query has nothing to find, so the first beep comes before a query is set.
    EXPECT_EQ(beeps, 1);
    session.setQuery("one");
    // While hidden, setting a query builds no list of matches; the search waits for findNext or
    // findPrevious.
    EXPECT_TRUE(session.matches().isEmpty());
    view.setSelectedRange({1, 0});
    EXPECT_TRUE(session.perform(FindReplaceSession::Action::nextMatch));
    // From the caret at 1 the match at 0 is already behind, so the one at 8 is selected. The next
    // step wraps to 0 and the one back wraps to 8 again, without a beep.
    EXPECT_EQ(view.selectedRange(), TextRange(8, 3));
    session.findNext();
    EXPECT_EQ(view.selectedRange(), TextRange(0, 3));
    session.findPrevious();
    EXPECT_EQ(view.selectedRange(), TextRange(8, 3));
    EXPECT_EQ(beeps, 1);
    session.setQuery("zzz");
    session.findPrevious();
    session.setOptions({false, false, true});
    session.setQuery("(");
    session.findNext();
    // One beep for the empty query, one for "zzz" without a match and one for the invalid pattern.
    EXPECT_EQ(beeps, 3);
}

TEST_F(SessionTest, UseSelectionForFindEscapesForRegularExpressions)
{
    open("a.b a.b", {0, 3});
    EXPECT_TRUE(session.perform(FindReplaceSession::Action::setSearchString));
    EXPECT_EQ(session.query(), "a.b");
    session.setOptions({false, false, true});
    view.setSelectedRange({4, 3});
    session.useSelectionForFind();
    // Unescaped, the dot would match any character, so in regular expression mode the selected
    // text is escaped to be found literally.
    EXPECT_EQ(session.query(), FindEngine::escapedPattern("a.b"));
    session.show(false);
    EXPECT_EQ(session.matches().size(), 2);
}

TEST_F(SessionTest, ActionTable)
{
    open("a a");
    QSignalSpy focus(&session, &FindReplaceSession::focusRequestChanged);
    EXPECT_TRUE(session.perform(FindReplaceSession::Action::showReplaceInterface));
    EXPECT_TRUE(session.isShowing());
    EXPECT_TRUE(session.showsReplace());
    EXPECT_EQ(focus.count(), 1);
    session.setQuery("a");
    for (auto action : {FindReplaceSession::Action::selectAll, FindReplaceSession::Action::selectAllInSelection}) {
        // The two select actions are refused: perform returns false, and neither the selection nor
        // the matches change.
        EXPECT_FALSE(session.perform(action));
        EXPECT_EQ(view.selectedRange(), TextRange(0, 0));
        EXPECT_EQ(session.matches().size(), 2);
    }
    EXPECT_TRUE(session.perform(FindReplaceSession::Action::hideReplaceInterface));
    EXPECT_FALSE(session.isShowing());
    // Hiding keeps the replace row for the next showing.
    EXPECT_TRUE(session.showsReplace());
    EXPECT_EQ(washAt(0), 0);
}

TEST_F(SessionTest, SendersGiveActionsByTheirTag)
{
    QAction item;
    // An action carries its number in the dynamic property "tag", and 12 is the replace interface.
    item.setProperty("tag", 12);
    QAction untagged;
    const struct {
        const char *name;
        QVariant sender;
        std::optional<FindReplaceSession::Action> action;
    } cases[] = {
        {"integer", 1, FindReplaceSession::Action::showFindInterface},
        {"menu item", QVariant::fromValue(&item), FindReplaceSession::Action::showReplaceInterface},
        {"select all", 9, FindReplaceSession::Action::selectAll},
        {"zero", 0, std::nullopt},
        {"past the table", 14, std::nullopt},
        {"text", QStringLiteral("1"), std::nullopt},
        {"no tag", QVariant::fromValue(&untagged), std::nullopt},
        {"nothing", QVariant(), std::nullopt},
    };
    // A plain integer or a QAction's tag is accepted. The text "1" isn't, although a QVariant
    // could convert it, and neither are 0 and 14, which lie outside the table.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindReplaceSession::action(c.sender), c.action);
    }
}

TEST_F(SessionTest, WithoutAViewItSearchesTheTextAndReportsInsteadOfPainting)
{
    FindReplaceSession loose;
    std::optional<TextRange> revealed;
    // Takes the place of the highlights: without a view the session passes the current match to
    // this callback.
    loose.onReveal = [&](std::optional<TextRange> current, const QList<TextRange> &) { revealed = current; };
    loose.setText("ab ab");
    loose.show(false);
    loose.setQuery("ab");
    EXPECT_EQ(loose.matches().size(), 2);
    EXPECT_EQ(revealed, TextRange(0, 2));
    loose.setText("xx ab");
    // New text is searched at once with the query already set, so the reported match moves from 0
    // to 3.
    EXPECT_EQ(revealed, TextRange(3, 2));
    loose.setReplacement("c");
    loose.replaceAll();
    // Without a view there's nothing to edit, so Replace All leaves the session's own text alone.
    EXPECT_EQ(loose.text(), "xx ab");
}
