/*
 * Checks how the host and its coordinator keep a text view, the draft string and the styling in
 * step. A test builds a view with make(), changes it through keys or through a record handed to
 * update(), and reads back the draft, selection, undo stack or attributes. Whether a styling pass
 * ran is seen through a probe attribute painted over the text: where it is gone, that range was
 * styled again. update() starts from a new record, so an input that isn't set again falls back to
 * its default.
 */
#include "EditorHostFixture.h"

#include "Shared/UIComponents/LineNumberGutter.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/TextContainer.h"

#include <QFontInfo>
#include <QScrollBar>
#include <QUndoStack>

namespace {

const QString probe = QStringLiteral("probe");

// Marks every paragraph with a probe attribute, which only a styling pass over it removes.
void markAll(TextStorage &storage)
{
    storage.addAttribute(probe, true, {0, storage.length()});
}

bool probed(const TextStorage &storage, qsizetype index)
{
    return storage.attribute(probe, index).isValid();
}

} // namespace

TEST_F(EditorHostTest, LivePreviewStylesHeadingsAndTagPills)
{
    make(QStringLiteral("# Title\n\nSome #idea here\n"));
    const qreal body = storage().attribute(TextAttribute::font, 9).font()->pointSize();
    EXPECT_GT(storage().attribute(TextAttribute::font, 3).font()->pointSize(), body);
    EXPECT_TRUE(storage().attribute(EditorAttribute::tovelHiddenMarker, 0).isValid()) << "the heading mark hides";

    // The search starts at 2 to skip the heading's own mark at 0 and finds the tag's at 14, so tag
    // + 2 falls inside the word and tag - 1 on the space before the pill.
    const qsizetype tag = draft.indexOf(u'#', 2);
    const Color accent = TovelThemeManager::accentNSColor();
    EXPECT_EQ(storage().attribute(TextAttribute::foregroundColor, tag + 2).color(), accent);
    EXPECT_EQ(storage().attribute(EditorAttribute::tovelInlineBackground, tag + 2).color(), accent.withAlpha(0.1));
    EXPECT_FALSE(storage().attribute(EditorAttribute::tovelInlineBackground, tag - 1).isValid());
}

TEST_F(EditorHostTest, TypingWritesBackAndRestylesOnlyTheEditedBlock)
{
    // Blank lines split this into three blocks. Typing at 5 changes the first one only, so the
    // probe has to vanish at 0 and survive at "Third".
    make(QStringLiteral("First para\n\nSecond para\n\nThird para\n"));
    markAll(storage());
    view->setSelectedRange({5, 0});
    QTest::keyClicks(view.get(), QStringLiteral("X"));
    EXPECT_EQ(draft, QStringLiteral("FirstX para\n\nSecond para\n\nThird para\n"));
    EXPECT_FALSE(probed(storage(), 0)) << "the edited block is styled again";
    EXPECT_TRUE(probed(storage(), draft.indexOf(QStringLiteral("Third")))) << "a block beyond a blank line is left";

    // The reconcile that follows sees its own text and replaces nothing: the undo step survives.
    update();
    // Had the reconcile put the text in again, the undo stack would have been emptied, as it is
    // for an outside change.
    EXPECT_EQ(view->undoStack()->count(), 1);
    EXPECT_EQ(view->selectedRange(), TextRange(6, 0));

    // A pass over unchanged text in an unchanged mode does nothing.
    markAll(storage());
    coordinator().applyHighlighting();
    EXPECT_TRUE(probed(storage(), 0));
}

