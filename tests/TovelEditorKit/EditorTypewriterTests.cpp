/*
 * Checks how EditorTypewriter keeps the caret's line in the middle of a TextView that is really
 * shown. Each test prepares the view, calls centre, and compares the scroll bars, the text inset
 * or the running animation with values worked out from the layout. Since centre may change the
 * inset, and the inset shifts the text, expected positions are computed after the call. The
 * settings portal and glideDuration are shared by the whole process, so the fixture sets both
 * before and after each test.
 */
#include "Shared/Themes/SystemSettings.h"
#include "Themes/FakeSettingsPortal.h"
#include "TovelEditorKit/EditorTypewriter.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <cmath>

#include <gtest/gtest.h>

namespace {

QString lines(int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << QStringLiteral("Line %1").arg(i);
    return result.join(u'\n');
}

struct TypewriterTest : ::testing::Test {
    TextView view;
    EditorTypewriter typewriter;

    void SetUp() override
    {
        SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
        EditorTypewriter::glideDuration = 0.15;
        view.layoutManager()->setDefaultFont(Font::systemFont(16));
        // Without a frame or a horizontal scroll bar the viewport is as high as the view, and the
        // expected insets below depend on exactly 600.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setTextContainerInset({5, 8});
        view.setString(lines(80));
        resizeTo(600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.viewport()->height(), 600);
    }
    void TearDown() override
    {
        EditorTypewriter::glideDuration = 0.15;
        SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
    }
    void resizeTo(int height) { view.resize(400, height); }
    int scroll() const { return view.verticalScrollBar()->value(); }
    qsizetype lineStart(int line) const { return view.string().indexOf(QStringLiteral("Line %1\n").arg(line)); }
    // Where the caret line's middle lands when centred.
    int centredScroll()
    {
        // The line's rectangle is in container coordinates, so the container's origin is added to
        // get its place in the document. The result isn't clamped and goes negative for lines near
        // the top.
        const qreal mid = EditorTypewriter::caretLineRect(view).center().y() + view.textContainerOrigin().y();
        return int(std::round(mid - view.viewport()->height() / 2.0));
    }
    // Glides are children of the view, so an empty list means that none is running or left behind.
    QList<QVariantAnimation *> glides() const { return view.findChildren<QVariantAnimation *>(); }
};

TEST_F(TypewriterTest, TheInsetLetsTheEndsReachTheMiddleOnlyWhenAskedAndWorthIt)
{
    // With the last argument false the inset stays at the minimum of 8. Left out, the inset rises
    // to 260, which is 40 less than half of the 600 high viewport.
    typewriter.centre(view, 8, false, false);
    EXPECT_EQ(view.textContainerInset(), QSizeF(5, 8));
    typewriter.centre(view, 8, false);
    EXPECT_EQ(view.textContainerInset(), QSizeF(5, 260));

    // Within a point of the computed inset nothing is set.
    view.setTextContainerInset({5, 259.5});
    typewriter.centre(view, 8, false);
    EXPECT_EQ(view.textContainerInset(), QSizeF(5, 259.5));

    // A view only 60 high has no use for a raised inset, so centre takes the 259.5 from above back
    // to 8.
    resizeTo(60);
    QApplication::processEvents();
    ASSERT_EQ(view.viewport()->height(), 60);
    typewriter.centre(view, 8, false);
    EXPECT_EQ(view.textContainerInset(), QSizeF(5, 8));

    // Leaving typewriter mode brings a raised inset back to the minimum, and only that.
    for (const auto &[inset, expected] : {std::pair{260.0, 8.0}, {8.0, 8.0}, {5.0, 5.0}}) {
        view.setTextContainerInset({5, inset});
        EditorTypewriter::reset(view, 8);
        EXPECT_EQ(view.textContainerInset(), QSizeF(5, expected));
    }
}

TEST_F(TypewriterTest, CentresTheCaretLineAndScrollsToTheTopForTheFirstLines)
{
    view.setSelectedRange({lineStart(40) + 2, 0});
    typewriter.centre(view, 8, false);
    const int expected = centredScroll();
    EXPECT_GT(expected, 0);
    EXPECT_EQ(scroll(), expected);
    // The caret line's middle is the view's middle.
    const QRectF line = EditorTypewriter::caretLineRect(view).translated(view.textContainerOrigin());
    EXPECT_NEAR(line.center().y() - scroll(), 300, 0.5);

    view.setSelectedRange({lineStart(1), 0});
    typewriter.centre(view, 8, false, false);
    EXPECT_LT(centredScroll(), 0);
    EXPECT_EQ(scroll(), 0);
}

TEST_F(TypewriterTest, TheLastEmptyLineAndAnEmptyTextCentreTheExtraFragment)
{
    view.setString(lines(80) + u'\n');
    // After the final line break the caret has no glyph to stand on, so its line is the layout
    // manager's extra fragment.
    view.setSelectedRange({view.string().size(), 0});
    LayoutManager *manager = view.layoutManager();
    const QRectF extra = EditorTypewriter::caretLineRect(view);
    EXPECT_EQ(extra, manager->extraLineFragmentRect());
    EXPECT_GT(extra.top(), manager->lineFragmentRectForGlyph(manager->numberOfGlyphs() - 1).top());
    typewriter.centre(view, 8, false);
    // The space under the last line lets it come up close to the middle, not onto it.
    EXPECT_EQ(scroll(), view.verticalScrollBar()->maximum());
    EXPECT_GT(scroll(), centredScroll() - 40);

    // Without a final line break the caret at the end is on the last glyph's line.
    view.setString(QStringLiteral("ab"));
    view.setSelectedRange({2, 0});
    EXPECT_EQ(EditorTypewriter::caretLineRect(view), manager->lineFragmentRectForGlyph(1));

    view.setString(QString());
    EXPECT_EQ(EditorTypewriter::caretLineRect(view), manager->extraLineFragmentRect());
    typewriter.centre(view, 8, false);
    EXPECT_EQ(scroll(), 0);
}

TEST_F(TypewriterTest, CentringResetsTheHorizontalOffset)
{
    // A container 2000 wide in a view 400 wide gives the horizontal scroll bar a range to move in.
    view.textContainer()->setWidthTracksTextView(false);
    view.textContainer()->setSize({2000, view.textContainer()->size().height()});
    view.setString(QString(300, u'w') + u'\n' + lines(80));
    view.setTextContainerInset(view.textContainerInset());
    view.horizontalScrollBar()->setValue(120);
    // A scroll bar clamps to its range, so without this check a missing range would leave 0 and
    // the test would pass for nothing.
    ASSERT_EQ(view.horizontalScrollBar()->value(), 120);
    view.setSelectedRange({lineStart(40), 0});
    typewriter.centre(view, 8, false);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

TEST_F(TypewriterTest, RepeatedCallsForOneLineRunOneGlide)
{
    view.setSelectedRange({lineStart(50), 0});
    typewriter.centre(view, 8, true);
    const int target = centredScroll();
    ASSERT_EQ(glides().size(), 1);
    QVariantAnimation *glide = glides().first();
    EXPECT_EQ(typewriter.glideTarget(), QPointF(0, target));
    EXPECT_LT(scroll(), target);

    view.setSelectedRange({lineStart(50) + 3, 0});
    typewriter.centre(view, 8, true);
    ASSERT_EQ(glides().size(), 1);
    EXPECT_EQ(glides().first(), glide);
    EXPECT_EQ(glide->easingCurve().type(), QEasingCurve::BezierSpline);
    // Qt counts in milliseconds, so the 0.15 seconds of glideDuration become 150.
    EXPECT_EQ(glide->duration(), 150);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !typewriter.glideTarget(); }, 3000));
    EXPECT_EQ(scroll(), target);
}

TEST_F(TypewriterTest, WithReducedMotionOrNoGlideEveryCallScrollsAtOnce)
{
    for (const bool reduce : {true, false}) {
        SCOPED_TRACE(reduce);
        view.verticalScrollBar()->setValue(0);
        if (reduce)
            SystemSettings::shared().setPortal(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 1u));
        else
            EditorTypewriter::glideDuration = 0;
        for (const int line : {30, 60}) {
            view.setSelectedRange({lineStart(line), 0});
            typewriter.centre(view, 8, true);
            EXPECT_EQ(scroll(), centredScroll());
            EXPECT_FALSE(typewriter.glideTarget().has_value());
            EXPECT_TRUE(glides().isEmpty());
        }
        // Puts normal motion back, so that the second pass tests the zero duration alone.
        SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
    }
}

} // namespace
