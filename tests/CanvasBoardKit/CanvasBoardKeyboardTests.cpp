/*
 * Sends key events straight to the board and checks what they do to the selection, the document,
 * the undo stack and the zoom. KeyBoard adds a beep counter to the editing fixture, so that a key
 * with nothing to act on can be told apart from one that was handled. Keys that create a card also
 * open its editor, so a test ends that edit before it goes on to further keys. The later tests
 * cover the order in which Escape gives things up, the host's key hooks and the operations that
 * need a certain selection.
 */
#include "CanvasBoardEditFixture.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Two cards joined both ways, a lone card, an image card, a link card and a group around the
// first two.
const char *kBoard = R"({"nodes":[
    {"id":"g","type":"group","label":"G","x":-20,"y":-20,"width":340,"height":140},
    {"id":"a","type":"text","text":"A","x":0,"y":0,"width":100,"height":80},
    {"id":"b","type":"text","text":"B","x":200,"y":0,"width":100,"height":80},
    {"id":"c","type":"text","text":"C","x":400,"y":0,"width":100,"height":80},
    {"id":"d","type":"text","text":"D","x":0,"y":300,"width":100,"height":80},
    {"id":"i","type":"file","file":"pic.png","x":200,"y":300,"width":100,"height":80},
    {"id":"l","type":"link","url":"https://example.com","x":400,"y":300,"width":100,"height":80}],
  "edges":[{"id":"ab","fromNode":"a","toNode":"b"},{"id":"ca","fromNode":"c","toNode":"a"},
           {"id":"ag","fromNode":"a","toNode":"g"}]})";

// The press() for keys hides the fixture's press() for the mouse, so tests that need a mouse press
// write EditBoard::press.
struct KeyBoard : EditBoard {
    int beeps = 0;
    explicit KeyBoard(const char *json = kBoard) : EditBoard(json)
    {
        // Takes the place of the real beep, so that tests can count how often a key was refused.
        view->systemBeep = [this] { ++beeps; };
        view->setFocus();
    }
    // A key press and its release straight to the board, with the text and X11 key code given.
    bool press(int key, Qt::KeyboardModifiers m = {}, const QString &text = {}, quint32 scanCode = 0,
               bool repeat = false)
    {
        // The event is sent directly and so bypasses Qt's shortcut handling. The result tells
        // whether the board accepted the press; the release does not count.
        QKeyEvent down(QEvent::KeyPress, key, m, scanCode, 0, 0, text, repeat);
        QApplication::sendEvent(view, &down);
        QKeyEvent up(QEvent::KeyRelease, key, m, scanCode, 0, 0, text, repeat);
        QApplication::sendEvent(view, &up);
        return down.isAccepted();
    }
    void select(QSet<QString> ids) { view->setSelection(ids); }
};

} // namespace

TEST(CanvasBoardKeyboard, QwertyPositionsCreateAndGroupOnAnotherLayout)
{
    KeyBoard s;
    // With this preference on, the key's physical position decides and the typed character does
    // not: codes 57 and 42 are passed along with the Cyrillic keys.
    s.preferences.setValue("TovelShortcutsUseQWERTYKeyPositions", true);
    // On a Cyrillic layout the keys at the US positions of N and G type "т" and "п".
    const qsizetype before = s.document().nodes().size();
    s.press(0x442, {}, QString::fromUtf8("т"), 57);
    EXPECT_EQ(s.document().nodes().size(), before + 1);
    // The new card opens for editing, so the edit is ended before the next key is meant for the
    // board.
    s.view->endEditing(true);

    s.select({"c", "d"});
    s.press(0x43f, Qt::ControlModifier, QString::fromUtf8("\x07"), 42);
    EXPECT_EQ(s.undo().undoActionName(), "Group Cards");

}

TEST(CanvasBoardKeyboard, ShiftNCreatesAtThePointerOrTheViewportCentre)
{
    KeyBoard s;
    // Worked out before the key is pressed, because the new card would itself be avoided by a
    // later centredFrame(). Taking off the origin turns view points into the canvas points that
    // the document stores.
    const QRectF centred = s.view->centredFrame(s.view->centreOfViewport()).translated(-s.view->origin());
    s.press(Qt::Key_N, Qt::ShiftModifier, "N");
    EXPECT_EQ(s.document().nodes().last().frame(), centred);
    s.view->endEditing(true);

    // A press and release on an empty spot tells the board where the pointer is. From then on a
    // new card goes there and no longer to the centre of the viewport.
    s.EditBoard::press(QPointF(600, 500));
    s.release(QPointF(600, 500));
    const QRectF atPointer = s.view->centredFrame(QPointF(600, 500)).translated(-s.view->origin());
    s.press(Qt::Key_N, {}, "n");
    EXPECT_EQ(s.document().nodes().last().frame(), atPointer);
}