TEST_F(EditorHostTest, OutsideChangeReplacesTextKeepsCaretClampedAndLeavesNoUndo)
{
    // The key leaves the caret at 21 and one undo step. The new draft has three characters, so the
    // caret ends at 3 and the step has to go, since it describes positions in text that no longer
    // exists.
    make(QStringLiteral("Hello world, a longer line\n"));
    view->setSelectedRange({20, 0});
    QTest::keyClicks(view.get(), QStringLiteral("!"));
    ASSERT_EQ(view->undoStack()->count(), 1);

    draft = QStringLiteral("Hi\n");
    update();
    EXPECT_EQ(view->string(), draft);
    EXPECT_EQ(view->selectedRange(), TextRange(3, 0)) << "the caret is clamped to the new text";
    EXPECT_EQ(view->undoStack()->count(), 0);
    view->undo();
    EXPECT_EQ(view->string(), QStringLiteral("Hi\n")) << "undo cannot bring back the old text";
    EXPECT_EQ(draft, QStringLiteral("Hi\n"));

    // A pending selection wins over the view's own.
    coordinator().pendingSelection = TextRange{1, 1};
    // The pending range is used by the next replacement and then cleared, so it can't steer a
    // later one. Here {1, 1} selects the "e" of "Hey".
    draft = QStringLiteral("Hey\n");
    update();
    EXPECT_EQ(view->selectedRange(), TextRange(1, 1));
    EXPECT_FALSE(coordinator().pendingSelection);
}

TEST_F(EditorHostTest, RestoreSelectionIsClampedToTheText)
{
    struct Case {
        TextRange restore;
        TextRange expected;
    };
    // The location is cut to the text's five characters and the length to what is left after it:
    // {40, 2} becomes {5, 0}, and {3, 99} keeps 5 - 3 = 2 characters.
    for (const Case &c : {Case{{2, 3}, {2, 3}}, Case{{40, 2}, {5, 0}}, Case{{3, 99}, {3, 2}}}) {
        make(QStringLiteral("abcde"), [&](TovelTextView &p) { p.restoreSelection = c.restore; });
        EXPECT_EQ(view->selectedRange(), c.expected);
    }
}

TEST_F(EditorHostTest, ReplacementKeepsAReaderAtTheBottomThere)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Line %1\n\n").arg(i);
    struct Case {
        bool typewriter;
        bool atBottom;
        bool followsEnd;
    };
    // A view scrolled to its end follows the end when the text grows, one in the middle keeps its
    // offset, and in typewriter mode the end isn't pinned even if the view stood there.
    for (const Case &c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false}}) {
        defaults.setValue(QStringLiteral("TovelTypewriterMode"), c.typewriter);
        make(text);
        view->show();
        // The scroll range is read only after the whole text is laid out and pending events have
        // run, and the same is done again after the replacement.
        view->layoutManager()->ensureLayoutForCharacterRange({0, view->string().size()});
        QCoreApplication::processEvents();
        QScrollBar *bar = view->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(c.atBottom ? bar->maximum() : bar->maximum() / 2);
        const int before = bar->value();

        draft = text + QStringLiteral("More\n\nAnd more\n\nAnd even more\n");
        update();
        view->layoutManager()->ensureLayoutForCharacterRange({0, view->string().size()});
        QCoreApplication::processEvents();
        // Work posted to the manual scheduler waits until the test runs it, so a scroll adjustment
        // made that way would be missing without this call.
        queue.runDue();
        if (c.typewriter) {
            // The typewriter owns the scroll position (its insets follow the shown view's
            // height, so the range itself moves): the host does not pin the end.
            EXPECT_LT(bar->value(), bar->maximum());
            continue;
        }
        // The added lines have to enlarge the range. Otherwise a bar left at its old value would
        // also sit at the maximum, and the check below would prove nothing.
        ASSERT_GT(bar->maximum(), before);
        EXPECT_EQ(bar->value(), c.followsEnd ? bar->maximum() : before) << c.atBottom;
    }
}

