/*
 * Sends editing commands to a text view and compares the resulting Markdown, caret and undo
 * history. Many commands take their argument from a static "pending" slot on the view class: the
 * sender fills the slot, then sends the command, and the view clears the slot if it could use the
 * value. The slots are shared by all views, so leftovers would leak from one test into the next
 * unless they are cleared. The last test takes the full route from a menu action through the
 * focused widget to the same view code.
 */
#include "EditorHostFixture.h"
#include "MenuFixture.h"

#include "Tovel/CommandRouter.h"
#include "Tovel/FileOpenPanel.h"

#include <QUndoStack>

namespace {

// Answers with the files it is given (none: cancelled) and keeps the requests it was shown.
struct FakeFilePanel final : FileOpenPanel {
    std::optional<QStringList> answer;
    // Keeps the requests in order, so a test can tell that a panel was not shown at all from one
    // that was shown and cancelled.
    QList<Request> shown;
    std::optional<QStringList> chooseFiles(const Request &request) override
    {
        shown.append(request);
        return answer;
    }
};

// The slots are static and outlive any view. A value left behind would be picked up by the next
// command that reads its slot, possibly in another test.
void clearSlots()
{
    TovelNSTextView::pendingBlockFormat.reset();
    TovelNSTextView::pendingInlineItem.reset();
    TovelNSTextView::pendingInsertTemplate.reset();
    TovelNSTextView::pendingTableCommand.reset();
    TovelNSTextView::pendingInsertion.reset();
    TovelNSTextView::pendingSlashPartial.reset();
}

} // namespace

class EditorActionsTest : public EditorHostTest {
protected:
    FakeFilePanel panel;

    void SetUp() override { clearSlots(); }
    void TearDown() override
    {
        clearSlots();
        EditorHostTest::TearDown();
    }

    // The "^" in the text marks the caret. The panel is attached after the base call, because that
    // call sets up the view to which it is attached.
    TovelNSTextView &place(const QString &marked, bool source = false)
    {
        EditorHostTest::place(marked, source);
        view->filePanel = &panel;
        return *view;
    }

    // Starts from the view itself, so neither an active window nor keyboard focus is needed. The
    // result tells whether a receiver took the command.
    bool send(const QString &command, const QVariant &payload = {}) { return CommandRouter::sendFrom(view.get(), command, payload); }
};

TEST_F(EditorActionsTest, BlockFormatReadsTheItemDataBeforeItsSlot)
{
    place(QStringLiteral("Title^"));
    // The slot and the item data disagree on purpose: the data wins, giving heading 2 and no
    // quote, and the slot is still emptied so that its stale value cannot affect a later command.
    TovelNSTextView::pendingBlockFormat = QStringLiteral("quote");
    EXPECT_TRUE(send(QStringLiteral("tovelApplyBlockFormat:"), QStringLiteral("heading2")));
    EXPECT_EQ(view->string(), QStringLiteral("## Title"));
    EXPECT_FALSE(TovelNSTextView::pendingBlockFormat);

    // Set, never toggled: a level-one heading stays one, and nothing is written.
    place(QStringLiteral("# Title^"));
    TovelNSTextView::pendingBlockFormat = QStringLiteral("heading1");
    send(QStringLiteral("tovelApplyBlockFormat:"));
    EXPECT_EQ(view->string(), QStringLiteral("# Title"));
    // An unchanged paragraph leaves no undo step, so the user never has to undo something that had
    // no visible effect.
    EXPECT_EQ(view->undoStack()->count(), 0);
    EXPECT_FALSE(TovelNSTextView::pendingBlockFormat);

    // A value no format knows stays for the next sender.
    TovelNSTextView::pendingBlockFormat = QStringLiteral("heading9");
    send(QStringLiteral("tovelApplyBlockFormat:"));
    EXPECT_EQ(TovelNSTextView::pendingBlockFormat, QStringLiteral("heading9"));
    EXPECT_EQ(view->string(), QStringLiteral("# Title"));

    EXPECT_FALSE(send(QStringLiteral("noSuchCommand:")));
}

TEST_F(EditorActionsTest, SlashCommandsConsumeTheirSlotsOnlyWhenUsable)
{
    place(QStringLiteral("/head^"));
    // The typed part alone is not enough. Without a format to apply, the text and the slot must
    // both stay, so that the command can still be completed.
    TovelNSTextView::pendingSlashPartial = QStringLiteral("head");
    send(QStringLiteral("tovelRunSlashCommand:"));
    EXPECT_EQ(view->string(), QStringLiteral("/head"));
    EXPECT_EQ(TovelNSTextView::pendingSlashPartial, QStringLiteral("head"));

    TovelNSTextView::pendingBlockFormat = QStringLiteral("heading2");
    send(QStringLiteral("tovelRunSlashCommand:"));
    // The typed "/head" is removed and replaced by the heading marker; leaving it in would give
    // "## /head".
    EXPECT_EQ(withCaret(*view), QStringLiteral("## ^"));
    EXPECT_FALSE(TovelNSTextView::pendingSlashPartial);
    EXPECT_FALSE(TovelNSTextView::pendingBlockFormat);
}

