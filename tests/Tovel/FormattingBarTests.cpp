/*
 * Checks the formatting bar in its two presentations, the classic strip and the floating capsule.
 * BarTest supplies a vault, a manual scheduler and the formatting state; make() builds a bar from
 * a list of chosen items, and publish() reports a caret position and runs the scheduler so that
 * the bar relights. FloatingScope picks the presentation and has to be set before the bar is
 * built. The helper functions turn rows and menus into string lists that can be compared whole.
 * Commands are followed to the focused widget, with their arguments left in static pending values
 * on TovelNSTextView, and the last test runs the whole path in a real EditorView.
 */
#include "Tovel/Editor/FormattingBar.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/CommandRouter.h"
#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelEditorKit/AdaptiveFormattingRow.h"
#include "TovelEditorKit/EditorFormattingState.h"
#include "TovelEditorKit/EditorInsertMenuButton.h"
#include "TovelEditorKit/FormattingBarButton.h"
#include "TovelEditorKit/FormattingCapsule.h"
#include "TovelEditorKit/FormattingOverflowMenu.h"
#include "TovelEditorKit/ParagraphStylePicker.h"
#include "common/DiskVault.h"

#include <QAccessible>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Sets the process-wide flag for one block and puts the old value back. Declare it before the bar,
// so that the bar is destroyed while the flag still has the value it was built under.
struct FloatingScope {
    // Read by the member initialiser, which runs before the constructor body changes the flag.
    bool previous = floatingAvailable();
    explicit FloatingScope(bool on) { setFloatingAvailable(on); }
    ~FloatingScope() { setFloatingAvailable(previous); }
};

// The bar's widgets in layout order: the picker, buttons by title, "|" for a group gap, "+" for
// the Insert button and "Formatting" for the overflow menu.
QStringList tokens(const QWidget *row)
{
    QStringList out;
    for (int i = 0; i < row->layout()->count(); ++i) {
        // An item without a widget gives null here, which the casts pass on and the name test
        // guards against, so it ends as "other". That word, and "?" for a spacer not 10 wide,
        // stand in no expected list, so either one makes the comparison fail.
        const QWidget *w = row->layout()->itemAt(i)->widget();
        if (qobject_cast<const ParagraphStylePicker *>(w))
            out.append(QStringLiteral("picker"));
        else if (auto *button = qobject_cast<const FormattingBarButton *>(w))
            out.append(button->title());
        else if (qobject_cast<const EditorInsertMenuButton *>(w))
            out.append(QStringLiteral("+"));
        else if (qobject_cast<const FormattingOverflowMenu *>(w))
            out.append(QStringLiteral("Formatting"));
        else if (w && w->objectName() == QLatin1String("FormattingSpacer"))
            out.append(w->width() == 10 ? QStringLiteral("|") : QStringLiteral("?"));
        else
            out.append(QStringLiteral("other"));
    }
    return out;
}

QStringList texts(const QMenu *menu)
{
    QStringList rows;
    // A submenu is marked with ">" so that it can't pass for an action of the same title.
    // Separators are not skipped and would show up as extra entries.
    for (const QAction *action : menu->actions())
        rows.append(action->menu() ? QStringLiteral(">") + action->text() : action->text());
    return rows;
}

