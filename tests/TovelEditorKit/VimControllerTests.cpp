/*
 * Checks the vim layer between key events and a text view: how Qt keys become engine keys, and how
 * the engine's edits, selections, undo and mode changes show in the view. The view offers each key
 * press to the controller first and handles it itself only when the controller returns false.
 * Edits go through the view's own change check and undo stack, so both can be observed from
 * outside. Mode changes are collected in a list, which lets tests see superfluous announcements as
 * well as absent ones.
 */
#include "TovelEditorKit/VimController.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A text view that offers every key to its vim controller first, as the editor's view does.
class VimTextView : public TextView {
public:
    // Not owned. While it is null, keys go straight to the text view.
    VimController *vim = nullptr;
    bool refusesChanges = false;

    bool shouldChangeTextInRange(TextRange range, const std::optional<QString> &replacement) override
    {
        return !refusesChanges && TextView::shouldChangeTextInRange(range, replacement);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // A handled key must stop here; passed on, the x that deletes a character would also be
        // typed into the text.
        if (vim && vim->handle(*event, *this)) {
            event->accept();
            return;
        }
        TextView::keyPressEvent(event);
    }
};

class VimControllerTest : public ::testing::Test {
protected:
    // The view has to be declared before the controller, which takes its address when it is
    // constructed.
    VimTextView view;
    VimController controller{&view};
    QList<VimMode> announced;

    void SetUp() override
    {
        view.vim = &controller;
        controller.onModeChange = [this](VimMode mode) { announced.append(mode); };
        view.resize(400, 200);
    }

    void start(const QString &text, qsizetype caret = 0)
    {
        view.setString(text);
        view.setSelectedRange({caret, 0});
    }

    // Letters only go through here as Latin-1 characters; Escape and Ctrl keys are sent
    // separately.
    void type(const QString &keys)
    {
        for (const QChar c : keys)
            QTest::keyClick(&view, c.toLatin1());
    }

    // X11 gives a Ctrl key the control character as its text.
    bool ctrl(Qt::Key key, char16_t character)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier, QString(QChar(character)));
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
};

} // namespace

TEST(VimKeyTest, KeyEventsBecomeEngineKeys)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        VimKey expected;
    };
    // The event's text is not enough to name a key. Ctrl+[ and Escape both bring 0x1B, and Delete
    // brings the 0x7F that Backspace is translated to, so the key code has to decide. Keys without
    // text, such as arrows and function keys, become characters from 0xF700 up. Ctrl+S and
    // Ctrl+Shift+R set a different flag from Ctrl+R, which keeps them apart from vim's own Ctrl
    // keys.
    const QList<Case> cases = {
        {Qt::Key_X, Qt::NoModifier, "x", VimKey("x")},
        {Qt::Key_X, Qt::ShiftModifier, "X", VimKey("X")},
        {Qt::Key_R, Qt::ControlModifier, QString(QChar(0x12)), VimKey("r", true)},
        {Qt::Key_BracketLeft, Qt::ControlModifier, QString(QChar(0x1B)), VimKey("[", true)},
        {Qt::Key_U, Qt::ControlModifier, QString(QChar(0x15)), VimKey("u", true)},
        {Qt::Key_S, Qt::ControlModifier, QString(QChar(0x13)), VimKey("s", false, true)},
        {Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x12)), VimKey("R", false, true)},
        {Qt::Key_X, Qt::MetaModifier, "x", VimKey("x", true)},
        {Qt::Key_X, Qt::AltModifier, "x", VimKey("x", false, false, true)},
        {Qt::Key_Left, Qt::NoModifier, "", VimKey(QString(QChar(0xF702)))},
        {Qt::Key_Up, Qt::NoModifier, "", VimKey(QString(QChar(0xF700)))},
        {Qt::Key_PageDown, Qt::NoModifier, "", VimKey(QString(QChar(0xF72D)))},
        {Qt::Key_F5, Qt::NoModifier, "", VimKey(QString(QChar(0xF708)))},
        {Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)), VimKey(QString(QChar(0xF728)))},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", VimKey(QString(QChar(0x7F)))},
        {Qt::Key_Return, Qt::NoModifier, "\r", VimKey("\r")},
        {Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)), VimKey::escape()},
    };
    for (const Case &c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(vimKey(event), c.expected) << c.key << " " << int(c.modifiers);
    }
}

TEST_F(VimControllerTest, KeysEditThroughTheViewAndAnnounceChangesOnly)
{
    start("abc def");
    type("x");
    EXPECT_EQ(view.string(), "bc def");
    // In normal mode the caret is a selection one character long, covering the character it stands
    // on.
    EXPECT_EQ(view.selectedRange(), TextRange(0, 1));
    // The mode is announced with the first key, though normal mode was not newly entered by it.
    EXPECT_EQ(announced, QList<VimMode>{VimMode::normal});
    type("wi");
    QTest::keyClicks(&view, "new ");
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(view.string(), "bc new def");
    // Neither x nor w nor the typed letters add an entry; only entering and leaving insert mode
    // do.
    EXPECT_EQ(announced, (QList<VimMode>{VimMode::normal, VimMode::insert, VimMode::normal}));
    // Each vim edit is a step of its own on the undo stack.
    type("u");
    // Only the inserted text is taken back; the earlier x stays in effect.
    EXPECT_EQ(view.string(), "bc def");

    controller.reset();
    EXPECT_EQ(announced.last(), VimMode::normal);
    // The mode was already normal, so the fourth entry shows that reset announces it regardless.
    EXPECT_EQ(announced.size(), 4);
    EXPECT_EQ(VimController::label(VimMode::visualLine), "VISUAL LINE");
}

