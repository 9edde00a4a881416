/*
 * Sends key events to a text view with vim keys on and checks the text, the selection and the
 * reports other parts of the program hear. The view is made first and vim is switched on by a
 * later update, which gives it a controller. Mode and selection reports travel through the shared
 * AppSignals object, so a spy has to be attached before the keys whose reports it should catch.
 */
#include "EditorHostFixture.h"

#include "TovelCore/Url/AppSignals.h"
#include "TovelEditorKit/FindReplaceBar.h"
#include "TovelEditorKit/FindReplaceSession.h"
#include "TovelEditorKit/VimController.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>

namespace {

class EditorVimTest : public EditorHostTest {
protected:
    TovelNSTextView &withVim(const QString &text)
    {
        make(text);
        // The host switches vim keys with every update, as the pane's first one does.
        update([](TovelTextView &p) { p.vimKeys = true; });
        view->setSelectedRange({0, 0});
        return *view;
    }

    void keys(const QString &typed)
    {
        for (const QChar c : typed)
            QTest::keyClick(view.get(), c.toLatin1());
    }

    // A report with an empty map, as sent when vim goes off, gives an empty label here.
    static QStringList labels(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QList<QVariant> &signal : spy)
            out.append(signal.at(0).toMap().value("label").toString());
        return out;
    }
};

} // namespace

TEST_F(EditorVimTest, TheHostSwitchKeepsTheEngineAndReportsEachMode)
{
    // Attached before vim is switched on, so that the first "NORMAL" is caught.
    QSignalSpy modes(&AppSignals::instance(), &AppSignals::tovelVimModeChanged);
    withVim("one\ntwo\nthree");
    ASSERT_TRUE(view->vimController);
    VimControlling *controller = view->vimController.get();
    // A lone "d" waits for its motion. If the next update built a new controller, the second "d"
    // would only start another operator and "one" would stay.
    keys("d");
    // Switching on again keeps the pending operator.
    update([](TovelTextView &p) { p.vimKeys = true; });
    EXPECT_EQ(view->vimController.get(), controller);
    keys("d");
    EXPECT_EQ(view->string(), "two\nthree");

    keys("vV");
    keys("i");
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTest::keyClicks(view.get(), "");
    // Pending events run first, so that reports arriving through the event loop are counted as
    // well.
    QApplication::processEvents();
    // The new controller's reset announces normal mode; each change after it follows.
    EXPECT_EQ(labels(modes), (QStringList{"NORMAL", "VISUAL", "VISUAL LINE", "INSERT", "NORMAL"}));
    EXPECT_EQ(view->vimModeLabel(VimMode::visualLine), VimController::label(VimMode::visualLine));

    modes.clear();
    update([](TovelTextView &p) { p.vimKeys = false; });
    // Switching off twice must give a single report, since the second update changes nothing.
    update([](TovelTextView &p) { p.vimKeys = false; });
    QApplication::processEvents();
    ASSERT_EQ(modes.size(), 1);
    EXPECT_TRUE(modes.last().at(0).toMap().isEmpty());
    // Without vim the keys type again.
    keys("d");
    EXPECT_TRUE(view->string().startsWith("d"));
}

TEST_F(EditorVimTest, TheBlockCaretCountsAsNoSelection)
{
    withVim("alpha beta");
    QSignalSpy counts(&AppSignals::instance(), &AppSignals::tovelSelectionCountChanged);
    keys("w");
    // The block caret is a selection one character long: "w" moves to the "b" at 6. That must not
    // be announced as selected text, so each report up to here is empty.
    EXPECT_EQ(view->selectedRange(), TextRange(6, 1));
    for (const QList<QVariant> &signal : counts)
        EXPECT_TRUE(signal.at(0).toMap().isEmpty());
    keys("vl");
    ASSERT_FALSE(counts.isEmpty());
    // "v" followed by "l" covers "be": two characters within one word.
    EXPECT_EQ(counts.last().at(0).toMap(), (QVariantMap{{"words", 1}, {"characters", 2}}));
}

TEST_F(EditorVimTest, SlashOpensTheFindBarOverTheSelection)
{
    withVim("abc abc");
    view->show();
    keys("w/");
    // "w" put the block caret on the second "abc" at 4, and opening the find bar leaves it there.
    EXPECT_EQ(view->selectedRange(), TextRange(4, 1));
    EXPECT_EQ(view->findChildren<FindBarHost *>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_TRUE(view->findSession().isShowing());
}

TEST_F(EditorVimTest, VimKeepsItsCtrlKeysFromTheWindowShortcuts)
{
    withVim("abc");
    int underline = 0;
    int bold = 0;
    QAction underlineAction(QStringLiteral("Underline"));
    underlineAction.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    QObject::connect(&underlineAction, &QAction::triggered, [&] { ++underline; });
    QAction boldAction(QStringLiteral("Bold"));
    boldAction.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    QObject::connect(&boldAction, &QAction::triggered, [&] { ++bold; });
    view->addAction(&underlineAction);
    view->addAction(&boldAction);
    view->show();
    QApplication::setActiveWindow(view.get());
    view->setFocus();
    // Window shortcuts fire only in an active window. Without this wait the zero count for Ctrl+U
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    keys("x");
    QTest::keyClick(view.get(), Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_B, Qt::ControlModifier);
    // Vim claims Ctrl+U, so the action stays silent, while Ctrl+B is left to the window and
    // triggers once. Neither changes the text: "bc" is the work of "x" alone.
    EXPECT_EQ(underline, 0);
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(view->string(), "bc");
    // Ctrl+Z stays the text view's own undo.
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->string(), "abc");
    view->removeAction(&underlineAction);
    view->removeAction(&boldAction);
}
