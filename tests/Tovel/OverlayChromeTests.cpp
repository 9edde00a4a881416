/*
 * Paints overlay controls, panels and the closing ghost into images and compares single pixels
 * with the colour or opacity expected there. Small helpers supply the pieces: a style in black, a
 * label that is blank or solid, and the conversion from an opacity to an 8-bit alpha. Tests that
 * read a settled tint hold reduce motion on for their whole scope, because otherwise the value
 * would still be easing when the picture is taken. The surface tests locate the panel through
 * panelRect(), since the widget leaves room around the panel for a shadow, and then probe on, just
 * inside and just outside its border.
 */
#include "Tovel/Overlay/OverlayControlStyle.h"
#include "Tovel/Overlay/OverlayPanelBackground.h"
#include "Tovel/Overlay/OverlayPanelSurface.h"
#include "Tovel/Overlay/OverlayTransition.h"
#include "Tovel/Overlay/SearchPalette.h"

#include "TovelTestSupport.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A label that draws nothing, so that what shows is the control's own fill and outline.
QWidget *blankLabel()
{
    auto *label = new QWidget;
    label->setFixedSize(60, 24);
    return label;
}

// Black keeps the colour channels at zero, so the alpha of a painted pixel alone tells how strong
// the fill is.
OverlayControlStyle style(double rest, double lift, double stroke)
{
    return {Color(QColor(Qt::black)), OverlayControlStyle::roundedRectangle(4), rest, lift, stroke};
}

std::string shown(const QColor &color)
{
    return rgba(color).toStdString();
}

int alphaAt(QWidget &widget, QPoint point)
{
    // Paints the widget anew on every call, so the result reflects its hover and press state at
    // that moment.
    return paintedImage(widget).pixelColor(point).alpha();
}

int expectedAlpha(double opacity)
{
    // Rounds to the nearest step: 0.09 gives 22.95 and so 23, 0.25 gives 63.75 and so 64.
    return int(std::lround(opacity * 255));
}

// Paints its whole rectangle in one colour, corners included.
class Filled : public QWidget {
public:
    Filled(QColor color, QSize size) : m_color(color) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

} // namespace

TEST(OverlayControlStyle, FillFollowsRestHoverAndPressWithLiftOnTop)
{
    ScopedReduceMotion reduce(true);
    struct Case {
        double rest, lift;
        bool hover, press;
        double expected;
    };
    // A press gives 0.13 and replaces the 0.09 of a hover instead of adding to it, while the lift
    // is added to whatever results. Hover and press with a lift of 0.05 therefore give 0.13 + 0.05
    // = 0.18, not 0.27.
    for (const Case &c : {
             Case{0, 0, false, false, 0},
             Case{0, 0, true, false, 0.09},
             Case{0, 0, false, true, 0.13},
             Case{0, 0, true, true, 0.13},
             Case{0, 0.05, false, false, 0.05},
             Case{0.2, 0.05, false, false, 0.25},
             Case{0, 0.05, true, false, 0.14},
             Case{0, 0.05, true, true, 0.18},
         }) {
        SCOPED_TRACE(testing::Message() << "rest " << c.rest << " lift " << c.lift << " hover " << c.hover << " press " << c.press);
        OverlayControlStyle::StyledLabel button(style(c.rest, c.lift, 0), blankLabel());
        button.resize(button.sizeHint());
        button.show();
        if (c.hover)
            enter(&button);
        if (c.press)
            QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 12));
        // One step of slack allows for rounding when the opacity is stored in 8 bits.
        EXPECT_NEAR(alphaAt(button, QPoint(30, 12)), expectedAlpha(c.expected), 1);
        // No outline: the edge shows the fill and nothing more.
        EXPECT_NEAR(alphaAt(button, QPoint(30, 0)), expectedAlpha(c.expected), 1);
        // Ends the press while the button still exists, so no case leaves a mouse button held for
        // the next.
        if (c.press)
            QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 12));
    }
}

