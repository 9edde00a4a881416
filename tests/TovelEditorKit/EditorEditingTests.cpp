/*
 * Covers the editing helpers around the text view: named undo steps, the various pastes, the
 * line-break key, the text given to accessibility, and pictures carried as attributes. The paste
 * tests share a fixture that puts an in-memory pasteboard in place of the current one. The picture
 * tests work directly on attributed strings, in which an attachment character together with its
 * source attribute stands for a piece of Markdown.
 */
#include "TovelEditorKit/EditorAccessibilityProjection.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorEditing.h"
#include "TovelEditorKit/EditorPasteboard.h"
#include "TovelEditorKit/TovelImageSources.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QKeyEvent>
#include <functional>
#include <QLineEdit>
#include <QSignalSpy>
#include <QUndoStack>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh pasteboard and view, so undo steps and copied text do not leak from one
// test into the next.
struct EditingTest : ::testing::Test {
    MemoryPasteboard pasteboard;
    TextView view;

    // The current pasteboard is set as a plain pointer to a member, so TearDown has to reset it
    // before the fixture is destroyed; otherwise a dangling pointer would remain for the tests
    // that follow.
    void SetUp() override { EditorPasteboard::setCurrent(&pasteboard); }
    void TearDown() override { EditorPasteboard::setCurrent(nullptr); }

    // The text goes first, because the selection is a range within it.
    void show(const QString &text, TextRange selection)
    {
        view.setString(text);
        view.setSelectedRange(selection);
    }
};

// Builds a press of whichever key is passed, with Return as the default.
QKeyEvent returnKey(Qt::KeyboardModifiers modifiers, Qt::Key key = Qt::Key_Return)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers);
}

} // namespace

TEST_F(EditingTest, ApplyNamesTheUndoStepAndARefusalLeavesTheStackAlone)
{
    show("abc", {3, 0});
    // The edit holds the range to replace, the new text and the selection afterwards: in "abc" the
    // "b" at {1, 1} becomes "XY", and the caret goes to 3, just behind the Y.
    ASSERT_TRUE(EditorEditing::apply(view, {{1, 1}, "XY", {3, 0}}, QStringLiteral("Paste")));
    EXPECT_EQ(view.string(), "aXYc");
    EXPECT_EQ(view.selectedRange(), TextRange(3, 0));
    EXPECT_EQ(view.undoStack()->undoText(), "Paste");
    // Remembered so that the refused edit below can be shown to have added no empty undo step.
    const int steps = view.undoStack()->count();

    view.setEditable(false);
    EXPECT_FALSE(EditorEditing::apply(view, {{0, 1}, "Z", {1, 0}}, QStringLiteral("Paste")));
    EXPECT_EQ(view.string(), "aXYc");
    EXPECT_EQ(view.undoStack()->count(), steps);
}

TEST_F(EditingTest, PastedLinesBecomeParagraphsInOneUndoStep)
{
    show("Intro\n\n", {7, 0});
    // One line break on the pasteboard becomes two in the text, which makes each line a Markdown
    // paragraph.
    pasteboard.setString("one\ntwo");
    ASSERT_TRUE(EditorEditing::pasteParagraphs(view));
    EXPECT_EQ(view.string(), "Intro\n\none\n\ntwo");
    EXPECT_EQ(view.selectedRange(), TextRange(view.string().size(), 0));
    EXPECT_EQ(view.undoStack()->undoText(), "Paste");
    // A single undo has to remove both paragraphs and the blank line between them.
    view.undo();
    EXPECT_EQ(view.string(), "Intro\n\n");
}

