/*
 * Checks the writing view as a whole: how the source text becomes a styled display with rich
 * objects, and how style, size and typewriter settings shape layout and scrolling. The fixture
 * builds a shown view and fills it through showNote, which sets the attachment provider, the text
 * and, if asked, the projection. Restyling is made visible with a probe attribute: markAll lays it
 * over the text, and wherever a styling pass resets the attributes, marked answers false. Layout
 * tests replace the layout manager's scheduler with a manual one, so that the slices of work left
 * for idle time run only when a test calls for them.
 */
#include "TovelEditorKit/MarkdownWritingView.h"

#include "common/TestEnvironment.h"
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/EditorTypewriter.h"
#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <limits>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using Kind = MarkdownRichContent::Kind;
using Object = MarkdownWritingView::Object;

const QChar objectCharacter = MarkdownRichProjection::objectCharacter;

// A heading, a bold span, a footnote, a display equation, an inline one, a table and a task.
const QString note = QStringLiteral("# Notes\n"
                                    "\n"
                                    "Some **bold** words and a note[^a].\n"
                                    "\n"
                                    "$$\nx^2 + y^2\n$$\n"
                                    "\n"
                                    "Inline $e = mc^2$ sits in a sentence.\n"
                                    "\n"
                                    "| a | b |\n|---|---|\n| 1 | 2 |\n"
                                    "\n"
                                    "- [ ] a task\n"
                                    "\n"
                                    "[^a]: The note.\n");

// Marks characters so that a later pass shows where it reset the attributes.
const QString probe = QStringLiteral("testProbe");

// Values from here return as expected results further down, among them the line spacing of 4 and
// the margins of 40. The arguments go by position and many share a type, so a shifted one could
// still compile and would change what the tests mean.
MarkdownWritingStyle writingStyle()
{
    MarkdownWritingStyle style(Qt::white, QColor(20, 20, 20), Qt::darkGray, Qt::gray, Qt::lightGray, Qt::blue,
                               Font(TestEnvironment::loadDejaVuSans(), 16), 4, 600, 40, 40, 80, true, false, true, false, false, false,
                               false, {}, {}, false);
    return style;
}

// Owns the view and what its attachment provider uses. The provider captures the fixture, so its
// counters and its cache must live as long as a view may still call it.
struct MarkdownWritingViewTest : ::testing::Test {
    // For the layout manager's idle slices, in the tests that run them by hand; outlives the view.
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    std::unique_ptr<MarkdownWritingView> view;
    // Counts requests to the provider, including those it refuses or answers from its cache. Tests
    // set it to zero after showNote, since showing the text already asks for attachments.
    int attachmentCalls = 0;
    std::set<Kind> refusedKinds;
    QHash<QString, std::shared_ptr<TextAttachment>> attachments;

