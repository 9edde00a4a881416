/*
 * Tests the controls that float over a canvas board: the selection toolbar, the zoom capsule,
 * their buttons and swatches, and the surface drawn behind them. The lower tests build a control
 * on a bare CanvasController, push a selection or magnification into it, and read back names,
 * sizes, colours and rings. The others use Pane, a whole CanvasView on a small vault, where a
 * mouse event on the board has to travel through the controller to the toolbar and a swatch click
 * has to travel back to the document. Events are sent straight to the widgets, so a test must run
 * pending events or the vault's scheduler before it reads state that may be updated later.
 */
#include "Tovel/Canvas/CanvasChromeSurface.h"
#include "Tovel/Canvas/CanvasColourSwatch.h"
#include "Tovel/Canvas/CanvasSelectionToolbar.h"
#include "Tovel/Canvas/CanvasShapeButton.h"
#include "Tovel/Canvas/CanvasSurface.h"
#include "Tovel/Canvas/CanvasToolbarPlacement.h"
#include "Tovel/Canvas/CanvasView.h"
#include "Tovel/Canvas/CanvasZoomCapsule.h"
#include "Tovel/Canvas/ChromeIconButton.h"
#include "Tovel/CommandRouter.h"
#include "Tovel/CommandValidation.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "common/DiskVault.h"
#include "Shared/Themes/SystemSettings.h"
#include "Themes/FakeSettingsPortal.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Selection = CanvasController::Selection;
using Rows = CanvasSelectionToolbar::Rows;

// One text card's summary (every flag a text card has).
Selection textCard(QRectF frame = {300, 200, 200, 100})
{
    Selection s;
    s.frame = frame;
    // These four flags add Shape, Edit, Connect and Group to the Delete, Colour and Zoom buttons
    // that the other selections tested here get too. That makes the row of seven buttons behind
    // the 224 width used below.
    s.canReshape = s.canEdit = s.canConnect = s.canGroup = true;
    s.viewport = {800, 600};
    return s;
}

// Keeps the order of the row, so comparing the result with a QStringList checks the buttons'
// positions as well as their wording.
QStringList names(const QList<ChromeIconButton *> &buttons)
{
    QStringList all;
    for (const ChromeIconButton *b : buttons)
        all.append(b->name());
    return all;
}

// A press and release in the middle of the widget, as the pointer gives them.
void click(QWidget *widget)
{
    // A fatal assertion returns from this helper only. The calling test is marked as failed but
    // carries on with its next line, so a missing button shows up here and again in whatever the
    // test expected the click to do.
    ASSERT_NE(widget, nullptr);
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // Qt reports the buttons still held after the event, so the release names the left button as
    // its cause but has none in the held set.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    // sendEvent delivers at once, but work the handler posted waits for the event loop. Running it
    // here lets callers check the result on their next line.
    QCoreApplication::processEvents();
}

// Sets the process-wide floating flag for one block and puts the old value back at the end, even
// when an assertion leaves the block early. The member initialiser reads the old value before the
// constructor body overwrites it, so previous must keep its initialiser.
struct FloatingScope {
    bool previous = floatingAvailable();
    explicit FloatingScope(bool on) { setFloatingAvailable(on); }
    ~FloatingScope() { setFloatingAvailable(previous); }
};

// The ids and values are relied on below: "b" carries preset colour 3, which the toolbar must ring
// when that card is clicked, while "a" has no colour. Card "c" points at Note.md, which Pane puts
// in the vault beside the board.
const QByteArray kCards = R"({"nodes":[
    {"id":"a","type":"text","text":"Plan the week","x":0,"y":0,"width":220,"height":120},
    {"id":"b","type":"text","text":"Ship it","x":420,"y":60,"width":200,"height":100,"color":"3"},
    {"id":"c","type":"file","file":"Note.md","x":60,"y":300,"width":240,"height":120}],
  "edges":[{"id":"e","fromNode":"a","toNode":"b"}]})";

