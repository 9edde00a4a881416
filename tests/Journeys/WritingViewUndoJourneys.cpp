// The rich-projection writing view, which no window of the application opens yet, driven through
// its real widget: keys to the widget that has the keyboard focus, clicks where the text is drawn,
// the clipboard filled as a user fills it. However the edits next to its rich objects mix typing
// with whole-source steps (a delete or cut that takes a construct, a paste with a table), undoing
// them all gives back the source byte for byte, and redoing them all gives back the edited one.
#include "TovelEditorKit/WritingViewEditingFixture.h"

#include "TovelText/Pasteboard.h"

#include <QApplication>
#include <random>

using namespace writing_view_editing;

namespace {

struct JourneysWritingView : WritingViewEditingTest {
    QStringList log;

    void SetUp() override
    {
        WritingViewEditingTest::SetUp();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get())) << "the writing view's window never became active";
    }

    // Shows a source with the projection on and gives the text view the keyboard.
    void open(const QString &source)
    {
        show(source + QChar(0x2038));
        view->focus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &textView(); })) << "the text view has no focus";
    }

    static QWidget *focus() { return QApplication::focusWidget(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(focus(), key, modifiers);
    }
    void type(const QString &text)
    {
        for (const QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(focus(), Qt::Key_Return);
            else
                QTest::keyClicks(focus(), QString(c));
        }
    }
    // Double-clicks the middle of the display range's first line, where the user sees it.
    void doubleClick(TextRange displayRange)
    {
        const QRectF rect = textView().firstRectForCharacterRange(displayRange);
        const QPoint at = textView().viewportPoint(rect.center()).toPoint();
        // Clicks further apart than a double-click would add up with these.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(textView().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(textView().viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Undoes until nothing is left, as far as a thousand steps.
    void undoAll()
    {
        for (int steps = 0; undo().canUndo() && steps < 1000; ++steps)
            press(Qt::Key_Z, Qt::ControlModifier);
    }
};

const QString tableSource = QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n");

} // namespace

// Typing before a table makes its first line no table any more; the delete that rebuilds the
// whole source must not make the earlier typing undo at the wrong places.
TEST_F(JourneysWritingView, UndoAfterADeleteThatRebuiltTheSourceRestoresEveryByte)
{
    const QString original = QStringLiteral("Intro words here.\n\n") + tableSource + QStringLiteral("\nLast paragraph with **bold** words.");
    open(original);
    const qsizetype object = display().indexOf(MarkdownRichProjection::objectCharacter);
    ASSERT_GT(object, 0);

    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Right, Qt::NoModifier, int(object));
    type(QStringLiteral("Z"));
    press(Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("Y"));
    const qsizetype word = display().indexOf(QStringLiteral("bold"));
    doubleClick({word + 1, 2});
    ASSERT_EQ(textView().selectedRange(), (TextRange{word, 4}));
    press(Qt::Key_Backspace);
    EXPECT_EQ(view->text(), QStringLiteral("Intro words here.\n\nZ") + tableSource + QStringLiteral("\nLast paragraph with  words.Y"));
    EXPECT_EQ(undoName(), QStringLiteral("Delete"));

    press(Qt::Key_Z, Qt::ControlModifier, 3);
    EXPECT_EQ(view->text(), original);
    EXPECT_FALSE(undo().canUndo());
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 3);
    EXPECT_EQ(view->text(), QStringLiteral("Intro words here.\n\nZ") + tableSource + QStringLiteral("\nLast paragraph with  words.Y"));
}