    void SetUp() override
    {
        // Scrolling without a glide reaches its target at once, so tests can read the scroll value
        // straight after a key. The setting is shared by all views, hence the reset in TearDown.
        EditorTypewriter::glideDuration = 0;
        view = makeView(writingStyle());
    }
    void TearDown() override
    {
        // The view goes first, while the members declared after it, which the provider reads,
        // still exist.
        view.reset();
        EditorTypewriter::glideDuration = 0.15;
    }
    // Shows the view and lays it out before handing it over, because the tests read geometry
    // straight away. A blinking caret is switched off so that no timer repaints behind a test.
    std::unique_ptr<MarkdownWritingView> makeView(const MarkdownWritingStyle &style)
    {
        auto made = std::make_unique<MarkdownWritingView>(style);
        made->textView()->setCaretBlinks(false);
        made->resize(800, 600);
        made->show();
        made->layoutSubtreeIfNeeded();
        return made;
    }
    // Fixed-size images with spoken labels, one per object source, so that passes give equal values.
    MarkdownWritingView::AttachmentProvider provider()
    {
        return [this](const Object &object) -> std::shared_ptr<TextAttachment> {
            ++attachmentCalls;
            if (refusedKinds.count(object.kind))
                return nullptr;
            // The entry is created empty on first use and filled below, so objects with equal
            // source share one attachment. Runs of attributes taken from two passes, or from two
            // views, can then compare equal.
            std::shared_ptr<TextAttachment> &made = attachments[object.source];
            if (!made) {
                QImage image(120, 30, QImage::Format_ARGB32);
                image.fill(QColor(200, 220, 240));
                // The view takes an object's spoken label from this text of the image; for an
                // equation it reads "Object equation".
                image.setText(QStringLiteral("Description"), QStringLiteral("Object ") + MarkdownRichContent::rawValue(object.kind));
                made = std::make_shared<TextAttachment>(image);
            }
            return made;
        };
    }
    // With projected false the projection is left as it stands, not switched off. The closing
    // layout matters to tests that check for pending layout or measure the view.
    void showNote(const QString &text = note, bool projected = true)
    {
        view->setRichObjectAttachment(provider());
        view->setText(text);
        if (projected)
            view->setRichProjectionEnabled(true);
        view->layoutSubtreeIfNeeded();
    }
    TextStorage &storage() const { return *view->textView()->textStorage(); }
    QString display() const { return view->textView()->string(); }
    qsizetype displayIndexOf(const QString &piece) const { return display().indexOf(piece); }
    void markAll() { storage().addAttribute(probe, true, {0, storage().length()}); }
    // Looks at one character only, so a test that claims the whole text was restyled, or none of
    // it, checks both the first and the last position.
    bool marked(qsizetype at) const { return storage().attribute(probe, at).isValid(); }
    // The counter goes down only on objects of the wanted kind, because the second condition is
    // evaluated only if the first holds. With nth 1 the first equation lowers it to 0 and the
    // second is returned. A missing object throws, which fails the test instead of giving it a
    // wrong object.
    const Object &objectOfKind(Kind kind, int nth = 0) const
    {
        for (const Object &object : view->richProjection()->objects())
            if (object.kind == kind && nth-- == 0)
                return object;
        throw std::runtime_error("no such object");
    }
    // The position is one in the display, and it is set once; the further lines follow from
    // wherever the caret has got to. For "\n```\n" the split gives an empty piece, the fence and
    // another empty piece, so the keys are Return, three backticks and Return.
    void typeAt(qsizetype at, const QString &text)
    {
        view->textView()->setSelectedRange({at, 0});
        // A line ending is the Return key: the key clicks know no key for the character.
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(view->textView(), Qt::Key_Return);
            QTest::keyClicks(view->textView(), lines[i]);
        }
    }
    // Copies the attributes with their ranges, so a result can be kept while the storage is styled
    // again and then compared with the new state.
    QList<std::pair<TextAttributes, TextRange>> attributeRuns() const
    {
        QList<std::pair<TextAttributes, TextRange>> runs;
        storage().enumerateAttributes({0, storage().length()}, [&](const TextAttributes &attributes, TextRange range, bool &) {
            runs.append({attributes, range});
        });
        return runs;
    }
    int scroll() const { return view->textView()->verticalScrollBar()->value(); }
    // Where the scroll must stand for the caret's line to sit at the viewport's middle.
    int centredScroll() const
    {
        // The middle of the caret's line in document coordinates less half the viewport. In a
        // viewport 600 high, a line centred at 900 asks for a scroll of 600, and one at 100 for
        // -200, which is cut to 0. The upper end of the scroll range is not considered, so the
        // caret should not be near the end of the text.
        WritingTextView &textView = *view->textView();
        const qreal middle = EditorTypewriter::caretLineRect(textView).center().y() + textView.textContainerOrigin().y();
        return int(std::max<qreal>(0, std::round(middle - textView.viewport()->height() / 2.0)));
    }
    // Runs the layout manager's idle slices until none is left.
    // The long draft in a column as wide as the view, laid out through the idle slices.
    void showLongDraftLaidOutInSlices()
    {
        // Has to come before the text, so that the slices queue up with the manual scheduler from
        // the start.
        view->textView()->layoutManager()->setScheduler(&scheduler);
        // A measure far wider than the view leaves the column to follow the view's width. At 500
        // with margins of 40 it is 420, and a resize to 700 makes it 620, so every resize really
        // wraps the text anew.
        view->editStyle([](MarkdownWritingStyle &style) { style.measure = 5000; });
        view->resize(500, 600);
        showNote(longDraft());
        layOutInIdleSlices();
    }
    void layOutInIdleSlices()
    {
        // The limit ends the loop even if slices kept queueing new ones; callers then check
        // hasLaidOutAll rather than rely on the loop having finished the work.
        for (int i = 0; i < 100000 && scheduler.pendingCount() > 0; ++i)
            scheduler.runDue();
    }
    // Every line fragment of the text with its glyphs, the used rectangle and the scroll range.
    struct Layout {
        QList<std::pair<QRectF, TextRange>> fragments;
        QRectF used;
        int scrollMaximum = 0;
    };
    // Takes a copy of the present geometry, which stays valid for comparison after the layout has
    // been thrown away and made again.
    Layout currentLayout() const
    {
        LayoutManager &manager = *view->textView()->layoutManager();
        Layout layout;
        manager.enumerateLineFragmentsForGlyphRange({0, storage().length()}, [&](QRectF rect, QRectF, TextContainer *, TextRange glyphs, bool &) {
            layout.fragments.append({rect, glyphs});
        });
        layout.used = manager.usedRectForTextContainer(view->textView()->textContainer());
        layout.scrollMaximum = view->textView()->verticalScrollBar()->maximum();
        return layout;
    }
    // What laying the whole text out again at once gives, for comparison with what idle slices left.
    Layout wholeLayout()
    {
        LayoutManager &manager = *view->textView()->layoutManager();
        // Everything is invalidated first, since otherwise the finished parts would be kept and
        // compared with themselves. The view's own layout follows once the text is complete, so
        // that the scroll range matches the new height.
        manager.invalidateLayoutForCharacterRange({0, storage().length()});
        manager.ensureLayoutForTextContainer(view->textView()->textContainer());
        view->layoutText();
        return currentLayout();
    }
    void expectSameLayout(const Layout &actual, const Layout &expected) const
    {
        // A fatal check leaves this helper at once, which keeps the loop below from reading past
        // the shorter list.
        ASSERT_EQ(actual.fragments.size(), expected.fragments.size());
        for (qsizetype i = 0; i < actual.fragments.size(); ++i) {
            EXPECT_EQ(actual.fragments[i].second, expected.fragments[i].second) << "line " << i;
            EXPECT_EQ(actual.fragments[i].first, expected.fragments[i].first) << "line " << i;
        }
        EXPECT_EQ(actual.used, expected.used);
        EXPECT_EQ(actual.scrollMaximum, expected.scrollMaximum);
    }
    // The character under a point of the viewport.
    qsizetype characterOnScreen(QPoint point) const
    {
        // Goes through the scroll position, so the answer changes when the text moves under a
        // fixed point. That is how the resize tests notice a jump.
        const WritingTextView &textView = *view->textView();
        return textView.characterIndexForInsertionAtPoint(textView.documentPoint(point));
    }
    // Long enough that a resize leaves most of it to idle slices; prose that wraps differently at
    // each width, with an equation now and then.
    static QString longDraft()
    {
        QStringList text;
        // There are 300 paragraphs, and an equation follows number 0 and every 40th after it. The
        // repeated phrase varies the length: number 6 has it 3 times, as 6 % 4 is 2, so
        // neighbouring paragraphs wrap to different heights.
        for (int i = 0; i < 300; ++i) {
            text << QStringLiteral("Paragraph %1 of a long draft").arg(i) + QStringLiteral(", with words enough to wrap").repeated(1 + i % 4) + u'.';
            if (i % 40 == 0)
                text << QStringLiteral("$$\nx^{%1}\n$$").arg(i);
        }
        return text.join(QStringLiteral("\n\n"));
    }
    // The lines are paragraphs with an empty line between them, so a count of 60 gives 119 lines
    // to move through with the arrow keys.
    static QString lines(int count)
    {
        QStringList text;
        for (int i = 0; i < count; ++i)
            text << QStringLiteral("Line number %1 of a long draft.").arg(i);
        return text.join(QStringLiteral("\n\n"));
    }
};

} // namespace

