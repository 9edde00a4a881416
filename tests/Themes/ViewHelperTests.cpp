/*
 * Exercises the helpers that style labels, draw dividers and glass backgrounds and sink pressed
 * widgets, by building small widgets and comparing their fonts, geometry and grabbed pixels. Timed
 * effects run on a clock moved by hand, which replaces the process's animation driver while it is
 * in scope. The section label style picks up its theme colour when the label paints, so those
 * tests grab the label after each change of theme or drawing appearance before they read its
 * palette.
 */
#include "Shared/Themes/Animation.h"
#include "Shared/Themes/LiquidGlassBackground.h"
#include "Shared/Themes/PressRecess.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "ThemeTestSupport.h"
#include "TovelText/SystemFonts.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Drives every animation of the process from a clock the test moves. Like the standard driver,
// its time counts from when the animation system starts it.
class ManualAnimationDriver : public QAnimationDriver {
public:
    // The driver is installed for the whole process and removed by the destructor, so the scope of
    // the object bounds its effect. Qt accepts one custom driver at a time.
    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }
    qint64 elapsed() const override { return m_time; }
    void advanceBy(qint64 ms)
    {
        // Animations reach the running timer through two queued hops.
        for (int hop = 0; hop < 3; ++hop)
            QCoreApplication::sendPostedEvents();
        // The time moves first because advance() makes the animations read elapsed(); in the other
        // order they would step with the old time.
        m_time += ms;
        advance();
    }

protected:
    void start() override
    {
        // Qt may stop the driver when nothing is running and start it again for the next
        // animation, which then counts from 0.
        m_time = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_time = 0;
};

