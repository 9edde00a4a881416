/*
 * Drives a TextView with key clicks and drops and checks how its edits group into undo steps,
 * comparing the text, the selection and the undo stack after an undo and a redo. PairingView makes
 * a second edit inside the insertText that handles a typed key, and either joins it to the typing
 * step or leaves it apart. ReportingView records the text at each didChangeText, which shows that
 * undo and redo pass through the virtual too.
 */
#include "TovelText/Pasteboard.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QMimeData>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Closes brackets and quotes after the typed opening character, in an edit of its own that
// continues the typing step; with `separateStep` it forgets to say so.
class PairingView : public TextView {
public:
    bool separateStep = false;

    void insertText(const QString &text, std::optional<TextRange> replacementRange = std::nullopt) override
    {
        TextView::insertText(text, replacementRange);
        static const QHash<QString, QString> pairs = {{QStringLiteral("("), QStringLiteral(")")}, {QStringLiteral("\""), QStringLiteral("\"")}};
        // Only a text that is exactly one opening character gets a partner; letters, and a typed
        // ")", end here as plain typing.
        if (!pairs.contains(text))
            return;
        const qsizetype caret = selectedRange().location;
        // Has to come before the edit below, since it is what lets the closing character join the
        // step of the opening one.
        if (!separateStep)
            continueUndoGroup();
        if (shouldChangeTextInRange({caret, 0}, pairs[text])) {
            replaceCharacters({caret, 0}, pairs[text]);
            // Puts the caret back between the two characters, so "ab" typed after "(" lands inside
            // the pair: "x ()" becomes "x (ab)" with the caret at 5.
            setSelectedRange({caret, 0});
            didChangeText();
        }
    }
};

TEST(TextViewUndoGrouping, AnAutoInsertedPairUndoesWithTheTypedCharacter)
{
    PairingView view;
    view.resize(200, 80);
    view.show();
    view.setString(QStringLiteral("x "));
    view.setSelectedRange({2, 0});
    QTest::keyClicks(&view, QStringLiteral("(ab"));
    EXPECT_EQ(view.string(), QStringLiteral("x (ab)"));
    EXPECT_EQ(view.selectedRange(), TextRange(5, 0));
    EXPECT_EQ(view.undoStack()->count(), 1) << "typing, the pair and more typing are one step";
    view.undo();
    EXPECT_EQ(view.string(), QStringLiteral("x "));
    EXPECT_EQ(view.selectedRange(), TextRange(2, 0));
    view.redo();
    EXPECT_EQ(view.string(), QStringLiteral("x (ab)"));
    EXPECT_EQ(view.selectedRange(), TextRange(5, 0));

    // Without the flag the pair is a step of its own.
    view.separateStep = true;
    view.setString(QString());
    QTest::keyClicks(&view, QStringLiteral("\""));
    EXPECT_EQ(view.string(), QStringLiteral("\"\""));
    view.undo();
    EXPECT_EQ(view.string(), QStringLiteral("\""));
}

TEST(TextViewUndoGrouping, ADragMoveIsOneUndoStep)
{
    struct Case {
        TextRange selection;
        qsizetype dropAt;
        QString after;
    };
    // In the first case "one " leaves from 0 to 4, so the drop at 18 lands at 18 - 4 = 14, the end
    // of "two three four". In the second the text leaves from behind the target, and 0 stays 0.
    const Case cases[] = {
        {{0, 4}, 18, QStringLiteral("two three fourone ")}, // forwards: the removal shifts the target
        {{13, 5}, 0, QStringLiteral(" fourone two three")}, // backwards
    };
    for (const Case &c : cases) {
        TextView view;
        view.setString(QStringLiteral("one two three four"));
        view.setSelectedRange(c.selection);
        MemoryPasteboard dragged;
        auto *data = new QMimeData;
        data->setText(c.selection.of(view.string()));
        dragged.setMimeData(data);
        view.dropPasteboard(dragged, c.dropAt, true);
        EXPECT_EQ(view.string(), c.after);
        // The removal and the insertion must share one step, or a single undo would bring back
        // only half of the move.
        ASSERT_EQ(view.undoStack()->count(), 1);
        EXPECT_EQ(view.undoStack()->undoText(), QStringLiteral("Move"));
        view.undo();
        EXPECT_EQ(view.string(), QStringLiteral("one two three four"));
        EXPECT_EQ(view.selectedRange(), c.selection);
        view.redo();
        EXPECT_EQ(view.string(), c.after);
    }
}

} // namespace

namespace {

// Notes the text at every report through the virtual, as a subclass that follows its text does.
class ReportingView : public TextView {
public:
    QStringList reported;
    void didChangeText() override
    {
        TextView::didChangeText();
        reported.append(string());
    }
};

} // namespace

TEST(TextViewUndoGrouping, UndoAndRedoReportThroughTheVirtualDidChangeText)
{
    ReportingView view;
    view.resize(200, 80);
    view.show();
    QTest::keyClicks(&view, QStringLiteral("ab"));
    // Drops the reports made while typing, so the lists below hold only those of undo and redo.
    view.reported.clear();

    view.undo();
    // One entry, already empty: undo reports once, and after the text has changed.
    EXPECT_EQ(view.reported, QStringList{QString()});
    view.redo();
    EXPECT_EQ(view.reported, (QStringList{QString(), QStringLiteral("ab")}));
    // The reports record nothing of their own.
    EXPECT_EQ(view.undoStack()->count(), 1);
    EXPECT_EQ(view.undoStack()->index(), 1);
}