// -- Text and projection --------------------------------------------------------------------------

TEST_F(MarkdownWritingViewTest, SettingTheSameTextAgainChangesNothing)
{
    showNote();
    typeAt(displayIndexOf(QStringLiteral("words")), QStringLiteral("x"));
    ASSERT_EQ(view->textView()->undoStack()->count(), 1);
    const TextRange selection = view->textView()->selectedRange();
    // The probe goes on after the typing, because the key's own styling pass would have removed
    // part of it.
    markAll();
    int changes = 0;
    view->onTextChange = [&](const QString &) { ++changes; };

    // The source is compared, not the display, so the equations and the table in the note do not
    // make the text look changed. A real assignment would clear the history and restyle, which the
    // checks below would show.
    view->setText(view->text());

    EXPECT_EQ(view->textView()->undoStack()->count(), 1);
    EXPECT_EQ(view->textView()->selectedRange(), selection);
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(storage().length() - 1));
    EXPECT_EQ(changes, 0);
}

// A new text is the owner's doing and not an edit by the user: it drops the old history and is not
// reported back. The caret keeps its source offset as far as the new text allows.
TEST_F(MarkdownWritingViewTest, SetTextClearsUndoStaysSilentAndPutsTheCaretBackAtItsSourcePosition)
{
    struct Case {
        QString before;
        qsizetype caret;
        QString after;
        qsizetype displayCaret;
    };
    // In the first case offset 4 falls inside $x+y$, which covers 2 to 6 and is shown as one
    // character at 2, so the caret goes to 2. In the second, $a$ takes 3 source characters and one
    // in the display, so 12 becomes 10.
    const QList<Case> cases = {
        // Inside an object the caret lands before it.
        {QStringLiteral("abcdefgh"), 4, QStringLiteral("a $x+y$ b"), 2},
        // Beyond an object it moves back by the object's length less one.
        {QStringLiteral("one two three four"), 12, QStringLiteral("$a$ one two three four"), 12 - (3 - 1)},
        // Beyond the new text it goes to the end.
        {QStringLiteral("abcdefgh"), 8, QStringLiteral("ab"), 2},
    };
    view->setRichProjectionEnabled(true);
    int changes = 0;
    view->onTextChange = [&](const QString &) { ++changes; };
    for (const Case &c : cases) {
        view->setText(c.before);
        // Gives the history a step that the assignment must clear. The typing also reports a
        // change, so the counter is reset afterwards.
        typeAt(c.before.size(), QStringLiteral("z"));
        ASSERT_EQ(view->textView()->undoStack()->count(), 1);
        changes = 0;
        view->textView()->setSelectedRange({c.caret, 0});

        view->setText(c.after);

        EXPECT_EQ(view->text(), c.after);
        EXPECT_EQ(view->textView()->selectedRange(), (TextRange{c.displayCaret, 0})) << c.after.toStdString();
        EXPECT_EQ(view->textView()->undoStack()->count(), 0);
        EXPECT_EQ(changes, 0);
    }
}

// Whatever the display shows, text() answers with the source. Bold marks, the footnote and the
// task box stay as characters in the display and do not count as objects.
TEST_F(MarkdownWritingViewTest, TextIsTheSourceWithTheProjectionOnAndOff)
{
    showNote(note, false);
    EXPECT_EQ(view->text(), note);
    EXPECT_EQ(display(), note);

    view->setRichProjectionEnabled(true);
    EXPECT_EQ(view->text(), note);
    EXPECT_EQ(display().count(objectCharacter), 3); // the display equation, the inline one, the table
    EXPECT_EQ(display(), view->richProjection()->display());

    view->setRichProjectionEnabled(false);
    EXPECT_FALSE(view->richProjection());
    EXPECT_EQ(view->text(), note);
    EXPECT_EQ(display(), note);
}

// Repeating a setting must cost neither the undo history nor a styling pass, so owners may assign
// it on every update. The kinds are part of the setting: asking for tables alone is a change, and
// the equations turn back into text.
TEST_F(MarkdownWritingViewTest, SwitchingTheProjectionToWhatItAlreadyIsDoesNothing)
{
    showNote();
    typeAt(0, QStringLiteral("x"));
    markAll();
    view->setRichProjectionEnabled(true);
    EXPECT_EQ(view->textView()->undoStack()->count(), 1);
    EXPECT_TRUE(marked(0));

    // Other kinds rebuild the projection and start the history afresh.
    view->setRichProjectionEnabled(true, {Kind::table});
    EXPECT_EQ(view->textView()->undoStack()->count(), 0);
    EXPECT_EQ(display().count(objectCharacter), 1);

    view->setRichProjectionEnabled(false);
    typeAt(0, QStringLiteral("y"));
    markAll();
    view->setRichProjectionEnabled(false);
    EXPECT_EQ(view->textView()->undoStack()->count(), 1);
    EXPECT_TRUE(marked(0));
}

// -- Restyling ------------------------------------------------------------------------------------

TEST_F(MarkdownWritingViewTest, AChangeOfAttributesOnlyLeavesTheStylingAlone)
{
    showNote();
    markAll();
    WritingTextView &textView = *view->textView();
    // An empty replacement announces a change of attributes without new characters. The view has
    // to recognise it when the change ends, or its own styling would set off further styling.
    ASSERT_TRUE(textView.shouldChangeTextInRange({0, 4}, std::nullopt));
    textView.didChangeText();
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(storage().length() - 1));
}

