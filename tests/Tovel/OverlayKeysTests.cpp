/*
 * Sends synthetic keys, clicks and focus changes to real windows, to check how an overlay takes
 * over the keyboard while it shows and gives it back afterwards. The key tests count both the
 * overlay's actions and the presses that still reach a widget, so a key that is handled twice or
 * lost shows up. The focus tests let another widget take the focus and then run the queued work,
 * in which the probe may pull it back. Both kinds need an active window, because Qt gives no
 * widget the keyboard focus without one.
 */
#include "Tovel/Overlay/OverlayFocus.h"
#include "Tovel/Overlay/OverlayFocusProbeView.h"
#include "Tovel/Overlay/OverlayKeys.h"

#include "ShellTestSupport.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// Counts the key presses that reach a widget.
struct KeyCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Modifier keys go down on their own before the key they modify.
        if (event->type() == QEvent::KeyPress && !isModifier(static_cast<QKeyEvent *>(event)->key()))
            ++presses;
        // Counts without consuming, so the widget still handles the key and a test can check its
        // text and caret as well.
        return false;
    }
};

// A failed ASSERT returns from this helper only; the calling test goes on with its failure
// recorded.
void activate(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A window with an editor of its own and an overlay whose field is a two-line text box with the
// caret on its second line.
struct OverlayWindow {
    // Declared first and therefore destroyed last, together with the widgets its layout has made
    // its children.
    QWidget window;
    QPlainTextEdit *editor = new QPlainTextEdit(QStringLiteral("one\ntwo"));
    QWidget *overlay = new QWidget;
    QPlainTextEdit *field = new QPlainTextEdit(QStringLiteral("first\nsecond"), overlay);
    KeyCounter fieldKeys;
    int escapes = 0, ups = 0, downs = 0;
    OverlayKeys *keys = nullptr;

    OverlayWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(overlay);
        (new QVBoxLayout(overlay))->addWidget(field);
        // A child hidden explicitly stays hidden when its window is shown, so each test decides
        // when the overlay appears.
        overlay->hide();
        keys = new OverlayKeys(overlay, [this] { ++escapes; }, [this] { ++ups; }, [this] { ++downs; });
        field->installEventFilter(&fieldKeys);
        // The caret starts on the last line in both boxes, so an Up that slips through moves it
        // and is noticed.
        field->moveCursor(QTextCursor::End);
        editor->moveCursor(QTextCursor::End);
        activate(window);
    }
    // Blocks count from 0, so the second line is 1.
    int fieldLine() const { return field->textCursor().blockNumber(); }
    int editorLine() const { return editor->textCursor().blockNumber(); }
};

} // namespace