// Random edits beside tables, an image, an equation and a diagram: typing, deleting, selecting and
// deleting or cutting, pasting text with and without a table, and some undo and redo on the way.
TEST_F(JourneysWritingView, RandomEditsNextToRichObjectsUndoToTheSourceByteForByte)
{
    const QString original = QStringLiteral("# Notes\n\nIntro with **bold** and *soft* words.\n\n") + tableSource
        + QStringLiteral("\nBetween ![pic](pic.png) the objects.\n\n$$\nx^2 + y\n$$\n\n```mermaid\ngraph TD\nA-->B\n```\n\n")
        + tableSource + QStringLiteral("\nLast words here.");
    const QStringList typings{QStringLiteral("Z"), QStringLiteral("ab "), QStringLiteral(" "), QStringLiteral("*"),
                              QStringLiteral("|"), QStringLiteral("\n"), QStringLiteral("word"), QStringLiteral("x\ny")};
    const QStringList pastes{QStringLiteral("plain"), QStringLiteral("*em* text"), tableSource, QStringLiteral("\n") + tableSource,
                             QStringLiteral("![p](q.png)")};
    const std::uint32_t firstSeed = qEnvironmentVariableIsSet("TOVEL_JOURNEY_SEED") ? qEnvironmentVariableIntValue("TOVEL_JOURNEY_SEED") : 146;
    for (std::uint32_t seed = firstSeed; seed < firstSeed + 12 && !HasFailure(); ++seed) {
        open(original);
        std::mt19937 random(seed);
        const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        log.clear();
        for (int step = 0; step < 40; ++step) {
            const int roll = below(100);
            if (roll < 25) {
                // The caret somewhere: from either end, some lines, then some characters.
                const bool fromEnd = below(2) == 0;
                const int lines = below(12);
                const int characters = below(30);
                log << QStringLiteral("caret %1 lines and %2 characters from the %3")
                           .arg(lines)
                           .arg(characters)
                           .arg(fromEnd ? QStringLiteral("end") : QStringLiteral("start"));
                press(fromEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
                press(fromEnd ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier, lines);
                press(fromEnd ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier, characters);
            } else if (roll < 50) {
                const QString text = typings.at(below(int(typings.size())));
                log << QStringLiteral("type %1").arg(text);
                type(text);
            } else if (roll < 60) {
                const bool back = below(2) == 0;
                log << (back ? QStringLiteral("backspace") : QStringLiteral("delete"));
                press(back ? Qt::Key_Backspace : Qt::Key_Delete);
            } else if (roll < 75) {
                const int length = 1 + below(12);
                const bool cut = below(3) == 0;
                log << QStringLiteral("select %1, %2").arg(length).arg(cut ? QStringLiteral("cut") : QStringLiteral("delete"));
                press(Qt::Key_Right, Qt::ShiftModifier, length);
                if (cut)
                    press(Qt::Key_X, Qt::ControlModifier);
                else
                    press(Qt::Key_Backspace);
            } else if (roll < 80) {
                const QString shown = display();
                const qsizetype word = shown.indexOf(QStringLiteral("words"));
                if (word >= 0) {
                    log << QStringLiteral("double-click a word, delete");
                    doubleClick({word + 1, 2});
                    press(Qt::Key_Backspace);
                }
            } else if (roll < 90) {
                const QString text = pastes.at(below(int(pastes.size())));
                log << QStringLiteral("paste %1").arg(text);
                Pasteboard::general().setString(text);
                press(Qt::Key_V, Qt::ControlModifier);
            } else if (roll < 95) {
                log << QStringLiteral("undo");
                press(Qt::Key_Z, Qt::ControlModifier);
            } else {
                log << QStringLiteral("redo");
                press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            }
            ASSERT_EQ(view->richProjection()->display(), display()) << "seed " << seed << ": " << log.join(QStringLiteral("; ")).toStdString();
        }
        const QString edited = view->text();
        // Steps undone on the way stay redoable: redoing goes only as far as the edits had come.
        const int reached = undo().index();
        const QString trail = QStringLiteral("seed %1: %2").arg(seed).arg(log.join(QStringLiteral("; ")));
        undoAll();
        EXPECT_EQ(view->text(), original) << trail.toStdString();
        for (int redone = 0; undo().index() < reached && redone < 1000; ++redone)
            press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(view->text(), edited) << trail.toStdString();
    }
}
