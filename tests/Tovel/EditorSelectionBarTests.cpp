/*
 * Drives a text view's selection bar through simulated keys, mouse drags and direct selection
 * changes, then checks when the bar shows, where it sits and what its buttons write. Each test
 * calls shown() first, because the other helpers work on the view it builds, and may call it again
 * to start over with new text. Time and pointer are under the test's control: delayed work runs
 * only as the fixture's queue is advanced, and the pointer position comes from a field the test
 * moves. The last tests follow selection changes outwards, to application signals and to a
 * formatting state object.
 */
#include "EditorHostFixture.h"

#include "Shared/Themes/SystemSettings.h"
#include "Themes/FakeSettingsPortal.h"

#include "Tovel/Editor/SelectionBarView.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelEditorKit/EditorFormattingState.h"
#include "TovelEditorKit/LinkSheet.h"
#include "TovelText/Pasteboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>

namespace {

// Writes the selection into the text so one string comparison checks both: a caret at 6 in "one
// two three" gives "one tw^o three", and the range {4, 3} gives "one [two] three".
QString withSelection(const TovelNSTextView &view)
{
    QString text = view.string();
    const TextRange range = view.selectedRange();
    if (range.isEmpty())
        return text.insert(range.location, QLatin1Char('^'));
    // The closing bracket goes in first. Inserting the opening one earlier in the string would
    // shift the end by one and misplace the other.
    return text.insert(range.end(), QLatin1Char(']')).insert(range.location, QLatin1Char('['));
}

} // namespace

class EditorSelectionBarTest : public EditorHostTest {
protected:
    // In global coordinates. The view reads it anew through pointerLocation at each call, so a
    // test can move the pointer between two steps of the queue.
    QPointF pointer;

    // With barOn false the setting is left alone, not switched off, so a case without the bar has
    // to come before any call that switches it on in the same test. Layout is forced at the end
    // because drag() and the position checks need character rectangles.
    TovelNSTextView &shown(const QString &text, bool barOn = true)
    {
        if (barOn)
            defaults.setValue(QStringLiteral("TovelFormatBar"), true);
        make(text);
        view->resize(420, 200);
        view->show();
        view->pointerLocation = [this] { return pointer; };
        view->layoutManager()->ensureLayoutForTextContainer(view->textContainer());
        return *view;
    }

    QPointF inText() const { return view->viewport()->mapToGlobal(QPointF(60, 60)); }

    // A mouse drag over the first characters; its final selection arrives on release.
    void drag(qsizetype to)
    {
        // The drag ends at the right edge of character to - 1, so drag(3) selects {0, 3}. The
        // argument must be at least 1, or this range would start before the text.
        const QRectF last = view->firstRectForCharacterRange({to - 1, 1});
        const QPoint from = view->viewportPoint(view->firstRectForCharacterRange({0, 1}).topLeft() + QPointF(0.5, 4)).toPoint();
        const QPoint end = view->viewportPoint(QPointF(last.right(), last.top() + 4)).toPoint();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), end);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
    }

    bool barShows() const { return view->selectionBarView() && view->selectionBarView()->isVisible(); }

    // Looks the button up by role and tag, giving null when none matches. The bar itself is not
    // checked, so it must already have been created, which barShows() can establish first.
    HoverButton *button(HoverButton::Role role, int tag = 0) const
    {
        for (HoverButton *b : view->selectionBarView()->buttons()) {
            if (b->role() == role && b->tag() == tag)
                return b;
        }
        return nullptr;
    }
};

TEST_F(EditorSelectionBarTest, AKeyboardSelectionShowsTheBarAtOnceOnlyWhenSwitchedOn)
{
    shown("one two three", false);
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_FALSE(barShows());

    shown("one two three");
    // No queue step follows the key press: a keyboard selection has to show the bar without the
    // wait that a drag brings.
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(barShows());
    EXPECT_EQ(view->selectionBarView()->parentWidget(), view->viewport());
    EXPECT_EQ(view->selectionBarView()->height(), 34);
    EXPECT_EQ(view->selectionBarView()->buttons().size(), 8);
    // It never takes the keyboard from the text.
    EXPECT_EQ(view->selectionBarView()->focusPolicy(), Qt::NoFocus);
    for (HoverButton *b : view->selectionBarView()->buttons())
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);

    // Moving without Shift collapses the selection to a caret, which must hide the bar.
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_FALSE(barShows());
}