// Shows both extents of a styling pass. An ordinary letter touches its own block, and the probe
// survives before and after it; a change of footnote numbers reaches text far from the caret, so
// the pass must cover everything.
TEST_F(MarkdownWritingViewTest, TypingRestylesItsBlockAndARenumberingRestylesEverything)
{
    MarkdownWritingStyle style = writingStyle();
    style.typesetsBlocks = true;
    view->setStyle(style);
    // A note definition reads like a link reference definition, after which every pass is whole.
    showNote(QString(note).remove(QStringLiteral("[^a]: The note.\n")));
    QStringList reported;
    view->onTextChange = [&](const QString &source) { reported << source; };

    markAll();
    const qsizetype inline_ = displayIndexOf(QStringLiteral("sits"));
    typeAt(inline_, QStringLiteral("x"));
    EXPECT_FALSE(marked(inline_));
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(displayIndexOf(QStringLiteral("a task"))));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.last(), view->text());
    EXPECT_TRUE(view->text().contains(QStringLiteral("xsits")));

    // A reference before the first one renumbers every note.
    markAll();
    view->textView()->setSelectedRange({displayIndexOf(QStringLiteral(" words")), 0});
    // The mark goes in as one piece, so a single pass has to see the new reference. Key by key,
    // the bracket and the caret sign would each have a pass of their own before the reference was
    // complete.
    view->textView()->insertText(QStringLiteral("[^z]"));
    EXPECT_FALSE(marked(0));
    EXPECT_FALSE(marked(storage().length() - 1));
}

TEST_F(MarkdownWritingViewTest, WholeTextOperationsRestyleEverything)
{
    showNote();
    // Assigning an equal style still restyles, unlike assigning an equal text. The accent colour
    // stands for a change that moves no line but does alter the attributes.
    const QList<std::pair<const char *, std::function<void()>>> operations = {
        {"rehighlight", [&] { view->rehighlight(); }},
        {"attachment provider", [&] { view->setRichObjectAttachment(provider()); }},
        {"equal style", [&] { view->setStyle(view->style()); }},
        {"accent colour", [&] { view->editStyle([](MarkdownWritingStyle &style) { style.accentColor = Qt::red; }); }},
    };
    for (const auto &[name, operation] : operations) {
        // Clears the layout asked for by the operation before, so that none starts with leftovers
        // from its neighbour.
        view->layoutSubtreeIfNeeded();
        markAll();
        operation();
        EXPECT_FALSE(marked(0)) << name;
        EXPECT_FALSE(marked(storage().length() - 1)) << name;
    }
    // Only the style asks for layout; its last assignment is still pending.
    EXPECT_TRUE(view->needsLayout());
    view->layoutSubtreeIfNeeded();
    view->rehighlight();
    EXPECT_FALSE(view->needsLayout());
}

// Between keys the view keeps no copy of its text: when the storage alone holds it, a key changes it
// in place rather than copying the whole note. What the view hands on is its owner's to keep (here a
// copy of its own). Each key styles as a whole pass over the same text does, a footnote mark that
// renumbers the notes and a fence among the keys.
TEST_F(MarkdownWritingViewTest, TheStylingKeepsNoCopyOfTheTextBetweenKeys)
{
    MarkdownWritingStyle style = writingStyle();
    style.typesetsBlocks = true;
    view->setStyle(style);
    // Forty blocks, of which number 20 is fenced code, with notes defined for 0, 7, 14, 21, 28 and
    // 35. References with a definition and references without one are therefore mixed.
    QString text = QStringLiteral("# Kept\n\n");
    for (int i = 0; i < 40; ++i)
        text += i == 20 ? QStringLiteral("```\ncode %1\n```\n\n").arg(i) : QStringLiteral("Paragraph %1 with *emphasis* and a note[^%1].\n\n").arg(i);
    for (int i = 0; i < 40; i += 7)
        text += QStringLiteral("[^%1]: Note %1.\n\n").arg(i);
    showNote(text, false);
    QString kept;
    // Builds a string with its own buffer. A plain assignment would share the buffer with the
    // source, and the check for a detached storage string would then fail because of the test
    // itself.
    view->onTextChange = [&kept](const QString &source) { kept = QString(source.constData(), source.size()); };
    // The keys build on each other: the text is not reset between them, so the letter in the code
    // is typed after the new fence has changed the blocks behind paragraph 30.
    const struct {
        const char *name;
        QString after;
        QString typed;
    } keys[] = {
        {"a letter", QStringLiteral("Paragraph 10 with"), QStringLiteral("x")},
        {"a line", QStringLiteral("Paragraph 11 with"), QStringLiteral("\n")},
        {"a footnote mark", QStringLiteral("Paragraph 1 with"), QStringLiteral("[^z]")},
        {"a fence", QStringLiteral("Paragraph 30 with"), QStringLiteral("\n```\n")},
        {"a letter in the code", QStringLiteral("code 20"), QStringLiteral("y")},
    };
    for (const auto &[name, after, typed] : keys) {
        // The caret goes behind the found words. The blank after the 1 in "Paragraph 1 with" keeps
        // it from matching paragraphs 10 to 19.
        typeAt(display().indexOf(after) + after.size(), typed);
        EXPECT_TRUE(storage().string().isDetached()) << name << ": another holds the storage's text";
        // The runs are taken before the whole pass, which overwrites them. If they differ, the
        // pass after the key covered too little or worked from outdated state.
        const auto incremental = attributeRuns();
        view->rehighlight();
        EXPECT_TRUE(incremental == attributeRuns()) << name << ": styled unlike a whole pass";
    }
}

// -- Rich objects ---------------------------------------------------------------------------------

TEST_F(MarkdownWritingViewTest, OnlyAnEquationAloneOnItsLineIsCentred)
{
    showNote();
    // Reads the alignment at the object's own character. Objects are numbered in text order, so
    // equation 0 is the one between double dollar signs and equation 1 the one inside the
    // sentence.
    const auto alignment = [&](const Object &object) {
        return storage().attribute(TextAttribute::paragraphStyle, object.displayRange.location).paragraphStyle()->alignment;
    };
    EXPECT_EQ(alignment(objectOfKind(Kind::equation, 0)), TextAlignment::center);
    EXPECT_EQ(alignment(objectOfKind(Kind::equation, 1)), TextAlignment::natural);
    EXPECT_EQ(alignment(objectOfKind(Kind::table)), TextAlignment::natural);
    EXPECT_EQ(storage().attribute(TextAttribute::paragraphStyle, objectOfKind(Kind::table).displayRange.location).paragraphStyle()->lineSpacing,
              4);
}

