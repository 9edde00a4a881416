// The editor's context menu on a laid-out view, and the actions of menu items with data.
#include "EditorHostFixture.h"

#include "Tovel/CommandRouter.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/Pasteboard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QUndoStack>

namespace {

// Flattens the top level of a menu to text, a separator becoming "-", so that order and grouping
// can be compared with one list. A submenu counts as a single entry under its title; its items are
// listed by calling this again on the action's menu().
QStringList titles(const QMenu &menu)
{
    QStringList list;
    for (const QAction *action : menu.actions())
        list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

// Searches depth first and compares an action's own title before going into its submenu, so it
// finds a submenu by its title as well as an item nested in one. The first match in menu order
// wins. Null means that no level has the title, so callers that use the result at once rely on the
// entry being there.
QAction *find(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == title)
            return action;
        if (action->menu())
            if (QAction *inner = find(*action->menu(), title))
                return inner;
    }
    return nullptr;
}

// The entries expected after those that depend on what was clicked. The leading separator belongs
// to the list, so a test can append it directly to the specific items it expects.
const QStringList systemTail{QStringLiteral("-"), QStringLiteral("Copy Link to This Block"), QStringLiteral("-"),
                             QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                             QStringLiteral("Paste as Plain Text"), QStringLiteral("Select All"), QStringLiteral("-"),
                             QStringLiteral("Spelling and Grammar")};

class TextViewContextMenuTest : public EditorHostTest {
protected:
    UrlWorkspace workspace;
    // Takes the address of `workspace` and so has to be declared after it: members are built in
    // order and destroyed in reverse, which keeps the workspace alive as long as this object. The
    // test of "Open Link" reads the opened addresses back from workspace.urls.
    Desktop::Scoped desktop{{&workspace, nullptr, nullptr}};
    MemoryPasteboard board;

    // A shown plain-source view of `marked`, the caret at its "^".
    TovelNSTextView &shown(const QString &marked)
    {
        place(marked, true);
        // Set again on each call, since a test may call shown() many times. The pasteboard in
        // memory keeps the tests off the system clipboard, and the title is what block links are
        // built from, as in "[[Title#^name]]".
        view->setPasteboard(&board);
        view->noteTitle = QStringLiteral("Title");
        view->show();
        view->layoutManager()->ensureLayoutForTextContainer(view->textContainer());
        return *view;
    }


    // A right click as the window system delivers it: the menu it pops up, taken over by the test.
    std::unique_ptr<QMenu> rightClick(QPoint at)
    {
        // The event carries the position twice, in viewport and in screen coordinates, and
        // sendEvent() delivers it synchronously, so the menu is already up when the search below
        // starts.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        QMenu *menu = nullptr;
        // Visibility tells the new menu from others the view still owns. A menu taken by an
        // earlier call was hidden, so it is passed over even though the caller's pointer still
        // holds it while this call runs.
        for (QMenu *candidate : view->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            if (candidate->isVisible())
                menu = candidate;
        if (!menu)
            return nullptr;
        // Deleting on close has to be off before the menu is put away, because from here on the
        // unique_ptr is to be its one owner. Destroying the menu later also takes it out of the
        // view's children.
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        menu->hide();
        return std::unique_ptr<QMenu>(menu);
    }

    // The result tells whether the command was taken, not whether the text changed:
    // ActionsWithData expects true even for a tag payload of 42, which inserts nothing.
    bool send(const QString &command, const QVariant &payload = {}) { return CommandRouter::sendFrom(view.get(), command, payload); }
};

} // namespace

