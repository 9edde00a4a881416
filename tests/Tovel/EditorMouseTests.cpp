// Clicks, the pointer and table-chrome commands on a laid-out editor view.
#include "EditorHostFixture.h"

#include "TovelCore/Editing/MarkdownTableCommand.h"
#include "TovelCore/Editing/MarkdownTableEditing.h"
#include "Shared/UIComponents/Popover.h"
#include "TovelEditorKit/EditorFootnoteHover.h"
#include "TovelEditorKit/TableChrome.h"
#include "Tovel/Workspace/Workspace.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace {

class EditorMouseTest : public EditorHostTest {
protected:
    UrlWorkspace workspace;
    Desktop::Scoped desktop{{&workspace, nullptr, nullptr}};

    // A shown view of `text`; in plain source (the default) every mark has its place on screen.
    TovelNSTextView &shown(const QString &text, bool source = true)
    {
        // The caret's mark goes first: a later "^" (a footnote's) is text.
        place(QLatin1Char('^') + text, source);
        view->show();
        view->layoutManager()->ensureLayoutForTextContainer(view->textContainer());
        return *view;
    }

    void click(QPoint at, Qt::KeyboardModifiers modifiers = {}) { QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at); }
};

} // namespace

TEST_F(EditorMouseTest, AClickOnATaskBoxInTheSourceTogglesIt)
{
    // Right after the "]" still counts as the box; inside the task's words does not.
    const struct {
        qsizetype at;
        const char *expected;
    } cases[] = {{2, "- [x] task"}, {5, "- [x] task"}, {8, "- [ ] task"}};
    for (const auto &c : cases) {
        shown(QStringLiteral("- [ ] task"));
        click(boundary(c.at));
        EXPECT_EQ(view->string(), QString::fromUtf8(c.expected)) << c.at;
        EXPECT_EQ(draft, QString::fromUtf8(c.expected)) << "written back";
    }
    shown(QStringLiteral("- [x] done"));
    click(boundary(5));
    EXPECT_EQ(view->string(), QStringLiteral("- [ ] done"));
}

// Qt's test double click is the second press alone, so each is preceded by its first click.
TEST_F(EditorMouseTest, OnlySingleClicksToggleTasks)
{
    shown(QStringLiteral("- [ ] task"));
    click(glyph(7));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, glyph(7));
    EXPECT_EQ(view->string(), QStringLiteral("- [ ] task"));
    EXPECT_EQ(view->selectedRange(), (TextRange{6, 4})) << "a double click selects the word";

    shown(QStringLiteral("- [ ] task"));
    click(boundary(5));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, boundary(5));
    EXPECT_EQ(view->string(), QStringLiteral("- [x] task")) << "the first click toggles, the repeat does not toggle back";
}

TEST_F(EditorMouseTest, CtrlClickOpensWebMailAndAppLinksOnly)
{
    const struct {
        const char *url;
        bool opens;
    } cases[] = {{"mailto:me@example.com", true}, {"HTTPS://EXAMPLE.COM/", true}, {"ftp://example.com/", false}};
    for (const auto &c : cases) {
        shown(QStringLiteral("write to me now"));
        storage().addAttribute(TextAttribute::link, QUrl(QString::fromUtf8(c.url)), {9, 2});
        workspace.urls.clear();
        click(glyph(9), Qt::ControlModifier);
        EXPECT_EQ(workspace.urls.size(), c.opens ? 1 : 0) << c.url;
    }
}

