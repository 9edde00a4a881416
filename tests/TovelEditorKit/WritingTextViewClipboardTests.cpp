/*
 * Drives a writing view's copy, cut and paste through an in-memory pasteboard, then checks what
 * the view tells assistive technology. A copy writes RTF, plain text and a source form, which
 * comes from the host's onCopySource hook or is otherwise derived as Markdown from the text's
 * attributes. Cut makes the same copy and then lets the host remove the text or deletes it itself.
 * Paste prefers the source form and offers it to the host before inserting it. The current
 * pasteboard is shared state, so the fixture installs its own for each test and takes it out
 * afterwards.
 */
#include "TovelEditorKit/WritingTextView.h"

#include "common/TestEnvironment.h"
#include "TovelCore/Html/RtfReader.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorPasteboard.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"

#include <QAccessible>
#include <QAccessibleInterface>

#include <gtest/gtest.h>

namespace {

const QString rendered = EditorPasteboard::renderedSourcePasteboardType;

struct ClipboardTest : ::testing::Test {
    MemoryPasteboard pasteboard;
    WritingTextView view;

    void SetUp() override
    {
        EditorPasteboard::setCurrent(&pasteboard);
        // Line heights and character positions depend on the font, so the tests fix both its
        // family and its size.
        view.layoutManager()->setDefaultFont(Font{TestEnvironment::loadDejaVuSans(), 16});
        view.resize(400, 200);
    }
    // The pasteboard is a member of the fixture and dies with it, so the shared pointer must be
    // cleared first.
    void TearDown() override { EditorPasteboard::setCurrent(nullptr); }

    // "- item" with its marker hidden and drawn as a bullet.
    void setListItem(const QString &text)
    {
        view.setString(text);
        view.textStorage()->addAttribute(EditorAttribute::tovelHiddenMarker, true, {0, 2});
        view.textStorage()->addAttribute(EditorAttribute::tovelListGlyph, QStringLiteral("\u2022"), {0, 1});
    }
    // Selects, copies and returns the plain text. An empty range would give back the previous
    // contents, because copying without a selection writes nothing.
    QString copied(TextRange range)
    {
        view.setSelectedRange(range);
        view.copy();
        return pasteboard.string(Pasteboard::plainText);
    }
};

// With both flags false this is the plain text font, which also serves to reset styling between
// cases.
Font face(bool bold, bool italic)
{
    Font font(SystemFonts::family(FontDesign::standard), 13, bold ? QFont::Bold : QFont::Normal);
    return font.withItalic(italic);
}

// Logs each change the view asks about and allows it, so a test can see both that the delegate was
// consulted and that the edit went through.
struct RecordingDelegate final : TextViewDelegate {
    QList<std::pair<TextRange, std::optional<QString>>> changes;
    bool shouldChangeTextInRange(TextView &, TextRange range, const std::optional<QString> &replacement) override
    {
        changes.append({range, replacement});
        return true;
    }
};

} // namespace

// -- Copy -----------------------------------------------------------------------------------------

TEST_F(ClipboardTest, CopyWithoutASelectionLeavesThePasteboardAlone)
{
    pasteboard.setString(QStringLiteral("before"));
    view.setString(QStringLiteral("text"));
    view.setSelectedRange({2, 0});
    view.copy();
    EXPECT_EQ(pasteboard.types(), QStringList{Pasteboard::plainText});
    EXPECT_EQ(pasteboard.string(), QStringLiteral("before"));
}

TEST_F(ClipboardTest, CopyDeclaresRtfStringAndSourceInOrderAndNamesObjects)
{
    view.setString(QStringLiteral("A\uFFFCB\uFFFC"));
    // Labels are keyed by character index: the object characters stand at 1 and 3. Copying {0, 3}
    // takes "A", the table and "B", so the second object is left out.
    view.richObjectAccessibilityLabels = {{1, QStringLiteral("Table")}, {3, QStringLiteral("Equation")}};
    EXPECT_EQ(copied({0, 3}), QStringLiteral("ATableB"));
    // No onCopySource hook is set yet, and the source type is still there: the view derives it.
    EXPECT_EQ(pasteboard.types(), (QStringList{Pasteboard::rtf, Pasteboard::plainText, rendered}));
    EXPECT_EQ(copied({0, 4}), QStringLiteral("ATableBEquation"));

    view.onCopySource = [](TextRange range) -> std::optional<QString> { return QStringLiteral("src %1").arg(range.length); };
    copied({1, 2});
    EXPECT_EQ(pasteboard.string(rendered), QStringLiteral("src 2"));
}