// Edges count in both directions, so "a" reaches "b" through "ab" and "c" through "ca". A card
// without edges falls back to document order, which wraps from "l" to "a" and leaves out the
// group.
TEST(CanvasBoardKeyboard, TabStepsAlongEdgesThenInDocumentOrder)
{
    KeyBoard s;
    // Gives the single selected id, or an empty string when the selection does not hold exactly
    // one. Shift+Tab is sent as Backtab, the key Qt reports for it.
    const auto tab = [&s](bool back = false) {
        s.press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        return s.view->selectedIDs().size() == 1 ? *s.view->selectedIDs().cbegin() : QString();
    };
    EXPECT_EQ(tab(), "a");          // nothing selected: the first card, never the group
    s.select({});
    EXPECT_EQ(tab(true), "l");      // and backwards the last
    s.select({"g"});
    EXPECT_EQ(tab(), "a");          // a group selected: the first card
    EXPECT_EQ(tab(), "b");          // a's neighbours in edge order: b, c (the group is skipped)
    EXPECT_EQ(tab(), "a");          // b's only neighbour
    s.select({"a"});                // clicked back: the step after the last one
    EXPECT_EQ(tab(), "b");
    s.select({"a"});
    // The last step is remembered even though the selection was set by hand in between. That is
    // why the next Tab goes on to "c" and does not return to "b".
    EXPECT_EQ(s.view->lastGraphStep(), "b");
    EXPECT_EQ(tab(), "c");
    s.select({"d"});
    EXPECT_EQ(tab(), "i");          // no edges: document order, wrapping
    s.select({"l"});
    EXPECT_EQ(tab(), "a");
    s.select({"d"});
    EXPECT_EQ(tab(true), "c");
}

TEST(CanvasBoardKeyboard, ReturnEditsTextLabelsAndCaptionsOnly)
{
    using Kind = CanvasBoardView::EditTarget::Kind;
    // A link card has no text to edit: Return opens nothing there, but does not beep either. Only
    // an empty selection beeps.
    const struct {
        const char *id;
        std::optional<Kind> kind;
    } cases[] = {{"a", Kind::cardText}, {"g", Kind::groupLabel}, {"i", Kind::caption}, {"l", std::nullopt}};
    for (const auto &item : cases) {
        KeyBoard s;
        s.select({item.id});
        s.press(Qt::Key_Return);
        EXPECT_EQ(s.view->editing() ? std::optional<Kind>(s.view->editing()->kind) : std::nullopt, item.kind) << item.id;
        EXPECT_EQ(s.beeps, 0) << item.id;
    }
    KeyBoard none;
    none.press(Qt::Key_Return);
    EXPECT_EQ(none.beeps, 1);
}

TEST(CanvasBoardKeyboard, DeleteKeysRemoveCardsThenTheEdgeElseBeep)
{
    KeyBoard s;
    s.select({"b", "c"});
    s.press(Qt::Key_Backspace);
    EXPECT_FALSE(s.document().node("b") || s.document().node("c"));
    EXPECT_EQ(s.undo().undoActionName(), "Delete Cards");
    s.view->setSelectedEdge("ag");
    s.press(Qt::Key_Delete);
    // Only "ag" was deleted by hand, so "ab" and "ca" must have gone together with the cards they
    // were joined to.
    EXPECT_TRUE(s.document().edges().isEmpty());
    s.press(Qt::Key_Delete);
    EXPECT_EQ(s.beeps, 1);
}

