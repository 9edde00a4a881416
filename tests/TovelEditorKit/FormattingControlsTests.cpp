/*
 * Tests the formatting bar's controls: the toggle button, the hint that teaches the shortcut, the
 * overflow menu, the row and capsule that pick a form to suit their width, and the paragraph style
 * picker. Many looks depend on one global flag for the floating design, so tests that need a given
 * design set it through a scope object that puts it back. The hint's showing time and the
 * formatting state run on a scheduler with a virtual clock that tests move by hand, while the
 * hint's fade takes real time. Expected menus are compared as lists of titles.
 */
#include "Shared/Themes/FloatingAvailability.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/AdaptiveFormattingRow.h"
#include "TovelEditorKit/EditorFormattingState.h"
#include "TovelEditorKit/FormattingBarButton.h"
#include "TovelEditorKit/FormattingBarHint.h"
#include "TovelEditorKit/FormattingCapsule.h"
#include "TovelEditorKit/FormattingOverflowMenu.h"
#include "TovelEditorKit/ParagraphStylePicker.h"
#include "TovelText/Font.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct FloatingScope {
    // Read before the constructor body changes the flag, so the destructor can restore it even
    // when a failed assertion leaves the test early.
    bool previous = floatingAvailable();
    explicit FloatingScope(bool on) { setFloatingAvailable(on); }
    ~FloatingScope() { setFloatingAvailable(previous); }
};

struct MemoryDefaults : Preferences {
    MemoryDefaults() : Preferences(QString()) {}
};

const QColor tint(100, 100, 100);
const QColor accent(200, 40, 40);

std::unique_ptr<FormattingBarButton> button(FormattingPresence presence, std::function<void()> action = {})
{
    return std::make_unique<FormattingBarButton>(QStringLiteral("bold"), QStringLiteral("Bold"), QStringLiteral("Bold Ctrl+B"),
                                                 presence, tint, accent, std::move(action));
}