// The pane on a board in a shown, active window.
struct Pane {
    // Declared before the view, because members are destroyed in reverse order and the view is
    // built on this vault's store. Swapping the two would destroy the store while the view still
    // exists.
    DiskVault vault;
    std::unique_ptr<CanvasView> pane;

    Pane() : vault({{QStringLiteral("Board.canvas"), kCards}, {QStringLiteral("Note.md"), "hello"}})
    {
        pane = std::make_unique<CanvasView>(*vault.store, vault.note(QStringLiteral("Board.canvas")));
        pane->resize(800, 600);
        pane->show();
        pane->activateWindow();
        // Makes the window active for Qt without waiting for a window manager, so that focus
        // checks such as the one on the edit menu's commands have a focus widget to look at.
        QApplication::setActiveWindow(pane.get());
        // The store's delayed work runs on the harness's scheduler, not on the Qt event loop, so
        // both have to be run before the pane is ready for a test.
        vault.harness.scheduler.runDue();
        QCoreApplication::processEvents();
    }
    CanvasBoardView *board() const { return pane->surface()->board(); }
    CanvasSelectionToolbar *toolbar() const { return pane->selectionToolbar(); }
    // Clicks a card on the board with real mouse events.
    void clickCard(const QString &id)
    {
        CanvasBoardView *b = board();
        // The card's rectangle goes from document to view to widget coordinates, so the click
        // lands on the card at the pane's current zoom and scroll. The id must be on the board, as
        // the node is dereferenced unchecked.
        const QPointF at = b->toWidget(b->viewRect(*b->document().node(id)).center());
        QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(b, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(b, &release);
        QCoreApplication::processEvents();
    }
};

} // namespace

