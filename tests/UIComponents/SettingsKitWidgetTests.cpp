/*
 * Checks the settings widgets by driving them with synthetic input and reading back their state,
 * metrics and painted pixels. The sidebar is covered for selection, hover and its two
 * presentations, followed by the window chrome, the picture tiles and the stepper pill. Whether
 * floating is available and the palette override are settings shared by the whole process, so
 * tests that change them put them back. Floating availability is set before a widget is built.
 */
#include "Shared/UIComponents/ZanthSettingsScale.h"
#include "Shared/UIComponents/ZanthSettingsSidebar.h"
#include "Shared/UIComponents/ZanthSettingsStepperPill.h"
#include "Shared/UIComponents/ZanthSettingsThemePicture.h"
#include "Shared/UIComponents/ZanthSettingsTile.h"
#include "Shared/UIComponents/ZanthSettingsWindowChrome.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Sets floating availability for one scope and restores the earlier value on leaving it. The old
// value is read in the initializer list, before the body overwrites it.
class FloatingFlag {
public:
    explicit FloatingFlag(bool on) : m_before(floatingAvailable()) { setFloatingAvailable(on); }
    ~FloatingFlag() { setFloatingAvailable(m_before); }

private:
    bool m_before;
};

// Builds a sidebar with three main rows, "appearance" selected and each identifier serving as its
// own label. The blue accent is fixed so that pixel checks have a known colour. Without symbols an
// empty function is passed, not one that returns an empty name.
std::unique_ptr<ZanthSettingsSidebar> sidebar(const QStringList &footer, bool floating = false, bool symbols = true)
{
    auto view = std::make_unique<ZanthSettingsSidebar>(
        QStringList{"appearance", "writing", "vault"}, footer, "appearance", [](const QString &i) { return i; },
        QColor(0, 0, 255), QColor(Qt::white),
        symbols ? ZanthSettingsSidebar::Text([](const QString &) { return QStringLiteral("gear"); })
                : ZanthSettingsSidebar::Text(),
        floating);
    view->resize(view->sizeHint().width(), 400);
    return view;
}

// Sent straight to the widget, so hover tests do not depend on where the real pointer is and can
// choose the order of events.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Renders the widget into an image, so the result does not depend on what covers it on screen.
QColor pixel(QWidget *widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

} // namespace

TEST(SettingsSidebar, FooterGetsExactlyOneDivider)
{
    // The main group has three rows, so the totals are 3 without a footer and 5 with two footer
    // entries.
    for (const QStringList &footer : {QStringList{}, QStringList{"about", "help"}}) {
        auto view = sidebar(footer);
        EXPECT_EQ(view->findChildren<QWidget *>("zanth.settings.sidebarDivider").size(), footer.isEmpty() ? 0 : 1);
        EXPECT_EQ(view->findChildren<QAbstractButton *>("zanth.settings.sidebarRow").size(), 3 + footer.size());
    }
}

TEST(SettingsSidebar, ArrowKeysWalkBothGroupsWithoutWrapping)
{
    struct Case {
        QStringList footer;
        QString from;
        Qt::Key key;
        QString to;
    };
    // Both groups act as one list: Down from "vault", the last main row, enters the footer, and Up
    // from "about" returns. The two ends hold still, Left does nothing, and a selection found in
    // neither group does not move.
    const QList<Case> cases = {
        {{"about"}, "appearance", Qt::Key_Up, "appearance"},
        {{"about"}, "about", Qt::Key_Down, "about"},
        {{}, "vault", Qt::Key_Down, "vault"},
        {{"about"}, "vault", Qt::Key_Down, "about"},
        {{"about"}, "about", Qt::Key_Up, "vault"},
        {{"about"}, "writing", Qt::Key_Left, "writing"},
        {{"about"}, "nowhere", Qt::Key_Down, "nowhere"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.from + " " + QString::number(c.key)));
        auto view = sidebar(c.footer);
        view->setSelection(c.from);
        QTest::keyClick(view.get(), c.key);
        EXPECT_EQ(view->selection(), c.to);
    }
}

TEST(SettingsSidebar, ClickSelectsEvenFromASelectionInNeitherList)
{
    auto view = sidebar({"about"});
    view->setSelection("nowhere");
    view->show();
    // The spy is attached after the selection is set by code, so it counts just the click's
    // change.
    QSignalSpy changed(view.get(), &ZanthSettingsSidebar::selectionChanged);
    QAbstractButton *row = view->row("about");
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_EQ(view->selection(), "about");
    EXPECT_EQ(changed.size(), 1);
}

TEST(SettingsSidebar, PresentationFollowsRequestAndAvailability)
{
    struct Case {
        bool available, requested, card;
        qreal padding;
    };
    // The card needs both the request and the availability. With either one absent the plain rail
    // is used, which has a header and slightly tighter rows.
    for (const Case &c : {Case{false, true, false, 6}, Case{true, false, false, 6}, Case{true, true, true, 7}}) {
        // Packs both flags into one number for the failure message: 3 means available and
        // requested.
        SCOPED_TRACE(c.available * 2 + c.requested);
        FloatingFlag flag(c.available);
        auto view = sidebar({}, c.requested);
        EXPECT_EQ(view->showsFloatingCard(), c.card);
        EXPECT_EQ(view->rowVerticalPadding(), c.padding);
        EXPECT_EQ(view->findChildren<QWidget *>("zanth.settings.sidebarHeader").size(), c.card ? 0 : 1);
    }
}