TEST_F(TextViewContextMenuTest, ARightClickMovesOnlyACaretAndOrdersTheMenu)
{
    shown(QStringLiteral("^See [docs](a.md) here\n\nplain words"));
    // Offset 6 lies inside "docs", since the link's "[" is at 4. The caret starts at 0 and moves
    // to the click, and the link's own items lead the menu.
    std::unique_ptr<QMenu> menu = rightClick(boundary(6));
    ASSERT_TRUE(menu);
    EXPECT_EQ(view->selectedRange(), (TextRange{6, 0}));
    EXPECT_EQ(titles(*menu), QStringList({QStringLiteral("Open Link"), QStringLiteral("Edit Link\u2026"), QStringLiteral("Remove Link")})
                                 + systemTail);
    EXPECT_TRUE(find(*menu, QStringLiteral("Copy Link to This Block"))->isEnabled());
    EXPECT_EQ(titles(*find(*menu, QStringLiteral("Spelling and Grammar"))->menu()),
              (QStringList{QStringLiteral("Check Document Now"), QStringLiteral("Check Spelling While Typing")}));

    // A selection stays, and the menu is about it.
    view->setSelectedRange({28, 5});
    // The click is on the first line, far from the selected range 28 to 33 in the last one. The
    // range survives and the menu opens with "Format" instead of entries for the place clicked.
    menu = rightClick(glyph(2));
    ASSERT_TRUE(menu);
    EXPECT_EQ(view->selectedRange(), (TextRange{28, 5}));
    EXPECT_EQ(titles(*menu).first(), QStringLiteral("Format"));

    // On the blank line between the blocks there is no block to link to.
    view->setSelectedRange({0, 0});
    // The first line ends with the newline at 21, so 22 is the empty line. The item for the block
    // link stays in the menu there but is disabled.
    menu = rightClick(boundary(22));
    ASSERT_TRUE(menu);
    EXPECT_EQ(view->selectedRange(), (TextRange{22, 0}));
    EXPECT_EQ(titles(*menu).mid(0, 2), (QStringList{QStringLiteral("Insert"), QStringLiteral("Paragraph Style")}));
    EXPECT_FALSE(find(*menu, QStringLiteral("Copy Link to This Block"))->isEnabled());

    // Offset 26 is within "plain", a real block, so the empty title alone is what disables the
    // item here: the link could not name its note.
    view->noteTitle.clear();
    menu = rightClick(glyph(26));
    EXPECT_FALSE(find(*menu, QStringLiteral("Copy Link to This Block"))->isEnabled());
}

TEST_F(TextViewContextMenuTest, AnInlineImageOffersTheImageItemsOnAndJustAfterIt)
{
    shown(QStringLiteral("^a \uFFFC b"));
    // The object replacement character at offset 2 stands for the image, and this attribute
    // carries its Markdown source. The items depend on the attribute, as the text itself holds
    // nothing of the description or the path.
    storage().addAttribute(EditorAttribute::tovelImageSource, QStringLiteral("![pic](p.png)"), {2, 1});
    // 2 is the boundary before the image and 3 the one after it. The selection is put back to the
    // start each time so that the second round does not inherit anything from the first.
    for (const qsizetype index : {2, 3}) {
        view->setSelectedRange({0, 0});
        std::unique_ptr<QMenu> menu(view->contextMenu(boundary(index)));
        EXPECT_EQ(titles(*menu).value(0), QStringLiteral("Edit Description\u2026")) << index;
    }

    // Saving a new description rewrites the image's source in place of its attachment.
    view->textPrompt = [](const TextPrompt::Request &request) {
        EXPECT_EQ(request.text, QStringLiteral("pic"));
        return std::optional<QString>(QStringLiteral("chart"));
    };
    // The prompt stub above answers at once in place of a dialog, after checking that it is
    // offered the old description "pic". Saving turns the single character into "![chart](p.png)",
    // and the host's draft has to follow the view's text.
    view->setSelectedRange({0, 0});
    std::unique_ptr<QMenu> menu(view->contextMenu(glyph(2)));
    find(*menu, QStringLiteral("Edit Description\u2026"))->trigger();
    EXPECT_EQ(view->string(), QStringLiteral("a ![chart](p.png) b"));
    EXPECT_EQ(draft, view->string());
}

TEST_F(TextViewContextMenuTest, MenuItemsActOnTheView)
{
    shown(QStringLiteral("See [site](https://example.com/a) ^and more"));
    std::unique_ptr<QMenu> menu(view->contextMenu(glyph(6)));
    find(*menu, QStringLiteral("Open Link"))->trigger();
    EXPECT_EQ(workspace.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});

    // The clipboard entries go to the focused view as its standard commands.
    board.setString(QStringLiteral("x\r\ny"));
    // The range 34 to 37 is "and", and the click at 36 falls inside it, so the paste replaces the
    // word. The pasted text arrives with its CR LF reduced to a single newline.
    view->setSelectedRange({34, 3});
    menu.reset(view->contextMenu(glyph(36)));
    find(*menu, QStringLiteral("Paste as Plain Text"))->trigger();
    EXPECT_EQ(view->string(), QStringLiteral("See [site](https://example.com/a) x\ny more"));

    menu.reset(view->contextMenu(glyph(2)));
    find(*menu, QStringLiteral("Select All"))->trigger();
    EXPECT_EQ(view->selectedRange(), (TextRange{0, view->string().size()}));

    view->setSelectedRange({0, 0});
    menu.reset(view->contextMenu(glyph(1)));
    // The item is found by title at whatever depth it sits, so this test does not depend on the
    // submenu that holds it. The caret at 0 makes the first line the one that gains "## ".
    find(*menu, QStringLiteral("Heading 2"))->trigger();
    EXPECT_TRUE(view->string().startsWith(QStringLiteral("## See")));
}