TEST_F(EditingTest, ParagraphPasteDeclines)
{
    struct Case {
        const char *name;
        QString text;
        qsizetype caret;
        QString pasted;
        bool renderedSource;
    };
    // In the first row the caret at 4 is on the empty line between the fences. The second row has
    // the same convertible text, and only the extra pasteboard type makes the paste decline.
    const QList<Case> cases = {
        {"inside a fenced code block", "```\n\n```", 4, "one\ntwo", false},
        {"rendered source on the pasteboard", "", 0, "one\ntwo", true},
        {"nothing to convert", "", 0, "one", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(c.text, {c.caret, 0});
        if (c.renderedSource)
            pasteboard.write({{Pasteboard::plainText, c.pasted.toUtf8()}, {EditorPasteboard::renderedSourcePasteboardType, "x"}});
        else
            pasteboard.setString(c.pasted);
        // Declining has to leave the text alone as well as return false, so that a caller can go
        // on to another kind of paste.
        EXPECT_FALSE(EditorEditing::pasteParagraphs(view));
        EXPECT_EQ(view.string(), c.text);
    }
}

TEST_F(EditingTest, LinkAndTablePastesNameTheirSteps)
{
    // The selection {4, 4} covers "docs", which becomes the text of the link.
    show("see docs here", {4, 4});
    pasteboard.setString("https://example.org");
    ASSERT_TRUE(EditorEditing::pasteMarkdownLink(view));
    EXPECT_EQ(view.string(), "see [docs](https://example.org) here");
    EXPECT_EQ(view.undoStack()->undoText(), "Paste");

    show("", {0, 0});
    pasteboard.setString("a\tb\n1\t2");
    ASSERT_TRUE(EditorEditing::pasteSpreadsheetTable(view));
    // Looks only at the start of the table, so the padding of the cells is left open.
    EXPECT_TRUE(view.string().startsWith("| a"));
    EXPECT_EQ(view.undoStack()->undoText(), "Paste as Table");
}

TEST(ParagraphKeysTest, RecognisesTheLineBreakKey)
{
    struct Case {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        bool lineBreak;
        bool theKey;
    };
    // Shift alone makes a line break, and the keypad modifier that comes with Enter does not spoil
    // it. Meta+Return is the row that separates the two functions: it is the key, but not a line
    // break.
    const QList<Case> cases = {
        {"Shift+Return", Qt::ShiftModifier, Qt::Key_Return, true, true},
        {"Shift+keypad Enter", Qt::ShiftModifier | Qt::KeypadModifier, Qt::Key_Enter, true, true},
        {"Shift+Alt+Return", Qt::ShiftModifier | Qt::AltModifier, Qt::Key_Return, false, false},
        {"Ctrl+Return", Qt::ControlModifier, Qt::Key_Return, false, false},
        {"Meta+Return", Qt::MetaModifier, Qt::Key_Return, false, true},
        {"Return", Qt::NoModifier, Qt::Key_Return, false, false},
        {"Shift+Tab", Qt::ShiftModifier, Qt::Key_Tab, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event = returnKey(c.modifiers, c.key);
        EXPECT_EQ(ParagraphKeys::isLineBreak(&event), c.lineBreak);
        EXPECT_EQ(ParagraphKeys::isTheKey(&event), c.theKey);
    }
    EXPECT_FALSE(ParagraphKeys::isLineBreak(nullptr));
    // Same key and modifier as the first row, but on release; only presses count.
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(ParagraphKeys::isLineBreak(&release));
}

TEST(ParagraphKeysTest, MenuLineBreakInAPlainFieldSendsANewline)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    window.show();
    field->setFocus();
    QSignalSpy returned(field, &QLineEdit::returnPressed);
    const QKeyEvent shiftReturn = returnKey(Qt::ShiftModifier);
    // The return value is false even though the field received the key, as the count of
    // returnPressed on the next line shows.
    EXPECT_FALSE(ParagraphKeys::performMenuLineBreak(&window, &shiftReturn));
    EXPECT_EQ(returned.count(), 1);

    // Without the key held nothing is sent.
    EXPECT_FALSE(ParagraphKeys::performMenuLineBreak(&window, nullptr));
    EXPECT_EQ(returned.count(), 1);
}

TEST(AccessibilityProjectionTest, SpeaksWhatHiddenMarksStandFor)
{
    using namespace EditorAttribute;
    AttributedString storage(QStringLiteral("[^1] > [!note] x\n***\n"));
    // The hidden ranges are "[^1]" at 0, "> [!note] " at 5 and "***" at 17. Each also carries an
    // attribute saying what it stands for; for the rule that attribute sits on the last star only,
    // at 19.
    storage.addAttribute(tovelHiddenMarker, true, {0, 4});
    storage.addAttribute(tovelFootnoteReferenceGlyph, "1", {0, 4});
    storage.addAttribute(tovelHiddenMarker, true, {5, 10});
    storage.addAttribute(tovelCalloutGlyph, "ℹ", {5, 10});
    storage.addAttribute(tovelHiddenMarker, true, {17, 3});
    storage.addAttribute(tovelThematicRule, QColor(Qt::gray), {19, 1});
    // The space before x lies inside the hidden range, so the one in the expected text is added
    // after the callout glyph. The space after the footnote number is ordinary visible text.
    EXPECT_EQ(EditorAccessibilityProjection::string({0, storage.length()}, storage), "1 ℹ x\nDivider\n");
    EXPECT_EQ(EditorAccessibilityProjection::string({5, 11}, storage), "ℹ x");
    // A range that reaches outside the text gives no value at all, while an empty range inside it
    // gives an empty string.
    EXPECT_EQ(EditorAccessibilityProjection::string({0, storage.length() + 1}, storage), std::nullopt);
    EXPECT_EQ(EditorAccessibilityProjection::string({-1, 2}, storage), std::nullopt);
    EXPECT_EQ(EditorAccessibilityProjection::string({2, 0}, storage), "");
}

TEST(ImageSourcesTest, CollectsAndReattachesByOrder)
{
    const QString obj{QChar(attachmentCharacter)};
    AttributedString storage("a" + obj + "b" + obj);
    storage.addAttribute(EditorAttribute::tovelImageSource, "![x](x.png)", {1, 1});
    storage.addAttribute(TextAttribute::attachment, QImage(2, 2, QImage::Format_ARGB32), {1, 1});
    storage.addAttribute(EditorAttribute::tovelImageSource, "![y](y.png)", {3, 1});
    // The storage has 4 characters, so the range {0, 9} is cut to its end. The second picture has
    // a source but no image and is collected all the same.
    const QList<CarriedImage> images = TovelImageSources::collect(storage, {0, 9});
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].source, "![x](x.png)");
    EXPECT_TRUE(images[0].attachment.isValid());
    EXPECT_FALSE(images[1].attachment.isValid());

    // The rewritten range keeps one attachment character: it takes the first image.
    storage.replaceCharacters({0, 4}, "B" + obj + "!");
    // Pictures are matched to attachment characters by order, not by position. The second one
    // finds no character left and is dropped, and the "!" at 2 gets no source.
    TovelImageSources::reattach(storage, images, {0, 3});
    EXPECT_EQ(storage.attribute(EditorAttribute::tovelImageSource, 1).string(), "![x](x.png)");
    EXPECT_TRUE(storage.attribute(TextAttribute::attachment, 1).isValid());
    EXPECT_FALSE(storage.attribute(EditorAttribute::tovelImageSource, 2).isValid());
}