QAction *entry(const QMenu *menu, const QString &title)
{
    // Takes the first match at the top level and does not go into submenus. Callers trigger the
    // result directly, so a title that is not found crashes the test.
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

FormattingBarButton *button(const FormattingBar &bar, const char *title)
{
    // Searches the full row alone, so the narrower alternatives play no part in what the tests
    // click or read. The title has to match exactly, and nullptr means that the item has no button
    // there.
    for (FormattingBarButton *b : bar.expandedRow()->findChildren<FormattingBarButton *>())
        if (b->title() == QLatin1String(title))
            return b;
    return nullptr;
}

QString accessibleValue(QWidget *widget)
{
    // The light of a button is read through accessibility, as "On", "Off" or "Mixed", so these
    // checks also cover what a screen reader is told.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Value);
}

// The order of the members matters: queue refers to the scheduler inside vault, and state is built
// on queue. They are destroyed in reverse, so the state goes before the scheduler it was given.
struct BarTest : ::testing::Test {
    DiskVault vault{{{QStringLiteral("Plan.md"), "Hello #idea"}}};
    ManualScheduler &queue = vault.harness.scheduler;
    EditorFormattingState state{queue};

    std::unique_ptr<FormattingBar> make(const QList<FormatItem> &items)
    {
        // The items are stored before the bar is built, so its first layout already has them. The
        // width of 1000 leaves room for the full row.
        vault.store->setFormattingBarItems(items);
        auto bar = std::make_unique<FormattingBar>(*vault.store, state);
        bar->resize(1000, bar->sizeHint().height());
        return bar;
    }
    void publish(std::optional<BlockFormat> block, const InlineFormattingSelection &inlineSelection = {})
    {
        // The state works through the manual scheduler, so the due work is run here; otherwise a
        // test could read the lights from before the report.
        state.report(block, inlineSelection);
        queue.runDue();
    }
    void TearDown() override
    {
        // These are static and outlast the test. CommandsReachTheFocusedResponder, for one, ends
        // with values still in them, which would otherwise be found by whichever test runs next.
        TovelNSTextView::pendingBlockFormat.reset();
        TovelNSTextView::pendingInlineItem.reset();
        TovelNSTextView::pendingInsertTemplate.reset();
    }
};

using F = FormatItem;

} // namespace

TEST_F(BarTest, RowsAndMenusInBothPresentations)
{
    const QStringList defaultMenu{"Bulleted List", "Numbered List", "Task", "Quote", "Code Block", "Table", "Link to Note", "Insert Image"};
    // The row column is the full layout with its gaps, and the menu column holds the same items
    // without gaps or styles. With no items chosen the row still ends in a gap and the Insert
    // button.
    const struct {
        const char *name;
        QList<FormatItem> items;
        QStringList row;
        QStringList menu; // the actions, without the styles
    } cases[] = {
        {"default", FormatItems::defaultBar(),
         QStringList{"picker", "|", "Bulleted List", "Numbered List", "Task", "|", "Quote", "Code Block", "Table", "|",
                     "Link to Note", "Insert Image", "|", "+"},
         defaultMenu},
        {"no picker", {F::heading1, F::heading3, F::bold, F::clearFormatting},
         QStringList{"Heading 1", "Heading 3", "|", "Bold", "|", "Clear Formatting", "|", "+"},
         QStringList{"Heading 1", "Heading 3", "Bold", "Clear Formatting"}},
        {"empty", {}, QStringList{"|", "+"}, QStringList{}},
    };
    for (const bool floating : {false, true}) {
        FloatingScope scope(floating);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (floating ? " floating" : " strip"));
            auto bar = make(c.items);
            // heading2 among the items is what puts the style picker in the bar. The "no picker"
            // case has heading1 and heading3 but not heading2, and so gets two plain heading
            // buttons.
            const bool picker = c.items.contains(F::heading2);
            EXPECT_EQ(tokens(bar->expandedRow()), c.row);
            // Looks through the whole bar and not just the full row, so a picker left in a
            // narrower alternative is caught too.
            if (!picker)
                EXPECT_TRUE(bar->findChildren<ParagraphStylePicker *>().isEmpty());
            // The narrowest form has no room for a picker, so the styles become a submenu at the
            // top of its menu. Without a picker the two menus are the same.
            const QStringList collapsed = picker ? QStringList{">Paragraph style"} + c.menu : c.menu;
            FormattingCapsule *capsule = bar->capsule();
            // Stops here on a mismatch, because the branches below use the strip or the capsule's
            // contents without further checks.
            ASSERT_EQ(capsule->isFloating(), floating);
            if (floating) {
                ASSERT_FALSE(bar->strip());
                // The three contents go from wide to narrow: the full row, then a compact row with
                // the overflow menu and the Insert button, then a single menu.
                ASSERT_EQ(capsule->contents().size(), 3);
                const QStringList compact = picker ? QStringList{"picker", "Formatting", "+"} : QStringList{"Formatting", "+"};
                EXPECT_EQ(tokens(capsule->contents()[1]), compact);
                EXPECT_EQ(texts(capsule->contents()[1]->findChild<FormattingOverflowMenu *>()->entries()), c.menu);
                auto *menu = qobject_cast<FormattingOverflowMenu *>(capsule->contents()[2]);
                ASSERT_TRUE(menu);
                EXPECT_EQ(texts(menu->entries()), collapsed);
                // The capsule's top margin of 8 and its height of 36, which the geometry test
                // measures, plus 44 make 88.
                EXPECT_EQ(bar->sizeHint().height(), 8 + 36 + 44);
            } else {
                AdaptiveFormattingRow *strip = bar->strip();
                ASSERT_TRUE(strip);
                EXPECT_EQ(texts(strip->compactMenu()->entries()), c.menu);
                EXPECT_EQ(texts(strip->collapsedMenu()->entries()), collapsed);
                // The second alternative keeps the picker next to its menu, so the count is one
                // where the items call for a picker and zero otherwise.
                EXPECT_EQ(strip->alternatives()[1]->findChildren<ParagraphStylePicker *>().size(), picker ? 1 : 0);
                // The Insert button ends the full row only.
                EXPECT_TRUE(strip->alternatives()[1]->findChildren<EditorInsertMenuButton *>().isEmpty());
                EXPECT_TRUE(strip->alternatives()[2]->findChildren<EditorInsertMenuButton *>().isEmpty());
                EXPECT_EQ(bar->sizeHint().height(), 30);
            }
        }
    }
}

