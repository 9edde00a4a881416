/*
 * Checks the popover that shows a footnote's text when the pointer rests on its reference.
 * HoverView forwards pointer moves and the viewport's leave to its EditorFootnoteHover, whose
 * delay runs on a manual scheduler, so time passes only when a test advances it. A move first
 * finds the reference under the pointer, then starts or keeps the delay, and the popover opens
 * when the delay ends. Tests follow that path by reading the current label, the pending steps and
 * the words shown. Those that set the delay to 0 expect the popover as soon as the move returns.
 */
#include "TovelEditorKit/EditorFootnoteHover.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/UIComponents/Popover.h"
#include "Themes/FakeSettingsPortal.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextView.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The host forwards pointer moves and the leave of its viewport; delays run on a virtual clock.
class HoverView : public TextView {
public:
    // The order matters: the scheduler refers to the clock and the hover to the scheduler, so each
    // is built after what it uses and destroyed before it.
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    EditorFootnoteHover hover{this, &scheduler};

    explicit HoverView(const QString &text)
    {
        resize(480, 240);
        setCaretBlinks(false);
        setString(text);
        hover.updateTrackingAreas();
        show();
    }
    // The middle of a character, in document coordinates.
    QPointF over(const QString &needle, qsizetype offset = 0) const
    {
        return firstRectForCharacterRange({string().indexOf(needle) + offset, 1}).center();
    }
    // Null while no popover is open, so tests assert it before use.
    QLabel *label() const { return hover.popover() ? hover.popover()->findChild<QLabel *>() : nullptr; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        hover.mouseMoved(*event);
        TextView::mouseMoveEvent(event);
    }
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::Leave)
            hover.mouseExited();
        return TextView::viewportEvent(event);
    }
};

const QString note = QStringLiteral("Cats[^1] and dogs[^long]\n\n[^1]: Whiskers and <b>tails</b>.\n[^long]: Barking.\n");

// The delay is static and shared by all hovers, so it is put back when the test ends, even after a
// failed assertion. It returns to 0.5 and not to an earlier value, so guards of this kind do not
// nest.
struct RestDelay {
    explicit RestDelay(double seconds) { EditorFootnoteHover::restDelay = seconds; }
    ~RestDelay() { EditorFootnoteHover::restDelay = 0.5; }
};

} // namespace

TEST(EditorFootnoteHover, OpensAfterTheRestDelayOverAReference)
{
    HoverView view(note);
    // Resting too briefly shows nothing.
    view.hover.pointerMoved(view.over("[^1]", 2));
    // The label is known at once, before anything is shown; only the popover waits.
    EXPECT_EQ(view.hover.label(), QStringLiteral("1"));
    view.scheduler.advance(400);
    view.hover.pointerMoved(view.over("Cats"));
    view.scheduler.advance(1000);
    EXPECT_FALSE(view.hover.popover());
    EXPECT_FALSE(view.hover.label());

    // Moving within the reference keeps the delay running.
    view.hover.pointerMoved(view.over("[^1]", 0));
    view.scheduler.advance(300);
    view.hover.pointerMoved(view.over("[^1]", 3));
    // 300 + 199 is 499 ms since the reference was entered, one short of the delay. Had the move to
    // its last character restarted the delay, the next millisecond would not open the popover.
    view.scheduler.advance(199);
    EXPECT_FALSE(view.hover.popover());
    view.scheduler.advance(1);
    ASSERT_TRUE(view.hover.popover());
    EXPECT_TRUE(view.hover.popover()->isVisible());
    EXPECT_EQ(view.hover.shownWords(), QStringLiteral("Whiskers and <b>tails</b>."));
    // A QPointer turns null if the popover is deleted, so the later check accepts either deletion
    // or hiding.
    QPointer<Popover> first = view.hover.popover();
    view.hover.pointerMoved(view.over("[^1]", 1));
    EXPECT_EQ(view.hover.popover(), first) << "not reopened";

    // Straight on to another reference: the first closes at once, the second after a new rest.
    view.hover.pointerMoved(view.over("[^long]", 3));
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(view.hover.label(), QStringLiteral("long"));
    view.scheduler.advance(499);
    EXPECT_FALSE(view.hover.popover());
    view.scheduler.advance(1);
    EXPECT_EQ(view.hover.shownWords(), QStringLiteral("Barking."));
}

TEST(EditorFootnoteHover, OnlyTheReferencesGlyphsCount)
{
    HoverView view(note);
    const auto found = view.hover.reference(view.over("[^1]", 2));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->label, QStringLiteral("1"));
    EXPECT_TRUE(found->rect.contains(view.over("[^1]", 0)) && found->rect.contains(view.over("[^1]", 3)));
    // These are the characters directly before and after the reference, at 3 and 8 around 4 to 7,
    // so the rectangle may not spill over to its neighbours.
    EXPECT_FALSE(found->rect.contains(view.over("Cats", 3)) || found->rect.contains(view.over(" and")));
    // Beside the line's last reference, past its glyphs; below the text; on a definition.
    const QPointF end = view.over("[^long]", 6);
    EXPECT_FALSE(view.hover.reference(end + QPointF(40, 0)));
    EXPECT_FALSE(view.hover.reference({10, 230}));
    // The colon makes the search skip the reference, which is followed by a line break, and find
    // the definition.
    EXPECT_FALSE(view.hover.reference(view.over("[^long]:", 2)));
    EXPECT_FALSE(view.hover.reference(view.over("dogs")));

    view.hover.pointerMoved(end + QPointF(40, 0));
    view.scheduler.advance(1000);
    EXPECT_FALSE(view.hover.popover());
}