TEST(OverlayControlStyle, AnOutlineIsDrawnOverTheLabelOnlyWithAStroke)
{
    ScopedReduceMotion reduce(true);
    // A label that paints itself opaque white: the outline still shows over it.
    OverlayControlStyle::StyledLabel button(style(0, 0, 0.5), new Filled(Qt::white, QSize(60, 24)));
    button.resize(button.sizeHint());
    const QColor edge = paintedImage(button).pixelColor(30, 0);
    // The label covers everything with red 255, so a value under 250 can come only from something
    // painted after it. The limit is loose because just the presence of the outline matters here,
    // not its exact strength.
    EXPECT_LT(edge.red(), 250) << shown(edge);
    // With rest and lift both 0 the middle gets no tint, so the label's white must come through
    // unchanged.
    EXPECT_EQ(paintedImage(button).pixelColor(30, 12), QColor(Qt::white));
}

TEST(OverlayControlStyle, TintEasesUnlessReduceMotionIsOn)
{
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        ScopedReduceMotion setting(reduce);
        OverlayControlStyle::StyledLabel button(style(0, 0, 0), blankLabel());
        button.resize(button.sizeHint());
        enter(&button);
        // With reduce motion the full tint is there as soon as the pointer enters. Without it the
        // animation has just begun, so the opacity read in the same instant must still be below
        // its target.
        if (reduce)
            EXPECT_DOUBLE_EQ(button.currentOpacity(), 0.09);
        else
            EXPECT_LT(button.currentOpacity(), 0.09);
        // Comparing with == is deliberate: the easing has to end exactly on 0.09, and on 0 after
        // leaving, not merely close to them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return button.currentOpacity() == 0.09; }, 2000));
        leave(&button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return button.currentOpacity() == 0; }, 2000));
    }
}

TEST(OverlayControlHover, TintsBehindTheViewUnderThePointer)
{
    ScopedReduceMotion reduce(true);
    QWidget view;
    view.resize(80, 30);
    new OverlayControlHover(&view, Color(QColor(Qt::black)), 6);
    EXPECT_EQ(alphaAt(view, QPoint(40, 15)), 0);
    enter(&view);
    EXPECT_NEAR(alphaAt(view, QPoint(40, 15)), expectedAlpha(0.09), 1);
    // The corner lies outside the rounded shape.
    EXPECT_EQ(alphaAt(view, QPoint(0, 0)), 0);
    leave(&view);
    EXPECT_EQ(alphaAt(view, QPoint(40, 15)), 0);
}

TEST(OverlayPanelSurface, BorderAndShadowFollowTheAppearance)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set up before the palette and the surface, so that the expected and the painted colours
        // are resolved under the same appearance.
        Color::DrawingAppearance drawing(dark);
        const SearchPalette palette(SearchPalette::tokens(dark));
        auto *content = new QWidget;
        content->setFixedSize(200, 120);
        OverlayPanelSurface surface(content, 16);
        surface.resize(surface.sizeHint());
        const QImage image = paintedImage(surface);
        const QRect panel = surface.panelRect();
        // Fatal on failure, because every pixel position below is derived from this rectangle.
        ASSERT_EQ(panel.size(), QSize(200, 120));
        const int midY = panel.center().y();

        const QColor surfaceColor = palette.surface.color();
        const QColor edgeColor = palette.edge.color();
        EXPECT_TRUE(near(image.pixelColor(panel.center()), surfaceColor)) << shown(image.pixelColor(panel.center()));
        const QColor leftEdge = image.pixelColor(panel.left(), midY);
        if (dark) {
            // A whole point of edge colour.
            EXPECT_TRUE(near(leftEdge, edgeColor)) << shown(leftEdge);
        } else {
            // Half a point: half edge, half surface.
            const QColor half = QColor::fromRgbF((edgeColor.redF() + surfaceColor.redF()) / 2,
                                                 (edgeColor.greenF() + surfaceColor.greenF()) / 2,
                                                 (edgeColor.blueF() + surfaceColor.blueF()) / 2);
            EXPECT_TRUE(near(leftEdge, half, 4)) << shown(leftEdge) << " vs " << shown(half);
        }
        // One pixel further in must already be plain surface, which keeps the border from growing
        // wider than a point.
        EXPECT_TRUE(near(image.pixelColor(panel.left() + 1, midY), surfaceColor));
        OverlayPanelBackground background;
        background.resize(10, 10);
        EXPECT_TRUE(near(paintedImage(background).pixelColor(5, 5), surfaceColor));

        // The three probes sit 3 pixels outside the panel, each halfway along its side and so
        // clear of the rounded corners.
        const int below = image.pixelColor(panel.center().x(), panel.bottom() + 3).alpha();
        const int above = image.pixelColor(panel.center().x(), panel.top() - 3).alpha();
        const int beside = image.pixelColor(panel.left() - 3, midY).alpha();
        if (dark) {
            // Alphas are never negative, so a sum of 0 proves that all three are 0.
            EXPECT_EQ(below + above + beside, 0);
        } else {
            // Black at 0.24 at most, falling 16 points below the panel.
            EXPECT_GT(below, 30);
            // 0.24 * 255 is 61.2, so the limit is 61 plus one step for rounding.
            EXPECT_LE(below, expectedAlpha(0.24) + 1);
            // The downward offset moves the shadow away from the top edge, so less than half the
            // strength found below may show above.
            EXPECT_LT(above, below / 2);
            EXPECT_GT(beside, 0);
            EXPECT_EQ(image.pixelColor(panel.center().x(), panel.bottom() + 3).red(), 0);
            // QRect::bottom() is the last row inside the panel, hence the extra 1 when counting
            // the rows left beneath it: 30 + 16 = 46.
            EXPECT_EQ(surface.height() - panel.bottom() - 1, 46); // room for radius 30, 16 down
        }
    }
}