// The toolbar is centred on the selection with a gap of 10 and kept 8 from the edges. In the first
// case x is 400 - 112 = 288 and y is 200 - 40 - 10 = 150. With the selection at y 20 there is no
// room above, so it goes below at 20 + 100 + 10 = 130. At height 560 that would be 590, past the
// bottom, so it falls back to 8. At the right edge x is held at 800 - 224 - 8 = 568.
TEST(CanvasToolbarPlacement, SitsAboveThenBelowThenAtTheTopAndStaysInside)
{
    struct Case {
        QRectF selection;
        QSizeF toolbar;
        QSizeF bounds;
        QPointF origin;
    } cases[] = {
        {{300, 200, 200, 100}, {224, 40}, {800, 600}, {288, 150}},
        {{300, 20, 200, 100}, {224, 40}, {800, 600}, {288, 130}},
        {{300, 20, 200, 560}, {224, 40}, {800, 600}, {288, 8}},
        {{0, 200, 40, 40}, {224, 40}, {800, 600}, {8, 150}},
        {{760, 200, 40, 40}, {224, 40}, {800, 600}, {568, 150}},
        // Narrower than the toolbar and its margins: it starts 8 in and runs past the far edge.
        {{50, 200, 40, 40}, {224, 40}, {200, 600}, {8, 150}},
        {{50, 2, 40, 10}, {224, 40}, {200, 30}, {8, 8}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasToolbarPlacement::origin(c.selection, c.toolbar, c.bounds), c.origin)
            << c.selection.x() << "," << c.selection.y();
}

// Width is that of the widest row and height is the sum of the rows. Each action button adds 30 to
// the width: four give 134, five 164 and seven 224. The colour row is 235 wide and adds 29 in
// height, the hue row is 347 wide and adds 29 more, and the shape row is 176 wide and adds 28. So
// the shape row widens the toolbar for two cards but not for a text card. An open hue row counts
// only while the colour row is open too, which is why huesShown alone leaves 224 by 40.
TEST(CanvasSelectionToolbar, ItsSizeComesFromTheButtonsAndTheOpenRows)
{
    Selection two;
    two.canGroup = true;
    Selection group;
    group.canEdit = group.isGroup = true;
    struct Case {
        Selection selection;
        Rows rows;
        QSizeF size;
    } cases[] = {
        {textCard(), {}, {224, 40}},
        {textCard(), {.swatchesShown = true, .huesShown = true}, {347, 98}},
        {textCard(), {.huesShown = true}, {224, 40}},
        {textCard(), {.swatchesShown = true}, {235, 69}},
        {textCard(), {.shapesShown = true}, {224, 68}},
        {two, {}, {134, 40}},
        {two, {.shapesShown = true}, {176, 68}},
        {group, {}, {164, 40}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasSelectionToolbar::size(c.selection, c.rows), c.size) << c.size.width();
}

// One toolbar is given three selections in turn, so this also checks that buttons of the previous
// selection go away. The isGroup flag changes wording as well as content: Delete says that the
// cards stay, and Edit becomes Rename group.
TEST(CanvasSelectionToolbar, TheActionRowFollowsWhatIsSelected)
{
    CanvasController controller;
    CanvasSelectionToolbar toolbar(controller);
    toolbar.show();

    Selection two;
    two.canGroup = true;
    toolbar.setSelection(two);
    EXPECT_EQ(names(toolbar.actionButtons()),
              (QStringList{"Delete", "Colour", "Zoom to selection (Shift+2)", "Group (Ctrl+G)"}));
    EXPECT_EQ(toolbar.size(), QSizeF(134, 40));
    EXPECT_TRUE(toolbar.actionButton("trash")->flags().destructive);

    Selection group;
    group.canEdit = group.isGroup = true;
    toolbar.setSelection(group);
    EXPECT_EQ(names(toolbar.actionButtons()),
              (QStringList{"Delete group (its cards stay)", "Colour", "Zoom to selection (Shift+2)", "Rename group",
                           "Select the cards inside"}));

    toolbar.setSelection(textCard());
    EXPECT_EQ(names(toolbar.actionButtons()),
              (QStringList{"Delete", "Colour", "Shape", "Zoom to selection (Shift+2)", "Edit",
                           "Connect to another card", "Group (Ctrl+G)"}));
    // The tooltip and the accessible name both have to equal the button's name, shortcut included.
    // A symbol that doesn't resolve gives a null icon, which would leave a button with nothing
    // drawn on it.
    for (const ChromeIconButton *b : toolbar.actionButtons()) {
        EXPECT_EQ(b->toolTip(), b->name());
        EXPECT_EQ(b->accessibleName(), b->name());
        EXPECT_FALSE(SymbolIcon::named(b->symbol()).isNull()) << b->symbol().toStdString();
    }
}

TEST(CanvasSelectionToolbar, TheColourAndShapeOfTheSelectionTintAndRing)
{
    CanvasController controller;
    CanvasSelectionToolbar toolbar(controller);
    toolbar.show();
    // Taken from the palette by index rather than written out, so the third case stays a colour of
    // the hue row if the palette changes. Index 4 is the one expected to be ringed.
    const QString hue = CanvasColor::Custom::hex(4);
    struct Case {
        std::optional<QString> colour;
        bool tinted;
        int ringedPreset; // index in the colour row (0 is "No colour"), -1 for none
        bool ownRinged;
        int ringedHue;
    } cases[] = {
        {QStringLiteral("3"), true, 3, false, -1},
        {QStringLiteral("#123456"), true, -1, true, -1},
        {hue, true, -1, true, 4},
        {std::nullopt, false, 0, false, -1},
    };
    // The same toolbar serves every case, and its rows stay as the previous pass left them. The
    // colour row is opened once, in the first pass. Each pass ends by closing the hue row, so the
    // next one opens it again.
    for (const Case &c : cases) {
        Selection s = textCard();
        s.colour = c.colour;
        toolbar.setSelection(s);
        if (!toolbar.rows().swatchesShown)
            click(toolbar.actionButton("paintpalette"));
        if (!toolbar.rows().huesShown)
            click(toolbar.ownColourSwatch());
        const std::string label = c.colour.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(toolbar.actionButton("paintpalette")->flags().tinted, c.tinted) << label;
        const QList<CanvasColourSwatch *> colours = toolbar.colourSwatches();
        ASSERT_EQ(colours.size(), 7);
        // Exactly one swatch may be ringed. An expected index of -1 equals no i, so the same loop
        // then checks that the whole row is without rings, as for the custom colour #123456.
        for (int i = 0; i < colours.size(); ++i)
            EXPECT_EQ(colours[i]->showsRing(), i == c.ringedPreset) << label << " " << i;
        const QList<CanvasColourSwatch *> hues = toolbar.hueSwatches();
        ASSERT_EQ(hues.size(), 12);
        for (int i = 0; i < hues.size(); ++i)
            EXPECT_EQ(hues[i]->showsRing(), i == c.ringedHue) << label << " " << i;
        // The hue row is open, which rings the own colour too; closing it leaves the colour's say.
        EXPECT_TRUE(toolbar.ownColourSwatch()->showsRing());
        click(toolbar.ownColourSwatch());
        EXPECT_EQ(toolbar.ownColourSwatch()->showsRing(), c.ownRinged) << label;
    }
    // The swatch for no colour is the only one of the two checked here with a border and a slash;
    // preset 1 must have neither.
    const CanvasColourSwatch *none = toolbar.colourSwatches().first();
    EXPECT_EQ(none->accessibleName(), "No colour");
    EXPECT_TRUE(none->showsBorder() && none->showsSlash());
    EXPECT_FALSE(toolbar.colourSwatches()[1]->showsSlash() || toolbar.colourSwatches()[1]->showsBorder());

    // The shape named database in the code is shown to the user as Cylinder, and a card with that
    // shape tints the Shape button before its row is opened.
    Selection cylinder = textCard();
    cylinder.shape = CanvasShape::database;
    toolbar.setSelection(cylinder);
    EXPECT_TRUE(toolbar.actionButton("diamond")->flags().tinted);
    click(toolbar.actionButton("diamond"));
    QStringList highlighted;
    QStringList labels;
    for (const CanvasShapeButton *b : toolbar.shapeButtons()) {
        labels.append(b->accessibleName());
        if (b->isHighlighted())
            highlighted.append(b->accessibleName());
    }
    EXPECT_EQ(labels, (QStringList{"Rectangle", "Pill", "Ellipse", "Diamond", "Cylinder"}));
    EXPECT_EQ(highlighted, QStringList{"Cylinder"});
}

// Follows the rows through real clicks on a pane. The colour and shape rows exclude each other, a
// second click on an open row's button closes it, and the open rows belong to the toolbar, not to
// the selected card.
TEST(CanvasSelectionToolbar, RowsOpenFromTheirButtonsOnThePaneAndOutliveTheSelection)
{
    Pane p;
    p.clickCard("a");
    ASSERT_TRUE(p.pane->controller().selection());
    ASSERT_TRUE(p.pane->selectionToolbarSlot()->isVisible());
    CanvasSelectionToolbar *toolbar = p.toolbar();
    EXPECT_EQ(toolbar->size(), QSizeF(224, 40));

    click(toolbar->actionButton("paintpalette"));
    EXPECT_EQ(toolbar->rows(), (Rows{.swatchesShown = true}));
    EXPECT_TRUE(toolbar->actionButton("paintpalette")->isOn());
    click(toolbar->actionButton("diamond"));
    EXPECT_EQ(toolbar->rows(), (Rows{.shapesShown = true}));
    click(toolbar->actionButton("diamond"));
    EXPECT_EQ(toolbar->rows(), Rows{});

    click(toolbar->actionButton("paintpalette"));
    click(toolbar->ownColourSwatch());
    EXPECT_EQ(toolbar->rows(), (Rows{.swatchesShown = true, .huesShown = true}));

    // Selecting another card must leave both colour rows open while the contents change to suit
    // it: the ring moves to preset 3, the colour of "b".
    p.clickCard("b");
    EXPECT_EQ(p.board()->selectedIDs(), QSet<QString>{"b"});
    EXPECT_EQ(toolbar->rows(), (Rows{.swatchesShown = true, .huesShown = true}));
    EXPECT_EQ(toolbar->size(), QSizeF(347, 98));
    ASSERT_EQ(toolbar->hueSwatches().size(), 12);
    EXPECT_TRUE(toolbar->colourSwatches()[3]->showsRing());
    const Selection &s = *p.pane->controller().selection();
    // The target rectangle is compared, not the slot's geometry, since the toolbar takes a moment
    // to move and grow. The expected origin comes from the placement rule applied to the open size
    // of 347 by 98, rounded to whole pixels.
    EXPECT_EQ(p.pane->selectionToolbarTarget(),
              QRectF(CanvasToolbarPlacement::origin(s.frame, {347, 98}, s.viewport), QSizeF(347, 98)).toRect());

    // A swatch recolours the card through the controller.
    click(toolbar->colourSwatches()[1]);
    // Swatch 0 is "No colour", so the index of a preset swatch matches the number stored in the
    // document.
    EXPECT_EQ(p.board()->document().node("b")->color(), "1");
}

TEST(CanvasZoomCapsule, ShowsTheRoundedPercentageAndSpeaksIt)
{
    CanvasController controller;
    CanvasZoomCapsule capsule(controller);
    EXPECT_EQ(names(capsule.buttons()), (QStringList{"Zoom in (Ctrl++)", "Zoom out (Ctrl+-)", "Zoom to fit (Ctrl+0)"}));
    CanvasZoomPercentButton *percent = capsule.percentButton();
    EXPECT_EQ(percent->toolTip(), "Actual size (Ctrl+1)");
    EXPECT_GE(percent->sizeHint().width(), 44);
    // Halves round up: 0.125 is 12.5 per cent and shows as 13%, and 0.995 is 99.5 and shows as
    // 100%.
    for (const auto &[magnification, text] : {std::pair(0.125, "13%"), std::pair(0.995, "100%"), std::pair(2.0, "200%")}) {
        controller.noteMagnification(magnification);
        // Pending events run before the text is read, so an update that is posted rather than made
        // at once is still seen.
        QCoreApplication::processEvents();
        EXPECT_EQ(percent->text(), text);
    }
    controller.noteMagnification(1.0);
    QCoreApplication::processEvents();
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(percent);
    ASSERT_NE(spoken, nullptr);
    // Speech splits what the eye reads in two: the name is the action without its shortcut, and
    // the value is the percentage in words.
    EXPECT_EQ(spoken->text(QAccessible::Name), "Actual size");
    EXPECT_EQ(spoken->text(QAccessible::Value), "100 per cent");
}

TEST(CanvasZoomCapsule, ItsButtonsZoomTheBoardOnThePane)
{
    // With reduced motion the zoom lands at once, so the magnification can be read straight after
    // a click. The settings are declared before the pane because the scroll view is given a
    // pointer to them and must be destroyed first.
    SystemSettings still{FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 1u)};
    Pane p;
    CanvasScrollView *scroll = p.pane->surface()->scrollView();
    scroll->setSystemSettings(&still);
    ASSERT_TRUE(p.pane->zoomCapsule()->isVisible());
    scroll->setMagnification(1.0, QPointF());
    click(p.pane->zoomCapsule()->buttons()[0]);
    EXPECT_DOUBLE_EQ(scroll->magnification(), 1.15);
    // The capsule's text catches up once the scheduler has run. Rounding matters here too: 1.15
    // times 100 is slightly below 115 in a double, so cutting off the fraction would show 114%.
    p.vault.harness.scheduler.runDue();
    EXPECT_EQ(p.pane->zoomCapsule()->percentButton()->text(), "115%");
    click(p.pane->zoomCapsule()->percentButton());
    EXPECT_EQ(scroll->magnification(), 1.0);
}

// The cases fix which flag wins for the ink: on beats destructive, destructive beats tinted, and
// tinted beats plain. Being disabled removes the red of a destructive button and leaves the
// secondary colour at 40 per cent of its own alpha. Only the on state fills the plate, and only it
// is reported as selected to assistive technology.
TEST(ChromeIconButton, InkAndPlateFollowTheFlags)
{
    const QColor secondary = ZanthTheme::textSecondary().resolved();
    QColor faded = secondary;
    faded.setAlphaF(secondary.alphaF() * 0.4);
    struct Case {
        const char *label;
        ChromeIconButton::Flags flags;
        QColor ink;
        QColor plate;
    } cases[] = {
        {"on", {.tinted = true, .isOn = true, .destructive = true}, Qt::white, SystemColors::controlAccent().resolved()},
        {"destructive", {.tinted = true, .destructive = true}, SystemColors::systemRed().resolved(), Qt::transparent},
        {"tinted", {.tinted = true}, SystemColors::controlAccent().resolved(), Qt::transparent},
        {"plain", {}, secondary, Qt::transparent},
        {"disabled", {.destructive = true, .enabled = false}, faded, Qt::transparent},
    };
    for (const Case &c : cases) {
        ChromeIconButton button(QStringLiteral("trash"), QStringLiteral("Delete"), c.flags, {});
        EXPECT_EQ(button.ink().resolved(), c.ink) << c.label;
        EXPECT_EQ(button.plate(), c.plate) << c.label;
        EXPECT_EQ(button.isEnabled(), c.flags.enabled) << c.label;
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(&button);
        EXPECT_EQ(spoken->state().selected, c.flags.isOn) << c.label;
        EXPECT_EQ(spoken->text(QAccessible::Name), "Delete");
    }
}

TEST(ChromeIconButton, HoverLightsThePlateOnlyWhenEnabledAndPressRunsTheAction)
{
    int pressed = 0;
    ChromeIconButton button(QStringLiteral("plus"), QStringLiteral("Zoom in"), {}, [&pressed] { ++pressed; });
    ChromeIconButton off(QStringLiteral("plus"), QStringLiteral("Zoom in"), {.enabled = false}, [&pressed] { ++pressed; });
    button.show();
    off.show();
    for (ChromeIconButton *b : {&button, &off}) {
        // Hover is set by a made-up enter event, so the test doesn't depend on where the real
        // pointer is. Both buttons get one, but the disabled one must keep a transparent plate.
        QEnterEvent enter(QPointF(14, 14), QPointF(14, 14), b->mapToGlobal(QPointF(14, 14)));
        QApplication::sendEvent(b, &enter);
        EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);
    }
    EXPECT_TRUE(button.isHovering());
    QColor hover = ZanthTheme::textSecondary().resolved();
    // The plate is the secondary text colour at 12 per cent of its own alpha, not at a fixed
    // alpha.
    hover.setAlphaF(hover.alphaF() * 0.12);
    EXPECT_EQ(button.plate(), hover);
    EXPECT_EQ(off.plate(), QColor(Qt::transparent));
    // Both buttons share one counter, so a final count of 1 shows that the enabled button ran its
    // action once and the disabled one not at all.
    click(&button);
    click(&off);
    EXPECT_EQ(pressed, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.plate(), QColor(Qt::transparent));
}