TEST_F(BarTest, LightsWhatAppliesAtTheCaret)
{
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        FloatingScope scope(floating);
        auto bar = make({F::heading1, F::heading2, F::bold, F::italic, F::inlineCode, F::wikilink});
        // A partly bold selection in a second-level heading.
        publish(BlockFormat::heading2, InlineFormattingSelection::read(QStringLiteral("a **bold** b"), {5, 7}));
        // heading2 has no button of its own in the row, so the picker's text is where that level
        // shows. heading1 was chosen as well and has a button, which must stay off.
        auto *picker = bar->expandedRow()->findChild<ParagraphStylePicker *>();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->text(), QStringLiteral("Heading 2"));
        // The range {5, 7} takes "old** b" out of "a **bold** b": three bold letters, the closing
        // marks and plain text. Bold is therefore neither on nor off but mixed, and the other
        // kinds are off.
        const struct {
            const char *title;
            const char *value;
        } values[] = {{"Heading 1", "Off"}, {"Bold", "Mixed"}, {"Italic", "Off"}, {"Inline Code", "Off"}, {"Link to Note", "Off"}};
        for (const auto &v : values)
            EXPECT_EQ(accessibleValue(button(*bar, v.title)), QLatin1String(v.value)) << v.title;

        // Inline code shows the code kind. The same buttons are relit: the bar is not made again
        // for a move of the caret.
        const QWidget *row = bar->expandedRow();
        const FormattingBarButton *bold = button(*bar, "Bold");
        // {3, 4} is exactly the word between the backticks. Every light set by the first report
        // has to change or go out, Bold from mixed to off among them.
        publish(BlockFormat::heading1, InlineFormattingSelection::read(QStringLiteral("a `code` b"), {3, 4}));
        EXPECT_EQ(bar->expandedRow(), row);
        EXPECT_EQ(button(*bar, "Bold"), bold);
        EXPECT_EQ(accessibleValue(button(*bar, "Heading 1")), QStringLiteral("On"));
        EXPECT_EQ(accessibleValue(button(*bar, "Inline Code")), QStringLiteral("On"));
        EXPECT_EQ(accessibleValue(button(*bar, "Bold")), QStringLiteral("Off"));
        EXPECT_EQ(bar->expandedRow()->findChild<ParagraphStylePicker *>()->text(), QStringLiteral("Heading 1"));
    }
}