// Multiplies the colour's own alpha instead of replacing it. The colour is passed by value, so the
// shared tint and accent stay as they are.
QColor alpha(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Sends the event straight to the widget, so hovering works without showing it or moving the real
// pointer.
void hover(QWidget *widget, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Titles in menu order, with ">" in front of an entry that opens a submenu, so that a submenu and
// a plain action of the same name differ.
QStringList texts(const QMenu *menu)
{
    QStringList rows;
    for (const QAction *action : menu->actions())
        rows.append(action->menu() ? QStringLiteral(">") + action->text() : action->text());
    return rows;
}

} // namespace

TEST(FormattingBarButton, PresenceInBothForms)
{
    const QColor clear(Qt::transparent);
    const struct {
        bool floating;
        FormattingPresence presence;
        QColor symbol, capsule, fill, stroke;
        std::optional<QColor> bar;
        const char *value;
        QSize size;
    } cases[] = {
        {false, FormattingPresence::off, tint, clear, alpha(accent, 0), alpha(accent, 0), {}, "Off", {26, 24}},
        {false, FormattingPresence::on, accent, clear, alpha(accent, 0.12), alpha(accent, 0.65), {}, "On", {26, 24}},
        {false, FormattingPresence::mixed, accent, clear, alpha(accent, 0), alpha(accent, 0), accent, "Mixed", {26, 24}},
        {true, FormattingPresence::off, tint, clear, alpha(accent, 0), alpha(accent, 0), {}, "Off", {28, 30}},
        // On: white on the accent capsule, its decoration drawn in a transparent colour.
        {true, FormattingPresence::on, Qt::white, accent, clear, clear, {}, "On", {28, 30}},
        {true, FormattingPresence::mixed, tint, clear, alpha(accent, 0), alpha(accent, 0), accent, "Mixed", {28, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.floating << " " << c.value);
        FloatingScope scope(c.floating);
        auto b = button(c.presence);
        const FormattingBarButton::Look look = b->look();
        EXPECT_EQ(look.symbol, c.symbol);
        // QColor compares red, green and blue even at zero alpha, so any invisible capsule is
        // first turned into the one transparent colour the table uses.
        EXPECT_EQ(look.capsule.alpha() == 0 ? QColor(Qt::transparent) : look.capsule, c.capsule);
        // Compared through rgba(), which has eight bits a channel; QColor keeps alpha more finely,
        // and tiny rounding differences would otherwise fail the test.
        EXPECT_EQ(look.presence.fill.rgba(), c.fill.rgba());
        EXPECT_EQ(look.presence.stroke.rgba(), c.stroke.rgba());
        EXPECT_EQ(look.presence.bar, c.bar);
        EXPECT_EQ(b->size(), c.size);
        EXPECT_EQ(b->toolTip(), QStringLiteral("Bold Ctrl+B"));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b.get());
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Bold"));
        EXPECT_EQ(a->text(QAccessible::Value), QLatin1String(c.value));
        EXPECT_EQ(a->state().selected, c.presence == FormattingPresence::on);
    }
}

TEST(FormattingBarButton, DrawsTheMixedBarAndTheOnCapsule)
{
    {
        FloatingScope scope(false);
        auto mixed = button(FormattingPresence::mixed);
        const QImage image = mixed->grab().toImage();
        // The 8 × 2 bar, lifted one point from the bottom edge.
        EXPECT_EQ(image.pixelColor(13, 21), accent);
        // The bar is centred in a button 26 wide, so it covers x 9 to 16. Column 13 is inside it
        // and column 6 is to its left.
        EXPECT_NE(image.pixelColor(6, 21), accent);
    }
    {
        FloatingScope scope(true);
        auto on = button(FormattingPresence::on);
        const QImage image = on->grab().toImage();
        // Middle column of the 28 by 30 button, near its top, where the capsule's own colour must
        // show.
        EXPECT_EQ(image.pixelColor(14, 3), accent);
    }
}

TEST(FormattingBarButton, HoverPressAndDisabling)
{
    FloatingScope scope(false);
    int clicks = 0;
    auto b = button(FormattingPresence::off, [&] { ++clicks; });
    EXPECT_EQ(b->look().interaction.alpha(), 0);
    hover(b.get(), true);
    EXPECT_TRUE(b->isHovering());
    EXPECT_EQ(b->look().interaction.rgba(), alpha(tint, 0.14).rgba());
    QTest::mousePress(b.get(), Qt::LeftButton);
    // The pointer is still over the button, so the press tint of 0.24 has to win over the hover
    // tint of 0.14.
    EXPECT_EQ(b->look().interaction.rgba(), alpha(tint, 0.24).rgba());
    QTest::mouseRelease(b.get(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->look().opacity, 1);

    // Disabled while hovered: the hover is gone, and neither pointer nor press lights it.
    b->setEnabled(false);
    EXPECT_FALSE(b->isHovering());
    EXPECT_EQ(b->look().opacity, 0.45);
    hover(b.get(), true);
    QTest::mousePress(b.get(), Qt::LeftButton);
    EXPECT_EQ(b->look().interaction.alpha(), 0);
    QTest::mouseRelease(b.get(), Qt::LeftButton);
    // Still the one click from before: pressing and releasing a disabled button does not run its
    // action.
    EXPECT_EQ(clicks, 1);
}

TEST(FormattingBarHint, ShowsUntilTheThirdShowing)
{
    VirtualClock clock;
    ManualScheduler queue{clock};
    // Pairs of the stored count and whether the hint then shows. With 2 stored this is the third
    // showing, the last allowed; 3 and anything above it, such as 7, keep it away.
    for (const auto &[stored, shows] : {std::pair<std::optional<qint64>, bool>{std::nullopt, true}, {2, true}, {3, false}, {7, false}}) {
        SCOPED_TRACE(stored.value_or(-1));
        // A new store for each pair, so no count is left from the round before. Without a stored
        // value the key is not set at all, which must act like 0.
        MemoryDefaults defaults;
        if (stored)
            defaults.setValue(FormattingBarHint::countKey, *stored);
        QWidget bar;
        bar.resize(300, 30);
        FormattingBarHint *hint = formattingBarHint(&bar, QStringLiteral("Meta+Ctrl+B hides this bar"), defaults, queue);
        bar.show();
        EXPECT_EQ(hint->isVisible(), shows);
        // A showing adds one, so unset becomes 1 and 2 becomes 3. When the hint stays away the
        // count is left as it was, not raised further.
        EXPECT_EQ(defaults.integerValue(FormattingBarHint::countKey), shows ? std::optional<qint64>(stored.value_or(0) + 1) : stored);
        if (!shows) {
            // The label is not even built when the hint has nothing to show, so callers must
            // expect null here.
            EXPECT_FALSE(hint->label());
            continue;
        }
        EXPECT_EQ(hint->label()->text(), QStringLiteral("Meta+Ctrl+B hides this bar"));
        EXPECT_TRUE(hint->label()->isVisible());
        // Lets clicks pass through the label to whatever lies beneath it.
        EXPECT_TRUE(hint->label()->testAttribute(Qt::WA_TransparentForMouseEvents));
        queue.advance(3999);
        EXPECT_TRUE(hint->isVisible());
        queue.advance(1);
        // At exactly 4000 ms the hint counts as gone, although its label may still be fading on
        // screen.
        EXPECT_FALSE(hint->isVisible());
    }
}

TEST(FormattingBarHint, EveryAppearanceCounts)
{
    VirtualClock clock;
    ManualScheduler queue{clock};
    MemoryDefaults defaults;
    QWidget bar;
    FormattingBarHint *hint = formattingBarHint(&bar, QStringLiteral("hint"), defaults, queue);
    // Three appearances raise the count to 3; the fourth and fifth find the limit reached and
    // leave it there.
    for (int i = 0; i < 5; ++i) {
        bar.show();
        bar.hide();
    }
    EXPECT_EQ(defaults.integerValue(FormattingBarHint::countKey), 3);
    // The hint's own state, since the bar is hidden by now. No virtual time has passed, so its
    // four seconds have not run out.
    EXPECT_TRUE(hint->isVisible());
}

namespace {

// The opacity the hint's label is drawn with: whole unless an effect fades it.
qreal drawnOpacity(const QLabel *label)
{
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(label->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

} // namespace

TEST(FormattingBarHint, FadesOutAndComesBackWholeWhenTheBarAppearsMeanwhile)
{
    VirtualClock clock;
    ManualScheduler queue{clock};
    MemoryDefaults defaults;
    QWidget window;
    window.resize(400, 200);
    // The bar is a child here, so it can be hidden and shown while its window stays open. Showing
    // the window is its first appearance, and the two further down bring it to three, the most the
    // hint allows. Another round in this test would find no hint.
    auto *bar = new QWidget(&window);
    bar->setGeometry(50, 100, 300, 30);
    FormattingBarHint *hint = formattingBarHint(bar, QStringLiteral("hint"), defaults, queue);
    window.show();
    QLabel *label = hint->label();
    ASSERT_TRUE(label);
    EXPECT_EQ(drawnOpacity(label), 1);

    // Faded out once its time is up, then gone.
    queue.advance(FormattingBarHint::seconds * 1000);
    // The scheduler ends the showing in virtual time, but the fade itself runs in real time. A
    // third of its length lands in the middle, when the label is still visible but no longer
    // whole.
    QTest::qWait(FormattingBarHint::fadeMs / 3);
    EXPECT_TRUE(label->isVisible());
    EXPECT_LT(drawnOpacity(label), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label->isVisible(); }, 5 * FormattingBarHint::fadeMs));

    // The bar back in the middle of the next fade: the hint stands whole and stays.
    bar->hide();
    bar->show();
    queue.advance(FormattingBarHint::seconds * 1000);
    QTest::qWait(FormattingBarHint::fadeMs / 3);
    bar->hide();
    bar->show();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(drawnOpacity(label), 1);
    // Long enough for the interrupted fade to have finished, so one left running would have hidden
    // the label by now.
    QTest::qWait(FormattingBarHint::fadeMs * 2);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(drawnOpacity(label), 1);
}

TEST(FormattingOverflowMenu, LabelAndEntries)
{
    FormattingOverflowMenu menu([](QMenu *m) { m->addAction(QStringLiteral("Bold")); });
    EXPECT_EQ(menu.text(), QStringLiteral("Formatting"));
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Formatting commands"));
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("Formatting"));
    EXPECT_FALSE(menu.icon().isNull());
    EXPECT_EQ(menu.font().pointSizeF(), Font::systemFont(11).qfont().pointSizeF());
    // The entries come from the callback given to the constructor, which fills the menu it is
    // handed.
    EXPECT_EQ(texts(menu.entries()), QStringList{QStringLiteral("Bold")});
}

TEST(AdaptiveFormattingRow, AlternativesByWidth)
{
    auto actions = [](QMenu *menu) {
        menu->addAction(QStringLiteral("Bold"));
        menu->addAction(QStringLiteral("Italic"));
    };
    // Without styles the second alternative is the menu alone, and the third lists only the actions.
    {
        auto *expanded = new QWidget;
        // The fixed width makes 400 the exact point at which the full form stops fitting.
        expanded->setFixedSize(400, 24);
        AdaptiveFormattingRow row(Qt::AlignLeft, expanded, std::nullopt, actions);
        EXPECT_EQ(row.alternatives()[1]->findChildren<QWidget *>(Qt::FindDirectChildrenOnly),
                  QList<QWidget *>{row.compactMenu()});
        EXPECT_EQ(texts(row.compactMenu()->entries()), QStringList({"Bold", "Italic"}));
        EXPECT_EQ(texts(row.collapsedMenu()->entries()), QStringList({"Bold", "Italic"}));
    }
    auto *expanded = new QWidget;
    expanded->setFixedSize(400, 24);
    auto *control = new QLabel(QStringLiteral("Body"));
    // The first function supplies the control for the compact form, the second fills the menu of
    // the collapsed form. There the style becomes a submenu ahead of the actions.
    const AdaptiveFormattingRow::Styles styles{[control] { return control; },
                                               [](QMenu *menu) { menu->addMenu(QStringLiteral("Paragraph style")); }};
    AdaptiveFormattingRow row(Qt::AlignLeft, expanded, styles, actions);
    // A shared parent shows that the control and the menu button stand together in the second
    // alternative.
    EXPECT_EQ(row.compactMenu()->parentWidget(), control->parentWidget());
    EXPECT_EQ(texts(row.collapsedMenu()->entries()), QStringList({">Paragraph style", "Bold", "Italic"}));
    row.show();
    // Measured, not written as a number, because it depends on the font. That lets the table test
    // the exact boundary.
    const int compactWidth = row.alternatives()[1]->sizeHint().width();
    const struct {
        int width;
        int shown;
    } widths[] = {{500, 0}, {400, 0}, {399, 1}, {compactWidth, 1}, {compactWidth - 1, 2}, {5, 2}};
    // A form is used when it fits exactly: 400 shows the full one and 399 the compact one. One
    // pixel under the compact width gives the collapsed form, which also stays when nothing fits,
    // as at 5.
    for (const auto &w : widths) {
        row.resize(w.width, 30);
        EXPECT_EQ(row.shownIndex(), w.shown) << w.width;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(row.alternatives()[i]->isVisibleTo(&row), i == w.shown);
        // Leading alignment.
        EXPECT_EQ(row.alternatives()[w.shown]->x(), 0);
    }
}

TEST(FormattingCapsule, ClassicStripNeverBuildsTheFloatingForms)
{
    FloatingScope scope(false);
    int floatingBuilds = 0;
    auto floating = [&] {
        // Counts calls for all three floating forms together, so 0 shows that none of them was
        // built.
        ++floatingBuilds;
        return new QWidget;
    };
    auto *strip = new QWidget;
    strip->setFixedHeight(30);
    FormattingCapsule capsule(floating, floating, floating, [strip] { return strip; });
    capsule.show();
    capsule.resize(600, 30);
    EXPECT_EQ(floatingBuilds, 0);
    EXPECT_FALSE(capsule.isFloating());
    EXPECT_EQ(capsule.alternatives(), QList<QWidget *>{strip});
    // The classic strip takes the full 600 points, with no margin or centring.
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 600, 30));
}