TEST_F(EditorSelectionBarTest, AfterADragTheBarWaitsForAPointerRestingInTheText)
{
    shown("one two three");
    pointer = inText();
    drag(3);
    ASSERT_EQ(view->selectedRange(), (TextRange{0, 3}));
    EXPECT_FALSE(view->pointerIsSelecting);
    EXPECT_FALSE(barShows());
    // The pointer has to rest for 400 in all: 300 is too short and a further 100 completes it. The
    // empty queue afterwards shows that the waiting has ended.
    queue.advance(300);
    EXPECT_FALSE(barShows());
    queue.advance(100);
    EXPECT_TRUE(barShows());
    EXPECT_EQ(queue.pendingCount(), 0);

    // A pointer creeping by 2 points a sample still rests; one moving further starts over.
    drag(3);
    // The pointer drifts 8 points in total, yet the bar shows, so movement is judged from one
    // sample to the next and not from where the drag ended.
    for (int i = 0; i < 4; ++i) {
        pointer += QPointF(2, 0);
        queue.advance(100);
    }
    EXPECT_TRUE(barShows());
    drag(3);
    queue.advance(200);
    pointer += QPointF(3, 0);
    // The 3 point move is noticed at the sample after 200, that is at 300, and the rest of 400
    // counts from there. At 600 the bar is still hidden, and at 700 it shows.
    queue.advance(400);
    EXPECT_FALSE(barShows());
    queue.advance(100);
    EXPECT_TRUE(barShows());
}

TEST_F(EditorSelectionBarTest, AfterADragTheBarNeverShowsOutsideTheViewOrForAMovingPointer)
{
    shown("one two three");
    pointer = view->viewport()->mapToGlobal(QPointF(-40, -40));
    drag(3);
    // An empty queue after this long span shows that the wait gives up instead of sampling for
    // ever.
    queue.advance(11000);
    EXPECT_FALSE(barShows());
    EXPECT_EQ(queue.pendingCount(), 0);

    pointer = inText();
    drag(3);
    // The pointer swings between two places 5 points apart, both inside the viewport, so only its
    // motion can keep the bar away. The 110 steps of 100 cover the same 11000 as above.
    for (int i = 0; i < 110; ++i) {
        pointer += QPointF(i % 2 ? 5 : -5, 0);
        queue.advance(100);
    }
    EXPECT_FALSE(barShows());
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST_F(EditorSelectionBarTest, TheBarKeepsInsideTheViewAndGoesBelowWithoutRoomAbove)
{
    shown("one two three four five six seven eight nine");
    const qsizetype length = view->string().size();
    view->setSelectedRange({length - 4, 4});
    ASSERT_TRUE(barShows());
    const SelectionBarView *bar = view->selectionBarView();
    const QRectF selection = view->firstRectForCharacterRange({length - 4, 4});
    // The first line has no room above.
    EXPECT_GT(bar->y(), view->viewportPoint(selection.bottomLeft()).y());
    // The text's width depends on the font, so the right edge is checked only when a bar centred
    // on the selection would pass the 4 point margin.
    if (view->viewportPoint(selection.center()).x() + bar->width() / 2.0 > view->viewport()->width() - 4)
        EXPECT_EQ(bar->x() + bar->width(), view->viewport()->width() - 4);

    // On a lower line it sits above the selection.
    shown("one\n\ntwo\n\nthree\n\nfour\n\nfive");
    view->setSelectedRange({view->string().size() - 4, 4});
    const QRectF lower = view->firstRectForCharacterRange(view->selectedRange());
    EXPECT_LT(view->selectionBarView()->geometry().bottom(), view->viewportPoint(lower.topLeft()).y());
}

TEST_F(EditorSelectionBarTest, BoldShowsTheMixedStateOverAPartlyBoldSelection)
{
    // Without motion the bar shows at full strength at once, ready to be looked at.
    SystemSettings::shared().setPortal(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), QVariant(1u)));
    shown("**bo**ld and more");
    // The eight characters are "**bo**ld", where "bo" is bold and "ld" is not, hence the mixed
    // state. Nothing in them is italic, so that button serves as the plain one to compare with.
    view->setSelectedRange({0, 8});
    HoverButton *bold = button(HoverButton::Role::format, 0);
    HoverButton *italic = button(HoverButton::Role::format, 1);
    ASSERT_TRUE(bold && italic);
    EXPECT_EQ(bold->presence(), FormattingPresence::mixed);
    EXPECT_EQ(bold->accessibilityValue(), "Mixed");
    EXPECT_EQ(italic->accessibilityValue(), "Off");
    EXPECT_EQ(bold->toolTip(), "Bold");

    // The mixed state adds a small bar in the label colour at the button's top.
    const QImage mixed = bold->grab().toImage();
    const QImage off = italic->grab().toImage();
    const qreal ratio = mixed.devicePixelRatio();
    // The grabbed image is measured in device pixels, so the point is scaled: for a button 30 wide
    // at a ratio of 2 it is (30, 4).
    const QPoint mark(qRound(bold->width() / 2.0 * ratio), qRound(2 * ratio));
    EXPECT_NE(mixed.pixelColor(mark), off.pixelColor(mark));
    // The settings object is shared, so the reduced motion portal is replaced before later tests
    // use it.
    SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
}