TEST(SettingsSidebar, RowsWithoutSymbolsArePaddedTen)
{
    EXPECT_EQ(sidebar({}, false, false)->rowHorizontalPadding(), 10);
    EXPECT_EQ(sidebar({}, false, true)->rowHorizontalPadding(), 8);
}

TEST(SettingsSidebar, HoverMovesStraightIntoTheNextRowAndSelectionWins)
{
    auto view = sidebar({});
    view->show();
    QAbstractButton *a = view->row("writing");
    QAbstractButton *b = view->row("vault");
    // The new row is entered before the old one is left. The late leave must clear the hover only
    // if it still belongs to that row, otherwise "vault" would lose its highlight.
    enter(a);
    enter(b);
    leave(a);
    EXPECT_EQ(view->hovered(), std::optional<QString>("vault"));
    leave(b);
    EXPECT_FALSE(view->hovered());

    // The selected row under the pointer keeps the accent fill.
    QAbstractButton *selected = view->row("appearance");
    enter(selected);
    // Two pixels from the top lies within the row's vertical padding, so the fill is read and not
    // the label.
    EXPECT_EQ(pixel(selected, QPoint(selected->width() / 2, 2)), QColor(0, 0, 255));
}

TEST(SettingsSidebar, PaletteOverrideColoursCardAndRail)
{
    // The first colour is the one expected behind the header. It is far from the other entries, so
    // a mix-up of roles would show.
    ZanthTheme::PaletteOverride override{QColor(200, 10, 10), QColor(Qt::white), QColor(Qt::black),
                                         QColor(Qt::gray), QColor(Qt::gray), QColor(Qt::blue), QColor(Qt::cyan),
                                         std::nullopt};
    ZanthTheme::setPaletteOverride(override);
    for (bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        // Availability stays on for both rounds, so the request alone decides between rail and
        // card.
        FloatingFlag flag(true);
        auto view = sidebar({}, floating);
        view->show();
        // The header area, clear of rows and edges.
        const QPoint inHeader = view->surfaceRect().toRect().topLeft() + QPoint(30, 20);
        EXPECT_EQ(pixel(view.get(), inHeader), QColor(200, 10, 10));
    }
    // Cleared by hand because the override outlives the test. The checks above do not return early
    // on failure, so this line is still reached.
    ZanthTheme::setPaletteOverride(std::nullopt);
}

TEST(SettingsWindowChrome, RecordsTitleBarAndAddsOneToolbarOnlyWhenFloatingIsAvailable)
{
    struct Case {
        bool available, floating;
        int toolbars;
    };
    for (const Case &c : {Case{false, true, 0}, Case{true, false, 0}, Case{true, true, 1}}) {
        SCOPED_TRACE(c.available * 2 + c.floating);
        FloatingFlag flag(c.available);
        QMainWindow window;
        // Applied twice on purpose: the second call must find the existing toolbar and add no
        // other. The title bar properties are expected in all three cases, even where no toolbar
        // is.
        ZanthSettingsWindowChrome::apply(&window, c.floating);
        ZanthSettingsWindowChrome::apply(&window, c.floating);
        EXPECT_TRUE(window.property("zanthTitlebarTransparent").toBool());
        EXPECT_TRUE(window.property("zanthTitleHidden").toBool());
        EXPECT_TRUE(window.property("zanthFullSizeContentView").toBool());
        EXPECT_EQ(window.findChildren<QToolBar *>("zanth.settings.floatingSidebar").size(), c.toolbars);
    }
}

TEST(SettingsWindowChrome, DeferredCallReachesTheWindowAndSkipsAGoneOne)
{
    FloatingFlag flag(true);
    QMainWindow window;
    auto *chrome = new ZanthSettingsWindowChrome(true);
    window.setCentralWidget(chrome);
    // Becoming the central widget changes nothing yet. The chrome acts from a call queued on the
    // event loop, which the next line runs.
    EXPECT_FALSE(window.property("zanthTitleHidden").isValid());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.property("zanthTitleHidden").toBool());
    EXPECT_EQ(window.findChildren<QToolBar *>("zanth.settings.floatingSidebar").size(), 1);

    // The widget is gone before its queued call could run, so processing events must not touch it.
    // A null window is likewise accepted and left alone.
    delete new ZanthSettingsWindowChrome(true);
    QCoreApplication::processEvents();
    ZanthSettingsWindowChrome::apply(nullptr, true);
}