TEST_F(TextViewContextMenuTest, CopyLinkToThisBlockWritesTheAnchorOnce)
{
    shown(QStringLiteral("First line\nsecond ^line\n\nOther"));
    // The caret is at 18, before the last word of a block of two lines. The anchor goes to the end
    // of the block, behind the caret, which is why the selection is still 18 afterwards.
    EXPECT_TRUE(send(QStringLiteral("copyBlockReference:")));
    const QString anchored = view->string();
    ASSERT_TRUE(anchored.startsWith(QStringLiteral("First line\nsecond line ^"))) << qPrintable(anchored);
    // Takes what follows the first "^" and cuts it at the line end, leaving the bare anchor name.
    // The name is read from the text and not fixed in the test, then compared with the copied
    // link.
    const QString name = anchored.section(u'^', 1).section(u'\n', 0, 0);
    EXPECT_EQ(board.string(), QStringLiteral("[[Title#^") + name + QStringLiteral("]]"));
    EXPECT_EQ(view->selectedRange(), (TextRange{18, 0}));

    board.setString(QStringLiteral("other"));
    // Another line of the same block. Its existing anchor is used again: the text stays as it was
    // while the pasteboard gets the same link.
    view->setSelectedRange({2, 0});
    send(QStringLiteral("copyBlockReference:"));
    EXPECT_EQ(view->string(), anchored);
    EXPECT_EQ(board.string(), QStringLiteral("[[Title#^") + name + QStringLiteral("]]"));

    // A write the view refuses copies nothing.
    board.setString(QStringLiteral("kept"));
    // The end of the text is in "Other", a block without an anchor, so a link would need a write
    // first. With editing off that write fails, and the pasteboard must keep its old content.
    view->setSelectedRange({view->string().size(), 0});
    view->setEditable(false);
    send(QStringLiteral("copyBlockReference:"));
    EXPECT_EQ(view->string(), anchored);
    EXPECT_EQ(board.string(), QStringLiteral("kept"));
}

TEST_F(TextViewContextMenuTest, ActionsWithData)
{
    // Formatted through the system locale, as the expected text of the "Today's Date" case has to
    // match character for character.
    const QString today = QLocale::system().toString(QDate::currentDate(), QStringLiteral("yyyy-MM-dd"));
    const struct {
        QString marked;
        const char *command;
        QVariant payload;
        QString expected;
    } cases[] = {
        {QStringLiteral("word^"), "insertTag:", QStringLiteral("idea"), QStringLiteral("word #idea")},
        {QStringLiteral("a\n^"), "insertTag:", QStringLiteral("idea"), QStringLiteral("a\n#idea")},
        {QStringLiteral("word ^"), "insertTag:", QStringLiteral("idea"), QStringLiteral("word #idea")},
        {QStringLiteral("^"), "insertTag:", QStringLiteral("idea"), QStringLiteral("#idea")},
        {QStringLiteral("## Ti^tle"), "applyParagraph:", QStringLiteral("Quote"), QStringLiteral("> Title")},
        {QStringLiteral("Plain^"), "applyParagraph:", QStringLiteral("Task"), QStringLiteral("- [ ] Plain")},
        {QStringLiteral("x^"), "insertCallout:", QStringLiteral("note"), QStringLiteral("x\n> [!note] Note\n> \n")},
        {QStringLiteral("x^"), "insertLinkToNote:", QStringLiteral("Plan"), QStringLiteral("x[[Plan]]")},
        {QStringLiteral("x^"), "insertBlock:", QStringLiteral("Today's Date"), QStringLiteral("x") + today},
        {QStringLiteral("x^"), "insertBlock:", QStringLiteral("Divider"), QStringLiteral("x\n---\n")},
        {QStringLiteral("^x"), "applyFormat:", QStringLiteral("Bold"), QStringLiteral("**x**")},
        {QStringLiteral("x^"), "insertBlock:", QStringLiteral("Unknown"), QStringLiteral("x")},
        {QStringLiteral("x^"), "insertTag:", 42, QStringLiteral("x")},
        {QStringLiteral("x^"), "applyParagraph:", QStringLiteral("Heading 9"), QStringLiteral("x")},
    };
    // A tag gets a space before it only after a word: none at a line start or after a space. A
    // paragraph style replaces the old marker, "## Title" becoming "> Title". Unknown names and a
    // payload that is no string leave the text alone, yet the command still counts as handled.
    for (const auto &c : cases) {
        shown(c.marked);
        // Bold needs something to wrap, so this case selects the "x" that the caret alone would
        // not cover.
        if (QString::fromLatin1(c.command) == u"applyFormat:")
            view->setSelectedRange({0, 1});
        EXPECT_TRUE(send(QString::fromLatin1(c.command), c.payload));
        EXPECT_EQ(view->string(), c.expected) << c.command << ' ' << qPrintable(c.marked);
    }

    // Over two list lines only the first line's marker changes.
    shown(QStringLiteral("^- a\n- b"));
    view->setSelectedRange({0, 7});
    send(QStringLiteral("applyParagraph:"), QStringLiteral("Quote"));
    EXPECT_EQ(view->string(), QStringLiteral("> a\n- b"));

    shown(QStringLiteral("see ^"));
    // Selected text becomes the label of the link: "see" turns into "[[Plan|see]]", and the space
    // after it, outside the range, stays.
    view->setSelectedRange({0, 3});
    send(QStringLiteral("insertLinkToNote:"), QStringLiteral("Plan"));
    EXPECT_EQ(view->string(), QStringLiteral("[[Plan|see]] "));
}

