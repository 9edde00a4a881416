#include "WritingViewEditingFixture.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorPasteboard.h"
#include "TovelText/Pasteboard.h"

#include <QInputMethodEvent>

using namespace writing_view_editing;

namespace {

// Three lines of 10 characters with their line ends, 30 in the source, while the projected display
// shows the whole table as one object character.
const QString table = QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n");

// Puts an in-memory pasteboard in place of the current one for the length of a test, so that cut
// and paste neither read nor change the system's clipboard.
struct SourceEditsTest : WritingViewEditingTest {
    MemoryPasteboard pasteboard;
    void SetUp() override
    {
        WritingViewEditingTest::SetUp();
        EditorPasteboard::setCurrent(&pasteboard);
    }
    void TearDown() override
    {
        // The current pasteboard is a bare pointer to a member of this fixture, so it must be
        // cleared before the fixture goes.
        EditorPasteboard::setCurrent(nullptr);
        WritingViewEditingTest::TearDown();
    }
    // Shows the text and asks for the source of its marked selection. An empty result means that
    // the selection has no source form of its own to copy, not that copying failed.
    std::optional<QString> copiedSource(const QString &markedText, bool projected = true)
    {
        show(markedText, projected);
        return view->copySource(textView().selectedRange());
    }
};

} // namespace

// -- The stretch a selection stands for -------------------------------------------------------------