TEST_F(EditorHostTest, PlainSourceUsesMonospaceGutterAndInsets)
{
    defaults.setValue(QStringLiteral("TovelEditorFontSize"), 18);
    defaults.setValue(QStringLiteral("TovelSpacingDensity"), QStringLiteral("compact"));
    make(QString(), [](TovelTextView &p) {
        p.plainSource = true;
        p.sourceLineOffset = 3;
    });
    // The reserve is the text's horizontal inset, and the gutter takes it less 16. The inset
    // height of 8 and the line spacing of 3 further down are checked under the compact density set
    // above.
    const qreal reserve = TovelTextViewHost::sourceGutterReserve();
    EXPECT_EQ(view->textContainerInset(), QSizeF(reserve, 8));
    LineNumberGutter *gutter = coordinator().gutter;
    ASSERT_TRUE(gutter);
    EXPECT_GE(gutter->height(), 1);
    EXPECT_EQ(gutter->width(), int(reserve - 16));
    EXPECT_EQ(gutter->lineOffset(), 3);

    view->resize(500, 0);
    QTest::keyClicks(view.get(), QStringLiteral("# Not a heading"));
    EXPECT_GE(gutter->height(), 1) << "never lower than a point";
    // The numbers follow the keys: a line break typed, then taken back.
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClicks(view.get(), QStringLiteral("two"));
    // The first line is 15 characters long and its break sits at 15, so the second line starts at
    // 16.
    EXPECT_EQ(gutter->lineStarts(), QList<qsizetype>({0, 16}));
    // The line number counts within this view's text: the offset of 3 isn't added, or the result
    // would be 5.
    EXPECT_EQ(gutter->lineNumber(view->string().size()), 2);
    // Three steps left pass over "two" and put the caret at 16, where Backspace removes the break
    // itself and joins the lines.
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(gutter->lineStarts(), QList<qsizetype>({0}));
    const Font font = *storage().attribute(TextAttribute::font, 0).font();
    EXPECT_EQ(font.pointSize(), 18);
    EXPECT_TRUE(QFontInfo(font.qfont()).fixedPitch());
    EXPECT_FALSE(storage().attribute(EditorAttribute::tovelHiddenMarker, 0).isValid());
    EXPECT_EQ(storage().attribute(TextAttribute::paragraphStyle, 0).paragraphStyle()->lineSpacing, 3);

    update([](TovelTextView &p) {
        p.plainSource = true;
        p.sourceLineOffset = 7;
    });
    EXPECT_EQ(gutter->lineOffset(), 7);
}

TEST_F(EditorHostTest, SourceGutterReserveComesFromTheGutterFont)
{
    const QFontMetricsF metrics(LineNumberGutter().numberFont);
    const qreal reserve = TovelTextViewHost::sourceGutterReserve();
    // Four digits plus 16, rounded up, with less than 5 to spare: if a digit is 7.2 wide, the bare
    // sum is 44.8 and a reserve from 45 to 49 passes.
    EXPECT_GE(reserve, 4 * metrics.horizontalAdvance(u'0') + 16);
    EXPECT_LT(reserve, 4 * metrics.horizontalAdvance(u'0') + 17 + 4);
    EXPECT_EQ(reserve, std::ceil(reserve));
}

TEST_F(EditorHostTest, FullPassesOnModeSwitchAndNewWikilinkRevision)
{
    make(QStringLiteral("Some **bold** text\n\nOther para\n"));
    EXPECT_TRUE(storage().attribute(EditorAttribute::tovelHiddenMarker, 5).isValid());

    update([](TovelTextView &p) { p.renderMarkdown = false; });
    EXPECT_FALSE(storage().attribute(EditorAttribute::tovelHiddenMarker, 5).isValid()) << "every mark shows";
    EXPECT_FALSE(coordinator().markerLayout.hidesMarkers());

    markAll(storage());
    update([](TovelTextView &p) { p.renderMarkdown = false; });
    EXPECT_TRUE(probed(storage(), 0)) << "no change, no pass";
    update([](TovelTextView &p) {
        p.renderMarkdown = false;
        // A new revision forces a pass even though text and mode are the same, so the probe must
        // go at both ends of the note.
        p.wikilinkRevision = 1;
    });
    EXPECT_FALSE(probed(storage(), 0));
    EXPECT_FALSE(probed(storage(), view->string().size() - 2)) << "the whole note";
}

// A pass made while the caret is in the "==" line defers the underline and keeps its range in
// pendingSetextUnderline. forgetHighlighted() has to come first, since a pass over text already
// styled in the same mode does nothing.
TEST_F(EditorHostTest, DeferredSetextUnderlineRestylesOnlyWhenTheCaretLeaves)
{
    const QString text = QStringLiteral("Intro\n\nTitle\n==\n\nAfter\n");
    make(text, [&](TovelTextView &p) { p.restoreSelection = TextRange{text.indexOf(QStringLiteral("==")) + 1, 0}; });
    // The first pass ran with the caret at the start; a pass with the caret inside defers.
    coordinator().forgetHighlighted();
    coordinator().applyHighlighting();
    ASSERT_TRUE(coordinator().pendingSetextUnderline);
    const TextRange underline = *coordinator().pendingSetextUnderline;

    markAll(storage());
    // Both ends count as inside, the position right behind the range too, so the probe stays until
    // the caret jumps to 0.
    for (qsizetype caret : {underline.location, underline.end()}) {
        view->setSelectedRange({caret, 0});
        EXPECT_TRUE(probed(storage(), 0)) << "caret at " << caret << " is inside";
    }
    view->setSelectedRange({0, 0});
    EXPECT_FALSE(probed(storage(), 0));
    EXPECT_FALSE(probed(storage(), text.size() - 2)) << "the whole note is styled";
}