TEST_F(EditorActionsTest, SlashTextInsertsArmsOrAsksForFiles)
{
    place(QStringLiteral("x /b^"));
    // An importer must be present, or the image insertion below would not open the panel. What it
    // returns does not matter here, as the panel is cancelled.
    view->onFileDrop = [](const QUrl &) { return std::optional<QString>(); };

    // An empty mark pair arms the mark instead of writing it.
    TovelNSTextView::pendingSlashPartial = QStringLiteral("b");
    // The text comes with a caret offset: 2 lies in the middle of the four asterisks, where bold
    // text would be typed. The "/b" is removed, and bold is armed at position 2, right after "x ".
    TovelNSTextView::pendingInsertion = TovelNSTextView::Insertion{QStringLiteral("****"), 2};
    send(QStringLiteral("tovelInsertSlashText:"));
    EXPECT_EQ(withCaret(*view), QStringLiteral("x ^"));
    EXPECT_TRUE(view->typingMarks.contains(InlineMark::bold));
    EXPECT_EQ(view->typingMarks.location, 2);
    EXPECT_FALSE(TovelNSTextView::pendingInsertion);

    // An empty image link asks for a file instead of being written. The panel has no answer set,
    // which means cancelled, so the text stays as it was.
    TovelNSTextView::pendingInsertion = TovelNSTextView::Insertion{QStringLiteral("![]()"), 4};
    send(QStringLiteral("tovelInsertSlashText:"));
    EXPECT_EQ(panel.shown.size(), 1);
    EXPECT_EQ(view->string(), QStringLiteral("x "));

    // The caret offset never reaches past the inserted text.
    TovelNSTextView::pendingInsertion = TovelNSTextView::Insertion{QStringLiteral("abc"), 10};
    send(QStringLiteral("tovelInsertSlashText:"));
    EXPECT_EQ(withCaret(*view), QStringLiteral("x abc^"));
    EXPECT_EQ(coordinator().pendingSelection, (TextRange{5, 0}));

    // Nothing pending: nothing at all happens.
    send(QStringLiteral("tovelInsertSlashText:"));
    EXPECT_EQ(view->string(), QStringLiteral("x abc"));
}