TEST_F(ClipboardTest, DerivedMarkdownKeepsOneBlankLineBetweenLinesAndMarksRuns)
{
    // Markdown joins lines separated by a single newline into one paragraph, so a lone line ending
    // becomes a blank line. Where the text already has a blank line, no second one is added.
    const struct {
        QString text;
        QString markdown;
    } cases[] = {
        {QStringLiteral("one\ntwo"), QStringLiteral("one\n\ntwo")},
        {QStringLiteral("one\n\ntwo"), QStringLiteral("one\n\ntwo")},
    };
    for (const auto &c : cases) {
        view.setString(c.text);
        copied({0, c.text.size()});
        EXPECT_EQ(pasteboard.string(rendered), c.markdown) << c.text.toStdString();
    }

    view.setString(QStringLiteral("bold it struck code link"));
    TextStorage *storage = view.textStorage();
    // Bold, italic and code are recognised from the font itself: its weight, its slant, or the
    // monospaced family. Strikethrough and links have attributes of their own.
    storage->addAttribute(TextAttribute::font, face(true, false), {0, 4});
    storage->addAttribute(TextAttribute::font, face(false, true), {5, 2});
    storage->addAttribute(TextAttribute::strikethroughStyle, UnderlineStyle::single, {8, 6});
    storage->addAttribute(TextAttribute::font, Font(SystemFonts::family(FontDesign::monospaced), 13), {15, 4});
    storage->addAttribute(TextAttribute::link, QUrl(QStringLiteral("https://x.org/")), {20, 4});
    copied({0, storage->length()});
    EXPECT_EQ(pasteboard.string(rendered), QStringLiteral("**bold** *it* ~~struck~~ `code` [link](https://x.org/)"));
}

// Styled runs that span line endings close their marks at each one and open them again after.
TEST_F(ClipboardTest, DerivedMarkdownClosesMarksAtEachLineEnding)
{
    // Emphasis marks cannot be relied on across a paragraph break, hence the closing and
    // reopening. Bold over "two" and "thr" gives **two**, a blank line, then **thr**ee. Lines
    // without text get no marks. In these cases an odd count of newlines comes out one higher: one
    // as two, three as four.
    const struct {
        QString text;
        TextRange bold;
        // A link is written out in full on each line it covers. In the last case bold ends inside
        // the link, so the link is split in two, with the bold marks inside the first part's
        // brackets.
        TextRange link;
        QString markdown;
    } cases[] = {
        {QStringLiteral("one two\nthree"), {4, 7}, {}, QStringLiteral("one **two**\n\n**thr**ee")},
        {QStringLiteral("a\n\n\nb"), {0, 5}, {}, QStringLiteral("**a**\n\n\n\n**b**")},
        {QStringLiteral("x\ny\nz"), {}, {0, 5}, QStringLiteral("[x](https://x.org/)\n\n[y](https://x.org/)\n\n[z](https://x.org/)")},
        {QStringLiteral("ab\ncd\n"), {1, 3}, {3, 2}, QStringLiteral("a**b**\n\n[**c**](https://x.org/)[d](https://x.org/)\n\n")},
    };
    for (const auto &c : cases) {
        view.setString(c.text);
        TextStorage *storage = view.textStorage();
        // The text set keeps the attributes of the case before: start each case plain.
        storage->addAttribute(TextAttribute::font, face(false, false), {0, c.text.size()});
        storage->removeAttribute(TextAttribute::link, {0, c.text.size()});
        // A range left as {} has length 0 and means that the case does not use this style.
        if (c.bold.length > 0)
            storage->addAttribute(TextAttribute::font, face(true, false), c.bold);
        if (c.link.length > 0)
            storage->addAttribute(TextAttribute::link, QUrl(QStringLiteral("https://x.org/")), c.link);
        copied({0, c.text.size()});
        EXPECT_EQ(pasteboard.string(rendered), c.markdown) << c.text.toStdString();
    }
}

