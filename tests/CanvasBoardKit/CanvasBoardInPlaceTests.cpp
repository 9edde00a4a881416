/*
 * Drives in-place editing on a canvas board: each test opens an editor over a card, group label,
 * caption or edge label, types into it, ends the edit, and then checks the document and the undo
 * stack. Edits end by Escape, by endEditing(true) or by a click elsewhere, and each of these
 * commits the text. Frames such as editorFrame() are in view points. The editor widget's geometry
 * is the same frame moved by the scroll clip and scaled by the magnification.
 */
#include "CanvasBoardEditFixture.h"

#include "Shared/CanvasBoardKit/CanvasEdgeSegment.h"
#include "TovelText/Font.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// One node for each kind of editable text: two text cards, a group with a label and an image that
// can take a caption. Edge "e" has no label and no stored sides, so a label read back from it
// later must have come from the edit.
const char *kCards = R"({"nodes":[
    {"id":"t","type":"text","text":"Hello","x":0,"y":0,"width":200,"height":100},
    {"id":"u","type":"text","text":"Other","x":300,"y":0,"width":200,"height":100},
    {"id":"g","type":"group","label":"Old","x":0,"y":200,"width":300,"height":200},
    {"id":"i","type":"file","file":"pic.png","x":600,"y":0,"width":200,"height":150}],
  "edges":[{"id":"e","fromNode":"t","toNode":"u"}]})";

} // namespace

TEST(CanvasBoardInPlace, DoubleClickOpensAnInsetEditorWithTheCaretAtTheEnd)
{
    // QString counts UTF-16 units, so the caret belongs at 5, 8 and 5: the emoji takes two units,
    // and the combining accent is a unit of its own after the "e".
    const char *const texts[] = {"Hello", "Party 🎉", "Cafe\u0301"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        EditBoard s(kCards);
        CanvasDocument doc = s.document();
        doc.updateNodeText("t", QString::fromUtf8(text));
        s.view->apply(doc);
        s.doubleClick(s.card("t").center());
        ASSERT_NE(s.editor(), nullptr);
        // On the 200 × 100 card the inset leaves a frame of 176 × 74.
        EXPECT_EQ(s.view->editorFrame(), s.card("t").adjusted(12, 13, -12, -13));
        EXPECT_EQ(s.editor()->geometry(), s.view->editorFrame().translated(-s.scroll.clipBounds().topLeft()).toAlignedRect());
        EXPECT_TRUE(s.editor()->hasFocus());
        EXPECT_EQ(s.editor()->selectedRange().location, QString::fromUtf8(text).size());
        EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"t"});
    }
}

TEST(CanvasBoardInPlace, CardTextIsStoredAsTypedInOneUndoableStep)
{
    EditBoard s(kCards);
    s.view->beginEditing("t");
    s.editor()->selectAll();
    s.type("  spaced\n");
    // Escape keeps the typed text here; it is not a cancel. Leading spaces and the final newline
    // must survive, as card text is not trimmed.
    s.key(Qt::Key_Escape);
    EXPECT_EQ(s.editor(), nullptr);
    EXPECT_EQ(s.node("t").text(), "  spaced\n");
    // Selecting all, typing and committing leave a single step, so one undo goes straight back to
    // "Hello".
    EXPECT_EQ(s.undo().undoCount(), 1);
    EXPECT_EQ(s.undo().undoActionName(), "Edit Card");
    s.undo().undo();
    EXPECT_EQ(s.node("t").text(), "Hello");
    s.undo().redo();
    EXPECT_EQ(s.node("t").text(), "  spaced\n");

    // Cleared, the card stays with an empty text.
    s.view->beginEditing("t");
    s.editor()->selectAll();
    s.key(Qt::Key_Backspace);
    s.view->endEditing(true);
    EXPECT_EQ(s.node("t").text(), "");
}

TEST(CanvasBoardInPlace, LabelsAreTrimmedAndCaptionsKeptOnOneLine)
{
    struct Case {
        const char *id;
        const char *typed;
        // An empty optional means that the key must be missing from the stored JSON, which is not
        // the same as an empty string. A label of spaces trims to nothing and so removes "label",
        // while a newline in a caption turns into a space.
        std::optional<QString> stored;
        const char *key;
        const char *action;
    };
    const Case cases[] = {
        {"g", "  Plans  ", QStringLiteral("Plans"), "label", "Rename Group"},
        {"g", "", std::nullopt, "label", "Rename Group"},
        {"g", "   ", std::nullopt, "label", "Rename Group"},
        {"i", "A sunny\nday", QStringLiteral("A sunny day"), "caption", "Edit Caption"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.typed);
        EditBoard s(kCards);
        s.view->beginEditing(test.id);
        ASSERT_NE(s.editor(), nullptr);
        s.editor()->selectAll();
        s.type(QString::fromUtf8(test.typed));
        s.key(Qt::Key_Escape);
        const QJsonValue value = s.node(test.id).raw().value(QString::fromUtf8(test.key));
        // The value is undefined only when the key is absent, so this keeps a removed label apart
        // from one stored as "".
        EXPECT_EQ(value.isUndefined() ? std::nullopt : std::optional(value.toString()), test.stored);
        EXPECT_EQ(s.undo().undoActionName(), QString::fromUtf8(test.action));
    }
}