TEST(EditorFootnoteHover, EmptyAndMissingNotesShowQuietText)
{
    RestDelay immediate(0);
    struct Case {
        QString text;
        QString shown;
        bool quiet;
    };
    const Case cases[] = {
        {QStringLiteral("A[^x] b\n\n[^x]: Said <img src=\"/tmp/x.png\"> so.\n"), QStringLiteral("Said <img src=\"/tmp/x.png\"> so."), false},
        {QStringLiteral("A[^x] b\n\n[^x]:\n"), QStringLiteral("Empty note"), true},
        {QStringLiteral("A[^x] b\n"), QStringLiteral("No note for [^x] yet"), true},
    };
    for (const Case &c : cases) {
        HoverView view(c.text);
        view.hover.pointerMoved(view.over("[^x]", 2));
        ASSERT_EQ(view.hover.shownWords(), c.shown) << c.shown.toStdString();
        QLabel *label = view.label();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.shown);
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "markup in a footnote is shown, never rendered";
        // The quiet colour marks wording supplied by the editor, so it cannot be taken for the
        // note's own text.
        EXPECT_EQ(label->palette().color(QPalette::WindowText), (c.quiet ? SystemColors::secondaryLabel() : SystemColors::label()).resolved(false));
        EXPECT_EQ(label->pos(), QPoint(12, 10));
        EXPECT_LE(label->width(), 300);
        // The margins are 12 at the sides and 10 above and below: a label of 100 by 16 sits in a
        // parent of 124 by 36.
        EXPECT_EQ(label->parentWidget()->size(), label->size() + QSize(24, 20));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Footnote x"));
        EXPECT_EQ(accessible->text(QAccessible::Value), c.shown);
        // The popover's geometry is in screen coordinates, so the reference's point goes from
        // document to viewport to screen before the two are compared.
        EXPECT_GE(view.hover.popover()->geometry().top(), view.viewport()->mapToGlobal(view.viewportPoint(view.over("[^x]", 2)).toPoint()).y())
            << "below the reference";
    }
}

TEST(EditorFootnoteHover, LongWordsWrapAtThreeHundredPoints)
{
    RestDelay immediate(0);
    HoverView view(QStringLiteral("A[^w] b\n\n[^w]: ") + QStringLiteral("many words ").repeated(30) + u'\n');
    view.hover.pointerMoved(view.over("[^w]", 2));
    QLabel *label = view.label();
    ASSERT_TRUE(label);
    EXPECT_LE(label->width(), 300);
    // The 330 characters must wrap to more than three lines, which also shows that the height
    // follows the wrapped text and that nothing is cut to one line.
    EXPECT_GT(label->height(), 3 * label->fontMetrics().height());
    EXPECT_EQ(label->font(), SystemFonts::font(13).qfont());
}

TEST(EditorFootnoteHover, TypingMovingTheCaretOrLeavingCloses)
{
    RestDelay immediate(0);
    HoverView view(note);
    view.hover.pointerMoved(view.over("[^1]", 2));
    ASSERT_TRUE(view.hover.popover());
    view.insertText(QStringLiteral("x"), TextRange{0, 0});
    EXPECT_FALSE(view.hover.popover());
    EXPECT_FALSE(view.hover.shownWords());

    // The inserted letter moved the reference by one, so its position is looked up again.
    view.hover.pointerMoved(view.over("[^1]", 2));
    ASSERT_TRUE(view.hover.popover());
    view.setSelectedRange({3, 0});
    EXPECT_FALSE(view.hover.popover());

    // Through the host's own events: a move without a button, then the pointer leaves.
    QTest::mouseMove(view.viewport(), view.viewportPoint(view.over("[^long]", 2)).toPoint());
    EXPECT_EQ(view.hover.shownWords(), QStringLiteral("Barking."));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.viewport(), &leave);
    EXPECT_FALSE(view.hover.popover());
    EXPECT_FALSE(view.hover.label());
}

TEST(EditorFootnoteHover, ReduceMotionDropsTheFade)
{
    RestDelay immediate(0);
    for (bool reduce : {false, true}) {
        SystemSettings::shared().setPortal(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), reduce ? 1u : 0u));
        HoverView view(note);
        view.hover.pointerMoved(view.over("[^1]", 2));
        ASSERT_TRUE(view.hover.popover());
        // Read right after opening: with the fade the window is not yet opaque, without it the
        // opacity is 1 from the start.
        EXPECT_EQ(view.hover.popover()->windowOpacity() == 1.0, reduce) << reduce;
        QPointer<Popover> popover = view.hover.popover();
        view.hover.hide();
        EXPECT_TRUE(!popover || !popover->isVisible()) << "closes at once";
    }
    // The settings object is shared by the whole process, so the setting must not carry over into
    // later tests.
    SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
}

TEST(EditorFootnoteHover, APendingShowDiesWithItsLabel)
{
    HoverView view(note);
    view.hover.pointerMoved(view.over("[^1]", 2));
    view.hover.hide();
    EXPECT_EQ(view.scheduler.pendingCount(), 0);
    view.hover.pointerMoved(view.over("[^1]", 2));
    {
        // Without a text view the hover stays idle.
        EditorFootnoteHover orphan(nullptr, &view.scheduler);
        orphan.updateTrackingAreas();
        EXPECT_FALSE(orphan.reference({10, 10}));
        orphan.pointerMoved({10, 10});
        EXPECT_FALSE(orphan.label());
    }
    // The one pending step is the view's own: the orphan shared the scheduler but neither added a
    // step nor cancelled this one when it was destroyed.
    EXPECT_EQ(view.scheduler.pendingCount(), 1);
    view.hide();
    view.scheduler.advance(500);
    EXPECT_FALSE(view.hover.popover()) << "a hidden view shows no popover";
}