TEST(FormattingCapsule, FloatingFormsByWidth)
{
    FloatingScope scope(true);
    // Makes a builder for content of the given width, so the capsule can create each form itself.
    auto sized = [](int width) {
        return [width] {
            auto *content = new QWidget;
            content->setFixedSize(width, 24);
            return content;
        };
    };
    int stripBuilds = 0;
    FormattingCapsule capsule(sized(300), sized(150), sized(60), [&] {
        ++stripBuilds;
        return new QWidget;
    });
    EXPECT_EQ(stripBuilds, 0);
    capsule.show();
    // The capsule adds 12 to the content's width, so 300 becomes 312. The height is 8 above the
    // capsule, 36 for it and 44 below, 88 in all.
    EXPECT_EQ(capsule.sizeHint(), QSize(312, 8 + 36 + 44));
    const struct {
        int width;
        int shown;
        int capsuleWidth;
    } widths[] = {{800, 0, 312}, {312, 0, 312}, {311, 1, 162}, {100, 2, 72}, {50, 2, 50}};
    // The forms need 312, 162 and 72. At 311 the second is used, at 100 the third, and at 50
    // nothing fits, so the third is squeezed to 50. The capsule is centred: at 800 it starts at
    // (800 - 312) / 2 = 244.
    for (const auto &w : widths) {
        capsule.resize(w.width, 88);
        EXPECT_EQ(capsule.shownIndex(), w.shown) << w.width;
        QWidget *shown = capsule.alternatives()[w.shown];
        EXPECT_TRUE(shown->isVisibleTo(&capsule));
        EXPECT_EQ(shown->geometry(), QRect((w.width - w.capsuleWidth) / 2, 8, w.capsuleWidth, 36)) << w.width;
    }
}