TEST(CanvasBoardKeyboard, ArrowsMoveAndResizeAsOneStep)
{
    KeyBoard s;
    s.select({"a", "d"});
    s.press(Qt::Key_Right);
    s.press(Qt::Key_Down, Qt::AltModifier);
    // A plain arrow moves by 8 and Alt makes it 1, so both cards end up 8 to the right and 1 down.
    EXPECT_EQ(s.node("a").frame(), QRectF(8, 1, 100, 80));
    EXPECT_EQ(s.node("d").frame(), QRectF(8, 301, 100, 80));
    EXPECT_EQ(s.undo().undoActionName(), "Move Cards");
    s.undo().undo();
    // The undo takes back only the Alt+Down, but for both cards at once.
    EXPECT_EQ(s.node("a").frame(), QRectF(8, 0, 100, 80));

    for (int i = 0; i < 6; ++i)
        s.press(Qt::Key_Left, Qt::ShiftModifier);
    s.press(Qt::Key_Up, Qt::ShiftModifier | Qt::AltModifier);
    // Six steps of 8 would leave a width of 52, which stops at the minimum of 60. The Alt step
    // takes 1 off the height. Further presses stop at the minimum height of 40.
    EXPECT_EQ(s.node("a").frame(), QRectF(8, 0, 60, 79));
    EXPECT_EQ(s.undo().undoActionName(), "Resize Cards");
    for (int i = 0; i < 60; ++i)
        s.press(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(s.node("a").frame().size(), QSizeF(60, 40));

    s.select({});
    s.press(Qt::Key_Left);
    EXPECT_EQ(s.beeps, 1);
}

TEST(CanvasBoardKeyboard, EscapeCancelsTheDragThenTheBarThenTheSelection)
{
    KeyBoard s;
    const QPointF start = s.card("d").center();
    s.EditBoard::press(start);
    s.dragTo(start + QPointF(40, 0));
    s.dragTo(start + QPointF(80, 30));
    // During a drag only the live frames move. Escape clears them, and the release that follows
    // must neither move the card nor leave an undo step.
    ASSERT_FALSE(s.view->liveFrames().isEmpty());
    s.press(Qt::Key_Escape);
    EXPECT_TRUE(s.view->liveFrames().isEmpty());
    s.release(start + QPointF(80, 30));
    EXPECT_EQ(s.node("d").frame(), QRectF(0, 300, 100, 80));
    EXPECT_FALSE(s.undo().canUndo());

    s.view->showPopoverForSelection();
    ASSERT_TRUE(s.controller.selection());
    s.view->armConnection();
    EXPECT_FALSE(s.controller.selection());
    // Arming a connection hides the bar, so it is shown again to have both present. Each Escape
    // then gives up just one thing: the connection first, then the bar, then the selection.
    s.view->showPopoverForSelection();
    s.press(Qt::Key_Escape);
    EXPECT_FALSE(s.view->connectingFrom());
    EXPECT_TRUE(s.controller.selection());
    s.press(Qt::Key_Escape);
    EXPECT_FALSE(s.controller.selection());
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"d"});
    s.press(Qt::Key_Escape);
    EXPECT_TRUE(s.view->selectedIDs().isEmpty());
}

TEST(CanvasBoardKeyboard, ZoomKeysStepWithinTheLimitsAndFit)
{
    KeyBoard s;
    s.scroll.setMagnification(1);
    s.press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_NEAR(s.view->magnification(), 1.15, 1e-9);
    s.press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+");
    EXPECT_NEAR(s.view->magnification(), 1.15 * 1.15, 1e-9);
    s.press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(s.view->magnification(), 1.15, 1e-9);
    // More presses than needed, so that both limits are really reached: 20 steps of 1.15 go well
    // past 3, and 40 steps down from there would go below 0.1.
    for (int i = 0; i < 20; ++i)
        s.press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(s.view->magnification(), 3);
    for (int i = 0; i < 40; ++i)
        s.press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(s.view->magnification(), 0.1);

    s.press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(s.view->magnification(), 1);
    s.press(Qt::Key_0, Qt::ControlModifier);
    const double fit = s.view->magnification();
    // The content spans 520 × 400 canvas points, more than the viewport shows at magnification 1.
    EXPECT_LT(fit, 1);
    s.press(Qt::Key_1, Qt::ControlModifier);
    s.press(Qt::Key_Exclam, Qt::ShiftModifier, "!");
    EXPECT_EQ(s.view->magnification(), fit);
    s.select({"a"});
    s.press(Qt::Key_At, Qt::ShiftModifier, "@");
    // 100 × 80 grown by 80 on every side into 400 × 300.
    EXPECT_NEAR(s.view->magnification(), 1.25, 1e-9);
}