TEST(ImageSourcesTest, OnlyAttachmentCharactersStandForTheirSource)
{
    const QString obj{QChar(attachmentCharacter)};
    AttributedString storage("a" + obj + "XYZ" + obj + obj);
    // Typed text that took the picture's source along with its other attributes.
    storage.addAttribute(EditorAttribute::tovelImageSource, "![p](p.png)", {1, 5});
    storage.addAttribute(EditorAttribute::tovelImageSource, "![q](q.png)", {6, 1});

    EXPECT_EQ(TovelImageSources::markdown(storage, {0, storage.length()}), "a![p](p.png)XYZ![p](p.png)![q](q.png)");
    EXPECT_EQ(TovelImageSources::markdown(storage, {2, 2}), "XY");
    // A range past the end is cut to the text.
    EXPECT_EQ(TovelImageSources::markdown(storage, {0, 99}), TovelImageSources::markdown(storage, {0, storage.length()}));

    const QList<CarriedImage> images = TovelImageSources::collect(storage, {0, storage.length()});
    // The two pictures with the same source are counted separately although they share one run,
    // and the letters between them are not counted.
    ASSERT_EQ(images.size(), 3);
    EXPECT_EQ(images[1].source, "![p](p.png)");
    EXPECT_EQ(images[2].source, "![q](q.png)");
    TovelImageSources::reattach(storage, images, {0, storage.length()});
    // Reattaching also clears the source from the letter X, which had only picked it up from its
    // neighbour.
    EXPECT_FALSE(storage.attribute(EditorAttribute::tovelImageSource, 2).isValid());
    EXPECT_EQ(storage.attribute(EditorAttribute::tovelImageSource, 6).string(), "![q](q.png)");
}