// The plain text reads as it would through UTF-8, which writes a lone surrogate as a question mark.
TEST_F(ClipboardTest, PlainTextReplacesALoneSurrogate)
{
    // A high surrogate without its partner is replaced, while the emoji, a proper pair, survives.
    // The loop below does the same with a lone low surrogate.
    const QString text = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b \U0001F600");
    view.setString(text);
    EXPECT_EQ(copied({0, text.size()}), QStringLiteral("a?b \U0001F600"));
    // Anywhere in the text, the last few characters too.
    for (qsizetype at = 0; at < 10; ++at) {
        QString line = QStringLiteral("0123456789");
        line[at] = QChar(0xDC00);
        view.setString(line);
        QString expected = QStringLiteral("0123456789");
        expected[at] = u'?';
        EXPECT_EQ(copied({0, line.size()}), expected) << at;
    }
}

TEST_F(ClipboardTest, AHiddenListMarkerCopiesAsItsGlyph)
{
    setListItem(QStringLiteral("- item"));
    EXPECT_EQ(copied({0, 6}), QStringLiteral("\u2022 item"));
}

TEST_F(ClipboardTest, RtfReadsBackWithTheSameTextStylesAndLinks)
{
    // Braces delimit groups in RTF and the accented letter lies outside ASCII, so both must be
    // escaped on writing to come back unchanged.
    view.setString(QStringLiteral("Plain bold {x}\nitalic link \u00e9"));
    TextStorage *storage = view.textStorage();
    storage->addAttribute(TextAttribute::font, face(true, false), {6, 4});
    storage->addAttribute(TextAttribute::font, face(false, true), {15, 6});
    // The link is given as a string here, not a QUrl as in the Markdown tests. Its quotation mark
    // comes back percent-encoded as %22.
    storage->addAttribute(TextAttribute::link, QStringLiteral("https://x.org/a\"b"), {22, 4});
    storage->addAttribute(TextAttribute::foregroundColor, QColor(200, 0, 0), {0, 5});
    copied({0, storage->length()});
    const std::optional<QList<RichTextRun>> runs = RtfReader::read(pasteboard.data(Pasteboard::rtf));
    ASSERT_TRUE(runs);
    // The fields are text, bold, italic and link. Colour has no place among them, so the red
    // "Plain" and the space after it read back as one run, and the newline comes back as a run by
    // itself.
    const QList<RichTextRun> expected{
        {QStringLiteral("Plain ")},
        {QStringLiteral("bold"), true},
        {QStringLiteral(" {x}")},
        {QStringLiteral("\n")},
        {QStringLiteral("italic"), false, true},
        {QStringLiteral(" ")},
        {QStringLiteral("link"), false, false, QStringLiteral("https://x.org/a%22b")},
        {QStringLiteral(" \u00e9")},
    };
    EXPECT_EQ(*runs, expected);
}

// -- Cut ------------------------------------------------------------------------------------------