TEST(OverlayPanelSurface, ContentNeverDrawsOutsideTheRoundedCorners)
{
    OverlayPanelSurface surface(new Filled(Qt::red, QSize(200, 120)), 16);
    surface.resize(surface.sizeHint());
    const QImage image = paintedImage(surface);
    const QRect panel = surface.panelRect();
    const QColor red(Qt::red);
    EXPECT_EQ(image.pixelColor(panel.center()), red);
    // The rounding's centre is 16 points in on both axes. A point 2 in on both is 14 away each
    // way, about 19.8 in a straight line, which is more than the radius of 16.
    for (const QPoint corner : {panel.topLeft(), panel.topRight(), panel.bottomLeft(), panel.bottomRight()}) {
        // Two points in from each corner lies outside a 16-point rounding.
        const QPoint in(corner.x() + (corner.x() == panel.left() ? 2 : -2), corner.y() + (corner.y() == panel.top() ? 2 : -2));
        EXPECT_NE(image.pixelColor(in), red) << in.x() << "," << in.y();
    }
    // The middle of each side is the content's, up to the border.
    EXPECT_EQ(image.pixelColor(panel.center().x(), panel.top() + 2), red);
}

// A panel closed while still coming in leaves as it looks at rest: the picture its fade starts
// from is neither the entry's half-faded, shrunken frame nor empty, whether the entry is running
// (its last frame drawn) or over.
TEST(OverlayGhost, PicturesThePanelAtRestWhetherItsEntryRunsOrIsOver)
{
    for (const bool entering : {true, false}) {
        SCOPED_TRACE(entering ? "entering" : "at rest");
        QWidget window;
        window.resize(200, 120);
        auto *panel = new Filled(Qt::red, QSize(100, 60));
        panel->setParent(&window);
        panel->move(20, 10);
        if (entering) {
            // Puts the panel in the middle of an entry, at opacity 0.4 and scale 0.9, without
            // running an animation.
            auto *effect = new OverlayTransitionEffect(panel);
            panel->setGraphicsEffect(effect);
            effect->setState(0.4, 0.9, 0);
            paintedImage(window); // a frame of the entry
        }
        OverlayGhost ghost(panel, &window);
        // The ghost must take the panel's full geometry, not the smaller area the effect draws it
        // in.
        EXPECT_EQ(ghost.geometry(), panel->geometry());
        const QImage picture = paintedImage(ghost);
        // The outer points lie near opposite corners of the 100 by 60 panel. A frame at scale 0.9
        // is 90 wide and could not cover both x 1 and x 98, and a faded one would already differ
        // in the middle.
        for (const QPoint point : {QPoint(1, 1), QPoint(50, 30), QPoint(98, 58)})
            EXPECT_EQ(shown(picture.pixelColor(point)), shown(Qt::red)) << point.x() << "," << point.y();
    }
}