// The jump places the caret: at the start of the definition's words, or right after the reference.
// Live styling hides the marks: the reference's number is drawn on its last mark, and the
// definition's in the margin before its words.
TEST_F(EditorMouseTest, CtrlClickOnAFootnoteGoesToItsCounterpart)
{
    const QString text = QStringLiteral("Text[^1] more\n\n[^1]: Note.");
    const TextRange definition{text.indexOf(QStringLiteral("Note.")), 0};
    const TextRange reference{8, 0};
    for (const bool source : {true, false}) {
        shown(text, source);
        click(glyph(7), Qt::ControlModifier);
        EXPECT_EQ(view->selectedRange(), definition) << "from the reference to the definition; source " << source;

        shown(text, source);
        const QPoint label = source ? glyph(text.lastIndexOf(QStringLiteral("1]:"))) : glyph(definition.location) - QPoint(12, 0);
        click(label, Qt::ControlModifier);
        EXPECT_EQ(view->selectedRange(), reference) << "from the definition's label back to the reference; source " << source;

        shown(text, source);
        click(glyph(definition.location), Qt::ControlModifier);
        EXPECT_NE(view->selectedRange(), reference) << "the definition's words do not jump; source " << source;
    }
    shown(text);
    click(glyph(6));
    EXPECT_NE(view->selectedRange(), definition) << "without Ctrl a click only places the caret";
    EXPECT_EQ(view->selectedRange().length, 0);
}

// A widget in front takes the pointer's events, so the text view hears that the pointer left it
// and the pointer takes the front widget's shape.
TEST_F(EditorMouseTest, APopupInFrontTakesThePointer)
{
    const QString text = QStringLiteral("See[^1] here\n\n[^1]: A note.");
    shown(text);
    QWidget window;
    window.resize(600, 400);
    view->setParent(&window);
    view->move(0, 0);
    auto *popup = new QWidget(&window);
    popup->setGeometry(view->viewport()->mapTo(&window, glyph(4)).x() - 20, 0, 200, 200);
    popup->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseMove(view->viewport(), glyph(4));
    EXPECT_EQ(view->footnoteHover().label(), QStringLiteral("1")) << "the pointer rests on the reference";
    EXPECT_EQ(window.windowHandle()->cursor().shape(), Qt::IBeamCursor);

    popup->show();
    popup->raise();
    QTest::mouseMove(view->viewport(), glyph(5));
    ASSERT_EQ(QApplication::widgetAt(view->viewport()->mapToGlobal(glyph(5))), popup);
    EXPECT_EQ(window.windowHandle()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(view->footnoteHover().label(), std::nullopt) << "the popover hides";

    // A move the view still hears while the popup covers the point changes nothing behind it.
    QTest::mouseMove(view->viewport(), glyph(4));
    QMouseEvent move(QEvent::MouseMove, QPointF(glyph(4)), view->viewport()->mapToGlobal(QPointF(glyph(4))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(view->footnoteHover().label(), std::nullopt);

    view->setParent(nullptr);
}

TEST_F(EditorMouseTest, TableChromeCommandsEditAtTheirCell)
{
    const QString raw = QStringLiteral("| a | b |\n| --- | --- |\n| 1 | 2 |");
    const QString table = MarkdownTableEditing::format(raw, {0, 0})->text;
    shown(table);
    ASSERT_NE(view->tableChrome(), nullptr) << "the view comes with its table chrome";
    const std::optional<MarkdownTableEditing::Result> unchanged =
        MarkdownTableCommands::apply(MarkdownTableCommand::alignNone, table, {2, 0});
    ASSERT_TRUE(unchanged && unchanged->text == table);

    view->setSelectedRange({0, 0});
    const qsizetype cell = table.lastIndexOf(u'2');
    view->tableChrome()->perform(MarkdownTableCommand::alignNone, cell);
    EXPECT_EQ(view->string(), table) << "an unchanged table is not rewritten";
    EXPECT_EQ(view->selectedRange().location, MarkdownTableCommands::apply(MarkdownTableCommand::alignNone, table, {cell, 0})->selection.location)
        << "only the caret moves, to the command's cell";

    view->tableChrome()->perform(MarkdownTableCommand::rowBelow, cell);
    EXPECT_EQ(view->string(), MarkdownTableCommands::apply(MarkdownTableCommand::rowBelow, table, {cell, 0})->text);
    EXPECT_EQ(draft, view->string());

    view->setEditable(false);
    const QString before = view->string();
    view->tableChrome()->perform(MarkdownTableCommand::deleteRow, cell);
    EXPECT_EQ(view->string(), before) << "a read-only view takes no table command";
}