TEST_F(EditorSelectionBarTest, BoldWrapsTheWordAtTheCaretOrArmsBold)
{
    shown("one two three");
    view->setSelectedRange({6, 0});
    view->barFormat(0);
    EXPECT_EQ(withSelection(*view), "one **tw^o** three");

    shown("one  two");
    // Position 4 lies between the two spaces and touches no word. The text must stay as it is,
    // with bold kept for what is typed next.
    view->setSelectedRange({4, 0});
    view->barFormat(0);
    EXPECT_EQ(view->string(), "one  two");
    EXPECT_TRUE(view->typingMarks.contains(InlineMark::bold));

    shown("one two three");
    view->setSelectedRange({4, 3});
    QTest::mouseClick(button(HoverButton::Role::format, 0), Qt::LeftButton);
    EXPECT_EQ(withSelection(*view), "one **[two]** three");
    EXPECT_FALSE(barShows());
}

TEST_F(EditorSelectionBarTest, TheNoteLinkButtonWritesTheWikilinkOpening)
{
    shown("one two three");
    view->setSelectedRange({4, 3});
    ASSERT_TRUE(barShows());
    // While the bar shows, its buttons are accessibility children of the text view.
    const QList<QObject *> children = view->accessibilityChildren();
    for (HoverButton *b : view->selectionBarView()->buttons())
        EXPECT_TRUE(children.contains(b));
    // The selected "two" is replaced by the opening brackets, not wrapped in them.
    QTest::mouseClick(button(HoverButton::Role::wikilink), Qt::LeftButton);
    EXPECT_EQ(view->string(), "one [[ three");
    EXPECT_FALSE(barShows());
    EXPECT_FALSE(view->accessibilityChildren().contains(button(HoverButton::Role::wikilink)));
}

TEST_F(EditorSelectionBarTest, TheLinkButtonWritesTheSheetsLinkOverTheSelection)
{
    shown("see this");
    MemoryPasteboard pasteboard;
    // The line break at the end must not reach the link, as the expected text below shows.
    pasteboard.setString(QStringLiteral("https://example.com\n"));
    view->setPasteboard(&pasteboard);
    view->setSelectedRange({4, 4});
    QTest::mouseClick(button(HoverButton::Role::link), Qt::LeftButton);
    // The click returns while the sheet is still open, so the test can find it and accept it with
    // the address taken from the pasteboard.
    auto *sheet = view->window()->findChild<LinkSheet::Dialog *>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->accept();
    EXPECT_EQ(view->string(), "see [this](https://example.com)");
    // The pasteboard is local to this test, so the view must let go of it before it is destroyed.
    view->setPasteboard(nullptr);
}

