/*
 * Drives the find bar as a user would, with keys and clicks on a shown and active window, and
 * checks that bar, session and text view agree. Input goes from the bar's fields and buttons to
 * the FindReplaceSession, which searches or edits the view; the bar then shows the session's state
 * in its status label, colours and enabled buttons. FindBarHost places the bar over the view and
 * appears and hides with the session. Focus matters throughout, so the fixture waits for an active
 * window before a test begins.
 */
#include "TovelEditorKit/FindReplaceBar.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelEditorKit/FindReplaceSession.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Four different colours, so a check for ink, secondary, accent or page can't pass with one of the
// others.
const FindReplaceBar::Palette palette{QColor(20, 20, 20), QColor(130, 130, 130), QColor(255, 0, 0), QColor(0, 0, 255)};

struct BarTest : ::testing::Test {
    TextView view;
    FindReplaceSession session;
    // Not deleted here: the host is a child of the view, and a QWidget deletes its children.
    FindBarHost *host = nullptr;

    void SetUp() override
    {
        session.setTextView(&view);
        view.resize(700, 400);
        view.setString("one two one two one");
        host = FindBarHost::install(&view, &session, palette, FindReplaceBar::Chrome::capsule);
        view.show();
        view.activateWindow();
        view.setFocus();
        // Qt reports a focus widget only for an active window, so the focus checks would fail
        // without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    FindReplaceBar &bar() { return *host->bar(); }
};

} // namespace

TEST_F(BarTest, TheHostShowsWithTheSessionAndFocusesTheFindField)
{
    EXPECT_TRUE(host->isHidden());
    session.show(false);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar().findField());

    view.setFocus();
    // Action 1 is the session's showFindInterface. With the bar already open it must still bring
    // the focus back from the text.
    host->performTextFinderAction(1);
    EXPECT_EQ(QApplication::focusWidget(), bar().findField());

    // Keys the field leaves alone never reach the text underneath.
    QTest::keyClick(bar().findField(), Qt::Key_Down);
    EXPECT_EQ(view.selectedRange(), TextRange(0, 0));
}

TEST_F(BarTest, EscapeInEitherFieldClosesAndGivesTheFocusBack)
{
    for (const bool replaceField : {false, true}) {
        SCOPED_TRACE(replaceField);
        // Escape closed the bar in the pass before, so each pass opens it again, with the replace
        // row so that both fields can take the focus.
        session.show(true);
        QLineEdit *field = replaceField ? bar().replaceField() : bar().findField();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(session.isShowing());
        EXPECT_TRUE(host->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), &view);
    }
}

TEST_F(BarTest, TypingSearchesAndReturnStepsOrReplaces)
{
    session.show(true);
    QTest::keyClicks(bar().findField(), "one");
    EXPECT_EQ(session.query(), "one");
    EXPECT_EQ(bar().statusLabel()->text(), "1 of 3");
    // The matches are at 0, 8 and 16. Return steps from index 0 to 1 and 2, then wraps to 0, which
    // leaves the first match current for the replacement below.
    for (const int expected : {1, 2, 0}) {
        QTest::keyClick(bar().findField(), Qt::Key_Return);
        EXPECT_EQ(session.index(), expected);
    }
    // Keys in the bar never reach the text.
    EXPECT_EQ(view.string(), "one two one two one");

    bar().replaceField()->setFocus();
    QTest::keyClicks(bar().replaceField(), "1");
    // Replaces the match at 0 and leaves two, so the status goes from "1 of 3" to "1 of 2".
    // Replace All then changes just those two.
    QTest::keyClick(bar().replaceField(), Qt::Key_Return);
    EXPECT_EQ(view.string(), "1 two one two one");
    EXPECT_EQ(bar().statusLabel()->text(), "1 of 2");
    bar().replaceAllButton()->click();
    EXPECT_EQ(view.string(), "1 two 1 two 1");
    EXPECT_EQ(view.undoStack()->undoText(), "Replace All");
}

TEST_F(BarTest, WithoutMatchesTheArrowsAndReplaceButtonsAreOffAndQuiet)
{
    session.show(true);
    const auto controls = {bar().previousButton(), bar().nextButton(), bar().replaceButton(), bar().replaceAllButton()};
    // The empty query comes last on purpose: the status checks after the loop are for "No search",
    // not for a query without matches.
    for (const char *query : {"zzz", ""}) {
        SCOPED_TRACE(query);
        session.setQuery(query);
        for (FindBarControl *control : controls) {
            EXPECT_FALSE(control->isEnabled());
            EXPECT_EQ(control->colour, palette.secondary);
        }
    }
    EXPECT_EQ(bar().statusLabel()->text(), "");
    EXPECT_EQ(bar().statusLabel()->accessibleName(), "No search");
    session.setQuery("two");
    for (FindBarControl *control : controls) {
        EXPECT_TRUE(control->isEnabled());
        EXPECT_EQ(control->colour, palette.ink);
    }
    EXPECT_EQ(bar().statusLabel()->accessibleName(), "1 of 2");

    // An invalid pattern greys the query and colours the status.
    session.setOptions({false, false, true});
    session.setQuery("(");
    EXPECT_EQ(bar().statusLabel()->text(), "Invalid pattern");
    EXPECT_EQ(bar().statusLabel()->palette().color(QPalette::WindowText), palette.accent);
    EXPECT_EQ(bar().findField()->palette().color(QPalette::Text), palette.secondary);
    EXPECT_FALSE(bar().replaceButton()->isEnabled());
}