TEST_F(TextViewContextMenuTest, NewTagsAreAskedForAndTrimmed)
{
    QList<TextPrompt::Request> asked;
    const struct {
        std::optional<QString> answer;
        QString expected;
    } cases[] = {
        {QStringLiteral("  #plan# "), QStringLiteral("a #plan")},
        {std::nullopt, QStringLiteral("a")},
        {QStringLiteral("  "), QStringLiteral("a")},
        {QStringLiteral("###"), QStringLiteral("a")},
    };
    // Spaces and "#" are stripped from both ends, "  #plan# " giving "plan". A cancelled prompt,
    // blanks and "###" leave no name and insert nothing, while the command is still handled. The
    // stub refers to `c` by reference, so each round installs its own.
    for (const auto &c : cases) {
        shown(QStringLiteral("a^"));
        view->textPrompt = [&](const TextPrompt::Request &request) {
            asked.append(request);
            return c.answer;
        };
        EXPECT_TRUE(send(QStringLiteral("insertNewTag:")));
        EXPECT_EQ(view->string(), c.expected);
    }
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0].title, QStringLiteral("New Tag"));
    EXPECT_EQ(asked[0].informativeText, QStringLiteral("Tags are written into the note as plain text."));
    EXPECT_EQ(asked[0].acceptButton, QStringLiteral("Add"));
    EXPECT_EQ(asked[0].placeholder, QStringLiteral("tag-name"));
    EXPECT_EQ(asked[0].fieldSize, QSize(220, 24));
}

TEST_F(TextViewContextMenuTest, TableCommandsWithData)
{
    const QString header = QStringLiteral("| a^ | b |\n| --- | --- |\n| c | d |\n");
    shown(header);
    EXPECT_TRUE(send(QStringLiteral("tableCommand:"), QStringLiteral("rowAbove")));
    EXPECT_EQ(view->string().count(u'\n'), 4);
    EXPECT_EQ(view->string().section(u'\n', 2, 2).remove(u' '), QStringLiteral("|||")) << "the first body row";
    EXPECT_EQ(view->undoStack()->undoText(), QStringLiteral("Edit Table"));

    // The delimiter line, spaces dropped and dashes counted once.
    const auto delimiter = [this] {
        // Makes the check independent of column padding: "| :---: | --- |" becomes "|:-:|-|". Only
        // colons and the number of columns are left to compare.
        return view->string().section(u'\n', 1, 1).remove(u' ').replace(QRegularExpression(QStringLiteral("-+")), QStringLiteral("-"));
    };
    const struct {
        const char *key;
        const char *delimiter;
    } cases[] = {
        {"alignCenter", "|:-:|-|"},
        {"alignRight", "|-:|-|"},
        {"columnLeft", "|-|-|-|"},
        {"alignCentre", "|-|-|"}, // the table command's spelling is no key of the items
        {"deleteRow", "|-|-|"},
    };
    // Each case starts from a fresh table with the caret in column "a". An unknown key leaves the
    // delimiter unchanged. "deleteRow" has to stay last, because the check after the loop looks at
    // the table it leaves.
    for (const auto &c : cases) {
        shown(header);
        send(QStringLiteral("tableCommand:"), QString::fromLatin1(c.key));
        EXPECT_EQ(delimiter(), QString::fromLatin1(c.delimiter)) << c.key;
    }
    EXPECT_TRUE(view->string().contains(QStringLiteral("| c"))) << "no body row goes for the header";
    shown(header);
    send(QStringLiteral("tableCommand:"), QStringLiteral("moveColumnRight"));
    EXPECT_TRUE(view->string().startsWith(QStringLiteral("| b"))) << qPrintable(view->string());
}