TEST_F(EditorSelectionBarTest, ReportsReachTheStatusBarAndTheFormattingState)
{
    shown("# Head line\n\nword");
    QSignalSpy blocks(&AppSignals::instance(), &AppSignals::tovelBlockFormatChanged);
    QSignalSpy counts(&AppSignals::instance(), &AppSignals::tovelSelectionCountChanged);
    view->setSelectedRange({3, 0});
    view->setSelectedRange({4, 0});
    view->setSelectedRange({5, 0});
    // Each caret move reports the block, even though all three stay in the same heading.
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks.last().at(0).toMap().value("format"), BlockFormat(BlockFormat::heading1).rawValue());
    EXPECT_EQ(blocks.last().at(1).value<QObject *>(), view.get());
    // Without a selection the counts go out once, empty, until a selection is made.
    ASSERT_LE(counts.size(), 1);
    if (!counts.isEmpty())
        EXPECT_TRUE(counts.last().at(0).toMap().isEmpty());
    counts.clear();
    view->setSelectedRange({6, 0});
    EXPECT_TRUE(counts.isEmpty());
    // Covers "Head line" without the "# " marker: two words and nine characters, the space
    // included.
    view->setSelectedRange({2, 9});
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.last().at(0).toMap(), (QVariantMap{{"words", 2}, {"characters", 9}}));
    view->setSelectedRange({0, 0});
    ASSERT_EQ(counts.size(), 2);
    EXPECT_TRUE(counts.last().at(0).toMap().isEmpty());

    EditorFormattingState state(queue);
    view->formattingState = &state;
    // Selects "word" in the plain paragraph, which has no block format to report. The state is
    // read only after the queue has run, since the update is delivered through it.
    view->setSelectedRange({13, 4});
    queue.runDue();
    EXPECT_EQ(state.block(), std::nullopt);
    EXPECT_EQ(state.selection(), (SelectionCount{1, 4}));
    view->setSelectedRange({0, 6});
    queue.runDue();
    EXPECT_EQ(state.block(), BlockFormat(BlockFormat::heading1));
    view->formattingState = nullptr;
}

// The formats at the caret are read from the few blocks around it rather than the whole note; they
// must read as a whole read does, references whose definitions stand far before and after them
// and a footnote included.
TEST_F(EditorSelectionBarTest, TheFormatsAtTheCaretReadAsAReadOfTheWholeNote)
{
    // One definition stands before six filler paragraphs and the other at the very end, so a read
    // of the nearby blocks alone would not meet them. "[Ref]" also differs in case from its
    // definition.
    QString text = QStringLiteral("Intro **bold** words.\n\n[ref]: https://example.com\n\n");
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("Filler paragraph %1 with *some* words.\n\n").arg(i);
    text += QStringLiteral("A [Ref] link far from its definition, a [later] one and *italic* here.\n\n"
                           "More ==marked== and `code` and ~~gone~~ and [[Wiki]].\n\n"
                           "- [ ] a task with **strong** words\n\n"
                           "See the note[^1] here.\n\n"
                           "[^1]: The **note** itself.\n\n");
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("Closing paragraph %1.\n\n").arg(i);
    text += QStringLiteral("[later]: https://example.com/later\n");
    shown(text);
    EditorFormattingState state(queue);
    view->formattingState = &state;
    QList<TextRange> selections;
    // The end of the text is a valid caret position, so the loop includes it.
    for (qsizetype at = 0; at <= text.size(); ++at)
        selections.append({at, 0});
    // Ranges of 6 taken every 5 characters overlap by one, so they start and end at varied points
    // inside and across the markers.
    for (qsizetype at = 0; at + 6 <= text.size(); at += 5)
        selections.append({at, 6});
    for (const TextRange selection : selections) {
        view->setSelectedRange(selection);
        queue.runDue();
        ASSERT_EQ(state.inlineSelection(), InlineFormattingSelection::read(text, selection))
            << selection.location << "+" << selection.length << " in " << qPrintable(withSelection(*view));
    }
    // The state is a local object, so the view's pointer to it is cleared before it goes out of
    // scope.
    view->formattingState = nullptr;
}