namespace {

// The Markdown of a storage read character by character, as if nothing were known about it.
QString markdownReadAfresh(const AttributedString &storage)
{
    // Slow and simple on purpose of comparison: every character is looked up by itself. An
    // attachment character without a source comes out as it is, and a source on any other
    // character is ignored.
    QString result;
    for (qsizetype i = 0; i < storage.length(); ++i) {
        const QChar c = storage.string().at(i);
        const std::optional<QString> source = storage.attribute(EditorAttribute::tovelImageSource, i).string();
        result += c == QChar(attachmentCharacter) && source ? *source : QString(c);
    }
    return result;
}

} // namespace

TEST(ImageSourcesTest, AttachmentCountAndMarkdownFollowEveryEdit)
{
    const QString obj{QChar(attachmentCharacter)};
    const TextAttributes picture{{EditorAttribute::tovelImageSource, QStringLiteral("![p](p.png)")}};
    AttributedString storage(QStringLiteral("one\ntwo ") + obj + QStringLiteral("\nthree\n"));
    storage.addAttribute(EditorAttribute::tovelImageSource, QStringLiteral("![p](p.png)"), {8, 1});
    // A separate copy that the edits below do not touch; the later steps go back to it.
    const AttributedString opened = storage;

    AttributedString pasted(QStringLiteral("x ") + obj + QStringLiteral(" y"));
    pasted.addAttribute(EditorAttribute::tovelImageSource, QStringLiteral("![q](q.png)"), {2, 1});

    // The steps run one after another on the same storage, so each range fits the text left by the
    // step before. The picture at 8 moves to 9 after the typed "!" and to 10 after the inserted
    // picture, so deleting {2, 9}, which is 2 to 10, takes it out. The paste at 1 then puts its
    // own picture at 3, where the next step replaces it.
    const struct {
        const char *edit;
        std::function<void()> apply;
    } edits[] = {
        {"type a character", [&] { storage.replaceCharacters({3, 0}, QStringLiteral("!")); }},
        {"insert a picture", [&] { storage.replaceCharacters({0, 0}, obj, picture); }},
        {"delete across paragraphs, the picture with them", [&] { storage.deleteCharacters({2, 9}); }},
        {"paste text holding a picture", [&] { storage.replaceCharacters({1, 0}, pasted); }},
        {"replace a picture by plain text", [&] { storage.replaceCharacters({3, 1}, QStringLiteral("![r](r.png)")); }},
        {"delete everything", [&] { storage.deleteCharacters({0, storage.length()}); }},
        {"undo to the opened text", [&] { storage.setAttributedString(opened); }},
        {"take a part", [&] { storage = opened.attributedSubstring({4, 5}); }},
        {"take a part without it", [&] { storage = opened.attributedSubstring({0, 4}); }},
        {"move a copy in", [&] { storage = AttributedString(opened); }},
    };
    for (const auto &edit : edits) {
        edit.apply();
        SCOPED_TRACE(edit.edit);
        // The storage's count is compared with a fresh count over its characters after each step,
        // so a count that drifts is caught at the edit that caused it.
        EXPECT_EQ(storage.attachmentCount(), storage.string().count(QChar(attachmentCharacter)));
        EXPECT_EQ(TovelImageSources::markdown(storage, {0, storage.length()}), markdownReadAfresh(storage));
    }
}

TEST(ImageSourcesTest, ImageLinksAreLookedForInTheRestyledLinesOnly)
{
    // The lines start at 0, 12 and 23 and are 12, 11 and 16 characters long, line breaks included.
    // The ranges in the table are built from these numbers; {0, 1} holds the "!" without its
    // bracket, so it does not count as the start of an image link.
    const QString text = QStringLiteral("![a](a.png)\nplain line\nsee ![b](b.png)\n");
    const struct {
        const char *why;
        QList<TextRange> ranges;
        bool expected;
    } cases[] = {
        {"a link in the lines", {{23, 16}}, true},
        {"the note has links, these lines none", {{12, 11}}, false},
        {"the opening cut by the range", {{0, 1}, {12, 11}}, false},
        {"one of several ranges", {{12, 11}, {0, 12}}, true},
        {"a range past the end is clamped", {{25, 1000}}, true},
        {"no ranges", {}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TovelImageSources::mayHoldImageLink(text, c.ranges), c.expected) << c.why;
}
