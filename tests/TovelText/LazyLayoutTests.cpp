/*
 * Exercises text layout that is done on demand for the part asked about and in idle slices for the
 * rest, and checks it against layout that has been finished in full. Background work goes to a
 * ManualScheduler that the tests run themselves, so a test can look at the state while heights are
 * still estimates. One fixture drives a storage, manager and container directly; the other drives
 * a whole TextView, where scrolling, typing and resizing must not move what is on screen. The
 * usual path is to set the text, query or edit it, check, run the idle slices and check again.
 * Both fixtures hand over the scheduler before the text, since the text is what gives layout its
 * work.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Scheduler.h"
#include "common/TestEnvironment.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Paragraphs of different lengths, so that wrapping makes heights differ from any estimate.
QString longNote(int paragraphs)
{
    QString note;
    for (int i = 0; i < paragraphs; ++i) {
        // Paragraphs 0, 3, 6 and so on are the long ones, about 105 characters each; the two
        // between them are about 10. Each ends in a newline, so the note does too.
        if (i % 3 == 0)
            note += QStringLiteral("Paragraph %1 runs on long enough to wrap over more than one line at this width, "
                                   "and then some more words.\n")
                        .arg(i);
        else
            note += QStringLiteral("Short %1\n").arg(i);
    }
    return note;
}

// The order of the members matters: the scheduler is built from the clock, and the manager is
// given the scheduler's address. As members are destroyed in reverse, the manager goes before the
// scheduler and the scheduler before the clock.
struct LazyStack {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    TextStorage storage;
    LayoutManager manager;
    TextContainer container{QSizeF(300, TextContainer::unboundedHeight)};
    Font font{TestEnvironment::loadDejaVuSans(), 15};

    explicit LazyStack(const QString &text)
    {
        manager.setScheduler(&scheduler);
        manager.addTextContainer(&container);
        manager.setDefaultFont(font);
        storage.addLayoutManager(&manager);
        // The text goes in last, as an edit of an empty storage, when the manager already has its
        // scheduler, container and font. An empty text is allowed; a test can then insert its own
        // with other attributes.
        storage.replaceCharacters({0, 0}, text, {{TextAttribute::font, font}});
    }
    // Lets background layout run until nothing is left.
    void runIdle()
    {
        // The limit on rounds ends the loop even if work keeps being posted. A test then fails on
        // its next check instead of hanging.
        for (int i = 0; i < 10000 && scheduler.pendingCount() > 0; ++i)
            scheduler.runDue();
    }
};

TEST(LazyLayout, QueriesLayOutNearbyAndIdleSlicesFinishTheRestExactly)
{
    const QString text = longNote(3000);
    LazyStack lazy(text);
    LazyStack reference(text);
    // The reference holds the same text but is laid out in full at the start, so its answers are
    // the exact ones to compare with.
    reference.manager.ensureLayoutForTextContainer(&reference.container);

    // The top is exact without laying out the whole note.
    EXPECT_EQ(lazy.manager.lineFragmentRectForGlyph(10), reference.manager.lineFragmentRectForGlyph(10));
    EXPECT_FALSE(lazy.manager.hasLaidOutAll());
    EXPECT_GT(lazy.manager.usedRectForTextContainer(&lazy.container).height(), 0) << "estimated";

    // A range far down is exact once asked for.
    const qsizetype far = text.size() - 20;
    // The position is 20 from the end. The last two paragraphs, "Short 2998" and "Short 2999",
    // take 11 characters each with their newlines, so it falls on the third character of "Short
    // 2998".
    lazy.manager.ensureLayoutForCharacterRange({far, 1});
    EXPECT_EQ(lazy.manager.lineFragmentRectForGlyph(far), reference.manager.lineFragmentRectForGlyph(far));

    // An edit in the middle invalidates locally; idle slices make every height exact again.
    const qsizetype middle = text.size() / 2;
    lazy.storage.replaceCharacters({middle, 0}, QStringLiteral("inserted words "));
    reference.storage.replaceCharacters({middle, 0}, QStringLiteral("inserted words "));
    lazy.runIdle();
    EXPECT_TRUE(lazy.manager.hasLaidOutAll());
    // The reference was edited as well, so it is brought up to date before its heights are read
    // again.
    reference.manager.ensureLayoutForTextContainer(&reference.container);
    EXPECT_EQ(lazy.manager.usedRectForTextContainer(&lazy.container), reference.manager.usedRectForTextContainer(&reference.container));
    // The insertion put 15 characters before far, which is not adjusted. It now names what stood
    // 15 characters earlier, near the end of long paragraph 2997. The comparison still holds
    // because both stacks contain the same text.
    for (qsizetype at : {qsizetype(0), middle, far})
        EXPECT_EQ(lazy.manager.insertionPointRect(at), reference.manager.insertionPointRect(at)) << at;
}

TEST(LazyLayout, EvictedParagraphsAreLaidOutAgainTheSame)
{
    const QString text = longNote(2000);
    LazyStack stack(text);
    // These answers are taken near the top before the walk, so that they can be asked for again
    // once other paragraphs have passed through the cache.
    const QRectF first = stack.manager.boundingRectForGlyphRange({3, 8}, &stack.container);
    const qsizetype hit = stack.manager.insertionIndexForPoint({60, 5}, &stack.container);
    // Walking the whole note uses far more paragraphs than the cache keeps.
    stack.manager.ensureLayoutForTextContainer(&stack.container);
    // A step of 37 is shorter than a long paragraph, so each of the 667 long ones is visited at
    // least twice, while some short ones are skipped.
    for (qsizetype at = 0; at < text.size(); at += 37)
        stack.manager.locationForGlyph(at);
    EXPECT_EQ(stack.manager.boundingRectForGlyphRange({3, 8}, &stack.container), first);
    EXPECT_EQ(stack.manager.insertionIndexForPoint({60, 5}, &stack.container), hit);
}

TEST(LazyLayout, WidthChangeKeepsHeightsAsEstimatesAndRelaysOutLazily)
{
    const QString text = longNote(3000);
    LazyStack stack(text);
    stack.manager.ensureLayoutForTextContainer(&stack.container);
    const qreal before = stack.manager.usedRectForTextContainer(&stack.container).height();
    // Only the width changes, from 300 to 200. The text is not touched, so what follows is due to
    // the container alone.
    stack.container.setSize({200, TextContainer::unboundedHeight});
    EXPECT_FALSE(stack.manager.hasLaidOutAll());
    // Until laid out again the old heights stand in: nothing jumps to zero.
    EXPECT_GT(stack.manager.usedRectForTextContainer(&stack.container).height(), before * 0.9);
    stack.runIdle();
    EXPECT_TRUE(stack.manager.hasLaidOutAll());
    EXPECT_GT(stack.manager.usedRectForTextContainer(&stack.container).height(), before) << "narrower wraps more";
}

// The view supplies its own layout manager, storage and container. It is declared after the
// scheduler so that it is destroyed first, while the scheduler its manager points to still exists.
struct LazyView {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    TextView view;
    Font font{TestEnvironment::loadDejaVuSans(), 15};

    explicit LazyView(const QString &text)
    {
        view.layoutManager()->setScheduler(&scheduler);
        view.layoutManager()->setDefaultFont(font);
        view.setTypingAttributes({{TextAttribute::font, font}});
        view.setCaretBlinks(false);
        view.resize(300, 200);
        view.show();
        // The view already has its size and is shown when the text arrives. The test of estimated
        // heights needs the opposite order too, so it builds its view by hand.
        view.setString(text);
        QCoreApplication::processEvents();
    }
    void runIdle()
    {
        for (int i = 0; i < 10000 && scheduler.pendingCount() > 0; ++i)
            scheduler.runDue();
        // Finished layout can leave Qt events waiting, so they are delivered before a test reads
        // scroll positions.
        QCoreApplication::processEvents();
    }
    // The first character of the first line on screen.
    qsizetype firstVisibleCharacter()
    {
        // The point is one pixel inside the viewport. It is turned into document coordinates and
        // then, less the container's origin, into the container's own, which the layout manager
        // expects.
        const QPointF top = view.documentPoint({1, 1}) - view.textContainerOrigin();
        // The glyph index is returned as a character index; the tests here use one number for
        // both.
        return view.layoutManager()->glyphRangeForBoundingRect(QRectF(top, QSizeF(1, 1)), view.textContainer()).location;
    }
};

TEST(LazyLayoutView, ScrollingToTheEndOfANoteNotLaidOutLandsOnItsLastLine)
{
    const QString text = longNote(3000) + QStringLiteral("the last line");
    LazyView v(text);
    // Without this the jump would not have to cross unfinished layout, and the checks below would
    // show nothing about it.
    ASSERT_FALSE(v.view.layoutManager()->hasLaidOutAll());
    QTest::keyClick(&v.view, Qt::Key_End, Qt::ControlModifier);
    // The index is one past the last character, since this text has no newline after its last
    // line.
    const QRectF caret = v.view.caretRectForInsertionPoint(text.size(), SelectionAffinity::downstream);
    EXPECT_TRUE(v.view.visibleDocumentRect().contains(caret));
    EXPECT_EQ(v.view.verticalScrollBar()->value(), v.view.verticalScrollBar()->maximum());
    // Finishing layout in the background changes nothing on screen.
    const int value = v.view.verticalScrollBar()->value();
    v.runIdle();
    EXPECT_EQ(v.view.verticalScrollBar()->value(), value);
}

// Counts the paragraphs laid out.
struct CountingDelegate : LayoutManagerDelegate {
    int paragraphs = 0;
    bool shouldGenerateGlyphs(LayoutManager &, QList<GlyphProperties> &, TextRange) override
    {
        // A paragraph laid out twice counts twice, so the number measures work done and not
        // distinct paragraphs.
        ++paragraphs;
        return false;
    }
};

TEST(LazyLayoutView, TypingOnScreenLeavesTheTextAboveToIdleSlicesAndStaysInPlace)
{
    LazyView v(longNote(3000));
    CountingDelegate counter;
    v.view.layoutManager()->setDelegate(&counter);
    v.view.verticalScrollBar()->setValue(v.view.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    ASSERT_FALSE(v.view.layoutManager()->hasLaidOutAll());
    const qsizetype top = v.firstVisibleCharacter();
    const qsizetype at = v.view.characterIndexForInsertionAtPoint(v.view.documentPoint({40, 100}));
    v.view.setSelectedRange({at, 0});
    // Scrolling and placing the caret may have laid out paragraphs too. Resetting here leaves only
    // the cost of the five keys.
    counter.paragraphs = 0;
    QTest::keyClicks(&v.view, QStringLiteral("typed"));
    EXPECT_EQ(v.view.string().mid(at, 5), QStringLiteral("typed"));
    EXPECT_LT(counter.paragraphs, 100) << "the text above the caret was laid out at once";
    // The keys go in at a point 100 down the viewport, below the top line, so the five new
    // characters do not shift the index of the first visible one.
    EXPECT_EQ(v.firstVisibleCharacter(), top);
    const QRectF caret = v.view.caretRectForInsertionPoint(at + 5, SelectionAffinity::downstream);
    EXPECT_TRUE(v.view.visibleDocumentRect().contains(caret.center()));
    // The position is kept in viewport coordinates, which take in the scroll offset. It stays the
    // same only if scrolling makes up for each change of height above.
    const QPointF onScreen = v.view.viewportPoint(caret.topLeft());

    v.runIdle();
    // The counter is declared after the view and so is destroyed before it; it has to be detached
    // first.
    v.view.layoutManager()->setDelegate(nullptr);
    EXPECT_EQ(v.firstVisibleCharacter(), top);
    const QPointF settled = v.view.viewportPoint(v.view.caretRectForInsertionPoint(at + 5, SelectionAffinity::downstream).topLeft());
    EXPECT_EQ(settled.x(), onScreen.x());
    // Scroll bar values are whole numbers while line heights need not be, so the vertical position
    // may differ by up to 1. Nothing similar affects the horizontal one.
    EXPECT_NEAR(settled.y(), onScreen.y(), 1);
}

TEST(LazyLayoutView, FirstVisibleLineStaysInPlaceWhenEstimatesAreReplacedOrTheWidthChanges)
{
    LazyView v(longNote(3000));
    // Far down on estimates: the lines above are not laid out.
    v.view.verticalScrollBar()->setValue(v.view.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    const qsizetype anchor = v.firstVisibleCharacter();
    // At the very top there would be no lines above whose heights could change.
    ASSERT_GT(anchor, 0);
    v.runIdle();
    EXPECT_EQ(v.firstVisibleCharacter(), anchor) << "estimates replaced above";

    v.view.resize(290, 200);
    QCoreApplication::processEvents();
    const qsizetype afterResize = v.firstVisibleCharacter();
    const QString text = v.view.string();
    // The same line (or the start of the paragraph it was rewrapped into) is still on top.
    EXPECT_LE(afterResize, anchor);
    // Equal positions of the preceding newline mean the same paragraph. The search starts one
    // before the index so that a paragraph's first character finds the newline just ahead of it:
    // in "Short 1\nShort 2", both 8 and 10 give 7.
    EXPECT_EQ(text.lastIndexOf(u'\n', afterResize - 1), text.lastIndexOf(u'\n', anchor - 1));
    v.runIdle();
    EXPECT_EQ(v.firstVisibleCharacter(), afterResize);
}

// The document height a view shows before layout finishes is an estimate; on a long note it stays
// close to the laid-out height whether the text came before the view had a width or after.
TEST(LazyLayoutView, EstimatedHeightOfALongNoteIsCloseToItsLaidOutHeight)
{
    QString text;
    // The longest item, number 99999, takes 38 characters with its newline, so 40 for each is
    // enough to avoid growing the string.
    text.reserve(100000 * 40);
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("- item %1 with a few words of text\n").arg(i);

    for (const bool textFirst : {true, false}) {
        SCOPED_TRACE(textFirst ? "text set before the view is shown" : "text set in a shown view");
        VirtualClock clock;
        ManualScheduler scheduler{clock};
        TextView view;
        const Font font{TestEnvironment::loadDejaVuSans(), 15};
        view.layoutManager()->setScheduler(&scheduler);
        view.layoutManager()->setDefaultFont(font);
        view.setTypingAttributes({{TextAttribute::font, font}});
        view.setCaretBlinks(false);
        if (textFirst)
            view.setString(text);
        view.resize(700, 500);
        view.show();
        if (!textFirst)
            view.setString(text);
        QCoreApplication::processEvents();
        LayoutManager &manager = *view.layoutManager();
        ASSERT_FALSE(manager.hasLaidOutAll());
        // The estimate has to be read before the next call, which replaces it with the exact
        // height.
        const qreal estimated = manager.usedRectForTextContainer(view.textContainer()).height();
        manager.ensureLayoutForTextContainer(view.textContainer());
        const qreal laidOut = manager.usedRectForTextContainer(view.textContainer()).height();
        // This rules out a laid-out height that is itself far too small, which would make the
        // ratio below meaningless.
        EXPECT_GT(laidOut, 100000 * 10.0) << "one line per item";
        EXPECT_LT(estimated, laidOut * 1.5);
        EXPECT_GT(estimated, laidOut / 1.5);
    }
}

TEST(LazyLayoutView, SelectionIsPaintedOverTextBackgroundsAndOnlyWhereDirty)
{
    LazyView v(QStringLiteral("code span here\nplain\n"));
    // The range covers "code span here", 14 characters, and so the whole first line without its
    // newline.
    v.view.textStorage()->addAttribute(TextAttribute::backgroundColor, Color(QColor(0, 200, 0)), {0, 14});
    v.view.setSelectedTextBackgroundColor(QColor(0, 0, 255));
    v.view.selectAll();
    const QRectF box = v.view.firstRectForCharacterRange({2, 3});
    const QImage image = v.view.viewport()->grab().toImage();
    // The sample is taken 1 above the bottom edge of the box around "de ". Those letters have no
    // descenders, so the pixel shows the fill and not the ink. With the green on top its blue
    // would be 0.
    const QColor pixel = image.pixelColor(v.view.viewportPoint(box.center() + QPointF(0, box.height() / 2 - 1)).toPoint());
    EXPECT_EQ(pixel.blue(), 255) << "the selection is not under the code fill";
    EXPECT_LT(pixel.green(), 100);
}

} // namespace

// A line of tens of thousands of characters is laid out in pieces, so that a key typed into it
// lays out one piece again, not the whole line. On screen the pieces read as one wrapped
// paragraph: no space between them, the first line's indent only on the first, every character
// shown once; so they do after typing into a piece and after a paste that makes it outgrow its
// length.
TEST(LazyLayout, ALongLineIsLaidOutInPiecesThatReadAsOneParagraph)
{
    QString line;
    // The phrase has 26 characters, so the loop stops after 2308 copies, at 60,008.
    while (line.size() < 60'000)
        line += QStringLiteral("words of a very long line ");
    LazyStack stack{QString()};
    ParagraphStyle style;
    style.paragraphSpacingBefore = 11;
    style.paragraphSpacing = 13;
    style.firstLineHeadIndent = 40;
    style.headIndent = 4;
    const TextAttributes attributes{{TextAttribute::font, stack.font}, {TextAttribute::paragraphStyle, style}};
    stack.storage.replaceCharacters({0, 0}, QStringLiteral("Before\n") + line + QStringLiteral("\nAfter\n"), attributes);
    // "Before" and its newline take 7 characters. The edits below all fall inside the line, so its
    // start stays put.
    const qsizetype lineStart = 7;
    const qreal padding = stack.container.lineFragmentPadding();

    // A failed ASSERT returns from this lambda only, so the later edits and their checks still
    // run.
    const auto expectOneParagraph = [&](const char *when) {
        SCOPED_TRACE(when);
        // The end is looked up on each call because the edits move it. It is the index of the
        // line's own newline, which the loop includes.
        const qsizetype lineEnd = stack.storage.string().indexOf(QStringLiteral("\nAfter"));
        stack.manager.ensureLayoutForTextContainer(&stack.container);
        qsizetype at = lineStart;
        std::vector<QRectF> rects;
        while (at <= lineEnd) {
            TextRange glyphs;
            const QRectF rect = stack.manager.lineFragmentRectForGlyph(at, &glyphs);
            ASSERT_EQ(glyphs.location, at) << "a character shown twice or left out before " << at;
            ASSERT_GT(glyphs.length, 0) << at;
            const qreal x = stack.manager.insertionPointRect(at).x();
            if (rects.empty())
                EXPECT_DOUBLE_EQ(x, 40 + padding);
            else
                ASSERT_DOUBLE_EQ(x, 4 + padding) << "line " << rects.size() << " is indented as a first line";
            rects.push_back(rect);
            // Going on from the end of each fragment, and requiring the next to start exactly
            // there, catches both gaps and repeats; the check on length ensures that the loop
            // advances.
            at = glyphs.end();
        }
        ASSERT_GT(rects.size(), 100u) << "the line wraps over many lines";
        EXPECT_EQ(at, lineEnd + 1) << "the last line ends with the line's terminator";
        // The space before the line goes above its first line, the space after it below its last,
        // and none between.
        const qreal plain = rects[1].height();
        EXPECT_DOUBLE_EQ(rects.front().height(), plain + 11);
        EXPECT_DOUBLE_EQ(rects.back().height(), plain + 13);
        for (size_t k = 1; k < rects.size(); ++k) {
            ASSERT_DOUBLE_EQ(rects[k].top(), rects[k - 1].bottom()) << "a gap or an overlap before line " << k;
            // The last line is left out here because it carries the 13 of space after the
            // paragraph.
            if (k + 1 < rects.size())
                ASSERT_DOUBLE_EQ(rects[k].height(), plain) << "space between the pieces at line " << k;
        }
    };
    expectOneParagraph("opened");
    // Half of 60,008 is 30,004, exactly 1154 phrases, so the new word lands between two phrases.
    // Passing the same attributes keeps the paragraph style uniform.
    stack.storage.replaceCharacters({lineStart + line.size() / 2, 0}, QStringLiteral("typed "), attributes);
    expectOneParagraph("a word typed into its middle");
    stack.storage.replaceCharacters({lineStart + 100, 0}, line.left(12'000), attributes);
    expectOneParagraph("a paste larger than two pieces");
}