// In the classic look both outlines are drawn with radius 9 and a border, whatever radius was
// asked for, and the last constructor argument decides whether there is a shadow. In the floating
// look the rounded rectangle keeps its 14, the capsule takes half its height (40 / 2 = 20), and
// border and shadow are gone.
TEST(CanvasChromeSurface, TheClassicAndFloatingBranches)
{
    {
        // Comes first in the block so that the surfaces are built under the chosen look and
        // destroyed before the old one is restored.
        FloatingScope classic(false);
        CanvasChromeSurface lifted(CanvasChromeSurface::Outline::roundedRectangle, 14, true);
        CanvasChromeSurface flat(CanvasChromeSurface::Outline::capsule, 0, false);
        lifted.resize(200, 40);
        flat.resize(200, 40);
        EXPECT_EQ(lifted.drawnRadius(), 9);
        EXPECT_EQ(flat.drawnRadius(), 9);
        EXPECT_TRUE(lifted.hasBorder() && flat.hasBorder());
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(lifted.graphicsEffect());
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->color(), QColor::fromRgbF(0, 0, 0, 0.14));
        EXPECT_EQ(shadow->offset(), QPointF(0, 2));
        EXPECT_EQ(flat.graphicsEffect(), nullptr);
        ASSERT_NE(lifted.material(), nullptr);
        EXPECT_EQ(lifted.cursor().shape(), Qt::ArrowCursor);
    }
    {
        FloatingScope floating(true);
        CanvasChromeSurface lifted(CanvasChromeSurface::Outline::roundedRectangle, 14, true);
        CanvasChromeSurface capsule(CanvasChromeSurface::Outline::capsule, 0, false);
        lifted.resize(200, 40);
        capsule.resize(200, 40);
        EXPECT_EQ(lifted.drawnRadius(), 14);
        EXPECT_EQ(capsule.drawnRadius(), 20);
        EXPECT_FALSE(lifted.hasBorder() || lifted.hasShadow());
        EXPECT_EQ(lifted.graphicsEffect(), nullptr);
    }
}