TEST_F(VimControllerTest, ShortcutsReachTheTextViewUntouched)
{
    start("abc");
    type("x");
    const qsizetype before = announced.size();
    // Ctrl+Z is the text view's own undo, not vim's.
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    // The view's undo brings back what vim's x deleted, so both work on the same stack.
    EXPECT_EQ(view.string(), "abc");
    QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QString(QChar(0x13)));
    EXPECT_FALSE(controller.handle(save, view));
    EXPECT_EQ(announced.size(), before);

    // vim's own Ctrl keys claim the shortcut override; others are left to the window.
    QKeyEvent overrideU(QEvent::ShortcutOverride, Qt::Key_U, Qt::ControlModifier, QString(QChar(0x15)));
    // Qt events start out accepted. Ignoring the event first makes the later check show who
    // claimed it.
    overrideU.ignore();
    QApplication::sendEvent(&view, &overrideU);
    EXPECT_TRUE(overrideU.isAccepted());
    QKeyEvent overrideB(QEvent::ShortcutOverride, Qt::Key_B, Qt::ControlModifier, QString(QChar(0x02)));
    overrideB.ignore();
    QApplication::sendEvent(&view, &overrideB);
    EXPECT_FALSE(overrideB.isAccepted());
}

TEST_F(VimControllerTest, ComposingAndReadOnlyViewsGetEveryKey)
{
    start("abc");
    QInputMethodEvent compose(QStringLiteral("k"), {});
    QApplication::sendEvent(&view, &compose);
    // Guards the checks below: without marked text they would not be testing composition.
    ASSERT_TRUE(view.hasMarkedText());
    const QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_FALSE(controller.handle(x, view));
    EXPECT_TRUE(announced.isEmpty());
    // Ends the composition, so that the next refusal can only come from the view being read-only.
    view.unmarkText();

    view.setEditable(false);
    EXPECT_FALSE(controller.handle(x, view));
    // Looks for the a alone, as the composition has touched the text too.
    EXPECT_EQ(view.string().count(u'a'), 1);
    EXPECT_TRUE(announced.isEmpty());
}

TEST_F(VimControllerTest, UndoRedoAndTheSelectionUndoLeaves)
{
    start("abcd");
    type("x");
    type("l");
    type("u");
    EXPECT_EQ(view.string(), "abcd");
    // The caret after an undo is read, not assumed; the next x must delete the character at
    // exactly that place.
    const qsizetype afterUndo = view.selectedRange().location;
    type("x");
    QString expected = "abcd";
    expected.remove(afterUndo, 1);
    EXPECT_EQ(view.string(), expected);

    type("u");
    EXPECT_EQ(view.string(), "abcd");
    // Ctrl+R must be accepted by the view and repeat the deletion that u took back.
    EXPECT_TRUE(ctrl(Qt::Key_R, 0x12));
    EXPECT_EQ(view.string(), expected);
}

TEST_F(VimControllerTest, SearchSetsTheSelectionFirst)
{
    start("abc");
    std::optional<TextRange> seen;
    // Records the selection at the moment the find bar is opened. Had the l move not reached the
    // view by then, this would still see position 0.
    controller.openFindBar = [&] { seen = view.selectedRange(); };
    type("l/");
    EXPECT_EQ(seen, TextRange(1, 1));
}

TEST_F(VimControllerTest, HiddenMarksComeFromTheStorage)
{
    start("a**b**c");
    // The two ranges carry different values, a string and a 0, because the attribute's presence is
    // what hides a character. From a at 0, l skips the stars to b at 3 and then to c at 6.
    view.textStorage()->addAttribute(EditorAttribute::tovelHiddenMarker, QStringLiteral("any"), {1, 2});
    view.textStorage()->addAttribute(EditorAttribute::tovelHiddenMarker, 0, {4, 2});
    type("l");
    EXPECT_EQ(view.selectedRange(), TextRange(3, 1));
    type("l");
    EXPECT_EQ(view.selectedRange(), TextRange(6, 1));
}

TEST_F(VimControllerTest, ARefusedChangeKeepsTheText)
{
    start("abc");
    view.refusesChanges = true;
    type("x");
    EXPECT_EQ(view.string(), "abc");
    view.refusesChanges = false;
    type("x");
    // The same key works once changes are allowed, and it deletes the a, so the refusal left the
    // caret at the start.
    EXPECT_EQ(view.string(), "bc");
}