namespace {

// A formatting state with a block format published, as the text view would report it.
struct PickerFixture {
    // The queue reads the clock and the state posts to the queue, so they are declared in that
    // order.
    VirtualClock clock;
    ManualScheduler queue{clock};
    EditorFormattingState state{queue};

    void publish(std::optional<BlockFormat> block)
    {
        state.report(block, InlineFormattingSelection::empty());
        // Runs the work that is due without moving the clock, so that the picker has the new block
        // when the test looks at it.
        queue.runDue();
    }
};

// The first action with this title, or null if there is none. The tests below use the result
// unchecked, so the title must be in the menu.
QAction *entry(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

TEST(ParagraphStylePicker, FollowsTheBlockAtTheCaret)
{
    PickerFixture f;
    ParagraphStylePicker picker(f.state);
    EXPECT_EQ(picker.toolTip(), QStringLiteral("Paragraph and heading style"));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&picker);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Paragraph style"));
    // One picker goes through all the cases in order. The paragraph after the table therefore also
    // shows that a disabled picker is enabled again. With no block at all the picker reads Body
    // and stays usable.
    const struct {
        std::optional<BlockFormat> block;
        const char *label;
        const char *checked; // nullptr: none
        bool enabled;
    } cases[] = {
        {std::nullopt, "Body", "Body", true},
        {BlockFormat::heading2, "Heading 2", "Heading 2", true},
        {BlockFormat::bulletList, "Bulleted List", nullptr, true},
        {BlockFormat::codeBlock, "Code Block", nullptr, false},
        {BlockFormat::table, "Table", nullptr, false},
        {BlockFormat::paragraph, "Body", "Body", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        f.publish(c.block);
        EXPECT_EQ(picker.text(), QLatin1String(c.label));
        EXPECT_EQ(a->text(QAccessible::Value), QLatin1String(c.label));
        EXPECT_EQ(picker.isEnabled(), c.enabled);
        EXPECT_EQ(texts(picker.styleMenu()),
                  QStringList({"Body", "Heading 1", "Heading 2", "Heading 3", "Heading 4", "Heading 5", "Heading 6"}));
        // The current style is marked by an icon. A list has no row of its own in this menu, so no
        // row may carry one, though the label still names the list.
        for (const QAction *action : picker.styleMenu()->actions())
            EXPECT_EQ(!action->icon().isNull(), c.checked && action->text() == QLatin1String(c.checked)) << action->text().toStdString();
    }
}

TEST(ParagraphStylePicker, ChoosingGoesThroughTheCallbackOnly)
{
    PickerFixture f;
    ParagraphStylePicker picker(f.state);
    // No callback is set yet. The choice must pass without effect: the state has no block and the
    // label does not move.
    entry(picker.styleMenu(), QStringLiteral("Heading 2"))->trigger();
    f.queue.runDue();
    EXPECT_EQ(f.state.block(), std::nullopt);
    EXPECT_EQ(picker.text(), QStringLiteral("Body"));

    QList<BlockFormat> applied;
    f.state.applyParagraphStyle = [&](BlockFormat format) { applied.append(format); };
    entry(picker.styleMenu(), QStringLiteral("Heading 3"))->trigger();
    EXPECT_EQ(applied, QList<BlockFormat>{BlockFormat::heading3});
    // The callback here records the format but reports no new block. The label follows the
    // published state, so it stays at Body until a report comes.
    EXPECT_EQ(picker.text(), QStringLiteral("Body"));
}
