/*
 * Checks what a click on a drawn formula, diagram or embedded note does in the editor. Editor
 * builds a text view whose sources are all drawn as red pictures, pointOn() finds one of them on
 * screen, and Clicks sends the click to BlockImageEditing::click with closures that record what
 * they were asked. Formulas and diagrams open a sheet, which the tests find among the
 * application's windows, fill in and close by its buttons. The note's text and its undo stack then
 * show whether the edit was written back.
 */
#include "TestHighlightHost.h"

#include "TovelEditorKit/BlockImageEditing.h"
#include "TovelEditorKit/BlockImages.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/MathSheet.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace MarkdownHighlighter;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Filled with plain red so that the preview test can recognise a drawn picture by a single pixel.
PicturePointer picture(QSizeF size = {40, 20})
{
    return BlockPicture::fromDrawing(size, [](QPainter &painter, const QRectF &rect, bool) { painter.fillRect(rect, Qt::red); });
}

// An editor as the text view builds it, styled by a host whose closures draw every source.
struct Editor {
    TextStorage storage;
    EditorLayoutManager manager;
    EditorMarkerLayoutDelegate delegate{true};
    // Declared before the view, which takes its address; members are destroyed in reverse order,
    // so the view goes first.
    TextContainer container{QSizeF(500, TextContainer::unboundedHeight)};
    TextView view{&container};

    explicit Editor(const QString &text)
    {
        manager.setDelegate(&delegate);
        manager.addTextContainer(&container);
        storage.addLayoutManager(&manager);
        view.resize(500, 400);
        view.setString(text);
        // Runs after the text is set, because the pictures come from attributes that styling puts
        // on that text.
        restyle();
    }
    void restyle()
    {
        TestHighlightHost host;
        // The three kinds get different sizes: 40 by 20 for formulas, 100 by 50 for diagrams, 200
        // by 60 for embeds.
        host.adjust = [](Options &options) {
            options.mathImage = [](const QString &, bool) { return picture(); };
            options.diagramImage = [](const QString &) { return picture({100, 50}); };
            options.embedImage = [](const QString &) { return picture({200, 60}); };
        };
        host.restyle(storage);
        // pointOn() reads line and glyph positions, so the layout must be complete before it is
        // called.
        manager.ensureLayoutForTextContainer(&container);
    }
    // A point on the picture that hangs on the last character of `span`.
    QPointF pointOn(const QString &span)
    {
        // In "An $a$ inline" the span "$a$" starts at 3, so the anchor is 3 + 3 - 1 = 5, the
        // closing dollar sign. The character index then serves as the glyph index.
        const qsizetype anchor = storage.string().indexOf(span) + span.size() - 1;
        const QRectF fragment = manager.lineFragmentRectForGlyph(anchor);
        // Two points in from the picture's left edge and halfway up the line, moved from container
        // to view coordinates.
        return view.textContainerOrigin() + QPointF(fragment.left() + manager.locationForGlyph(anchor).x() + 2, fragment.center().y());
    }
};

// A dialog is a window even when it has a parent, so it is found among the top-level widgets.
// Closed sheets may still exist for a while, hence the test for visibility.
QDialog *openSheet()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(MathSheet::sheetName) && widget->isVisible())
            return static_cast<QDialog *>(widget);
    }
    return nullptr;
}

QPlainTextEdit *field(QDialog *sheet)
{
    return sheet->findChild<QPlainTextEdit *>(QLatin1String(MathSheet::fieldName));
}

void press(QDialog *sheet, const char *button)
{
    // Buttons are matched by their exact text. The function returns right after the click, since
    // the click may close the sheet and the remaining buttons should not be touched then.
    for (QPushButton *each : sheet->findChildren<QPushButton *>()) {
        if (each->text() == QLatin1String(button)) {
            QTest::mouseClick(each, Qt::LeftButton);
            return;
        }
    }
    FAIL() << "no button " << button;
}

QStringList labels(QDialog *sheet)
{
    QStringList texts;
    for (QLabel *label : sheet->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// The closures capture this, so a Clicks must not be copied or moved: the copy's closures would
// still write to the first object. It also has to live as long as an open sheet may redraw.
struct Clicks {
    QStringList rendered;
    QStringList opened;
    std::function<PicturePointer(const QString &, bool)> render = [this](const QString &latex, bool display) {
        rendered.append(latex + (display ? u(" (display)") : QString()));
        // A formula containing "bad" stands for one that can't be typeset and gives no picture.
        return latex.contains(u"bad") ? nullptr : picture();
    };
    std::function<PicturePointer(const QString &)> diagram = [this](const QString &body) {
        rendered.append(body);
        return picture();
    };
    std::function<void(const QString &)> open = [this](const QString &target) { opened.append(target); };

    bool on(Editor &editor, QPointF point) { return BlockImageEditing::click(point, editor.view, render, diagram, open); }
};

} // namespace

class BlockImageEditingTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test that stops at a failed ASSERT leaves its sheet open, and openSheet() in the next
        // test would find that one. The loop ends because reject() hides the sheet.
        while (QDialog *sheet = openSheet())
            sheet->reject();
        QApplication::processEvents();
    }
};