TEST_F(EditorActionsTest, ImageFilesGoInOnLinesOfTheirOwn)
{
    // Stands in for the copy into the vault: it returns the Markdown to insert, or nothing for the
    // one file name that is meant to fail.
    const auto importer = [](const QUrl &url) -> std::optional<QString> {
        if (url.fileName() == QLatin1String("broken.png"))
            return std::nullopt;
        return QStringLiteral("![](%1)").arg(url.fileName());
    };
    // A line break goes in front just where the caret is not already at the start of a line, so
    // "abc\n" gets no second one. Each image ends with its own break. In the second case the
    // failed file is skipped without leaving an empty line, and when no import succeeds not even
    // the leading break is written.
    const struct {
        const char *name;
        QString before;
        std::optional<QStringList> files;
        QString after;
    } cases[] = {
        {"at the very start", "^hello", QStringList{"/tmp/a.png"}, "![](a.png)\nhello"},
        {"after a word", "abc^", QStringList{"/tmp/a.png", "/tmp/broken.png", "/tmp/b.png"}, "abc\n![](a.png)\n![](b.png)\n"},
        {"after a line break", "abc\n^", QStringList{"/tmp/a.png"}, "abc\n![](a.png)\n"},
        {"every import failed", "abc^", QStringList{"/tmp/broken.png"}, "abc"},
        {"cancelled", "abc^", std::nullopt, "abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        place(c.before);
        view->onFileDrop = importer;
        panel.answer = c.files;
        // The panel is shared by all cases, so its record is emptied to make the count of one hold
        // for each.
        panel.shown.clear();
        // The command counts as handled even if the user cancels or the imports fail.
        EXPECT_TRUE(send(QStringLiteral("insertImageFile:")));
        EXPECT_EQ(view->string(), c.after);
        ASSERT_EQ(panel.shown.size(), 1);
        EXPECT_EQ(panel.shown[0].prompt, QStringLiteral("Insert"));
        EXPECT_EQ(panel.shown[0].message, QStringLiteral("The file is copied into your vault's attachments folder."));
        EXPECT_TRUE(panel.shown[0].allowsMultipleSelection);
    }

    // Without an import there is nothing to ask for.
    place(QStringLiteral("abc^"));
    panel.shown.clear();
    send(QStringLiteral("insertImageFile:"));
    EXPECT_TRUE(panel.shown.isEmpty());
}

TEST_F(EditorActionsTest, TemplatesInlineItemsAndLinks)
{
    place(QStringLiteral("abc^"));
    // The "|" marks where the caret goes, and true asks for a block of its own. The blank line
    // matters: "---" directly below "abc" would turn it into a heading in Markdown.
    TovelNSTextView::pendingInsertTemplate = InsertTemplate{QStringLiteral("---\n|"), true};
    send(QStringLiteral("tovelInsertTemplate:"));
    EXPECT_EQ(withCaret(*view), QStringLiteral("abc\n\n---\n^"));
    EXPECT_FALSE(TovelNSTextView::pendingInsertTemplate);

    place(QStringLiteral("see ^ here"));
    // With false the template goes in at the caret, inside the line, and the caret ends up between
    // the brackets.
    TovelNSTextView::pendingInsertTemplate = InsertTemplate{QStringLiteral("![[|]]"), false};
    send(QStringLiteral("tovelInsertTemplate:"));
    EXPECT_EQ(withCaret(*view), QStringLiteral("see ![[^]] here"));

    place(QStringLiteral("one two^"));
    // Ranges are start and length, so this is "two".
    view->setSelectedRange({4, 3});
    TovelNSTextView::pendingInlineItem = QStringLiteral("bold");
    send(QStringLiteral("tovelApplyInlineItem:"));
    EXPECT_EQ(view->string(), QStringLiteral("one **two**"));
    EXPECT_FALSE(TovelNSTextView::pendingInlineItem);
    // Item names are matched with regard to case. An unknown name changes nothing and stays in its
    // slot.
    TovelNSTextView::pendingInlineItem = QStringLiteral("Bold");
    send(QStringLiteral("tovelApplyInlineItem:"));
    EXPECT_EQ(TovelNSTextView::pendingInlineItem, QStringLiteral("Bold"));
    EXPECT_EQ(view->string(), QStringLiteral("one **two**"));

    // The link sheet answers later; a range past the meanwhile shortened text inserts nothing.
    place(QStringLiteral("read the docs^"));
    view->setSelectedRange({9, 4});
    TovelNSTextView::LinkSheetAnswer answer;
    // Keeps the callback instead of opening a sheet, so the test can change the text before the
    // answer arrives.
    view->linkSheetPresenter = [&answer](QWidget *, const QString &text, TextRange selection, TovelNSTextView::LinkSheetAnswer then) {
        EXPECT_EQ(text, QStringLiteral("read the docs"));
        EXPECT_EQ(selection, (TextRange{9, 4}));
        answer = std::move(then);
    };
    send(QStringLiteral("insertExternalLink:"));
    ASSERT_TRUE(answer);
    // Deletes " the docs" and leaves four characters, so the remembered range from 9 to 13 now
    // lies past the end.
    view->setSelectedRange({4, 9});
    view->replaceSelection(QString());
    answer({9, 4}, QStringLiteral("[docs](https://example.org)"));
    EXPECT_EQ(view->string(), QStringLiteral("read"));
    // The answer carries its own range, so a second one that fits the shortened text is applied
    // and replaces "read".
    answer({0, 4}, QStringLiteral("[read](https://example.org)"));
    EXPECT_EQ(view->string(), QStringLiteral("[read](https://example.org)"));
}

TEST_F(EditorActionsTest, HardWrapIsOneNamedStepAndTablesEditInPlace)
{
    // 30 words of four letters with single spaces are 149 characters. Sixteen words take 79, and a
    // seventeenth would pass the limit of 80, so the line has to be broken.
    const QString longLine = QStringLiteral("word ").repeated(30).trimmed();
    place(longLine + QStringLiteral("^"), true);
    EXPECT_TRUE(send(QStringLiteral("tovelHardWrapParagraph:")));
    EXPECT_TRUE(view->string().contains(u'\n'));
    for (const QString &line : view->string().split(u'\n'))
        EXPECT_LE(line.size(), 80);
    EXPECT_EQ(view->undoStack()->undoText(), QStringLiteral("Hard Wrap Paragraph"));

    place(QStringLiteral("short^"), true);
    send(QStringLiteral("tovelHardWrapParagraph:"));
    EXPECT_EQ(view->string(), QStringLiteral("short"));
    // A paragraph that already fits must not add an undo step.
    EXPECT_EQ(view->undoStack()->count(), 0);

    place(QStringLiteral("| a | b |\n| --- | --- |\n| 1^ | 2 |\n"), true);
    TovelNSTextView::pendingTableCommand = MarkdownTableCommand::rowBelow;
    send(QStringLiteral("tovelTableCommand:"));
    EXPECT_FALSE(TovelNSTextView::pendingTableCommand);
    // The table started with three line breaks; the fourth is the new row.
    EXPECT_EQ(view->string().count(u'\n'), 4);

    // Outside a table the command is used up and changes nothing.
    place(QStringLiteral("prose^"), true);
    TovelNSTextView::pendingTableCommand = MarkdownTableCommand::rowBelow;
    send(QStringLiteral("tovelTableCommand:"));
    EXPECT_FALSE(TovelNSTextView::pendingTableCommand);
    EXPECT_EQ(view->string(), QStringLiteral("prose"));
}

TEST_F(EditorActionsTest, ReadOnlyViewChangesNothingAndKeepsTheTemplate)
{
    const QString longLine = QStringLiteral("word ").repeated(30).trimmed();
    place(QStringLiteral("abc ") + longLine + QStringLiteral("^"), true);
    // Selected while the view can still be edited. The selection gives the bold command something
    // to act on, and the paragraph is 4 + 149 = 153 characters long, so wrapping would show as
    // well.
    view->setSelectedRange({0, 3});
    view->setEditable(false);
    const QString before = view->string();

    TovelNSTextView::pendingInsertTemplate = InsertTemplate{QStringLiteral("---\n|"), true};
    send(QStringLiteral("tovelInsertTemplate:"));
    // The template waits in its slot instead of being lost, as nothing was inserted.
    EXPECT_TRUE(TovelNSTextView::pendingInsertTemplate);

    for (const char *item : {"bold", "clearFormatting", "wikilink"}) {
        TovelNSTextView::pendingInlineItem = QString::fromLatin1(item);
        send(QStringLiteral("tovelApplyInlineItem:"));
    }
    send(QStringLiteral("tovelHardWrapParagraph:"));
    TovelNSTextView::pendingBlockFormat = QStringLiteral("heading1");
    send(QStringLiteral("tovelApplyBlockFormat:"));

    // Text, selection and undo history are all compared, because a command could restore the text
    // and still leave a step behind or move the caret.
    EXPECT_EQ(view->string(), before);
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 3}));
    EXPECT_EQ(view->undoStack()->count(), 0);
}