TEST_F(ClipboardTest, CutDeletesThroughTheInsertionPathUnlessTheHostRemovesIt)
{
    RecordingDelegate delegate;
    // The delegate is set before the text, yet its list is still empty after the first cut:
    // setString does not ask it.
    view.setDelegate(&delegate);
    view.setString(QStringLiteral("keep cut keep"));
    view.onCopySource = [](TextRange) { return std::optional<QString>(QStringLiteral("cut")); };
    QList<TextRange> offered;
    bool hostRemoves = true;
    view.onCutRichSelection = [&](TextRange range) {
        offered.append(range);
        return hostRemoves;
    };

    view.setSelectedRange({5, 4});
    view.cut();
    // The host said it removed the text, so the view leaves its own string alone and does not ask
    // the delegate. The copy has been written all the same.
    EXPECT_EQ(view.string(), QStringLiteral("keep cut keep"));
    EXPECT_TRUE(delegate.changes.isEmpty());
    EXPECT_EQ(pasteboard.string(rendered), QStringLiteral("cut"));

    // The selection still covers "cut " with its trailing space, so the second cut leaves "keep
    // keep".
    hostRemoves = false;
    view.cut();
    EXPECT_EQ(view.string(), QStringLiteral("keep keep"));
    ASSERT_EQ(delegate.changes.size(), 1);
    // A deletion reaches the delegate as a replacement with an empty string that is present, not
    // as an absent one.
    EXPECT_EQ(delegate.changes[0], (std::pair{TextRange{5, 4}, std::optional<QString>(QString())}));
    EXPECT_EQ(offered.size(), 2);
    // The view belongs to the fixture and outlives this local delegate, so it must let go of it
    // here.
    view.setDelegate(nullptr);
}

TEST_F(ClipboardTest, CutInAReadOnlyViewDoesNothing)
{
    pasteboard.setString(QStringLiteral("before"));
    view.setString(QStringLiteral("text"));
    view.setEditable(false);
    view.setSelectedRange({0, 4});
    // The whole command is refused, the copy as well: the pasteboard keeps "before".
    view.cut();
    EXPECT_EQ(view.string(), QStringLiteral("text"));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("before"));
}

// -- Paste ----------------------------------------------------------------------------------------

TEST_F(ClipboardTest, TextCopiedFromAWritingViewPastesItsSource)
{
    view.setString(QStringLiteral("shown"));
    view.onCopySource = [](TextRange) { return std::optional<QString>(QStringLiteral("**shown**")); };
    copied({0, 5});
    WritingTextView other;
    other.setString(QStringLiteral("[]"));
    other.setSelectedRange({1, 0});
    // Both views use the same current pasteboard. The second one has no hooks, so the source goes
    // in as typed characters, asterisks included, in preference to the plain "shown".
    other.paste();
    EXPECT_EQ(other.string(), QStringLiteral("[**shown**]"));
}

TEST_F(ClipboardTest, PasteTriesSourceThenHostThenParagraphsThenTheOrdinaryPaste)
{
    // The host is offered one text per paste. A source it declines is inserted as it stands,
    // without offering the plain text as well. Bytes that are not valid UTF-8 rule the source out,
    // and the plain text is offered instead. If that is declined, pastesParagraphs decides whether
    // "a\nb" becomes "a\n\nb" or stays unchanged.
    const struct Case {
        const char *name;
        QList<Pasteboard::Item> items;
        bool hostTakes;
        bool paragraphs;
        QStringList offered;
        QString result;
    } cases[] = {
        {"source to host", {{Pasteboard::plainText, "plain"}, {rendered, "*md*"}}, true, false, {"*md*"}, "X"},
        {"source inserted", {{Pasteboard::plainText, "plain"}, {rendered, "*md*"}}, false, true, {"*md*"}, "*md*X"},
        {"not UTF-8 falls through", {{Pasteboard::plainText, "plain"}, {rendered, "\xff\xfe"}}, true, false, {"plain"}, "X"},
        {"plain to host", {{Pasteboard::plainText, "a\nb"}}, true, true, {"a\nb"}, "X"},
        {"paragraphs", {{Pasteboard::plainText, "a\nb"}}, false, true, {"a\nb"}, "a\n\nbX"},
        {"ordinary", {{Pasteboard::plainText, "a\nb"}}, false, false, {"a\nb"}, "a\nbX"},
    };
    for (const Case &c : cases) {
        view.setString(QStringLiteral("X"));
        view.setSelectedRange({0, 0});
        pasteboard.write(c.items);
        QStringList offered;
        // The hook refers to this turn's list and case, so it has to be set again for each one.
        view.onPastePlainText = [&](const QString &text) {
            offered.append(text);
            return c.hostTakes;
        };
        view.pastesParagraphs = c.paragraphs;
        view.paste();
        EXPECT_EQ(offered, c.offered) << c.name;
        EXPECT_EQ(view.string(), c.result) << c.name;
    }
}