TEST_F(BlockImageEditingTest, EditingADisplayFormulaReplacesOnlyItsText)
{
    // The same formula in both display notations, once on lines of its own and once in the middle
    // of a line.
    for (const char *text : {"Top\n$$\nx^2\n$$\n", "Top \\[x^2\\] end\n"}) {
        Editor editor(u(text));
        Clicks clicks;
        // The span includes the delimiters, because the picture hangs on the last character of the
        // closing one.
        const QString span = u(text).contains(u"$$") ? u("$$\nx^2\n$$") : u("\\[x^2\\]");
        ASSERT_TRUE(clicks.on(editor, editor.pointOn(span))) << text;
        QDialog *sheet = openSheet();
        ASSERT_TRUE(sheet) << text;
        EXPECT_TRUE(labels(sheet).contains(BlockImageEditing::equationTitle));
        EXPECT_TRUE(labels(sheet).contains(u("LaTeX. The equation is drawn below as you type.")));
        EXPECT_EQ(field(sheet)->toPlainText(), u("x^2"));
        EXPECT_EQ(field(sheet)->font().pointSizeF(), Font::monospacedFont(12).qfont().pointSizeF());
        EXPECT_TRUE(sheet->isModal());
        EXPECT_EQ(clicks.rendered, QStringList{u("x^2 (display)")}) << "the preview starts drawn";

        // With everything selected the first key replaces the old formula, so the previews are
        // "y", "y+" and "y+1".
        field(sheet)->selectAll();
        QTest::keyClicks(field(sheet), u("y+1"));
        EXPECT_EQ(clicks.rendered, (QStringList{u("x^2 (display)"), u("y (display)"), u("y+ (display)"), u("y+1 (display)")}))
            << "every keystroke redraws";
        // Counted just before Done, to show that the whole edit enters the note as one undo step.
        const int steps = editor.view.undoStack()->count();
        press(sheet, "Done");
        EXPECT_EQ(editor.view.string(), QString(u(text)).replace(u("x^2"), u("y+1"))) << text;
        EXPECT_EQ(editor.view.undoStack()->count(), steps + 1);
        editor.view.undo();
        EXPECT_EQ(editor.view.string(), u(text));
    }
}

TEST_F(BlockImageEditingTest, DoneWithNothingNewAndCancelLeaveTheNote)
{
    const QString text = u("An $a+b$ inline\n");
    struct Case {
        const char *typed; // null: leave the field as it is
        const char *button;
    };
    // Empty or blank input never deletes the formula, and " a+b \n" equals the old text once the
    // space around it is trimmed. The null case differs from "", which clears the field.
    const Case cases[] = {{"", "Done"}, {"  \n ", "Done"}, {nullptr, "Done"}, {" a+b \n", "Done"}, {"c", "Cancel"}};
    for (const Case &c : cases) {
        Editor editor(text);
        Clicks clicks;
        ASSERT_TRUE(clicks.on(editor, editor.pointOn(u("$a+b$"))));
        QDialog *sheet = openSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(field(sheet)->toPlainText(), u("a+b"));
        if (c.typed)
            field(sheet)->setPlainText(u(c.typed));
        press(sheet, c.button);
        EXPECT_FALSE(openSheet());
        EXPECT_EQ(editor.view.string(), text) << (c.typed ? c.typed : "(unchanged)") << " " << c.button;
        // An unchanged formula must not even leave an undo step that does nothing.
        EXPECT_EQ(editor.view.undoStack()->count(), 0);
    }
}

TEST_F(BlockImageEditingTest, AFormulaThatDoesNotTypesetLeavesThePreviewEmpty)
{
    Editor editor(u("An $a$ inline\n"));
    Clicks clicks;
    ASSERT_TRUE(clicks.on(editor, editor.pointOn(u("$a$"))));
    QDialog *sheet = openSheet();
    ASSERT_TRUE(sheet);
    auto *preview = sheet->findChild<QWidget *>(QLatin1String(MathSheet::previewName));
    ASSERT_TRUE(preview);
    // Looks at the middle pixel of the preview, which is red only while a picture is drawn there.
    const auto shows = [&] {
        const QImage image = preview->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2) == QColor(Qt::red);
    };
    EXPECT_TRUE(shows());
    field(sheet)->setPlainText(u("bad"));
    EXPECT_FALSE(shows());
    // The preview has to recover after a failed formula, and Done then writes the text last typed.
    field(sheet)->setPlainText(u("good"));
    EXPECT_TRUE(shows());
    press(sheet, "Done");
    EXPECT_EQ(editor.view.string(), u("An $good$ inline\n"));
}