TEST(OverlayKeys, EscapeUpAndDownRunTheOverlaysActionsAndNeverReachTheField)
{
    OverlayWindow w;
    w.overlay->show();
    w.field->setFocus();
    QTest::keyClick(w.field, Qt::Key_Escape);
    QTest::keyClick(w.field, Qt::Key_Up);
    // Shift or Control does not exempt an arrow key, which is why two downs are expected.
    QTest::keyClick(w.field, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(w.field, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w.escapes, 1);
    EXPECT_EQ(w.ups, 1);
    EXPECT_EQ(w.downs, 2);
    // The counter sits on the field itself and still sees nothing, so the keys are taken before
    // the field's own event filters run.
    EXPECT_EQ(w.fieldKeys.presses, 0);
    EXPECT_EQ(w.fieldLine(), 1);
    EXPECT_FALSE(w.field->textCursor().hasSelection());

    // Every other key goes on to the field unchanged.
    QTest::keyClick(w.field, Qt::Key_X);
    // Tab is typed into the text instead of moving the focus, and Left moves just the caret. After
    // "x", a tab and a newline the text is complete, though four presses were counted.
    QTest::keyClick(w.field, Qt::Key_Tab);
    QTest::keyClick(w.field, Qt::Key_Return);
    QTest::keyClick(w.field, Qt::Key_Left);
    EXPECT_EQ(w.field->toPlainText(), QStringLiteral("first\nsecondx\t\n"));
    EXPECT_EQ(w.fieldKeys.presses, 4);
    EXPECT_EQ(w.escapes + w.ups + w.downs, 4);
}

TEST(OverlayKeys, KeysInAnyWindowCountWhileTheOverlayShows)
{
    OverlayWindow w;
    w.overlay->show();
    // A separate top-level window, not a child of the overlay's window.
    QPlainTextEdit elsewhere(QStringLiteral("a\nb"));
    elsewhere.moveCursor(QTextCursor::End);
    elsewhere.show();
    QTest::keyClick(&elsewhere, Qt::Key_Up);
    EXPECT_EQ(w.ups, 1);
    // The caret has not left the second line: the key ran the overlay's action and was kept from
    // this editor.
    EXPECT_EQ(elsewhere.textCursor().blockNumber(), 1);
}

TEST(OverlayKeys, AfterTheOverlayClosesTheKeysBehaveNormallyAgain)
{
    OverlayWindow w;
    // Appearing twice, then going: nothing of the filter stays behind.
    w.overlay->show();
    w.overlay->hide();
    w.overlay->show();
    EXPECT_TRUE(w.keys->isInstalled());
    // Sent to the editor, outside the overlay, yet it still counts as the overlay's Down.
    QTest::keyClick(w.editor, Qt::Key_Down);
    EXPECT_EQ(w.downs, 1);
    w.overlay->hide();
    EXPECT_FALSE(w.keys->isInstalled());

    // Attached only now, so the Down that the overlay took above is not part of the three presses
    // expected below.
    KeyCounter editorKeys;
    w.editor->installEventFilter(&editorKeys);
    w.editor->setFocus();
    QTest::keyClick(w.editor, Qt::Key_Up);
    EXPECT_EQ(w.editorLine(), 0);
    QTest::keyClick(w.editor, Qt::Key_Down);
    EXPECT_EQ(w.editorLine(), 1);
    QTest::keyClick(w.editor, Qt::Key_Escape);
    EXPECT_EQ(editorKeys.presses, 3);
    // Still the single Down from the time the overlay was showing.
    EXPECT_EQ(w.escapes + w.ups + w.downs, 1);

    // And an overlay that goes away while shown takes its filter with it.
    w.overlay->show();
    delete w.overlay;
    QTest::keyClick(w.editor, Qt::Key_Up);
    EXPECT_EQ(w.editorLine(), 0);
}

TEST(OverlayKeys, AMenuShortcutOnTheSameKeyWaitsForTheOverlay)
{
    OverlayWindow w;
    int shortcuts = 0;
    auto *action = new QAction(&w.window);
    action->setShortcut(Qt::Key_Escape);
    QObject::connect(action, &QAction::triggered, [&] { ++shortcuts; });
    // A shortcut is live only once its action has been added to a widget. Qt offers a key to
    // shortcuts before it delivers the key press, so the overlay has to claim Escape earlier than
    // that.
    w.window.addAction(action);
    w.overlay->show();
    w.field->setFocus();
    QTest::keyClick(w.field, Qt::Key_Escape);
    EXPECT_EQ(w.escapes, 1);
    EXPECT_EQ(shortcuts, 0);
    w.overlay->hide();
    w.editor->setFocus();
    QTest::keyClick(w.editor, Qt::Key_Escape);
    // The same key now triggers the action, which proves that the 0 above was not due to a dead
    // shortcut.
    EXPECT_EQ(shortcuts, 1);
}

namespace {

// An overlay field with a probe behind it, a button that can take the focus and two text views.
struct ProbeWindow {
    QWidget window;
    QLineEdit *field = new QLineEdit;
    QPushButton *button = new QPushButton(QStringLiteral("Other"));
    QPlainTextEdit *plainEditor = new QPlainTextEdit;
    TextView *noteEditor = new TextView;
    OverlayFocusProbeView *probe = nullptr;
    int focusCalls = 0;

    ProbeWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(button), static_cast<QWidget *>(plainEditor),
                           static_cast<QWidget *>(noteEditor)})
            layout->addWidget(w);
        // Set outright, because a push button's default focus policy depends on the platform's
        // style.
        button->setFocusPolicy(Qt::StrongFocus);
        probe = OverlayFieldFocus{[this](bool focused) {
                    // Counts requests of either kind, but just a request for focus moves it.
                    ++focusCalls;
                    if (focused)
                        field->setFocus();
                }}.makeView(field);
        activate(window);
        // Runs the first focus attempt, so every test starts with the field focused and one call
        // counted.
        runQueued();
    }
    // Something else takes the focus, then the queued work runs.
    void steal(QWidget *to)
    {
        // The recovery is queued, not immediate, so without running the queue the focus would
        // still be on the other widget.
        to->setFocus();
        runQueued();
    }
};

} // namespace