TEST(CanvasChrome, EverySymbolOfTheCanvasChromeResolves)
{
    for (const char *name : {"trash", "paintpalette", "diamond", "dot.viewfinder", "square.and.pencil",
                             "rectangle.3.group", "arrow.up.forward", "square.on.square", "plus", "minus",
                             "arrow.up.left.and.arrow.down.right", "arrow.uturn.backward", "arrow.uturn.forward",
                             "questionmark.circle", "cursorarrow", "textformat", "photo", "doc.text", "link"})
        EXPECT_FALSE(SymbolIcon::named(QString::fromLatin1(name)).isNull()) << name;
}

TEST(CanvasChrome, TheEditMenusCopyAndCutAskTheBoard)
{
    Pane p;
    // The router is asked by command name alone, with no board passed in, so the focus has to be
    // inside the pane for the answer to come from this board.
    p.board()->setFocus();
    ASSERT_TRUE(p.pane->isAncestorOf(QApplication::focusWidget()));
    // With nothing selected there is nothing to copy or cut, but paste doesn't need a selection
    // and stays available.
    p.board()->setSelection({});
    EXPECT_FALSE(CommandRouter::validate(QStringLiteral("copy:")));
    EXPECT_FALSE(CommandRouter::validate(QStringLiteral("cut:")));
    EXPECT_TRUE(CommandRouter::validate(QStringLiteral("paste:")));
    p.board()->setSelection({"a"});
    EXPECT_TRUE(CommandRouter::validate(QStringLiteral("copy:")));
}