TEST_F(BlockImageEditingTest, DiagramsNeedTheirClosureAndEmbedsOpen)
{
    const QString text = u("```mermaid\ngraph TD\n```\n\n![[Other note#Part|Shown]]\n");
    Editor editor(text);
    Clicks clicks;
    clicks.diagram = nullptr;
    // Without a closure to draw diagrams the click is not taken, although the picture is there.
    // The span starts at "graph TD" because a search for the fence alone would find the opening
    // one.
    EXPECT_FALSE(clicks.on(editor, editor.pointOn(u("graph TD\n```"))));
    EXPECT_FALSE(openSheet());

    EXPECT_TRUE(clicks.on(editor, editor.pointOn(u("![[Other note#Part|Shown]]"))));
    // The target is passed on whole, with heading and alias, and no sheet opens for it.
    EXPECT_EQ(clicks.opened, QStringList{u("Other note#Part|Shown")});
    EXPECT_FALSE(openSheet());

    Clicks drawing;
    ASSERT_TRUE(drawing.on(editor, editor.pointOn(u("graph TD\n```"))));
    QDialog *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(labels(sheet).contains(u("Edit Diagram")));
    EXPECT_TRUE(labels(sheet).contains(u("Mermaid. The diagram is drawn below as you type.")));
    // The newline at the end is trimmed when the text is written back, while the indentation
    // inside stays.
    field(sheet)->setPlainText(u("graph LR\n  A-->B\n"));
    press(sheet, "Done");
    EXPECT_EQ(editor.view.string(), QString(text).replace(u("graph TD"), u("graph LR\n  A-->B")));

    EXPECT_FALSE(drawing.on(editor, QPointF(400, 2))) << "no picture there";
}

TEST_F(BlockImageEditingTest, AStaleSourceIsNeverOverwritten)
{
    // A record whose formula range no longer fits the text (it is read from where its anchor
    // stands, and would start before the text): nothing opens.
    {
        Editor editor(u("An $a$ inline\n"));
        const qsizetype anchor = editor.storage.string().indexOf(u"$ inline");
        // The recorded range ends at 9 + 30 - 1 = 38, but the anchor stands at 5. Moving the
        // record back by 33 would put the formula, recorded at 10, at -23.
        editor.storage.addAttribute(EditorAttribute::tovelBlockImageSource,
                                    std::make_shared<const BlockImageSource>(BlockImageSource::Math{{10, 1}, false}, TextRange{9, 30}),
                                    {anchor, 1});
        Clicks clicks;
        EXPECT_FALSE(clicks.on(editor, editor.pointOn(u("$a$"))));
        EXPECT_FALSE(openSheet());
    }
    // The text changed under an open sheet: Done leaves the note as it now is.
    {
        Editor editor(u("An $a$ inline\n"));
        Clicks clicks;
        ASSERT_TRUE(clicks.on(editor, editor.pointOn(u("$a$"))));
        // The new text has the same length and the same delimiters, so only comparing the formula
        // itself reveals the change.
        editor.view.setString(u("An $q$ inline\n"));
        QDialog *sheet = openSheet();
        ASSERT_TRUE(sheet);
        field(sheet)->setPlainText(u("b"));
        press(sheet, "Done");
        EXPECT_EQ(editor.view.string(), u("An $q$ inline\n"));
    }
    // The view went away: Done touches nothing.
    {
        // Held by pointer so that it can be destroyed while the sheet is still open. Clicks stays
        // alive, because typing into the sheet still redraws through its closures.
        auto editor = std::make_unique<Editor>(u("An $a$ inline\n"));
        Clicks clicks;
        ASSERT_TRUE(clicks.on(*editor, editor->pointOn(u("$a$"))));
        editor.reset();
        QDialog *sheet = openSheet();
        ASSERT_TRUE(sheet);
        field(sheet)->setPlainText(u("b"));
        press(sheet, "Done");
    }
    // A view that refuses the change keeps its text.
    {
        Editor editor(u("An $a$ inline\n"));
        // The sheet opens all the same; the refusal takes effect only when Done tries to change
        // the text.
        editor.view.setEditable(false);
        Clicks clicks;
        ASSERT_TRUE(clicks.on(editor, editor.pointOn(u("$a$"))));
        QDialog *sheet = openSheet();
        ASSERT_TRUE(sheet);
        field(sheet)->setPlainText(u("b"));
        press(sheet, "Done");
        EXPECT_EQ(editor.view.string(), u("An $a$ inline\n"));
    }
}

TEST_F(BlockImageEditingTest, SheetOnAShownWindowIsWindowModal)
{
    QWidget window;
    window.resize(600, 500);
    Editor editor(u("An $a$ inline\n"));
    // Gives the view a shown window to belong to. The sheet must then block that window alone and
    // be found among its children.
    editor.view.setParent(&window);
    window.show();
    Clicks clicks;
    ASSERT_TRUE(clicks.on(editor, editor.pointOn(u("$a$"))));
    QDialog *sheet = window.findChild<QDialog *>(QLatin1String(MathSheet::sheetName));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // focusWidget() tells which child would have the focus, so the check holds even if the window
    // system never activates the sheet.
    EXPECT_EQ(sheet->focusWidget(), field(sheet)) << "the field has the focus first";
    press(sheet, "Cancel");
    // A Qt parent deletes its children, but this view is a member of Editor, so it is taken out of
    // the window before both go away.
    editor.view.setParent(nullptr);
}