// A provider may refuse an object. The object character then stays in the display, so that source
// and display positions still match, but it gets neither a picture nor a spoken label.
TEST_F(MarkdownWritingViewTest, ObjectsWithoutAnAttachmentStayBareAndLabelsComeFromTheImages)
{
    // Has to be set before the note is shown, since showing it already asks the provider.
    refusedKinds = {Kind::table};
    showNote();
    const Object &table = objectOfKind(Kind::table);
    const Object &equation = objectOfKind(Kind::equation);
    EXPECT_EQ(display().at(table.displayRange.location), objectCharacter);
    EXPECT_FALSE(storage().attribute(TextAttribute::attachment, table.displayRange.location).isValid());
    EXPECT_TRUE(storage().attribute(TextAttribute::attachment, equation.displayRange.location).object<TextAttachment>());

    const QHash<qsizetype, QString> &labels = view->textView()->richObjectAccessibilityLabels;
    EXPECT_EQ(labels.value(equation.displayRange.location), QStringLiteral("Object equation"));
    EXPECT_FALSE(labels.contains(table.displayRange.location));

    // The labels are keyed by display position, and without the projection those positions hold
    // ordinary text, so the labels must go with it.
    view->setRichProjectionEnabled(false);
    EXPECT_TRUE(view->textView()->richObjectAccessibilityLabels.isEmpty());
}

// Typing in the paragraph of bold text comes before all the objects, so their positions grow by
// one while their attachments are kept. The labels are stored by position and have to be moved
// along, or they would be read out one character too early.
TEST_F(MarkdownWritingViewTest, AKeystrokeLeavesTheAttachmentsOutsideItsScopeAsTheyAre)
{
    // The definition is left out because it would make every pass a whole one, and this test is
    // about a pass that is limited to one block.
    showNote(QString(note).remove(QStringLiteral("[^a]: The note.\n")));
    attachmentCalls = 0;
    typeAt(displayIndexOf(QStringLiteral("words")), QStringLiteral("x"));
    EXPECT_EQ(attachmentCalls, 0);
    // The objects moved on by the typed character and keep their pictures and spoken labels.
    for (const Object &object : view->richProjection()->objects()) {
        EXPECT_TRUE(storage().attribute(TextAttribute::attachment, object.displayRange.location).isValid());
        EXPECT_EQ(view->textView()->richObjectAccessibilityLabels.value(object.displayRange.location),
                  QStringLiteral("Object ") + MarkdownRichContent::rawValue(object.kind));
    }
}

// -- The style ------------------------------------------------------------------------------------

TEST_F(MarkdownWritingViewTest, WithoutMarkdownRenderingTheSwitchesLeaveTheTextAloneButObjectsShow)
{
    MarkdownWritingStyle plain = writingStyle();
    plain.rendersMarkdown = false;
    plain.bookParagraphs = false;
    plain.typesetsBlocks = false;
    // Differs from the plain style only in switches that concern Markdown rendering. As rendering
    // is off in both, the two must give equal attributes.
    MarkdownWritingStyle switched = plain;
    switched.bookParagraphs = true;
    switched.typesetsBlocks = true;
    switched.wikiLinkMarks = true;
    switched.followsBodyFamily = true;
    switched.indentsFirstParagraph = true;

    view->setStyle(plain);
    showNote();
    const auto plainRuns = attributeRuns();
    auto other = makeView(switched);
    // The helpers read the member, so the second view has to take its place there; the first lives
    // on in the local variable until the test ends. Both use the same attachment cache, without
    // which their runs would differ in the attachments alone.
    std::swap(view, other);
    showNote();
    EXPECT_EQ(attributeRuns(), plainRuns);
    EXPECT_TRUE(storage().attribute(TextAttribute::attachment, objectOfKind(Kind::equation).displayRange.location).isValid());
    // The marks stay plain body text.
    EXPECT_EQ(storage().attribute(TextAttribute::font, displayIndexOf(QStringLiteral("**"))).font(), plain.bodyFont);
}

// Text typed into an empty view has no neighbour to take its look from, so font, colour and
// paragraph style must be ready in the typing attributes. The page colour has to reach both the
// text view and the palette of the view around it.
TEST_F(MarkdownWritingViewTest, TheSurfaceAndTypingAttributesFollowTheStyle)
{
    MarkdownWritingStyle style = writingStyle();
    style.justifiesText = true;
    view->setStyle(style);
    const TextAttributes typing = view->textView()->typingAttributes();
    EXPECT_EQ(typing.keys(), (QStringList{TextAttribute::font, TextAttribute::foregroundColor, TextAttribute::paragraphStyle}));
    EXPECT_EQ(typing.value(TextAttribute::font).font(), style.bodyFont);
    EXPECT_EQ(typing.value(TextAttribute::foregroundColor).color(), style.textColor);
    EXPECT_EQ(typing.value(TextAttribute::paragraphStyle).paragraphStyle(), style.bodyParagraphStyle());
    EXPECT_EQ(view->textView()->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(view->textView()->insertionPointColor(), QColor(20, 20, 20));

    view->editStyle([](MarkdownWritingStyle &s) { s.pageColor = QColor(250, 245, 230); });
    EXPECT_EQ(view->textView()->backgroundColor(), QColor(250, 245, 230));
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor(250, 245, 230));
}

// -- Hooks and relays -----------------------------------------------------------------------------