TEST(ViewHelpers, LabelStyleShowsCapitalsInTheLabelFont)
{
    QLabel styled(QStringLiteral("linked folders"));
    zanthLabelStyle(&styled);
    const Font font(styled.font());
    EXPECT_NEAR(font.pointSize(), 11, 1e-6);
    EXPECT_EQ(font.weight(), QFont::Medium);
    EXPECT_EQ(styled.font().letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_DOUBLE_EQ(styled.font().letterSpacing(), 0.5);

    // It draws exactly as the capitals would.
    QLabel capitals(QStringLiteral("LINKED FOLDERS"));
    QFont plain = styled.font();
    // The copy keeps size, weight and spacing but turns off case conversion, so its text is drawn
    // as written. Equal images then mean that the style supplies the same capitals.
    plain.setCapitalization(QFont::MixedCase);
    capitals.setFont(plain);
    capitals.setPalette(styled.palette());
    styled.resize(200, 30);
    capitals.resize(200, 30);
    const QImage a = styled.grab().toImage();
    EXPECT_EQ(a, capitals.grab().toImage());
    EXPECT_EQ(rgba(styled.palette().color(QPalette::WindowText)),
              rgba(ZanthTheme::textSecondary().resolved(Appearance::light)));
}

TEST(ViewHelpers, LabelTakesTheNewThemeColourAtItsNextPaint)
{
    QLabel label(QStringLiteral("tags"));
    label.resize(100, 20);
    zanthLabelStyle(&label);
    // Paints once in the plain theme, so that the next grab has an older colour to replace. grab()
    // paints at once, even for a widget that was never shown.
    label.grab();
    ZanthTheme::PaletteOverride themed = sampleOverride();
    themed.textSecondary = QColor(200, 20, 20);
    const ScopedPaletteOverride installed(themed);
    label.grab();
    EXPECT_EQ(rgba(label.palette().color(QPalette::WindowText)), "200,20,20,255");
    // The drawing appearance counts too.
    ZanthTheme::setPaletteOverride(std::nullopt);
    {
        const Color::DrawingAppearance dark(true);
        label.grab();
    }
    // Read after the dark scope has closed: the palette still holds the dark colour because
    // nothing has painted the label since.
    EXPECT_EQ(rgba(label.palette().color(QPalette::WindowText)), "161,161,166,255");
}

TEST(ViewHelpers, DividerSpansItsEdge)
{
    // The line is one pixel thick and lies inside the view. In a view 80 wide the trailing edge is
    // x = 79, and a right-to-left layout puts the leading edge there too; in one 30 high the
    // bottom is y = 29.
    const struct {
        Edge edge;
        QSize view;
        Qt::LayoutDirection direction;
        QRect line;
    } cases[] = {
        {Edge::leading, {80, 40}, Qt::LeftToRight, {0, 0, 1, 40}},
        {Edge::trailing, {80, 40}, Qt::LeftToRight, {79, 0, 1, 40}},
        {Edge::leading, {80, 40}, Qt::RightToLeft, {79, 0, 1, 40}},
        {Edge::bottom, {200, 30}, Qt::LeftToRight, {0, 29, 200, 1}},
        {Edge::top, {200, 30}, Qt::LeftToRight, {0, 0, 200, 1}},
    };
    for (const auto &c : cases) {
        QWidget view;
        view.setLayoutDirection(c.direction);
        view.resize(10, 10);
        // Qt holds back resize events for hidden widgets, so the view has to be shown for the
        // divider to follow the resize from 10 by 10.
        view.show();
        QWidget *line = zanthDivider(&view, c.edge);
        view.resize(c.view);
        EXPECT_EQ(line->geometry(), c.line);
    }

    // Drawn over the content in the divider colour.
    QWidget view;
    view.resize(50, 40);
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    view.setPalette(palette);
    zanthDivider(&view, Edge::leading);
    auto *content = new QWidget(&view);
    content->setGeometry(view.rect());
    const QImage image = view.grab().toImage();
    // Column 0 is the divider and column 1 already shows the blue, so the line is exactly one
    // pixel wide.
    EXPECT_EQ(rgba(image.pixelColor(0, 20)), rgba(ZanthTheme::dividerColor().resolved(Appearance::light)));
    EXPECT_EQ(rgba(image.pixelColor(1, 20)), "0,0,255,255");
}

TEST(ViewHelpers, PressedWidgetSinksAndReturnsThroughAnEaseInOut)
{
    // Declared before the widgets, so it is installed before the press starts an animation and
    // removed after they are destroyed.
    ManualAnimationDriver clock;
    QWidget parent;
    parent.resize(120, 120);
    parent.setAutoFillBackground(true);
    QPalette white = parent.palette();
    white.setColor(QPalette::Window, Qt::white);
    parent.setPalette(white);
    auto *button = new QWidget(&parent);
    button->setGeometry(10, 10, 100, 100);
    button->setAutoFillBackground(true);
    QPalette red = button->palette();
    red.setColor(QPalette::Window, Qt::red);
    button->setPalette(red);
    PressRecess *recess = pressRecess(button);

    recess->setPressed(true);
    clock.advanceBy(80);
    EXPECT_DOUBLE_EQ(recess->scale(), 0.97);
    // Scaled about the centre: the corners show what is behind, the centre is still the button.
    const QImage pressed = parent.grab().toImage();
    EXPECT_EQ(rgba(pressed.pixelColor(10, 10)), "255,255,255,255");
    EXPECT_EQ(rgba(pressed.pixelColor(60, 60)), "255,0,0,255");
    // At 0.97 the 100 pixel button loses 1.5 pixels on each side and spans 11.5 to 108.5 in the
    // parent. So (10, 10) is outside it and (13, 13) inside.
    EXPECT_EQ(rgba(pressed.pixelColor(13, 13)), "255,0,0,255");

    recess->setPressed(false);
    EXPECT_EQ(recess->animation().duration(), 80);
    EXPECT_EQ(recess->animation().easingCurve(), Animation::easeInOut(0.08).easingCurve());
    clock.advanceBy(20);
    // A quarter of the time, an eighth of the way or so: the ease-in start.
    const qreal quarter = (recess->scale() - 0.97) / 0.03;
    // 0.1291 is the ease-in-out value at a quarter of its time, 20 of 80 ms, which puts the scale
    // near 0.9739. A linear return would give 0.25 and fail.
    EXPECT_NEAR(quarter, 0.1291, 0.02);
    clock.advanceBy(20);
    EXPECT_NEAR((recess->scale() - 0.97) / 0.03, 0.5, 0.02);
    clock.advanceBy(40);
    // The steps of 20, 20 and 40 ms add up to the full 80, so the scale must be exactly 1 and the
    // animation stopped.
    EXPECT_DOUBLE_EQ(recess->scale(), 1.0);
    EXPECT_EQ(recess->animation().state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(rgba(parent.grab().toImage().pixelColor(10, 10)), "255,0,0,255");
}

TEST(ViewHelpers, GlassBackgroundPaintsTheWindowColourAtItsOpacity)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        LiquidGlassBackground{VisualEffectMaterial::sidebar, VisualEffectBlendingMode::behindWindow}.paint(painter, image.rect());
    }
    // 0.75 of 255; the colour within the rounding of unpremultiplying.
    const QColor painted = image.pixelColor(1, 1);
    EXPECT_EQ(painted.alpha(), 191);
    EXPECT_NEAR(painted.red(), 245, 1);
    EXPECT_NEAR(painted.green(), 245, 1);
    EXPECT_NEAR(painted.blue(), 247, 1);

    QWidget view;
    view.resize(60, 30);
    view.show();
    auto *content = new QWidget(&view);
    // Called once content exists, so the glass would be on top by default and has to be moved
    // behind. Qt paints siblings in the order of the children list, which is why a lower index
    // means further back.
    QWidget *glass = liquidGlass(&view, VisualEffectMaterial::popover, VisualEffectBlendingMode::withinWindow);
    view.resize(90, 50);
    EXPECT_EQ(glass->geometry(), QRect(0, 0, 90, 50));
    // Behind the content that was there before it.
    EXPECT_LT(view.children().indexOf(glass), view.children().indexOf(content));
}

TEST(ViewHelpers, DocumentTitleAndPathStyles)
{
    QLabel title(QStringLiteral("Title"));
    tovelDocumentTitleStyle(&title);
    EXPECT_NEAR(Font(title.font()).pointSize(), 30, 1e-6);
    EXPECT_EQ(title.font().weight(), QFont::DemiBold);
    // QFont keeps spacing in 1/64ths.
    EXPECT_NEAR(title.font().letterSpacing(), -0.66, 1.0 / 64);
    EXPECT_EQ(title.font().capitalization(), QFont::MixedCase);
    // No grab is needed here: this style puts its colour into the palette during the call.
    EXPECT_EQ(rgba(title.palette().color(QPalette::WindowText)), "29,29,31,255");

    QLabel path(QStringLiteral("notes/today.md"));
    tovelDocumentPathStyle(&path);
    EXPECT_NEAR(Font(path.font()).pointSize(), 11, 1e-6);
    // The monospaced family depends on the machine, so the expected name is looked up and not
    // written out.
    EXPECT_EQ(path.font().family(), SystemFonts::family(FontDesign::monospaced));
    EXPECT_EQ(rgba(path.palette().color(QPalette::WindowText)), "110,110,115,255");
}

} // namespace