// The Format and Insert menus reach the focused editor's text view.
TEST(EditorActionsMenus, MenuItemsEditTheFocusedNote)
{
    // This test does not use the fixture class, so it has to clear the shared slots itself, both
    // here and at the end.
    clearSlots();
    VirtualClock clock;
    ManualScheduler queue{clock};
    MemoryDefaults defaults;
    // Declared before the menu fixture and so destroyed after it: the window that comes to own the
    // view is gone before the host that made the view.
    TovelTextViewHost host(queue, defaults);
    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    m.select(QStringLiteral("Plan.md"));

    QString draft = QStringLiteral("Plan");
    TovelTextView record;
    // Binds the view's text to a local string through a getter and a setter, in place of the
    // note's own text.
    record.text = {[&draft] { return draft; }, [&draft](const QString &text) { draft = text; }};
    TovelNSTextView *view = host.makeNSView(record);
    m.window.setCentralWidget(view);
    m.editor = nullptr;
    m.window.show();
    QApplication::setActiveWindow(&m.window);
    (void)QTest::qWaitForWindowActive(&m.window);
    // Menu commands go to the widget with the focus. Without an active window and this call they
    // would not reach the view.
    view->setFocus();
    view->setSelectedRange({4, 0});

    m.action("heading2")->trigger();
    EXPECT_EQ(view->string(), QStringLiteral("## Plan"));
    // The heading marker "## " takes three characters, so "Plan" now starts at 3.
    view->setSelectedRange({3, 4});
    m.action("bold")->trigger();
    EXPECT_EQ(view->string(), QStringLiteral("## **Plan**"));
    view->setSelectedRange({view->string().size(), 0});
    m.action("insertDivider")->trigger();
    // The divider gets a blank line before it and a line break after it, which puts the caret on a
    // fresh line for the next insertion.
    EXPECT_EQ(view->string(), QStringLiteral("## **Plan**\n\n---\n"));
    m.action("insertNoteLink")->trigger();
    // Just the opening brackets are written; the link is left open for the note's name.
    EXPECT_EQ(view->string(), QStringLiteral("## **Plan**\n\n---\n[["));
    clearSlots();
}