// -- Accessibility --------------------------------------------------------------------------------

TEST_F(ClipboardTest, AccessibilitySpeaksDrawnGlyphsAndLeavesHiddenMarksOut)
{
    // "- item", a scene break, and a footnote reference drawn as its number.
    view.setString(QStringLiteral("- item\n***\nsee[^1] now"));
    TextStorage *storage = view.textStorage();
    storage->addAttribute(EditorAttribute::tovelHiddenMarker, true, {0, 2});
    storage->addAttribute(EditorAttribute::tovelListGlyph, QStringLiteral("\u2022"), {0, 1});
    storage->addAttribute(EditorAttribute::tovelHiddenMarker, true, {7, 3});
    storage->addAttribute(EditorAttribute::tovelSceneBreakGlyph, true, {7, 3});
    storage->addAttribute(EditorAttribute::tovelHiddenMarker, true, {14, 4});
    storage->addAttributes({{EditorAttribute::tovelFootnoteReferenceGlyph, QStringLiteral("\u00b9")},
                            {EditorAttribute::tovelFootnoteLabel, QStringLiteral("1")}},
                           {14, 4});
    const QString spoken = QStringLiteral("\u2022 item\nScene break\nsee\u00b9 now");
    EXPECT_EQ(view.accessibilityString({0, storage->length()}), spoken);
    EXPECT_EQ(view.accessibilityString({2, 4}), QStringLiteral("item"));
    // The fallback is the raw text, so the hidden marks are part of it.
    EXPECT_EQ(view.accessibilityString({0, 99}), view.string())
        << "a range past the end is the text view's answer";

    // Assistive technology reads the same text, each drawn glyph once, with offsets mapped back.
    view.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(accessible && accessible->textInterface());
    EXPECT_EQ(accessible->textInterface()->characterCount(), spoken.size());
    // In the spoken text "now" starts at 24, because "Scene break" is eight characters longer than
    // the three asterisks while the footnote glyph is three shorter than its reference. The offset
    // must lead back to 19 in the storage.
    EXPECT_EQ(view.characterIndexForAccessibilityOffset(spoken.indexOf(u"now")), 19);
    EXPECT_EQ(view.accessibilityOffsetForCharacterIndex(2), 2);
}

TEST_F(ClipboardTest, LabelledObjectsAreImageElementsWithinTheRequestedRange)
{
    view.setString(QStringLiteral("a\uFFFCb\uFFFC"));
    // The text has four characters, so the label at 9 has no character to belong to and yields no
    // element.
    view.richObjectAccessibilityLabels = {{1, QStringLiteral("Table")}, {3, QStringLiteral("Diagram")}, {9, QStringLiteral("Gone")}};
    using Element = WritingTextView::AccessibilityElement;
    const QString help = QStringLiteral("Double-click or press Return to edit");
    // The range ends before index 3, so the diagram is left out.
    EXPECT_EQ(view.accessibilityElements({0, 3}), QList<Element>{(Element{1, QStringLiteral("Table"), help})});
    EXPECT_EQ(view.accessibilityElements({0, 4}).size(), 2);
    EXPECT_TRUE(view.accessibilityElements({2, 1}).isEmpty());

    view.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_EQ(accessible->childCount(), 2);
    QAccessibleInterface *table = accessible->child(0);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->role(), QAccessible::Graphic);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Table"));
    EXPECT_EQ(table->text(QAccessible::Description), help);
    const QRectF character = view.firstRectForCharacterRange({1, 1});
    // Accessible rectangles are in screen coordinates, so the character's rectangle is taken from
    // the text to the viewport and from there to the screen.
    EXPECT_EQ(table->rect().topLeft(), view.viewport()->mapToGlobal(view.viewportPoint(character.topLeft()).toPoint()));
    EXPECT_EQ(table->parent()->object(), &view);
    // Assistive technology may hold on to an element between queries, so asking again must return
    // the same interface, not an equal new one.
    EXPECT_EQ(accessible->child(0), table) << "the same element while the text stays";
}