TEST(SettingsTile, TooltipRingAndStableSize)
{
    QWidget host;
    int clicks = 0;
    // With no tooltip given, the tile falls back on its title. The chosen tile below has its own
    // text, which wins.
    auto *plain = new ZanthSettingsTile("Light", false, std::nullopt, [&] { ++clicks; },
                                        new ZanthSettingsThemePicture(ZanthSettingsThemePicture::Kind::light), &host);
    auto *chosen = new ZanthSettingsTile("Light", true, QString("Pick light"), {},
                                         new ZanthSettingsThemePicture(ZanthSettingsThemePicture::Kind::light), &host);
    EXPECT_EQ(plain->toolTip(), "Light");
    EXPECT_EQ(chosen->toolTip(), "Pick light");
    // The chosen caption is bolder, yet both tiles ask for the same size, so choosing one does not
    // shift its neighbours.
    EXPECT_EQ(plain->sizeHint(), chosen->sizeHint());
    EXPECT_EQ(chosen->captionFont().weight(), QFont::DemiBold);
    EXPECT_EQ(plain->captionFont().weight(), QFont::Normal);
    EXPECT_EQ(plain->ringWidth(), 2.5);
    EXPECT_EQ(plain->ringInnerRadius(), 9);
    EXPECT_EQ(plain->pictureMargin(), 3);
    EXPECT_EQ(plain->stackSpacing(), 6);
    EXPECT_EQ(plain->captionFont().pointSizeF(), Font::systemFont(11).qfont().pointSizeF());

    // The host has no layout, so the tiles are sized by hand before any of their rectangles are
    // read.
    for (auto *tile : {plain, chosen})
        tile->resize(tile->sizeHint());
    // The ring is painted only around the chosen picture, just outside its padding.
    const QRectF padded = chosen->paddedPictureRect();
    // The ring is 2.5 wide and lies outside the padded picture, so 1.25 above that rectangle is
    // the middle of its stroke.
    const QPoint onRing(int(padded.center().x()), int(padded.top() - 1.25));
    const QColor ring = pixel(chosen, onRing);
    // Compares channels instead of an exact colour, since this test does not fix the accent.
    EXPECT_GT(ring.blue(), ring.red() + 100);
    EXPECT_NE(pixel(plain, onRing), ring);

    // Clicking the caption must work as well as clicking the picture.
    QTest::mouseClick(plain, Qt::LeftButton, {}, plain->captionRect().center().toPoint());
    EXPECT_EQ(clicks, 1);

    // Set on the host after the tiles exist, so they have to look the scale up again. The first
    // factor scales lengths, 2.5 * 2 = 5, and the second scales text, 11 * 1.5 = 16.5 points.
    setZanthSettingsScale(&host, {2, 1.5});
    EXPECT_EQ(plain->ringWidth(), 5);
    EXPECT_EQ(plain->captionFont().pointSizeF(), Font::systemFont(16.5).qfont().pointSizeF());
}

TEST(SettingsThemePicture, DrawsItsHalves)
{
    const QColor light(232, 232, 237), dark(44, 44, 46);
    struct Case {
        ZanthSettingsThemePicture::Kind kind;
        QColor left, right;
    };
    using Kind = ZanthSettingsThemePicture::Kind;
    for (const Case &c : {Case{Kind::automatic, light, dark}, Case{Kind::light, light, light},
                          Case{Kind::dark, dark, dark}}) {
        ZanthSettingsThemePicture picture(c.kind);
        picture.resize(picture.sizeHint());
        EXPECT_EQ(picture.size(), QSize(88, 56));
        // Page colour above the cards, either side of the middle.
        const QImage image = picture.grab().toImage();
        // The picture is 88 wide with its middle at 44, so columns 43 and 50 fall in different
        // halves.
        EXPECT_EQ(image.pixelColor(43, 4), c.left);
        EXPECT_EQ(image.pixelColor(50, 4), c.right);
    }
}

TEST(SettingsStepperPill, DisabledChevronFadesAndIgnoresClicksValueAreaHasAFloor)
{
    int decreased = 0, increased = 0;
    // The two flags enable the chevrons: decreasing is off and increasing is on, so of the two
    // clicks below just the second has an effect.
    ZanthSettingsStepperPill pill("7", false, true, "Smaller", "Larger", [&] { ++decreased; }, [&] { ++increased; });
    pill.resize(pill.sizeHint());
    pill.show();
    QTest::mouseClick(pill.decreaseButton(), Qt::LeftButton);
    QTest::mouseClick(pill.increaseButton(), Qt::LeftButton);
    EXPECT_EQ(decreased, 0);
    EXPECT_EQ(increased, 1);
    EXPECT_EQ(pill.decreaseButton()->toolTip(), "Smaller");
    // A single digit needs less than 44, so the lower limit applies. With a 24-wide button on
    // either side the pill is 92 wide.
    EXPECT_EQ(pill.valueRect().width(), 44);
    EXPECT_EQ(pill.sizeHint().width(), 24 + 44 + 24);

    // Text wider than the lower limit must widen the value area, and the whole pill with it.
    ZanthSettingsStepperPill wide("1,234,567 words", true, true, "-", "+", {}, {});
    EXPECT_GT(wide.valueRect().width(), 44);
    EXPECT_GT(wide.sizeHint().width(), pill.sizeHint().width());
}