TEST_F(BarTest, TheDisclosureAddsAndRemovesTheReplaceRow)
{
    session.show(false);
    EXPECT_EQ(bar().disclosure()->symbol, "chevron.right");
    EXPECT_EQ(bar().disclosure()->accessibleName(), "Show Replace");
    EXPECT_TRUE(bar().replaceRow()->isHidden());
    // Measured while the replace row is hidden, so the host's height can be compared once the row
    // is added and again once it's gone.
    const int oneRow = host->height();

    QTest::mouseClick(bar().disclosure(), Qt::LeftButton);
    EXPECT_TRUE(session.showsReplace());
    EXPECT_EQ(bar().disclosure()->symbol, "chevron.down");
    EXPECT_EQ(bar().disclosure()->accessibleName(), "Hide Replace");
    EXPECT_TRUE(bar().replaceRow()->isVisible());
    EXPECT_GT(host->height(), oneRow);

    QTest::mouseClick(bar().disclosure(), Qt::LeftButton);
    EXPECT_FALSE(session.showsReplace());
    EXPECT_TRUE(bar().replaceRow()->isHidden());
    // The second click takes away the row but leaves the bar itself open.
    EXPECT_TRUE(session.isShowing());
    EXPECT_EQ(host->height(), oneRow);
}

TEST_F(BarTest, TogglesFlipTheOptions)
{
    session.show(false);
    session.setQuery("One");
    EXPECT_EQ(session.matches().size(), 3);
    // The toggles are reached by position, so this pins their order before the clicks on 0 and 3
    // rely on it.
    const QStringList names{"Match Case", "Whole Word", "Regular Expression", "In Selection"};
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(bar().toggles().at(i)->toolTip(), names.at(i));
    QTest::mouseClick(bar().toggles().at(0), Qt::LeftButton);
    EXPECT_TRUE(session.options().matchCase);
    EXPECT_TRUE(bar().toggles().at(0)->on);
    EXPECT_EQ(bar().toggles().at(0)->colour, palette.ink);
    // The text has only lower case "one", so the query "One" loses its three matches once case
    // counts.
    EXPECT_EQ(session.summary(), "None");
    QTest::mouseClick(bar().toggles().at(3), Qt::LeftButton);
    EXPECT_TRUE(session.inSelection());
}

TEST_F(BarTest, HelpTexts)
{
    // The session was never shown here, so the help texts must be in place before the bar first
    // opens.
    EXPECT_EQ(bar().closeButton()->toolTip(), "Close (Escape)");
    EXPECT_EQ(bar().closeButton()->accessibleName(), "Close Find");
    EXPECT_EQ(bar().replaceButton()->toolTip(), "Replace this match and find the next");
    EXPECT_EQ(bar().replaceAllButton()->toolTip(), "Replace all matches, as one Undo");
    EXPECT_EQ(bar().previousButton()->accessibleName(), "Previous match");
    EXPECT_EQ(bar().nextButton()->accessibleName(), "Next match");
}

TEST_F(BarTest, InstallingTwiceLeavesOneHostAtTheTopCentre)
{
    // The same view and session give back the host that's already there, while a different
    // session, further down, gets a host of its own.
    EXPECT_EQ(FindBarHost::install(&view, &session, palette, FindReplaceBar::Chrome::capsule), host);
    EXPECT_EQ(view.findChildren<FindBarHost *>(Qt::FindDirectChildrenOnly).size(), 1);
    session.show(false);
    // The shape is in the bar's coordinates; adding the host's position gives its place in the
    // view.
    const QRectF shape = bar().shapeRect().translated(host->pos());
    EXPECT_EQ(shape.top(), 8);
    // One point of slack allows for rounding to whole pixels when the widths don't halve evenly.
    EXPECT_NEAR(shape.center().x(), view.width() / 2.0, 1);

    FindReplaceSession other;
    FindBarHost *card = FindBarHost::install(&view, &other, palette, FindReplaceBar::Chrome::card);
    EXPECT_NE(card, host);
    other.show(false);
    const QRectF cardShape = card->bar()->shapeRect().translated(card->pos());
    EXPECT_EQ(cardShape.top(), 10);
    // The right edge is at 700 - 16 = 684. QRectF's right is left plus width, without the one that
    // QRect takes off.
    EXPECT_EQ(cardShape.right(), view.width() - 16);
}

TEST_F(BarTest, TheCapsuleSurfaceFollowsTheFloatingFlag)
{
    session.show(false);
    const QRectF shape = bar().shapeRect();
    const QPoint inside = QPointF(shape.left() + 40, shape.top() + 2).toPoint();
    // Grabs the bar anew on each call, since the flag changes in between. The grabbed image is in
    // device pixels, hence the scaling of the point by the device pixel ratio.
    const auto surfaceColour = [&] { return bar().grab().toImage().pixelColor(inside * bar().devicePixelRatioF()); };
    setFloatingAvailable(false);
    EXPECT_EQ(surfaceColour(), palette.page);
    setFloatingAvailable(true);
    // Comparing rgb values leaves the alpha out of the comparison.
    EXPECT_EQ(surfaceColour().rgb(), ZanthTheme::windowBg().resolved().rgb());
    // The flag is global, so it's switched off again for the tests that follow.
    setFloatingAvailable(false);
}