TEST_F(MarkdownWritingViewTest, ProvidersSwitchTheTextViewsOffersAndTheLinkOpenerIsItsFollower)
{
    WritingTextView &textView = *view->textView();
    // The provider itself is not called here. Setting one turns the offer on in the text view, and
    // clearing it turns the offer off again, so the text view never offers titles that nobody can
    // supply.
    view->setWikiCompletionProvider([](const QString &) { return QStringList{QStringLiteral("Title")}; });
    EXPECT_TRUE(textView.offersWikiLinks);
    view->setWikiCompletionProvider(nullptr);
    EXPECT_FALSE(textView.offersWikiLinks);
    view->setParagraphRule(ParagraphEditing::Rule::verse);
    EXPECT_TRUE(textView.pastesParagraphs);
    view->setParagraphRule(std::nullopt);
    EXPECT_FALSE(textView.pastesParagraphs);

    QList<QUrl> opened;
    view->setOnOpenLink([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Calling an empty function object throws, so the test stops here if the opener was not passed
    // on. Its answer is handed back as well, which is why the next line expects true.
    ASSERT_TRUE(textView.onFollowLink);
    EXPECT_TRUE(textView.onFollowLink(QUrl(QStringLiteral("https://example.org"))));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
}

// The text view gives the rectangle in document coordinates, the owner gets it relative to the
// view. With the text scrolled by 50, a top of 300 becomes 250, while the left edge, the size and
// the character index stay the same.
TEST_F(MarkdownWritingViewTest, TheHoverRelayHandsOnTheRectangleInTheViewsCoordinates)
{
    showNote(lines(80), false);
    view->textView()->verticalScrollBar()->setValue(50);
    std::optional<QRectF> seen;
    qsizetype seenIndex = -1;
    view->setOnHoverLink([&](const std::optional<QUrl> &, QRectF frame, qsizetype index) {
        seen = frame;
        seenIndex = index;
    });
    view->textView()->onHoverLink(QUrl(QStringLiteral("https://example.org")), QRectF(100, 300, 40, 18), 7);
    EXPECT_EQ(seen, QRectF(100, 250, 40, 18));
    EXPECT_EQ(seenIndex, 7);
}

// The text view names the character nearest to the click, which may be an object although the
// pointer is beside it. The view therefore wants both the index and the point to hit the object,
// and the test offers each of them wrong in turn.
TEST_F(MarkdownWritingViewTest, ADoubleClickOpensAnObjectOnlyOnItsOwnCharacter)
{
    showNote();
    QList<Object> opened;
    view->setOnRichObjectDoubleClick([&](const Object &object) { opened << object; });
    WritingTextView &textView = *view->textView();
    LayoutManager &manager = *textView.layoutManager();
    const Object &equation = objectOfKind(Kind::equation);
    // The layout manager measures from the text container's corner, so the container's origin is
    // added to get a point in the text view's document.
    const QPointF onObject = manager.boundingRectForGlyphRange(manager.glyphRangeForCharacterRange(equation.displayRange), textView.textContainer())
                                 .center()
        + textView.textContainerOrigin();
    ASSERT_EQ(view->richObject(onObject), equation);

    EXPECT_FALSE(textView.onDoubleClickCharacter(equation.displayRange.location + 1, onObject));
    // A point on the heading, given together with the equation's index, so that only the point is
    // wrong.
    const QPointF onHeading = textView.firstRectForCharacterRange({2, 1}).center();
    EXPECT_FALSE(textView.onDoubleClickCharacter(equation.displayRange.location, onHeading));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(textView.onDoubleClickCharacter(equation.displayRange.location, onObject));
    EXPECT_EQ(opened, QList<Object>{equation});
}

// -- Layout ---------------------------------------------------------------------------------------

TEST_F(MarkdownWritingViewTest, TheColumnIsTheMeasureCentredWithinTheMargins)
{
    struct Case {
        qreal measure;
        int width;
        qreal column;
        qreal side;
    };
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const qreal infinity = std::numeric_limits<qreal>::infinity();
    // The column is the smaller of the measure and the width less two margins of 40, but at least
    // 1. A width of 500 leaves 420, and 60 would leave -20, hence 1. The sides share the rest and
    // are never below 40: (1000 - 600) / 2 is 200 and (800 - 1) / 2 is 399.5. A measure that is no
    // finite positive number falls back to 1 too.
    const QList<Case> cases = {
        {600, 1000, 600, 200}, {600, 500, 420, 40}, {600, 60, 1, 40}, {0, 800, 1, 399.5}, {-20, 800, 1, 399.5}, {nan, 800, 1, 399.5},
        {infinity, 800, 1, 399.5},
    };
    showNote(QStringLiteral("A short text."), false);
    for (const Case &c : cases) {
        view->editStyle([&](MarkdownWritingStyle &style) { style.measure = c.measure; });
        view->resize(c.width, 400);
        view->layoutSubtreeIfNeeded();
        EXPECT_EQ(view->textView()->textContainer()->width(), c.column) << c.measure << " " << c.width;
        EXPECT_EQ(view->textView()->textContainerInset(), QSizeF(c.side, 40)) << c.measure << " " << c.width;
    }
}

// Pictures are made to fit the column, so a new width calls for new ones, though a tiny change is
// let pass to spare the work.
TEST_F(MarkdownWritingViewTest, AttachmentsAreMadeAgainOnlyWhenTheColumnMovesByMoreThanAPoint)
{
    view->editStyle([](MarkdownWritingStyle &style) { style.measure = 5000; });
    view->resize(500, 900);
    showNote();
    const int perPass = int(view->richProjection()->objects().size());
    // The comparison is with the column the attachments were last made for, not with the last
    // width. From 420, a column of 421 is within a point and 422 is not; after that 423 is again
    // only one away. Without this, a slow drag in steps of one would never refresh them.
    const struct {
        int width;
        int passes;
    } steps[] = {{501, 0}, {502, 1}, {503, 0}, {600, 1}};
    for (const auto &step : steps) {
        attachmentCalls = 0;
        view->resize(step.width, 900);
        view->layoutSubtreeIfNeeded();
        EXPECT_EQ(attachmentCalls, step.passes * perPass) << step.width;
    }
}

// A width change does not alter what the text means, so only the attachments are replaced. The
// probe must outlast it even on the object characters, whose attachment does change.
TEST_F(MarkdownWritingViewTest, ANewColumnRemakesTheAttachmentsWithoutRestylingTheText)
{
    view->editStyle([](MarkdownWritingStyle &style) { style.measure = 5000; });
    view->resize(500, 900);
    showNote();
    markAll();
    // With the cache emptied the provider has to make new attachments, so finding the new pointers
    // in the storage proves that the old ones were replaced.
    attachments.clear();
    view->resize(600, 900);
    view->layoutSubtreeIfNeeded();
    EXPECT_TRUE(marked(displayIndexOf(QStringLiteral("bold")))) << "the styling passes ran again";
    for (const Object &object : view->richProjection()->objects()) {
        const qsizetype at = object.displayRange.location;
        EXPECT_EQ(storage().attribute(TextAttribute::attachment, at).object<TextAttachment>(), attachments.value(object.source)) << at;
        EXPECT_TRUE(marked(at)) << at;
    }
}

// After a resize only the visible part is laid out and the rest keeps estimated heights. The test
// holds the screen still in two stages: across the resize, and again while the estimates above it
// are replaced by real heights. At the end the result must equal a layout made in one go.
TEST_F(MarkdownWritingViewTest, AResizeLaysOutTheScreenAtOnceAndTheRestAsAWholeLayoutWould)
{
    showLongDraftLaidOutInSlices();
    WritingTextView &textView = *view->textView();
    textView.verticalScrollBar()->setValue(textView.verticalScrollBar()->maximum() / 2);
    const QString text = display();
    const qsizetype top = characterOnScreen({300, 5});
    // Text above the screen is needed for the estimates to matter. It also keeps the backward
    // search below from starting at -1, which would mean the last character.
    ASSERT_GT(top, 0);

    // Wider: every paragraph is shorter than its old height, which stands in until laid out again.
    view->resize(700, 600);
    view->layoutSubtreeIfNeeded();
    // Delivers what the resize has queued with the event loop. The idle slices are not among it,
    // as they wait in the manual scheduler.
    QCoreApplication::processEvents();
    ASSERT_FALSE(textView.layoutManager()->hasLaidOutAll()) << "the resize laid the whole text out";
    // The paragraph that was on top still is.
    const qsizetype newTop = characterOnScreen({300, 5});
    // The line break before a character identifies its paragraph. The character itself may differ,
    // because the paragraph wraps differently at the new width.
    EXPECT_EQ(text.lastIndexOf(u'\n', newTop - 1), text.lastIndexOf(u'\n', top - 1));

    const QList<QPoint> points = {{300, 5}, {120, 200}, {600, 400}, {400, 590}};
    QList<qsizetype> hits;
    for (const QPoint &point : points)
        hits.append(characterOnScreen(point));
    // Subtracting the document point of the viewport's corner turns the caret into screen
    // coordinates. The document position may well change as heights above settle, and only the
    // place on screen must not.
    const QRectF caret = textView.caretRectForInsertionPoint(hits[1], SelectionAffinity::downstream).translated(-textView.documentPoint({0, 0}));

    layOutInIdleSlices();
    EXPECT_TRUE(textView.layoutManager()->hasLaidOutAll());
    // Nothing on screen moved as the estimates above gave way.
    for (qsizetype i = 0; i < points.size(); ++i)
        EXPECT_EQ(characterOnScreen(points[i]), hits[i]) << points[i].x() << "," << points[i].y();
    const QRectF settledCaret = textView.caretRectForInsertionPoint(hits[1], SelectionAffinity::downstream).translated(-textView.documentPoint({0, 0}));
    // Scroll values are whole numbers while line heights need not be, so the top may be off by a
    // rounding step. Nothing moves sideways, so the left edge gets no tolerance.
    EXPECT_NEAR(settledCaret.top(), caret.top(), 1);
    EXPECT_EQ(settledCaret.left(), caret.left());

    // Kept in a variable because wholeLayout throws the present layout away. As two arguments of
    // one call they could be evaluated in either order.
    const Layout settled = currentLayout();
    expectSameLayout(settled, wholeLayout());
}

// Edits shift the ranges that still wait for layout, both near the screen and far below it. If the
// pending work kept its old offsets, some lines would be skipped or laid out twice, and the
// comparison at the end would show it.
TEST_F(MarkdownWritingViewTest, EditsWhileTheRestOfALayoutIsPendingEndAsAWholeLayoutWould)
{
    showLongDraftLaidOutInSlices();
    WritingTextView &textView = *view->textView();

    view->resize(700, 600);
    view->layoutSubtreeIfNeeded();
    ASSERT_FALSE(textView.layoutManager()->hasLaidOutAll());
    // One edit on screen, and a new paragraph far below, where nothing is laid out yet, made
    // without scrolling there (scrolling would lay out everything above it).
    typeAt(characterOnScreen({120, 100}), QStringLiteral("typed "));
    const qsizetype far = displayIndexOf(QStringLiteral("Paragraph 280"));
    ASSERT_GT(far, 0);
    const QString added = QStringLiteral("Added below, which wraps at the new width like the paragraphs around it.\n\n");
    // The text view's own steps for an edit are called directly, in the order a typed change
    // takes: ask, replace, announce. The caret stays on screen, so nothing scrolls.
    ASSERT_TRUE(textView.shouldChangeTextInRange({far, 0}, added));
    textView.replaceCharacters({far, 0}, added);
    textView.didChangeText();
    // The edit must not have forced the remaining layout, or the idle slices below would have
    // nothing left to prove.
    ASSERT_FALSE(textView.layoutManager()->hasLaidOutAll());

    layOutInIdleSlices();
    EXPECT_TRUE(textView.layoutManager()->hasLaidOutAll());
    const Layout settled = currentLayout();
    expectSameLayout(settled, wholeLayout());
}

// -- Typewriter scrolling -------------------------------------------------------------------------

TEST_F(MarkdownWritingViewTest, WithRoomAboveTheTopInsetRisesToTheMiddle)
{
    showNote(lines(60), false);
    view->resize(800, 700);
    view->setTypewriterMode(true);
    // Half of the height 700 is 350, and the inset of 310 lets the first line start 40 above that,
    // near enough for it to be centred without scrolling. A top inset of the style that is larger,
    // such as 400 below, wins.
    EXPECT_EQ(view->textView()->textContainerInset().height(), 310);
    // The text runs as far past its end as it starts below the top.
    const qreal used = view->textView()->layoutManager()->usedRectForTextContainer(view->textView()->textContainer()).height();
    // The inset counts twice, above and below the text, so the last line can rise to the middle as
    // well. The scroll range is the height of all that, rounded up, less the 700 that are visible.
    EXPECT_EQ(view->textView()->verticalScrollBar()->maximum(), int(std::ceil(2 * 310 + used)) - 700);

    view->editStyle([](MarkdownWritingStyle &style) { style.topInset = 400; });
    view->layoutSubtreeIfNeeded();
    EXPECT_EQ(view->textView()->textContainerInset().height(), 400);
}

// In this mode the first line keeps its usual place, so the extra room can only go below. It is
// added to the insets the scroll area already has and must be taken off again without losing them.
TEST_F(MarkdownWritingViewTest, StartingAtTheTopTheRoomGoesBelowAndTheScrollAreasOwnInsetsComeBack)
{
    showNote(lines(60), false);
    WritingTextView &textView = *view->textView();
    // Uneven values, so that a swapped or forgotten edge would show. At a height of 700 the bottom
    // becomes 9 + 270, which is 279, and it has to return to 9.
    textView.setContentInsets(QMarginsF(0, 6, 0, 9));
    textView.setAutomaticallyAdjustsContentInsets(true);
    view->setTypewriterStartsAtTop(true);
    const struct {
        int height;
        // The room of 270 is 80 short of half the height. At a height of 100 the half is just 50,
        // so the room stops at 0 instead of turning negative.
        qreal room;
    } cases[] = {{700, 270}, {100, 0}};
    for (const auto &c : cases) {
        view->resize(800, c.height);
        view->setTypewriterMode(true);
        EXPECT_EQ(textView.textContainerInset().height(), 40);
        EXPECT_EQ(textView.contentInsets(), QMarginsF(0, 6, 0, 9 + c.room)) << c.height;
        EXPECT_FALSE(textView.automaticallyAdjustsContentInsets());

        // Switching off is followed by a layout before the insets are read, while switching on is
        // checked directly. The loop then starts its second round from the scroll area's own
        // insets, so room left over from the first would add up.
        view->setTypewriterMode(false);
        view->layoutSubtreeIfNeeded();
        EXPECT_EQ(textView.contentInsets(), QMarginsF(0, 6, 0, 9));
        EXPECT_TRUE(textView.automaticallyAdjustsContentInsets());
    }
}

// A new width alone must not pull the reader back to the caret. A new height moves the middle of
// the view, and only then is the caret's line brought back to it.
TEST_F(MarkdownWritingViewTest, StartingAtTheTopOnlyAChangedVisibleHeightCentresAgain)
{
    showNote(lines(60), false);
    view->textView()->setSelectedRange({display().size() / 2, 0});
    view->setTypewriterStartsAtTop(true);
    view->setTypewriterMode(true);
    EXPECT_EQ(scroll(), centredScroll());

    // Moves the view away from the caret, as a reader would, so that centring again would be seen.
    view->textView()->verticalScrollBar()->setValue(10);
    view->resize(760, 600); // the same visible height
    view->layoutSubtreeIfNeeded();
    EXPECT_EQ(scroll(), 10);

    view->resize(760, 590);
    view->layoutSubtreeIfNeeded();
    EXPECT_EQ(scroll(), centredScroll());
}

// Owners may assign these settings on every update. An assignment without a change must not ask
// for layout or take the scroll position away from the reader.
TEST_F(MarkdownWritingViewTest, SettingATypewriterSwitchToItsValueNeitherLaysOutNorCentres)
{
    showNote(lines(60), false);
    view->setTypewriterMode(true);
    view->layoutSubtreeIfNeeded();
    view->textView()->verticalScrollBar()->setValue(25);
    view->setTypewriterMode(true);
    view->setTypewriterStartsAtTop(false);
    EXPECT_FALSE(view->needsLayout());
    EXPECT_EQ(scroll(), 25);
}

TEST_F(MarkdownWritingViewTest, TheCaretIsCentredWhenTheKeysMoveItButNotWhenThePointerDoes)
{
    showNote(lines(60), false);
    WritingTextView &textView = *view->textView();
    view->setTypewriterMode(true);
    // Moves far enough down for the centred position to lie below the top; near the start it would
    // be cut to 0 and a view that never scrolled would pass too.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&textView, Qt::Key_Down);
    ASSERT_GT(textView.selectedRange().location, 0);
    EXPECT_EQ(scroll(), centredScroll());
    EXPECT_GT(scroll(), 0);

    const int before = scroll();
    // A place 60 above the lower edge, well away from the middle, so a view that centred on the
    // click would have to scroll. Text that moved under the pointer would make the next click or a
    // drag hit something else.
    const QPoint lower(200, textView.viewport()->height() - 60);
    QTest::mouseClick(textView.viewport(), Qt::LeftButton, {}, lower);
    EXPECT_NE(scroll(), centredScroll());
    EXPECT_EQ(scroll(), before);

    // Outside typewriter mode the keys leave the scrolling to the text view.
    view->setTypewriterMode(false);
    // Leaving the mode changes the insets, so the layout is brought up to date before the scroll
    // value is set and compared.
    view->layoutSubtreeIfNeeded();
    textView.verticalScrollBar()->setValue(0);
    textView.setSelectedRange({0, 0});
    QTest::keyClick(&textView, Qt::Key_Down);
    EXPECT_EQ(scroll(), 0);
}
