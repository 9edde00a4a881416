/*
 * Exercises the text view as a user and as an embedding program would: typing, selection, undo,
 * pasteboard, input methods, painting and scrolling. Most tests build one fixture, send key or
 * mouse events, and then compare the string, the selection and the undo stack. A recording
 * delegate sits between the view and each edit, so its log shows the question asked before a
 * change and the notice after it, and its switches refuse edits, claim commands or move carets.
 * The last test puts a view on a separately built stack of storage, layout manager and container.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"
#include "TovelText/TextViewDelegate.h"

#include "common/TestEnvironment.h"

#include <QInputMethodEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Shared by both delegates below: the layout one hides characters with this attribute, and the
// view one keeps carets out of them.
const QString hidden = QStringLiteral("tovelHiddenMarker");

// Hidden characters get null glyphs.
class HidingLayoutDelegate : public LayoutManagerDelegate {
public:
    // The properties are indexed from the start of the range, while the storage is asked at
    // range.location + i. The result tells whether any property was changed.
    bool shouldGenerateGlyphs(LayoutManager &manager, QList<GlyphProperties> &properties, TextRange range) override
    {
        bool changed = false;
        for (qsizetype i = 0; i < range.length; ++i) {
            if (manager.textStorage()->attribute(hidden, range.location + i).isValid()) {
                properties[i] |= GlyphProperty::null;
                changed = true;
            }
        }
        return changed;
    }
};

// Records what the view tells its delegate and keeps carets out of hidden runs.
class RecordingDelegate : public TextViewDelegate {
public:
    // An edit adds "should location,length text" before it happens and "did" after it, so the
    // order of entries shows the bracket around each change.
    QStringList log;
    // Selectors the delegate claims for itself. Answering true for one of them keeps the view from
    // carrying the command out.
    QStringList refusedCommands;
    bool settlesCarets = false;
    bool refusesEdits = false;
    std::function<void(TextView &)> onCommand;

    bool shouldChangeTextInRange(TextView &, TextRange range, const std::optional<QString> &replacement) override
    {
        // A missing replacement means that only attributes change; it is logged as <attrs> to tell
        // it from an empty string, which is a deletion.
        log.append(QStringLiteral("should %1,%2 %3").arg(range.location).arg(range.length).arg(replacement.value_or(QStringLiteral("<attrs>"))));
        return !refusesEdits;
    }
    void textDidChange(TextView &) override { log.append(QStringLiteral("did")); }
    bool doCommandBySelector(TextView &view, const QString &selector) override
    {
        // Runs for each command, before the answer is given, so a test can look at the view's
        // state in the middle of a command.
        if (onCommand)
            onCommand(view);
        return refusedCommands.contains(selector);
    }
    QList<TextRange> willChangeSelection(TextView &view, const QList<TextRange> &, const QList<TextRange> &ranges) override
    {
        // Only a single caret is moved; real selections and multiple ranges pass through as they
        // are.
        if (!settlesCarets || ranges.size() != 1 || !ranges[0].isEmpty())
            return ranges;
        // A caret inside a hidden run moves to the run's end.
        const TextStorage &storage = *view.textStorage();
        qsizetype at = ranges[0].location;
        // The characters on both sides must be hidden. With 2..4 hidden, a caret at 2 or 4 touches
        // the run at its edge and may stay; only 3 is inside. The bounds are tested first because
        // at - 1 and at must both be valid positions.
        if (at > 0 && at < storage.length() && storage.attribute(hidden, at - 1).isValid() && storage.attribute(hidden, at).isValid()) {
            TextRange run;
            // Looks up how far the attribute reaches around the caret, with the whole text as the
            // limit, so that the run's end is known.
            storage.attribute(hidden, at, &run, {0, storage.length()});
            at = run.end();
        }
        return {TextRange{at, 0}};
    }
};

// A view wired to an in-memory pasteboard and the recording delegate, so that tests neither touch
// the system clipboard nor depend on earlier ones.
struct ViewFixture {
    TextView view;
    MemoryPasteboard pasteboard;
    RecordingDelegate delegate;
    Font font{TestEnvironment::loadDejaVuSans(), 15};

    explicit ViewFixture(const QString &text = QString())
    {
        view.layoutManager()->setDefaultFont(font);
        view.setTypingAttributes({{TextAttribute::font, font}});
        view.setPasteboard(&pasteboard);
        view.setDelegate(&delegate);
        // A blinking caret would make the painting test depend on the moment of the grab.
        view.setCaretBlinks(false);
        view.resize(300, 200);
        // Shown (offscreen), so that the viewport has its size and the container follows it.
        view.show();
        // The delegate is already set here, yet setString adds nothing to its log; the first
        // typing test relies on the log starting empty.
        view.setString(text);
    }
    void type(const QString &text) { QTest::keyClicks(&view, text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&view, key, modifiers); }
    // Dead keys carry no text; Qt Test cannot spell them.
    void deadKey(Qt::Key key)
    {
        // The key event has empty text and is sent straight to the view, which has to recognise
        // the accent by its key code alone.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString());
        QCoreApplication::sendEvent(&view, &press);
    }
    TextRange selection() const { return view.selectedRange(); }
};

} // namespace

// Checks that a key press asks the delegate once and reports once, with the range before the edit:
// "b" typed at 1 is asked as 1,0.
TEST(TextViewTyping, TypingInsertsAtTheCaretThroughOneBracketPerKey)
{
    ViewFixture f(QStringLiteral("ac"));
    f.view.setSelectedRange({1, 0});
    f.type(QStringLiteral("b"));
    EXPECT_EQ(f.view.string(), QStringLiteral("abc"));
    EXPECT_EQ(f.selection(), TextRange(2, 0));
    EXPECT_EQ(f.delegate.log, QStringList({QStringLiteral("should 1,0 b"), QStringLiteral("did")}));
    // Typing over a selection replaces it; Return is the insertNewline: command.
    f.view.setSelectedRange({0, 3});
    f.type(QStringLiteral("x"));
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.view.string(), QStringLiteral("x\n"));
    EXPECT_EQ(f.selection(), TextRange(2, 0));
}

TEST(TextViewTyping, BackspaceRemovesWholeSurrogatePairsAndClusters)
{
    // Five code units: "a", two for the surrogate pair, and "e" with its combining accent. Each
    // Backspace therefore removes two units, not one.
    const QString text = QStringLiteral("a\U0001F600") + QStringLiteral("e\u0301");
    ViewFixture f(text);
    f.view.setSelectedRange({text.size(), 0});
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.view.string(), QStringLiteral("a\U0001F600"));
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.view.string(), QStringLiteral("a"));
    EXPECT_EQ(f.selection(), TextRange(1, 0));
    // Moving never stops between the halves of a pair; CRLF is one step.
    f.view.setString(QStringLiteral("\U0001F600\r\nz"));
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.selection(), TextRange(2, 0));
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.selection(), TextRange(4, 0));
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.selection(), TextRange(2, 0));
}

TEST(TextViewTyping, DeadKeysComposeWithTheNextLetter)
{
    ViewFixture f;
    f.deadKey(Qt::Key_Dead_Acute);
    // The accent is held back until the next key decides what it becomes.
    EXPECT_EQ(f.view.string(), QString());
    f.type(QStringLiteral("e"));
    f.deadKey(Qt::Key_Dead_Diaeresis);
    f.type(QStringLiteral("u"));
    f.deadKey(Qt::Key_Dead_Circumflex);
    f.type(QStringLiteral("1"));
    // No single character joins a circumflex with "1", so both are inserted, one after the other.
    EXPECT_EQ(f.view.string(), QStringLiteral("\u00E9\u00FC^1"));
}

// Words lie at 0..3, 4..7 and 9..14. Moving right stops at word ends, 3, 7 and 14, and moving left
// stops at word starts, 9 and 4, so the comma and the space are skipped.
TEST(TextViewSelection, WordMovesAndShiftSelection)
{
    ViewFixture f(QStringLiteral("one two, three"));
    f.key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(f.selection(), TextRange(3, 0));
    f.key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(f.selection(), TextRange(7, 0));
    f.key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.selection(), TextRange(7, 7));
    f.key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    // The anchor is 7 and the head moved from 14 back to 9, which leaves 7..9 selected.
    EXPECT_EQ(f.selection(), TextRange(7, 2)) << "the anchor stays where the selection began";
    f.key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.selection(), TextRange(4, 3)) << "and the head crosses it";
    f.key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(f.selection(), TextRange(3, 4));
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.selection(), TextRange(7, 0)) << "a plain move collapses to the selection's end";
    f.key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(f.selection(), TextRange(4, 0));
    f.key(Qt::Key_End);
    EXPECT_EQ(f.selection(), TextRange(14, 0));
}

// The lines start at 0, 11 and 14. A caret in column 8 is cut to the end of "ab" at 13, then lands
// on 14 + 8 = 22, so the column is remembered from before the short line.
TEST(TextViewSelection, VerticalMovesKeepTheColumn)
{
    ViewFixture f(QStringLiteral("first line\nab\nfirst line"));
    f.view.setSelectedRange({8, 0});
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.selection(), TextRange(13, 0)) << "the short line's end";
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.selection(), TextRange(22, 0)) << "back in the remembered column";
    f.key(Qt::Key_Down);
    // There is no line below, so Down goes to the end of the text.
    EXPECT_EQ(f.selection(), TextRange(24, 0));
    f.key(Qt::Key_Up, Qt::ShiftModifier);
    // Shift keeps the anchor at 24 while the head moves up.
    EXPECT_EQ(f.selection().end(), 24);
}

TEST(TextViewSelection, CaretNeverRestsInsideAHiddenRunWhenTheDelegateSaysSo)
{
    ViewFixture f(QStringLiteral("a **bold** b"));
    HidingLayoutDelegate hiding;
    f.view.layoutManager()->setDelegate(&hiding);
    // The two pairs of asterisks, at 2..4 and 8..10; the positions inside them are 3 and 9.
    f.view.textStorage()->addAttribute(hidden, true, {2, 2});
    f.view.textStorage()->addAttribute(hidden, true, {8, 2});
    f.delegate.settlesCarets = true;
    f.view.setSelectedRange({0, 0});
    QList<qsizetype> visited;
    // Twelve presses are enough to cross all twelve characters, and more than needed when carets
    // skip 3 and 9.
    for (int i = 0; i < 12; ++i) {
        f.key(Qt::Key_Right);
        visited.append(f.selection().location);
    }
    for (qsizetype at : visited)
        EXPECT_TRUE(at != 3 && at != 9) << at;
    f.view.setSelectedRange({3, 0});
    // Setting the selection in code goes through the delegate just like a key does.
    EXPECT_EQ(f.selection(), TextRange(4, 0));
    // A click between the marks lands outside them too.
    f.view.show();
    const QRectF caret = f.view.caretRectForInsertionPoint(3, SelectionAffinity::downstream);
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.view.viewportPoint(caret.center()).toPoint());
    EXPECT_NE(f.selection().location, 3);
    EXPECT_NE(f.selection().location, 9);
}

TEST(TextViewSelection, MouseSelectsByCharacterWordAndParagraph)
{
    ViewFixture f(QStringLiteral("alpha beta gamma\nsecond"));
    f.view.show();
    const QPoint inBeta = f.view.viewportPoint(f.view.caretRectForInsertionPoint(8, SelectionAffinity::downstream).center()).toPoint();
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, inBeta);
    EXPECT_EQ(f.selection(), TextRange(8, 0));
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, inBeta);
    // The caret position 8 is inside "beta", which covers 6..10.
    EXPECT_EQ(f.selection(), TextRange(6, 4));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, inBeta);
    // A third click in the same place takes the paragraph with its line break: 16 characters and
    // the newline.
    EXPECT_EQ(f.selection(), TextRange(0, 17));
    // A drag (starting elsewhere, so not a fourth click) is still selecting until the button
    // comes up.
    const QPoint inGamma = f.view.viewportPoint(f.view.caretRectForInsertionPoint(13, SelectionAffinity::downstream).center()).toPoint();
    const QPoint inSecond = f.view.viewportPoint(f.view.caretRectForInsertionPoint(20, SelectionAffinity::downstream).center()).toPoint();
    // Clicking in another place first ends the run of clicks, so the press that follows counts as
    // a single one.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, inSecond);
    EXPECT_EQ(f.selection(), TextRange(20, 0));
    QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, inGamma);
    QMouseEvent move(QEvent::MouseMove, inBeta, f.view.viewport()->mapToGlobal(inBeta), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.view.viewport(), &move);
    EXPECT_TRUE(f.view.isStillSelecting());
    // The drag runs backwards from 13 to 8, and the range is still given from its lower end.
    EXPECT_EQ(f.selection(), TextRange(8, 5));
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, inBeta);
    EXPECT_FALSE(f.view.isStillSelecting());
}

TEST(TextViewUndo, TypedWordIsOneStepAndStylingNeverEntersTheStack)
{
    ViewFixture f(QStringLiteral("start "));
    f.view.setSelectedRange({6, 0});
    f.type(QStringLiteral("word"));
    // A styling pass between keys, outside any bracket.
    f.view.textStorage()->addAttribute(TextAttribute::foregroundColor, Color(Qt::red), {0, 4});
    f.type(QStringLiteral("s"));
    // Five letters typed around an attribute change still form one step, because styling the
    // storage directly does not interrupt the typing.
    EXPECT_EQ(f.view.undoStack()->count(), 1);
    EXPECT_EQ(f.view.undoStack()->undoText(), QStringLiteral("Typing"));
    f.key(Qt::Key_Backspace);
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.view.undoStack()->count(), 1) << "deleting what was just typed continues the step";
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.view.string(), QStringLiteral("start "));
    EXPECT_EQ(f.selection(), TextRange(6, 0));
    f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // The merged step holds what was left after the two deletions, so redo brings back "wor" and
    // not "words".
    EXPECT_EQ(f.view.string(), QStringLiteral("start wor"));

    // Moving the caret, or asking for it, starts a new step.
    f.key(Qt::Key_Left);
    f.type(QStringLiteral("X"));
    f.view.breakUndoCoalescing();
    f.type(QStringLiteral("Y"));
    EXPECT_EQ(f.view.undoStack()->count(), 3);
    f.view.undo();
    EXPECT_EQ(f.view.string(), QStringLiteral("start woXr"));
}

TEST(TextViewUndo, SubclassEditsInsideABracketAreUndoableWithTheirName)
{
    ViewFixture f(QStringLiteral("- item"));
    // The way the editor applies a computed edit: bracket, edit the storage directly, close.
    ASSERT_TRUE(f.view.shouldChangeTextInRange({0, 6}, QStringLiteral("1. item")));
    // Only the dash is replaced, although the bracket was opened for all six characters. What undo
    // has to restore is the change made in the storage between the two calls.
    f.view.textStorage()->replaceCharacters({0, 1}, QStringLiteral("1."));
    f.view.textStorage()->addAttribute(hidden, true, {0, 2});
    // Named while the bracket is still open, because didChangeText closes it and the finished step
    // carries the name.
    f.view.setUndoActionName(QStringLiteral("Number List"));
    f.view.didChangeText();
    EXPECT_EQ(f.view.undoStack()->undoText(), QStringLiteral("Number List"));
    f.view.undo();
    EXPECT_EQ(f.view.string(), QStringLiteral("- item"));
    // Undo restores attributes along with characters, so the marker added inside the bracket is
    // gone as well.
    EXPECT_FALSE(f.view.textStorage()->attribute(hidden, 0).isValid());
    EXPECT_EQ(f.delegate.log.last(), QStringLiteral("did")) << "undo tells the delegate like an edit";
    f.view.redo();
    EXPECT_EQ(f.view.string(), QStringLiteral("1. item"));
}

TEST(TextViewEditing, ReadOnlyViewsAndRefusingDelegatesKeepTheText)
{
    ViewFixture f(QStringLiteral("keep"));
    f.view.setEditable(false);
    f.type(QStringLiteral("x"));
    f.key(Qt::Key_Backspace);
    f.view.paste();
    EXPECT_EQ(f.view.string(), QStringLiteral("keep"));
    f.view.setEditable(true);
    f.delegate.refusesEdits = true;
    f.type(QStringLiteral("x"));
    EXPECT_EQ(f.view.string(), QStringLiteral("keep"));
    // A refused edit must not leave an empty step behind.
    EXPECT_EQ(f.view.undoStack()->count(), 0);
}

TEST(TextViewEditing, CommandsGoThroughTheDelegateWithTheKeyReadable)
{
    ViewFixture f(QStringLiteral("ab"));
    f.view.setSelectedRange({2, 0});
    std::optional<QKeyCombination> seen;
    f.delegate.onCommand = [&](TextView &view) {
        // The key event is there only while a key is being handled, and commands can also be
        // called directly, hence the check. The combination is copied out, as the event does not
        // last.
        if (view.currentKeyEvent())
            seen = view.currentKeyEvent()->keyCombination();
    };
    f.delegate.refusedCommands = {QStringLiteral("insertNewline:")};
    f.key(Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, QKeyCombination(Qt::ShiftModifier, Qt::Key_Return));
    EXPECT_EQ(f.view.string(), QStringLiteral("ab\u2028")) << "Shift-Return is insertLineBreak:";
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.view.string(), QStringLiteral("ab\u2028")) << "the delegate took insertNewline:";
    // Back to null once the key has been handled.
    EXPECT_FALSE(f.view.currentKeyEvent());
    EXPECT_FALSE(f.view.doCommandBySelector(QStringLiteral("noSuchCommand:")));
}

TEST(TextViewPasteboard, PasteKeepsCrlfAndCopyWritesPlainTextAndHtml)
{
    ViewFixture f(QStringLiteral("[]"));
    f.view.setSelectedRange({1, 0});
    f.pasteboard.setString(QStringLiteral("one\r\ntwo"));
    f.key(Qt::Key_V, Qt::ControlModifier);
    // The line break is kept as two characters. The caret goes from 1 to 1 + 8 = 9, just before
    // the closing bracket.
    EXPECT_EQ(f.view.string(), QStringLiteral("[one\r\ntwo]"));
    EXPECT_EQ(f.selection(), TextRange(9, 0));
    EXPECT_EQ(f.view.undoStack()->undoText(), QStringLiteral("Paste"));
    TextRange line;
    // Glyph 6 is the "t" of "two", the first one after the CRLF at 4 and 5; a line starting at 5
    // would mean that the pair had been split.
    f.view.layoutManager()->lineFragmentRectForGlyph(6, &line);
    EXPECT_EQ(line, TextRange(6, 4)) << "CRLF ends one line, offsets unchanged";

    // Covers "one" and both characters of the line break, so the cut joins the two lines.
    f.view.setSelectedRange({1, 5});
    f.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.pasteboard.string(), QStringLiteral("one\r\n"));
    EXPECT_TRUE(f.pasteboard.string(Pasteboard::html).contains(QStringLiteral("one<br>")));
    EXPECT_EQ(f.view.string(), QStringLiteral("[two]"));
    EXPECT_EQ(f.view.undoStack()->undoText(), QStringLiteral("Cut"));
}

// Checks that text returned by the delegate is inserted in place of what the pasteboard holds. The
// delegate is created before the fixture, so it outlives the view that points to it.
TEST(TextViewPasteboard, DelegateDecidesWhatAPasteInserts)
{
    class LinkingDelegate : public RecordingDelegate {
    public:
        std::optional<QString> textForPaste(TextView &, const Pasteboard &pasteboard) override
        {
            const QList<QUrl> files = pasteboard.fileUrlList();
            if (files.isEmpty())
                return std::nullopt;
            return QStringLiteral("[%1](%1)").arg(files.first().fileName());
        }
    } linking;
    ViewFixture f;
    f.view.setDelegate(&linking);
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), QUrl(QStringLiteral("https://example.com"))});
    f.pasteboard.setMimeData(data);
    // Two URLs are on the pasteboard, but only the local file counts as one.
    EXPECT_EQ(f.pasteboard.fileUrlList().size(), 1);
    f.view.paste();
    EXPECT_EQ(f.view.string(), QStringLiteral("[a.png](a.png)"));
}

TEST(TextViewInput, InputMethodCompositionCommitsAsOneUndoableInsertion)
{
    ViewFixture f(QStringLiteral("ab"));
    f.view.setSelectedRange({1, 0});
    {
        // An event with preedit text and no commit string: the text is shown in the view and
        // marked, but is still provisional.
        QInputMethodEvent event(QStringLiteral("k"), {});
        QCoreApplication::sendEvent(&f.view, &event);
    }
    EXPECT_EQ(f.view.string(), QStringLiteral("akb"));
    ASSERT_TRUE(f.view.markedRange());
    EXPECT_EQ(*f.view.markedRange(), TextRange(1, 1));
    {
        QInputMethodEvent event(QStringLiteral("\u304B"), {});
        QCoreApplication::sendEvent(&f.view, &event);
    }
    // The new preedit text replaces the marked "k" instead of being added after it.
    EXPECT_EQ(f.view.string(), QStringLiteral("a\u304Bb"));
    EXPECT_EQ(f.view.undoStack()->count(), 0) << "composing is not an edit yet";
    {
        // A commit string without preedit text ends the composition and puts the final text where
        // the marked text was.
        QInputMethodEvent event;
        event.setCommitString(QStringLiteral("\u6F22"));
        QCoreApplication::sendEvent(&f.view, &event);
    }
    EXPECT_EQ(f.view.string(), QStringLiteral("a\u6F22b"));
    EXPECT_FALSE(f.view.markedRange());
    EXPECT_FALSE(f.view.textStorage()->attribute(TextAttribute::underlineStyle, 1).isValid()) << "the composition's underline is gone";
    EXPECT_EQ(f.selection(), TextRange(2, 0));
    // The steps of the composition leave no trace in the stack, so one undo goes back to "ab".
    EXPECT_EQ(f.view.undoStack()->count(), 1);
    f.view.undo();
    EXPECT_EQ(f.view.string(), QStringLiteral("ab"));
    // A cancelled composition leaves the text as it was.
    {
        QInputMethodEvent event(QStringLiteral("x"), {});
        QCoreApplication::sendEvent(&f.view, &event);
        // With neither preedit text nor a commit string, the event ends the composition and takes
        // its text away again.
        QInputMethodEvent cancel;
        QCoreApplication::sendEvent(&f.view, &cancel);
    }
    EXPECT_EQ(f.view.string(), QStringLiteral("ab"));
    EXPECT_TRUE(static_cast<QWidget &>(f.view).inputMethodQuery(Qt::ImCursorRectangle).toRect().height() > 0);
}

TEST(TextViewDrawing, SelectionAndCaretArePainted)
{
    ViewFixture f(QStringLiteral("paint me"));
    // Pure blue and pure red make it possible to tell the selection and the caret apart by single
    // colour channels.
    f.view.setSelectedTextBackgroundColor(QColor(0, 0, 255));
    f.view.setInsertionPointColor(QColor(255, 0, 0));
    f.view.show();
    f.view.activateWindow();
    f.view.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.view));

    f.view.setSelectedRange({0, 5});
    const QRectF selected = f.view.firstRectForCharacterRange({0, 5});
    QImage image = f.view.viewport()->grab().toImage();
    // One unit above the lower edge of the selection, where the background shows rather than the
    // strokes of the letters.
    const QPoint inside = f.view.viewportPoint(selected.center() + QPointF(0, selected.height() / 2 - 1)).toPoint();
    EXPECT_EQ(image.pixelColor(inside).blue(), 255);
    EXPECT_LT(image.pixelColor(inside).red(), 60);

    f.view.setSelectedRange({5, 0});
    const QRectF caret = f.view.caretRectForInsertionPoint(5, SelectionAffinity::downstream);
    // Grabbed again, because the first image still shows the selection.
    image = f.view.viewport()->grab().toImage();
    const QPoint onCaret(int(std::floor(caret.left())), int(caret.center().y()));
    EXPECT_EQ(image.pixelColor(onCaret), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::white)) << "the old selection is gone";
}

TEST(TextViewScrolling, CaretStaysVisibleWhileTypingAtTheEnd)
{
    QString text;
    // Sixty lines are far taller than the 200 high view, so the end can only be seen after
    // scrolling.
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    ViewFixture f(text);
    f.view.show();
    f.key(Qt::Key_End, Qt::ControlModifier);
    f.type(QStringLiteral("end"));
    const QRectF caret = f.view.caretRectForInsertionPoint(f.selection().location, SelectionAffinity::downstream);
    EXPECT_GT(f.view.verticalScrollBar()->value(), 0);
    // The whole caret has to be visible, not just the line it is on.
    EXPECT_TRUE(f.view.visibleDocumentRect().contains(caret));
    f.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.view.verticalScrollBar()->value(), 0);
}

TEST(TextViewDrawing, ViewOnAnEditorStackUsesTheSubclassPasses)
{
    // The editor builds its own stack with a layout manager subclass that adds decorations.
    class DecoratingLayoutManager : public LayoutManager {
    public:
        int backgroundPasses = 0;
        void drawBackgroundForGlyphRange(QPainter &painter, TextRange glyphRange, QPointF origin) override
        {
            ++backgroundPasses;
            // The base class paints first, so the green stripe lies on top of its background. The
            // line rect is relative to the container, hence the added origin.
            LayoutManager::drawBackgroundForGlyphRange(painter, glyphRange, origin);
            const QRectF line = lineFragmentRectForGlyph(glyphRange.location);
            painter.fillRect(QRectF(origin.x(), origin.y() + line.y(), 3, line.height()), Qt::green);
        }
    };
    // The stack is declared outside the inner block, so the view is destroyed first and the
    // storage can still be edited afterwards.
    TextStorage storage(QStringLiteral("> quoted"));
    DecoratingLayoutManager manager;
    // The width starts at 0 and is filled in by the view, since the container tracks it.
    TextContainer container(QSizeF(0, TextContainer::unboundedHeight));
    container.setWidthTracksTextView(true);
    manager.addTextContainer(&container);
    storage.addLayoutManager(&manager);
    HidingLayoutDelegate hiding;
    manager.setDelegate(&hiding);
    {
        TextView view(&container);
        view.setTextContainerInset({10, 4});
        view.resize(200, 100);
        view.show();
        EXPECT_EQ(view.layoutManager(), &manager);
        // A view made for an existing container adopts its layout manager and leaves the delegate
        // set there in place.
        EXPECT_EQ(view.layoutManagerDelegate(), &hiding);
        // The horizontal inset of 10 is taken off on both sides.
        EXPECT_EQ(container.width(), view.viewport()->width() - 20);
        const QImage image = view.viewport()->grab().toImage();
        EXPECT_GT(manager.backgroundPasses, 0);
        // The inset puts the container's origin at (10, 4), so the stripe covers x from 10 to 13
        // and the pixel at (11, 8) lies inside it.
        EXPECT_EQ(image.pixelColor(11, 8), QColor(Qt::green)) << "drawn at the container's origin inside the inset";
    }
    // The stack outlives the view.
    storage.replaceCharacters({0, 2}, QString());
    // Eight characters less the two removed; the layout manager still follows its storage without
    // a view.
    EXPECT_EQ(manager.numberOfGlyphs(), 6);
}
