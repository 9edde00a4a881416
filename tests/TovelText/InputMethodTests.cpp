/*
 * Drives a TextView as an input method would: by queries about the text around the caret and by
 * preedit events. A composition becomes marked text that is part of the view's string, while its
 * look lives in the layout manager's temporary attributes and stays out of the storage. The tests
 * follow it until a click commits it, and check that Qt is told when the caret's place on screen
 * changes.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include "common/TestEnvironment.h"

#include <QInputMethod>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Holds a shown, focused view with a fixed font. The caret does not blink, so grabbed images do
// not depend on the moment they are taken.
struct ImeView {
    TextView view;
    Font font{TestEnvironment::loadDejaVuSans(), 15};

    explicit ImeView(const QString &text)
    {
        view.layoutManager()->setDefaultFont(font);
        view.setTypingAttributes({{TextAttribute::font, font}});
        view.setCaretBlinks(false);
        view.resize(300, 120);
        view.show();
        view.activateWindow();
        view.setFocus();
        view.setString(text);
    }
    // sendEvent delivers before it returns and leaves the event with the caller, so the event can
    // live on the stack and its effects can be checked at once.
    void compose(const QString &preedit, const QList<QInputMethodEvent::Attribute> &attributes = {})
    {
        QInputMethodEvent event(preedit, attributes);
        QCoreApplication::sendEvent(&view, &event);
    }
    // inputMethodQuery is public in QWidget, so the call goes through the base class; being
    // virtual, it still reaches the view's own answer.
    QVariant query(Qt::InputMethodQuery q) { return static_cast<QWidget &>(view).inputMethodQuery(q); }
};

TEST(TextViewInputMethod, SurroundingTextIsTheCaretsParagraphWithPositionsInIt)
{
    ImeView v(QStringLiteral("first line\nsecond paragraph here\r\nthird"));
    v.view.setSelectedRange({18, 3}); // "rag" in the second paragraph
    EXPECT_EQ(v.query(Qt::ImSurroundingText).toString(), QStringLiteral("second paragraph here"));
    // The second paragraph starts at 11, so the selection from 18 to 21 gives anchor 7 and cursor
    // 10. The text before the cursor therefore includes the selected letters.
    EXPECT_EQ(v.query(Qt::ImAnchorPosition).toInt(), 7);
    EXPECT_EQ(v.query(Qt::ImCursorPosition).toInt(), 10);
    EXPECT_EQ(v.query(Qt::ImTextBeforeCursor).toString(), QStringLiteral("second par"));
    // The text is 39 units long and its last paragraph starts at 34. The position asked for lies
    // beyond the end, and the expected cursor of 5 is the end itself, 39 - 34.
    v.view.setSelectedRange({40, 0});
    EXPECT_EQ(v.query(Qt::ImSurroundingText).toString(), QStringLiteral("third"));
    EXPECT_EQ(v.query(Qt::ImCursorPosition).toInt(), 5);
}

TEST(TextViewInputMethod, AClickCommitsTheCompositionAsOneUndoableInsertion)
{
    ImeView v(QStringLiteral("ab\ncd"));
    v.view.setSelectedRange({1, 0});
    v.compose(QStringLiteral("\u304B\u3093"));
    ASSERT_TRUE(v.view.hasMarkedText());
    EXPECT_EQ(v.view.string(), QStringLiteral("a\u304B\u3093b\ncd"));
    // The preedit is drawn underlined, from drawing attributes only.
    EXPECT_TRUE(v.view.layoutManager()->temporaryAttribute(TextAttribute::underlineStyle, 1).isValid());
    EXPECT_FALSE(v.view.textStorage()->attribute(TextAttribute::underlineStyle, 1).isValid());

    // Taken while the preedit is in the text, so the two kana count: "c" is at 5 here, where it
    // was at 3 before the composition.
    const QRectF target = v.view.caretRectForInsertionPoint(5, SelectionAffinity::downstream);
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, v.view.viewportPoint(target.center()).toPoint());
    EXPECT_FALSE(v.view.hasMarkedText());
    EXPECT_EQ(v.view.string(), QStringLiteral("a\u304B\u3093b\ncd"));
    EXPECT_FALSE(v.view.layoutManager()->temporaryAttribute(TextAttribute::underlineStyle, 1).isValid());
    EXPECT_EQ(v.view.selectedRange(), TextRange(5, 0)) << "the click still places the caret";
    // Composing and committing leave a single undo step, so the one undo below brings back the
    // text from before the composition.
    EXPECT_EQ(v.view.undoStack()->count(), 1);
    v.view.undo();
    EXPECT_EQ(v.view.string(), QStringLiteral("ab\ncd"));
}

TEST(TextViewInputMethod, PreeditFormatsAreDrawn)
{
    ImeView v(QStringLiteral("x"));
    v.view.setSelectedRange({1, 0});
    QTextCharFormat highlighted;
    highlighted.setBackground(QColor(0, 160, 0));
    // Attribute positions count from the start of the preedit, which sits at 1. The format on 1
    // and 2 covers characters 2 and 3 of the text, and the cursor at 3 lands at 4.
    v.compose(QStringLiteral("WWW"), {{QInputMethodEvent::TextFormat, 1, 2, highlighted}, {QInputMethodEvent::Cursor, 3, 1, {}}});
    const QRectF formatted = v.view.firstRectForCharacterRange({2, 2});
    const QRectF plain = v.view.firstRectForCharacterRange({1, 1});
    const QImage image = v.view.viewport()->grab().toImage();
    // Two pixels above the bottom lies below the baseline, where a W has no ink, so the pixel
    // shows the background alone.
    EXPECT_EQ(image.pixelColor(v.view.viewportPoint(QPointF(formatted.center().x(), formatted.bottom() - 2)).toPoint()), QColor(0, 160, 0));
    EXPECT_NE(image.pixelColor(v.view.viewportPoint(QPointF(plain.center().x(), plain.bottom() - 2)).toPoint()), QColor(0, 160, 0));
    EXPECT_EQ(v.view.selectedRange(), TextRange(4, 0)) << "the input method's cursor inside the preedit";
}

TEST(TextViewInputMethod, TheInputMethodFollowsTheCaret)
{
    ImeView v(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten"));
    // Qt's input method serves the focus object, so without an active, focused window the signal
    // counts below would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v.view));
    ASSERT_EQ(QGuiApplication::focusObject(), &v.view);
    QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
    QTest::keyClick(&v.view, Qt::Key_Down);
    EXPECT_GE(moved.count(), 1) << "caret moved";
    // Cleared so that the scroll has to emit a signal of its own; the ten lines are taller than
    // the 120-pixel view, which leaves room to scroll.
    moved.clear();
    v.view.verticalScrollBar()->setValue(v.view.verticalScrollBar()->maximum());
    EXPECT_GE(moved.count(), 1) << "scrolled";
}

} // namespace