TEST(OverlayFocus, TheProbePullsTheFocusBackAtMostEightTimes)
{
    ProbeWindow w;
    EXPECT_TRUE(w.field->hasFocus());
    EXPECT_EQ(w.focusCalls, 1); // the first attempt, not a recovery
    for (int i = 0; i < OverlayFocusProbeView::maximumRecoveries; ++i) {
        w.steal(w.button);
        EXPECT_TRUE(w.field->hasFocus()) << "recovery " << i + 1;
    }
    EXPECT_EQ(w.probe->recoveries(), 8);
    w.steal(w.button);
    EXPECT_TRUE(w.button->hasFocus());
    // One first attempt plus eight recoveries; the ninth theft is left alone and adds no call.
    EXPECT_EQ(w.focusCalls, 9);

    // Showing the overlay anew starts the count again.
    w.probe->hide();
    w.probe->show();
    runQueued();
    w.steal(w.button);
    EXPECT_TRUE(w.field->hasFocus());
    EXPECT_EQ(w.probe->recoveries(), 1);
}

TEST(OverlayFocus, AClickOrKeyPressLeavesLaterFocusChangesAlone)
{
    for (bool click : {true, false}) {
        SCOPED_TRACE(click ? "click" : "key");
        ProbeWindow w;
        if (click)
            QTest::mouseClick(w.button, Qt::LeftButton);
        else
            QTest::keyClick(w.field, Qt::Key_A);
        // Either a click on another widget or a key typed in the field itself ends the watch, so
        // the theft below is not undone.
        EXPECT_TRUE(w.probe->personHasActed());
        EXPECT_FALSE(w.probe->isWatching());
        w.steal(w.button);
        EXPECT_TRUE(w.button->hasFocus());
    }
}

TEST(OverlayFocus, FocusInATextViewCountsAsSettled)
{
    ProbeWindow w;
    // Goes from the field to one editor and then straight to the other; neither step may use up a
    // recovery.
    for (QWidget *editor : {static_cast<QWidget *>(w.plainEditor), static_cast<QWidget *>(w.noteEditor)}) {
        w.steal(editor);
        EXPECT_TRUE(editor->hasFocus());
    }
    EXPECT_EQ(w.probe->recoveries(), 0);
    // Losing the focus altogether is not settled.
    w.window.focusWidget()->clearFocus();
    runQueued();
    EXPECT_TRUE(w.field->hasFocus());
    EXPECT_EQ(w.probe->recoveries(), 1);
}

// Keys already queued behind the overlay's shortcut must not reach the view below it.
TEST(OverlayFocus, TakeClearsTheFocusAtOnceThenFocusesTwice)
{
    QWidget window;
    auto *editor = new QPlainTextEdit(&window);
    (new QVBoxLayout(&window))->addWidget(editor);
    activate(window);
    editor->setFocus();
    // Virtual time lets the 50 ms delay be checked to the millisecond without waiting.
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    QList<bool> calls;

    // The callback merely records its argument. Nothing takes the focus again, so the check below
    // sees the clearing itself.
    OverlayFocus::take([&](bool focused) { calls.append(focused); }, scheduler);
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_EQ(calls, QList<bool>{true});
    runQueued();
    // The second call waits on the scheduler's clock, so running the event queue must not bring it
    // forward.
    EXPECT_EQ(calls, QList<bool>{true});
    scheduler.advance(49);
    EXPECT_EQ(calls.size(), 1);
    scheduler.advance(1);
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(calls, (QList<bool>{true, true}));
}