// With TOVEL_SCREENSHOT set to a PNG path: the pane with a card selected, its colour row open,
// and a card's context menu drawn where it would open.
TEST(CanvasChrome, Screenshot)
{
    const QString path = qEnvironmentVariable("TOVEL_SCREENSHOT");
    if (path.isEmpty())
        GTEST_SKIP();
    Pane p;
    p.pane->surface()->scrollView()->setMagnification(1.0, QPointF(0, 0));
    p.clickCard("b");
    click(p.toolbar()->actionButton("paintpalette"));
    // The toolbar grows to its new size over its short animation.
    QElapsedTimer settle;
    settle.start();
    // Waits in real time while still running events, because the animation only advances when its
    // timer events are delivered.
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents();
    QImage shot = p.pane->grab().toImage();
    CanvasBoardView *board = p.board();
    const QRectF b = board->viewRect(*board->document().node("b"));
    const QPointF at = board->toWidget(QPointF(b.left() + 30, b.center().y()));
    QImage menuImage;
    // Takes the place of opening the menu on screen. The menu is sized, shown just long enough to
    // be grabbed, and hidden again, so no popup waits for input. sendEvent is synchronous, so
    // menuImage is filled by the time the painter uses it.
    board->showMenu = [&](QMenu &menu, QPoint) {
        menu.adjustSize();
        menu.show();
        menuImage = menu.grab().toImage();
        menu.hide();
    };
    QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(), board->mapToGlobal(at.toPoint()));
    QApplication::sendEvent(board, &event);
    QPainter painter(&shot);
    // The point is in the board's coordinates and the picture is of the whole pane, so it has to
    // be mapped before the menu is drawn there.
    painter.drawImage(board->mapTo(p.pane.get(), at.toPoint()), menuImage);
    painter.end();
    EXPECT_TRUE(shot.save(path));
}