TEST_F(BarTest, HelpTextsInTheDesktopsNotation)
{
    // An item without a shortcut shows its bare title, with no trailing space. Meta is written
    // before Ctrl, and the texts are compared as a whole, so the order counts.
    const struct {
        FormatItem item;
        const char *help;
    } cases[] = {
        {F::bold, "Bold Ctrl+B"},
        {F::strikethrough, "Strikethrough"},
        {F::heading1, "Heading 1 Meta+Ctrl+1"},
        {F::quote, "Quote Meta+Ctrl+'"},
        {F::task, "Task Ctrl+L"},
        {F::table, "Table"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormattingBar::help(c.item), QLatin1String(c.help));
    EXPECT_EQ(FormattingBar::hintText(), QStringLiteral("Meta+Ctrl+B hides this bar"));
    auto bar = make({F::bold, F::strikethrough});
    // The button's tooltip must be the same text that help() gives for its item.
    EXPECT_EQ(button(*bar, "Bold")->toolTip(), QStringLiteral("Bold Ctrl+B"));
    EXPECT_EQ(button(*bar, "Strikethrough")->toolTip(), QStringLiteral("Strikethrough"));
}

TEST_F(BarTest, CommandsReachTheFocusedResponder)
{
    // A line edit, so that it can hold the keyboard focus, and a responder, so that commands find
    // it there. Returning true reports the command as handled. The argument is ignored, because
    // the tests read the pending values on TovelNSTextView.
    class Recorder : public QLineEdit, public CommandResponder {
    public:
        QStringList received;
        bool respondToCommand(const QString &command, const QVariant &) override
        {
            received.append(command);
            return true;
        }
    };
    FloatingScope scope(false);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new Recorder;
    layout->addWidget(editor);
    vault.store->setFormattingBarItems({F::table, F::clearFormatting});
    auto *bar = new FormattingBar(*vault.store, state);
    layout->addWidget(bar);
    window.resize(900, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);
    // Focus comes after the window has been activated, since a widget in an inactive window does
    // not get it yet. The result of the wait is dropped, so a timeout alone does not fail the
    // test.
    editor->setFocus();

    // The click lands on the bar, yet the command must arrive at the editor, so pressing a bar
    // button may not cost the editor its focus.
    QTest::mouseClick(button(*bar, "Table"), Qt::LeftButton);
    EXPECT_EQ(editor->received.takeFirst(), QStringLiteral("tovelApplyBlockFormat:"));
    EXPECT_EQ(TovelNSTextView::pendingBlockFormat, QStringLiteral("table"));
    // Cleared so that the check after the Insert button's Table can't pass on the value left by
    // this click.
    TovelNSTextView::pendingBlockFormat.reset();

    // The strip is there because the scope turned floating off. The action is triggered without
    // opening the menu, which would wait for input.
    entry(bar->strip()->compactMenu()->entries(), QStringLiteral("Clear Formatting"))->trigger();
    EXPECT_EQ(editor->received.takeFirst(), QStringLiteral("tovelApplyInlineItem:"));
    EXPECT_EQ(TovelNSTextView::pendingInlineItem, QStringLiteral("clearFormatting"));

    // The Insert button's Table goes the way of the bar's own item; the rest by their commands.
    QMenu *insert = bar->expandedRow()->findChild<EditorInsertMenuButton *>()->menu();
    entry(insert, QStringLiteral("Table"))->trigger();
    EXPECT_EQ(editor->received.takeFirst(), QStringLiteral("tovelApplyBlockFormat:"));
    EXPECT_EQ(TovelNSTextView::pendingBlockFormat, QStringLiteral("table"));
    const struct {
        const char *entry;
        const char *command;
    } commands[] = {{"Add Link\u2026", "insertExternalLink:"},
                    {"Link to Note\u2026", "insertWikilink:"},
                    {"Image or File\u2026", "insertImageFile:"},
                    {"Footnote", "tovelFootnote:"},
                    {"Divider", "tovelInsertTemplate:"}};
    // The entry titles hold an ellipsis, which is outside Latin-1, hence fromUtf8 for them and
    // QLatin1String for the commands.
    for (const auto &c : commands) {
        entry(insert, QString::fromUtf8(c.entry))->trigger();
        // value(0) gives an empty string if nothing arrived, so the failure names the entry;
        // takeFirst() on an empty list would bring the test down.
        EXPECT_EQ(editor->received.value(0), QLatin1String(c.command)) << c.entry;
        editor->received.clear();
    }
    // Divider is the one entry in the list that sends a template, so the pending value is its own.
    // It is optional, and the test stops here if it is not set, before the lines that dereference
    // it.
    ASSERT_TRUE(TovelNSTextView::pendingInsertTemplate);
    EXPECT_EQ(TovelNSTextView::pendingInsertTemplate->text, QStringLiteral("---\n|"));
    EXPECT_TRUE(TovelNSTextView::pendingInsertTemplate->isBlock);
}

TEST_F(BarTest, FollowsTheChosenItems)
{
    FloatingScope scope(false);
    auto bar = make({F::bold});
    EXPECT_EQ(tokens(bar->expandedRow()), QStringList({"Bold", "|", "+"}));
    // The bar is already built and must pick up the change by itself. The chosen order is kept, so
    // the picker for heading2 comes after Italic, with a gap because it belongs to another group.
    // The row is asked for again, as the old one may have been replaced.
    vault.store->setFormattingBarItems({F::italic, F::heading2});
    EXPECT_EQ(tokens(bar->expandedRow()), QStringList({"Italic", "|", "picker", "|", "+"}));
}

TEST_F(BarTest, ClassicStripAndFloatingCapsuleGeometry)
{
    {
        FloatingScope scope(false);
        auto bar = make(FormatItems::defaultBar());
        bar->show();
        bar->resize(1000, 30);
        const QImage image = bar->grab().toImage();
        // The middle of the top pixel row shows the divider line. The second point, 10 pixels from
        // the right edge and halfway down, lies past the last item and shows the plain background.
        EXPECT_EQ(image.pixelColor(500, 0), ZanthTheme::dividerColor().resolved());
        EXPECT_EQ(image.pixelColor(990, 15), ZanthTheme::canvasBg().resolved());
        EXPECT_EQ(bar->strip()->shownIndex(), 0);
        // The row starts after the strip's padding.
        EXPECT_EQ(bar->strip()->mapTo(bar.get(), QPoint(0, 0)).x(), 8);
        // At 150 the full row no longer fits. Which of the narrower forms takes over is left open
        // here.
        bar->resize(150, 30);
        EXPECT_NE(bar->strip()->shownIndex(), 0);
    }
    {
        FloatingScope scope(true);
        auto bar = make(FormatItems::defaultBar());
        bar->show();
        bar->resize(1000, 88);
        FormattingCapsule *capsule = bar->capsule();
        ASSERT_EQ(capsule->shownIndex(), 0);
        const QRect shown = capsule->alternatives()[0]->geometry();
        EXPECT_EQ(shown.top(), 8);
        EXPECT_EQ(shown.height(), 36);
        // Centred in a bar 1000 wide, so the left edge plus half the width comes to 500.
        EXPECT_EQ(shown.left() + shown.width() / 2, 500);
        // 120 is too narrow for the compact row as well, which leaves the last alternative, the
        // single menu.
        bar->resize(120, 88);
        EXPECT_EQ(capsule->shownIndex(), 2);
    }
}

TEST(EditorPaneBar, TheBarsButtonsEditTheFocusedNote)
{
    FloatingScope scope(false);
    DiskVault vault{{{QStringLiteral("Plan.md"), "Hello"}}};
    EditorView pane(*vault.store, vault.note("Plan.md"), std::nullopt);
    pane.resize(900, 600);
    pane.show();
    QApplication::setActiveWindow(&pane);
    (void)QTest::qWaitForWindowActive(&pane);
    ASSERT_TRUE(pane.formattingBar());
    EXPECT_TRUE(pane.formattingBarSlot()->isAncestorOf(pane.formattingBar()));
    // Along the bottom edge, under the text.
    EXPECT_EQ(pane.formattingBar()->mapTo(&pane, QPoint(0, pane.formattingBar()->height())).y(), pane.height());
    pane.textView()->setFocus();
    // An empty selection inside the word. A list is a format of the whole line, so the marker goes
    // to the start of the line and not to the caret.
    pane.textView()->setSelectedRange({2, 0});
    QTest::mouseClick(button(*pane.formattingBar(), "Bulleted List"), Qt::LeftButton);
    EXPECT_EQ(pane.draftBody(), QStringLiteral("- Hello"));
    // The edit is in the draft at once, but the light follows through the scheduler, so the due
    // work is run before it is read.
    vault.harness.scheduler.runDue();
    EXPECT_EQ(accessibleValue(button(*pane.formattingBar(), "Bulleted List")), QStringLiteral("On"));
}