TEST(CanvasBoardKeyboard, CtrlKeysSelectAllGroupAndFind)
{
    KeyBoard s;
    int finds = 0;
    s.view->onFindRequested = [&finds] { ++finds; };
    s.view->setSelectedEdge("ab");
    s.press(Qt::Key_A, Qt::ControlModifier, "\x01");
    EXPECT_EQ(s.view->selectedIDs(), (QSet<QString>{"g", "a", "b", "c", "d", "i", "l"}));
    EXPECT_FALSE(s.view->selectedEdge());
    s.press(Qt::Key_F, Qt::ControlModifier, "\x06");
    EXPECT_EQ(finds, 1);
    s.select({"c", "d"});
    s.press(Qt::Key_G, Qt::ControlModifier, "\x07");
    EXPECT_EQ(s.undo().undoActionName(), "Group Cards");
    s.press(Qt::Key_K, Qt::ControlModifier, "\x0b");
    // Ctrl+K has no use on the board and beeps. The count of 1 also shows that none of the keys
    // before it did.
    EXPECT_EQ(s.beeps, 1);

    // The board claims its own Ctrl keys before a menu shortcut could.
    QKeyEvent group(QEvent::ShortcutOverride, Qt::Key_G, Qt::ControlModifier);
    QApplication::sendEvent(s.view, &group);
    EXPECT_TRUE(group.isAccepted());
    QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    // A new event starts out accepted, so it is cleared first. If it stays ignored, Ctrl+C is left
    // to the menu.
    copy.ignore();
    QApplication::sendEvent(s.view, &copy);
    EXPECT_FALSE(copy.isAccepted());
}

TEST(CanvasBoardKeyboard, SpaceAndTheHostHooks)
{
    KeyBoard s;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, {}, " ");
    QApplication::sendEvent(s.view, &down);
    EXPECT_TRUE(s.view->spaceHeld());
    // An auto-repeated press leaves the held state as it is; only the release ends it.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, {}, " ", true);
    QApplication::sendEvent(s.view, &repeat);
    EXPECT_TRUE(s.view->spaceHeld());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, {}, " ");
    QApplication::sendEvent(s.view, &up);
    EXPECT_FALSE(s.view->spaceHeld());

    QList<int> seen, released;
    // Returning true consumes the press, so N creates no card. Tab is seen too but passed on, and
    // the board then selects "a". The release hook gets both keys, including the consumed one.
    s.view->keyHook = [&seen](QKeyEvent *event) {
        seen.append(event->key());
        return event->key() == Qt::Key_N;
    };
    s.view->keyUpHook = [&released](QKeyEvent *event) { released.append(event->key()); };
    const qsizetype before = s.document().nodes().size();
    s.press(Qt::Key_N, {}, "n");
    s.press(Qt::Key_Tab);
    EXPECT_EQ(s.document().nodes().size(), before);
    EXPECT_EQ(seen, (QList<int>{Qt::Key_N, Qt::Key_Tab}));
    EXPECT_EQ(released, (QList<int>{Qt::Key_N, Qt::Key_Tab}));
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"a"});
}

TEST(CanvasBoardKeyboard, SelectionOperationsNeedTheirPreconditions)
{
    KeyBoard s;
    // With no edge selected there is no end to go to, and the selection stays empty.
    s.view->goToEdgeEnd(CanvasDocument::Endpoint::to);
    EXPECT_TRUE(s.view->selectedIDs().isEmpty());
    s.view->setSelectedEdge("ca");
    s.view->goToEdgeEnd(CanvasDocument::Endpoint::from);
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"c"});
    EXPECT_FALSE(s.view->selectedEdge());

    s.select({"a"});
    s.view->selectGroupContents();
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"a"});
    s.select({"g"});
    s.view->selectGroupContents();
    // The group spans x from -20 to 320, which holds "a" and "b", while "c" starts at 400. With
    // these two cards selected a connection cannot be armed; it needs a single card to start from.
    EXPECT_EQ(s.view->selectedIDs(), (QSet<QString>{"a", "b"}));

    s.view->armConnection();
    EXPECT_FALSE(s.view->connectingFrom());
    s.select({"c"});
    s.view->armConnection();
    EXPECT_EQ(s.view->connectingFrom(), "c");
}