TEST_F(EditorHostTest, SearchWashSelectsTheOccurrence)
{
    const QString text = QStringLiteral("cat dog cat bird cat\n");
    struct Case {
        std::optional<int> occurrence;
        TextRange expected;
    };
    // Matches start at 0, 8 and 17 and occurrences count from zero, so 1 gives {8, 3}. A missing
    // occurrence and one past the last, such as 7, fall back to the first match.
    for (const Case &c : {Case{std::nullopt, {0, 3}}, Case{1, {8, 3}}, Case{2, {17, 3}}, Case{7, {0, 3}}}) {
        make(text, [&](TovelTextView &p) {
            p.highlightQuery = QStringLiteral("cat");
            p.highlightOccurrence = c.occurrence;
        });
        EXPECT_EQ(view->selectedRange(), c.expected);
        const AttributeValue wash = view->layoutManager()->temporaryAttribute(TextAttribute::backgroundColor, 9);
        EXPECT_EQ(wash.color(), TovelThemeManager::accentNSColor().withAlpha(0.3));
        EXPECT_FALSE(view->layoutManager()->temporaryAttribute(TextAttribute::backgroundColor, 5).isValid());
    }
}

TEST_F(EditorHostTest, SearchWashWithoutMatchAndAfterAnEdit)
{
    // The wash lives in the layout manager's temporary attributes, not in the storage, so it has
    // to be looked for there.
    const auto washed = [this] {
        bool any = false;
        view->layoutManager()->temporaryAttributeRuns().enumerateAttribute(
            TextAttribute::backgroundColor, {0, view->string().size()},
            [&](const AttributeValue &value, TextRange, bool &) { any = any || value.isValid(); });
        return any;
    };
    make(QStringLiteral("alpha beta\n"), [](TovelTextView &p) { p.restoreSelection = TextRange{2, 1}; });
    const auto query = [](const QString &q) { return [q](TovelTextView &p) { p.highlightQuery = q; }; };
    update(query(QStringLiteral("zzz")));
    EXPECT_FALSE(washed());
    EXPECT_EQ(view->selectedRange(), TextRange(2, 1));

    update(query(QStringLiteral("beta")));
    EXPECT_TRUE(washed());
    view->setSelectedRange({0, 0});
    QTest::keyClicks(view.get(), QStringLiteral("x"));
    EXPECT_FALSE(washed()) << "an edit clears the wash";
    // The text still holds "beta", so only the remembered query keeps the wash from coming back at
    // this reconcile.
    update(query(QStringLiteral("beta")));
    EXPECT_FALSE(washed()) << "the same key is not painted again";
    update();
    update(query(QStringLiteral("beta")));
    EXPECT_TRUE(washed()) << "a query that went away and came back paints again";
}