TEST_F(SourceEditsTest, ASelectionStandsForTheSourceOfItsConstructsMarksAndObjects)
{
    // Ninety characters make the style name too long to be carried along: the expected copy ends
    // at the closing == and leaves the braces out, whereas {.red} is kept.
    const QString longStyle = QString(90, u'n');
    struct Case {
        QString marked;
        std::optional<QString> source;
    };
    // Only the part between « and » is selected, and the expected source may reach beyond it. For
    // **«bold»** the selection covers 4 characters and the answer 8, since the marks belong to the
    // span. A selection of words that already holds an equation gives back the equation's source
    // among them.
    const QList<Case> cases = {
        // Plain words: the text view's own copy runs.
        {QStringLiteral("Some «plain words» here."), std::nullopt},
        {QStringLiteral("Some wo«r»ds here."), std::nullopt},
        {QStringLiteral("# «Title»"), QStringLiteral("# Title")},
        {QStringLiteral("A [«link»](https://example.org) here."), QStringLiteral("[link](https://example.org)")},
        {QStringLiteral("Some **«bold»** words."), QStringLiteral("**bold**")},
        // Widening the emphasis brings the strong span's inside wholly in.
        {QStringLiteral("A ***«both»*** way."), QStringLiteral("***both***")},
        {QStringLiteral("A ==«word»=={.red} here."), QStringLiteral("==word=={.red}")},
        {QStringLiteral("A ==«word»=={.") + longStyle + QStringLiteral("} here."), QStringLiteral("==word==")},
        {QStringLiteral("Some «text $x+y$ and» more."), QStringLiteral("text $x+y$ and")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(copiedSource(c.marked), c.source) << c.marked.toStdString();
}

// The selection is one character long, the closing bracket at offset 9, yet the answer is the
// whole [^a] from offset 6 on. A copy of the bracket alone would be meaningless as Markdown.
TEST_F(SourceEditsTest, ASelectionInsideAFootnoteReferenceStandsForTheWholeReference)
{
    show(QStringLiteral("A note[^a] here.\n\n[^a]: The note.\n"));
    // The raised number is drawn over the reference's last character.
    const qsizetype glyph = display().indexOf(QStringLiteral("] here"));
    // Makes sure that the position really carries the raised number; without it the copy below
    // would test an ordinary character.
    ASSERT_TRUE(textView().textStorage()->attribute(EditorAttribute::tovelFootnoteReferenceGlyph, glyph).isValid());
    EXPECT_EQ(view->copySource({glyph, 1}), QStringLiteral("[^a]"));
}

// -- Deleting and cutting -------------------------------------------------------------------------

TEST_F(SourceEditsTest, DeletingTheInsideOfABoldSpanRemovesTheSpanAsOneStep)
{
    // Removal has to work on the source alone as well, so the same key is tried without the
    // projection. Both ways the 8 characters of **bold** go together and the two spaces around
    // them stay.
    for (const bool projected : {true, false}) {
        SCOPED_TRACE(projected ? "projected" : "plain");
        show(QStringLiteral("Some **«bold»** words."), projected);
        QTest::keyClick(&textView(), Qt::Key_Backspace);

        EXPECT_EQ(state(), QStringLiteral("Some \u2038 words."));
        ASSERT_EQ(undo().count(), 1);
        if (projected)
            EXPECT_EQ(undoName(), QStringLiteral("Delete"));
        textView().undo();
        EXPECT_EQ(view->text(), QStringLiteral("Some **bold** words."));
    }
    // Restored with its selection.
    show(QStringLiteral("Some **«bold»** words."));
    // The forward delete key takes the same whole span as Backspace, and undoing brings back the
    // inner selection of 4 characters, not the widened range that was removed.
    QTest::keyClick(&textView(), Qt::Key_Delete);
    textView().undo();
    EXPECT_EQ(state(), QStringLiteral("Some **«bold»** words."));
}

// A cut is a copy of the source followed by a removal under another name. The pasteboard must get
// **bold** with its marks, because the removal takes the marks out of the text too.
TEST_F(SourceEditsTest, CuttingARichSelectionCopiesItsSourceAndRemovesItAsCut)
{
    show(QStringLiteral("Some **«bold»** words."));
    QTest::keyClick(&textView(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(pasteboard.string(EditorPasteboard::renderedSourcePasteboardType), QStringLiteral("**bold**"));
    EXPECT_EQ(state(), QStringLiteral("Some \u2038 words."));
    EXPECT_EQ(undoName(), QStringLiteral("Cut"));
}

// The removal answers false and leaves text and history alone when it does not apply: first
// because plain words have no source form of their own, then because the view is read-only
// although the selection itself would qualify.
TEST_F(SourceEditsTest, RemovingNeedsAnEditableViewAndASourceBackedRange)
{
    show(QStringLiteral("Some «plain» words."));
    EXPECT_FALSE(view->removeSourceBackedSelection(textView().selectedRange(), QStringLiteral("Delete")));
    show(QStringLiteral("Some **«bold»** words."));
    textView().setEditable(false);
    EXPECT_FALSE(view->removeSourceBackedSelection(textView().selectedRange(), QStringLiteral("Delete")));
    EXPECT_EQ(view->text(), QStringLiteral("Some **bold** words."));
    EXPECT_EQ(undo().count(), 0);
}

// -- Paste ----------------------------------------------------------------------------------------

TEST_F(SourceEditsTest, MarkdownWithoutRichObjectsPastesPlainly)
{
    show(QStringLiteral("One \u2038 two"));
    // False hands the paste back to the caller with the text untouched. The key press below then
    // inserts the same words literally, as the asterisks in the result show.
    EXPECT_FALSE(view->pasteRichSource(QStringLiteral("*just* words")));
    pasteboard.write({{Pasteboard::plainText, QByteArrayLiteral("*just* words")}});
    QTest::keyClick(&textView(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(state(), QStringLiteral("One *just* words\u2038 two"));
    EXPECT_NE(undoName(), QString());
}

// Follows one paste through all its effects: the source, the display, the caret, the hooks and the
// history. The table counts as a rich object, which is what sends this paste down the rich path.
TEST_F(SourceEditsTest, MarkdownWithATableIsOnePasteStepThatUndoesAndRedoes)
{
    QStringList reported;
    int objectChanges = 0;
    QList<std::pair<TextRange, qsizetype>> edits;
    show(QStringLiteral("Intro\n\n\u2038\nEnd"));
    view->onTextChange = [&](const QString &source) { reported << source; };
    view->onRichObjectChange = [&] { ++objectChanges; };
    view->onTextEdit = [&](TextRange range, qsizetype length) { edits.append({range, length}); };
    pasteboard.write({{Pasteboard::plainText, table.toUtf8()}});

    QTest::keyClick(&textView(), Qt::Key_V, Qt::ControlModifier);

    const QString pasted = QStringLiteral("Intro\n\n") + table + QStringLiteral("\u2038\nEnd");
    EXPECT_EQ(state(), pasted);
    EXPECT_EQ(display().count(MarkdownRichProjection::objectCharacter), 1);
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undoName(), QStringLiteral("Paste"));
    // One report for the entire paste. A paste made of several smaller edits would show up here as
    // a longer list.
    EXPECT_EQ(reported, QStringList{view->text()});
    EXPECT_EQ(objectChanges, 1);
    // The edit hook gives the replaced source range and the new length. Intro and two line ends
    // fill offsets 0 to 6, so the paste replaces nothing at 7 with 30 characters; the undo below
    // reports the reverse, 30 characters at 7 replaced by none.
    EXPECT_EQ(edits, (QList<std::pair<TextRange, qsizetype>>{{{7, 0}, table.size()}}));

    textView().undo();
    EXPECT_EQ(state(), QStringLiteral("Intro\n\n\u2038\nEnd"));
    EXPECT_EQ(edits.last(), (std::pair<TextRange, qsizetype>{{7, table.size()}, 0}));
    textView().redo();
    EXPECT_EQ(state(), pasted);
    // Typing after a redone paste is a step of its own and undoes to the pasted text.
    QTest::keyClicks(&textView(), QStringLiteral("z"));
    textView().undo();
    EXPECT_EQ(state(), pasted);
}

// -- Several source edits -------------------------------------------------------------------------

TEST_F(SourceEditsTest, SeveralEditsRunFromTheEndAndAreOneStep)
{
    show(QStringLiteral("alpha $x$ beta gamma\u2038"));
    // An edit is a source range, its replacement and the selection to leave. In this text gamma
    // starts at 15 and alpha at 0, so changing gamma first leaves the offsets of alpha valid. The
    // edit made last decides the selection, here {0, 1}, which is the new A.
    const QList<EditorEdit> edits = {{{15, 5}, QStringLiteral("GAMMA"), {20, 0}}, {{0, 5}, QStringLiteral("A"), {0, 1}}};
    ASSERT_TRUE(view->applySourceEdits(edits, QStringLiteral("Rename")));
    EXPECT_EQ(state(), QStringLiteral("«A» $x$ beta GAMMA"));
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undoName(), QStringLiteral("Rename"));
    textView().undo();
    EXPECT_EQ(view->text(), QStringLiteral("alpha $x$ beta gamma"));
}

// The list is checked as a whole before the text is touched, so one bad edit refuses all of them.
// Ranges must lie within the source, run from the end to the start, not overlap and not reach
// inside an object.
TEST_F(SourceEditsTest, EditsOutOfOrderOrRangeChangeNothing)
{
    // The source has 20 characters: {10, 20} would end at 30, {4, 2} still covers offset 5 where
    // the next edit starts, and {7, 1} is the x between the dollar signs at 6 and 8. An empty list
    // counts as refused too.
    const QList<QList<EditorEdit>> refused = {
        {{{0, 5}, QStringLiteral("A"), {0, 0}}, {{15, 5}, QStringLiteral("G"), {0, 0}}}, // ascending
        {{{10, 20}, QStringLiteral("x"), {0, 0}}},                                      // past the end
        {{{-1, 2}, QStringLiteral("x"), {0, 0}}},
        {{{4, 2}, QStringLiteral("x"), {0, 0}}, {{5, 1}, QStringLiteral("y"), {0, 0}}}, // overlapping
        {{{7, 1}, QStringLiteral("x"), {0, 0}}},                                        // into an object
        {},
    };
    show(QStringLiteral("alpha $x$ beta gamma"));
    for (const QList<EditorEdit> &edits : refused) {
        EXPECT_FALSE(view->applySourceEdits(edits, QStringLiteral("Edit")));
        EXPECT_EQ(view->text(), QStringLiteral("alpha $x$ beta gamma"));
        EXPECT_EQ(undo().count(), 0);
    }
}

// Here the edits pass the first check and the failure comes only while they are being made, so the
// view has to restore what it already changed.
TEST_F(SourceEditsTest, AFailureInTheMiddleTakesBackTheEditsAlreadyMade)
{
    for (const bool projected : {true, false}) {
        SCOPED_TRACE(projected ? "projected" : "plain");
        show(QStringLiteral("one two three"), projected);
        QTest::keyClicks(&textView(), QStringLiteral("x"));
        ASSERT_EQ(undo().count(), 1);
        // The filter turns the second edit into other typing, which the text view makes instead.
        view->typingFilter = [](TextRange, const QString &typed) -> std::optional<QString> {
            return typed == u"B" ? std::optional<QString>(QStringLiteral("b")) : std::nullopt;
        };
        // The typed x makes the text "xone two three", with three at 9 and one at 1. The first
        // edit succeeds and gives THREE; the second asks for B but the filter yields b, so the
        // group counts as failed and THREE must turn back as well.
        const QList<EditorEdit> edits = {{{9, 5}, QStringLiteral("THREE"), {0, 0}}, {{1, 3}, QStringLiteral("B"), {0, 0}}};
        EXPECT_FALSE(view->applySourceEdits(edits, QStringLiteral("Edit")));
        view->typingFilter = nullptr;
        EXPECT_EQ(view->text(), QStringLiteral("xone two three"));
        // The earlier history stays, and nothing of the failed group is left to redo.
        EXPECT_EQ(undo().count(), 1);
        EXPECT_FALSE(undo().canRedo());
    }
}

// -- Tasks ----------------------------------------------------------------------------------------

TEST_F(SourceEditsTest, TogglingATaskFlipsItsBoxAsOneNamedStep)
{
    struct Case {
        QString before;
        QString after;
    };
    // A box with x or X is cleared, and an empty one gets a small x. The last case has an equation
    // ahead of the task, so the display position has to be mapped to the source: the d of "do" is
    // at 20 in the display and at 22 in the source.
    const QList<Case> cases = {
        {QStringLiteral("- [X] done\u2038"), QStringLiteral("- [ ] done\u2038")},
        {QStringLiteral("- [x] done\u2038"), QStringLiteral("- [ ] done\u2038")},
        {QStringLiteral("Intro $y$\n\n  * [ ] to do\u2038"), QStringLiteral("Intro $y$\n\n  * [x] to do\u2038")},
    };
    for (const Case &c : cases) {
        show(c.before);
        const qsizetype item = display().indexOf(QStringLiteral("do"));
        ASSERT_TRUE(view->toggleTask(item)) << c.before.toStdString();
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(undoName(), QStringLiteral("Toggle Task"));
    }
}

TEST_F(SourceEditsTest, AToggleWithoutATaskBoxAnswersFalse)
{
    const QStringList texts = {
        QStringLiteral("A plain line"),
        // A box in fenced code is no task.
        QStringLiteral("```\n- [ ] not a task\n```"),
    };
    for (const QString &text : texts) {
        show(text);
        EXPECT_FALSE(view->toggleTask(display().indexOf(QStringLiteral("a"))));
        // A position beyond the end of the display is answered with false as well, so callers need
        // not check it first.
        EXPECT_FALSE(view->toggleTask(display().size() + 3));
        EXPECT_EQ(view->text(), text);
        EXPECT_EQ(undo().count(), 0);
    }
}

// -- Objects ----------------------------------------------------------------------------------------

TEST_F(SourceEditsTest, ReplacingAnObjectKeepsTheDisplayAndUndoesUnderItsName)
{
    show(QStringLiteral("See $a+b$ here\u2038"));
    const QString before = display();
    const qsizetype object = before.indexOf(MarkdownRichProjection::objectCharacter);
    QStringList calls;
    view->onTextChange = [&](const QString &source) { calls << source; };
    view->onRichObjectChange = [&] { calls << QStringLiteral("objects"); };

    // The equation grows from 5 to 7 source characters but stays one character in the display,
    // which is why the display compares equal although the source changed.
    ASSERT_TRUE(view->replaceRichObject(object, QStringLiteral("$c+d+e$"), QStringLiteral("Edit Equation")));

    EXPECT_EQ(view->text(), QStringLiteral("See $c+d+e$ here"));
    EXPECT_EQ(display(), before);
    EXPECT_EQ(textView().selectedRange(), (TextRange{object + 1, 0}));
    // The order matters: the text is reported first, so whoever handles the object change already
    // has the new source.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("See $c+d+e$ here"), QStringLiteral("objects")}));
    EXPECT_EQ(undoName(), QStringLiteral("Edit Equation"));

    textView().undo();
    EXPECT_EQ(view->text(), QStringLiteral("See $a+b$ here"));
    EXPECT_EQ(undo().redoText(), QStringLiteral("Edit Equation"));
    textView().redo();
    EXPECT_EQ(view->text(), QStringLiteral("See $c+d+e$ here"));

    // The position just behind the object is prose, and the call replaces nothing there.
    EXPECT_FALSE(view->replaceRichObject(object + 1, QStringLiteral("$z$"), QStringLiteral("Edit")));
}

// -- Composition ----------------------------------------------------------------------------------

TEST_F(SourceEditsTest, ACompositionKeepsTheProjectionInStepAndReportsWhenItEnds)
{
    // The equation ahead of the caret makes source and display offsets differ, so a composition
    // that updated just one of them would be noticed.
    show(QStringLiteral("$x$ ab\u2038"));
    QStringList reported;
    view->onTextChange = [&](const QString &source) { reported << source; };

    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(&textView(), &composing);
    EXPECT_EQ(view->richProjection()->display(), display());
    EXPECT_EQ(view->text(), QStringLiteral("$x$ abka"));
    // Unfinished input is already part of the text but is not reported, so that owners do not
    // store half a composition.
    EXPECT_TRUE(reported.isEmpty());

    // The commit replaces the composed "ka" with its own string in one event, and therefore a
    // single report with the final text is expected.
    QInputMethodEvent committing;
    committing.setCommitString(QStringLiteral("\u304b"));
    QCoreApplication::sendEvent(&textView(), &committing);
    EXPECT_EQ(reported, QStringList{QStringLiteral("$x$ ab\u304b")});
    EXPECT_EQ(view->text(), QStringLiteral("$x$ ab\u304b"));

    // A composition given up is reported at once as well.
    reported.clear();
    QCoreApplication::sendEvent(&textView(), &composing);
    // An event with neither composed text nor a commit string ends the composition and removes
    // "ka". The reported text equals the one before the composition, and it is reported all the
    // same.
    QInputMethodEvent cancelling;
    QCoreApplication::sendEvent(&textView(), &cancelling);
    EXPECT_EQ(reported, QStringList{QStringLiteral("$x$ ab\u304b")});
    EXPECT_EQ(view->richProjection()->display(), display());
}

// -- Changes the projection cannot follow -----------------------------------------------------------

TEST_F(SourceEditsTest, AChangeTheProjectionCannotFollowIsTakenBackWithItsStepAlone)
{
    show(QStringLiteral("ab $x$ cd\u2038"));
    QTest::keyClicks(&textView(), QStringLiteral("e"));
    ASSERT_EQ(undo().count(), 1);
    const QString shown = display();
    int reports = 0;
    view->onTextChange = [&](const QString &) { ++reports; };
    const qsizetype object = shown.indexOf(MarkdownRichProjection::objectCharacter);

    // An edit checked as prose that then writes over the object.
    textView().breakUndoCoalescing();
    // The change is announced for {0, 0} but then written to the object's place at 3, so what was
    // checked and what happened disagree. The projection has no source for the new characters and
    // the view must go back to the text shown before.
    ASSERT_TRUE(textView().shouldChangeTextInRange({0, 0}, QStringLiteral("z")));
    textView().replaceCharacters({object, 1}, QStringLiteral("zz"));
    // The restored display has 8 characters, so a caret set to 13 has to end at 8 rather than
    // outside the text.
    textView().setSelectedRange({shown.size() + 5, 0});
    textView().didChangeText();

    EXPECT_EQ(display(), shown);
    EXPECT_EQ(textView().selectedRange(), (TextRange{shown.size(), 0}));
    EXPECT_EQ(reports, 0);
    // The count stays at the one step of the typed e. Coalescing was broken before the bad change,
    // so taking that change back must not take the typing with it; the undo below then removes
    // just the e.
    EXPECT_EQ(undo().count(), 1);
    textView().undo();
    EXPECT_EQ(view->text(), QStringLiteral("ab $x$ cd"));
}