TEST(CanvasBoardInPlace, EdgeLabelsAreEditedOnTheLabelPoint)
{
    for (const bool straight : {false, true}) {
        SCOPED_TRACE(straight);
        EditBoard s(kCards);
        CanvasBoardLook look;
        look.straightLinksOverCards = straight;
        s.view->setLook(look);
        const CanvasDocument::Edge edge = s.document().edges().first();
        QPointF point;
        if (straight)
            point = s.view->straightSegment(edge)->midpoint();
        else {
            const auto c = *s.view->curve(edge);
            // This is the cubic Bézier at its halfway parameter, where the weights are 1/8, 3/8,
            // 3/8 and 1/8. The editor, 160 × 20, is centred on that point.
            point = 0.125 * c.start + 0.375 * c.c1 + 0.375 * c.c2 + 0.125 * c.end;
        }
        s.view->beginEditingEdge("e");
        ASSERT_NE(s.editor(), nullptr);
        EXPECT_EQ(s.view->editorFrame(), QRectF(point.x() - 80, point.y() - 10, 160, 20));
        EXPECT_FALSE(s.editor()->automaticQuoteSubstitutionEnabled());
        s.type(" yes ");
        s.view->endEditing(true);
        EXPECT_EQ(s.document().edges().first().label(), "yes");
        EXPECT_EQ(s.undo().undoActionName(), "Label Edge");
    }
}

TEST(CanvasBoardInPlace, SmartPunctuationFollowsTheHostForCards)
{
    EditBoard s(kCards);
    s.view->smartPunctuationEnabled = [] { return true; };
    s.view->beginEditing("t");
    EXPECT_TRUE(s.editor()->automaticQuoteSubstitutionEnabled());
    EXPECT_TRUE(s.editor()->automaticDashSubstitutionEnabled());
}

TEST(CanvasBoardInPlace, EditingTheSameCardAgainKeepsTheEditorAndCaret)
{
    EditBoard s(kCards);
    s.view->beginEditing("t");
    CanvasCardEditor *editor = s.editor();
    // Position 2 lies inside "Hello", so a caret put back at the end, 5, would show that the
    // editor had been set up again.
    editor->setSelectedRange(TextRange(2, 0));
    s.view->beginEditing("t");
    EXPECT_EQ(s.editor(), editor);
    EXPECT_EQ(editor->selectedRange().location, 2);
}

TEST(CanvasBoardInPlace, AClickElsewhereCommitsBeforeThePressActs)
{
    EditBoard s(kCards);
    s.view->beginEditing("t");
    s.editor()->selectAll();
    s.type("Changed");
    std::optional<QString> textAtSelection;
    // The hook reads the document at the moment the selection changes. If the press selected "u"
    // before the edit was committed, it would still find "Hello".
    s.view->onSelectionChange = [&](const QSet<QString> &) { textAtSelection = s.node("t").text(); };
    s.click(s.card("u").center());
    EXPECT_EQ(s.editor(), nullptr);
    EXPECT_EQ(textAtSelection, "Changed");
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"u"});
}

TEST(CanvasBoardInPlace, TheEditorFollowsScrollAndZoom)
{
    EditBoard s(kCards);
    s.view->beginEditing("t");
    const QRectF frame = s.view->editorFrame();
    s.scroll.setMagnification(2, QPointF(0, 0));
    const QPointF clip = s.scroll.clipBounds().topLeft();
    // The frame is moved by the clip origin first and scaled afterwards. The 176 × 74 frame
    // therefore covers about 352 × 148 widget pixels, while editorFrame() itself stays unscaled.
    EXPECT_EQ(s.editor()->geometry(), QRectF((frame.topLeft() - clip) * 2, frame.size() * 2).toAlignedRect());
    EXPECT_EQ(s.view->editorFrame(), frame);
}

TEST(CanvasBoardInPlace, ANewCardFromADoubleClickLeftEmptyAddsNoEditStep)
{
    EditBoard s(kCards);
    // In canvas points this is (700, 250), which is 100 below the image and to the right of the
    // group, so the double click lands on no node.
    const QPointF empty = s.card("u").bottomRight() + QPointF(200, 150);
    s.doubleClick(empty);
    ASSERT_NE(s.editor(), nullptr);
    EXPECT_EQ(s.document().nodes().size(), 5);
    s.view->endEditing(true);
    EXPECT_EQ(s.document().nodes().size(), 5);
    EXPECT_EQ(s.node(s.document().nodes().last().id()).text(), "");
    // Committing an empty text into a card that is already empty must not add an "Edit Card" step
    // on top of the creation.
    EXPECT_EQ(s.undo().undoActionName(), "New Card");
}

TEST(CanvasBoardInPlace, TheSelectionSummary)
{
    EditBoard s(kCards);
    s.view->setSelection({"g"});
    s.view->showPopoverForSelection();
    ASSERT_TRUE(s.controller.selection());
    CanvasController::Selection group = *s.controller.selection();
    EXPECT_TRUE(group.canEdit && group.isGroup);
    EXPECT_FALSE(group.canReshape || group.canConnect || group.canGroup);

    s.scroll.setMagnification(2, QPointF(0, 0));
    s.scroll.setClipOrigin(QPointF(50, 40));
    s.view->setSelection({"t", "u"});
    s.view->showPopoverForSelection();
    const CanvasController::Selection two = *s.controller.selection();
    EXPECT_TRUE(two.canGroup);
    EXPECT_FALSE(two.canEdit || two.canReshape || two.canConnect || two.isGroup);
    EXPECT_EQ(two.colour, std::nullopt);
    EXPECT_EQ(two.shape, CanvasShape::rectangle);
    const QRectF united = s.card("t").united(s.card("u"));
    // The clip origin is read back instead of being taken as (50, 40), so the expected frame rests
    // on where the scroll view really ended up. The two cards together span 500 × 100 view points,
    // or 1000 × 200 on screen.
    const QPointF clip = s.scroll.clipBounds().topLeft();
    EXPECT_EQ(two.frame, QRectF((united.topLeft() - clip) * 2, united.size() * 2));
}