TEST_F(EditorHostTest, MovesToTheRequestedHeadingOnce)
{
    const QString text = QStringLiteral("## Same\n\nText\n\n## Other\n\n## Same\n\nEnd\n");
    const qsizetype second = text.lastIndexOf(QStringLiteral("## Same"));
    make(text);
    const auto target = [](const QString &heading, qint64 request, std::optional<int> index) {
        return [=](TovelTextView &p) { p.outlineTarget = VaultStore::OutlineTarget{heading, request, index, std::nullopt}; };
    };
    // The caret comes to rest after the heading's hidden "## ".
    update(target(QStringLiteral("Same"), 1, 2));
    // The last "## Same" starts at 25, and three hidden characters later gives 28. Without an
    // index, request 2 below goes to the first one, at 0 + 3.
    EXPECT_EQ(view->selectedRange(), TextRange(second + 3, 0));
    update(target(QStringLiteral("Same"), 2, std::nullopt));
    EXPECT_EQ(view->selectedRange(), TextRange(3, 0));

    view->setSelectedRange({12, 0});
    update(target(QStringLiteral("Same"), 2, std::nullopt));
    EXPECT_EQ(view->selectedRange(), TextRange(12, 0)) << "an applied request is not repeated";

    // A heading that is not there yet is tried again at the next reconcile.
    update(target(QStringLiteral("Later"), 3, std::nullopt));
    EXPECT_EQ(view->selectedRange(), TextRange(12, 0));
    // Request 3 found no heading and so wasn't marked as applied; once the draft holds one, the
    // same number takes effect.
    draft = text + QStringLiteral("\n## Later\n");
    update(target(QStringLiteral("Later"), 3, std::nullopt));
    update(target(QStringLiteral("Later"), 3, std::nullopt));
    EXPECT_EQ(view->selectedRange(), TextRange(draft.indexOf(QStringLiteral("## Later")) + 3, 0));
}

TEST_F(EditorHostTest, ParagraphStyleCallbackEditsOnlyAnEditableView)
{
    EditorFormattingState state(queue);
    make(QStringLiteral("Line one\n"));
    update([&](TovelTextView &p) { p.formattingState = &state; });
    EXPECT_EQ(view->formattingState, &state);
    ASSERT_TRUE(state.applyParagraphStyle);

    view->setEditable(false);
    state.applyParagraphStyle(BlockFormat::heading2);
    EXPECT_EQ(view->string(), QStringLiteral("Line one\n"));

    view->setEditable(true);
    state.applyParagraphStyle(BlockFormat::heading2);
    EXPECT_EQ(view->string(), QStringLiteral("## Line one\n"));
    EXPECT_EQ(draft, view->string()) << "the edit goes through the coordinator";
    view->undo();
    EXPECT_EQ(view->string(), QStringLiteral("Line one\n"));

    // The state outlives the view here and still holds the callback, so the call has to cope with
    // a view that is gone.
    view.reset();
    state.applyParagraphStyle(BlockFormat::heading1);
}

// The picker and the status bar read the same report: a view opened on a heading must not leave
// the picker at "Body" until the caret moves.
TEST_F(EditorHostTest, TheFormattingStateHearsOfTheOpeningCaret)
{
    EditorFormattingState state(queue);
    make(QStringLiteral("# Tour\n\nBody"), [&](TovelTextView &p) { p.formattingState = &state; });
    // The report reaches the state through the scheduler, so block() is read after the queue has
    // run.
    queue.runDue();
    EXPECT_EQ(state.block(), BlockFormat(BlockFormat::heading1));

    EditorFormattingState later(queue);
    update([&](TovelTextView &p) { p.formattingState = &later; });
    queue.runDue();
    EXPECT_EQ(later.block(), BlockFormat(BlockFormat::heading1)) << "a state handed over later starts from the caret";
    // The view points at a local state, which is destroyed when the body ends and thus before
    // TearDown() would drop the view.
    view.reset();
}

TEST_F(EditorHostTest, CopiesInputsToTheView)
{
    make(QStringLiteral("x"), [](TovelTextView &p) { p.spellCheckEnabled = true; });
    EXPECT_TRUE(view->isContinuousSpellCheckingEnabled());
    EXPECT_EQ(view->backgroundColor().alpha(), 0);
    // spellCheckEnabled stays true here: plain source overrides it, which is why the view reports
    // it off at the end.
    update([](TovelTextView &p) {
        p.noteTitle = QStringLiteral("Note");
        p.tags = {QStringLiteral("a")};
        p.autoPairDelimiters = false;
        p.vimKeys = true;
        p.spellCheckEnabled = true;
        p.plainSource = true;
    });
    EXPECT_EQ(view->noteTitle, QStringLiteral("Note"));
    EXPECT_EQ(view->tags, QStringList{QStringLiteral("a")});
    EXPECT_FALSE(view->autoPairsDelimiters);
    EXPECT_TRUE(view->vimKeysEnabled());
    EXPECT_FALSE(view->isContinuousSpellCheckingEnabled()) << "never in plain source";
}
