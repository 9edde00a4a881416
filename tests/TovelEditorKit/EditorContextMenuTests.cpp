/*
 * Tests the editor's context menu from the click to the change in the text. A click position, a
 * selection and perhaps a rendered image are turned into a target; the target and a set of
 * callbacks decide which items are built; triggering an item either calls back or edits the view.
 * A recorder stands in for the editor and notes the calls, while the tests of in-place edits
 * supply their own answers for prompts, file choices and imports.
 */
#include "TovelEditorKit/EditorContextMenu.h"

#include "TovelText/TextView.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Target = EditorContextMenu::Target;

// The single character U+2026, not three full stops; titles are compared exactly.
const QString ellipsis = QString(QChar(0x2026));

// Separators become "-", so that one list comparison covers grouping as well as order.
QStringList titles(const QList<QAction *> &actions)
{
    QStringList list;
    for (const QAction *action : actions)
        list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

// Searches depth first: an action's own title is tried before its submenu, and the first match
// wins. Of two items with the same title in different submenus, only the earlier can be reached,
// unless the caller starts from a narrower list. Returns null when nothing matches.
QAction *find(const QList<QAction *> &actions, const QString &title)
{
    for (QAction *action : actions) {
        if (action->text() == title)
            return action;
        if (action->menu())
            if (QAction *inner = find(action->menu()->actions(), title))
                return inner;
    }
    return nullptr;
}

// Callbacks that write down what they are asked, one line per call.
struct Recorder {
    QStringList calls;

    // The callbacks capture this recorder by pointer, so it has to outlive the actions and every
    // menu built from them. importFile, askText and chooseFile are not set here; tests that need
    // them assign them.
    EditorContextMenu::Actions actions()
    {
        EditorContextMenu::Actions a;
        a.applyInline = [this](const InlineMark &mark) { calls.append(QStringLiteral("inline ") + mark.opening); };
        a.addLink = [this] { calls.append(QStringLiteral("addLink")); };
        a.applyBlock = [this](BlockFormat format) { calls.append(QStringLiteral("block ") + format.rawValue()); };
        a.insertCommand = [this](EditorInsertItem item) { calls.append(QStringLiteral("command ") + EditorInsertItems::rawValue(item)); };
        a.insertTemplate = [this](const QString &text, bool block) {
            calls.append(QStringLiteral("template ") + text + (block ? QStringLiteral(" block") : QString()));
        };
        a.tableCommand = [this](MarkdownTableCommand command) { calls.append(QStringLiteral("table ") + MarkdownTableCommands::rawValue(command)); };
        a.formatTable = [this] { calls.append(QStringLiteral("formatTable")); };
        a.openLink = [this](const QString &url) { calls.append(QStringLiteral("open ") + url); };
        a.editLink = [this] { calls.append(QStringLiteral("editLink")); };
        // Resolves nothing and records nothing, so an image gets no "Show in File Manager" item
        // until a test replaces this callback.
        a.resolveImage = [](const QString &) { return std::optional<QUrl>(); };
        a.reveal = [this](const QUrl &file) { calls.append(QStringLiteral("reveal ") + file.toLocalFile()); };
        return a;
    }
};

// A text view that refuses every change.
struct RefusingView : TextView {
    // Unlike a read-only view, this one stays editable and turns down each change at the moment it
    // is proposed.
    bool shouldChangeTextInRange(TextRange, const std::optional<QString> &) override { return false; }
};

} // namespace

TEST(EditorContextMenu, TargetsFollowTheClick)
{
    const QString line = QStringLiteral("See [docs](a.md) and ![chart](c.png)");
    const QString table = QStringLiteral("| [a](b) | c |\n|---|---|\n| d | e |\n");
    const Target docs = Target::makeLink({4, 12}, QStringLiteral("docs"), QStringLiteral("a.md"));
    const Target chart = Target::makeImage({21, 15}, QStringLiteral("chart"), QStringLiteral("c.png"));
    // In the first line the link covers 4 to 16 and the image 21 to 36, so 18 falls on the "and"
    // between them. Position 16 is just past the link and still counts as on it. In the table
    // text, a link inside a cell wins over the table, and the table wins over a selection: {28, 3}
    // lies in the last row and still gives table.
    const struct {
        QString text;
        qsizetype location;
        TextRange selection;
        Target expected;
    } cases[] = {
        {line, 6, {}, docs},
        {line, 16, {}, docs}, // just after the closing parenthesis
        {line, 4, {}, docs},
        {line, 24, {}, chart},
        {line, 22, {}, chart}, // the image's bracket is no link's
        {line, 18, {}, {Target::plain}},
        {line, 18, {17, 3}, {Target::selection}},
        {QStringLiteral("[](x)"), 1, {}, {Target::plain}},
        {QStringLiteral("![](x)"), 2, {}, Target::makeImage({0, 6}, QString(), QStringLiteral("x"))},
        {QStringLiteral("a\n[b](c)\nd"), 99, {}, {Target::plain}}, // clamped to the text's end
        {QStringLiteral("[b](c)\nd"), 7, {}, {Target::plain}},     // the link is on the line above
        {table, 4, {}, Target::makeLink({2, 6}, QStringLiteral("a"), QStringLiteral("b"))},
        {table, 12, {}, {Target::table}},
        {table, 30, {28, 3}, {Target::table}},
    };
    // No rendered image is passed, so the text around the position decides alone.
    for (const auto &c : cases)
        EXPECT_EQ(EditorContextMenu::target(c.text, c.location, c.selection, std::nullopt), c.expected)
            << qPrintable(c.text) << ' ' << c.location;
}

TEST(EditorContextMenu, ARenderedImageIsTheTargetOnlyWhenItsSourceIsAnImage)
{
    const QString text = QStringLiteral("x [a](b) y");
    // The result carries the range of the rendered image, {4, 1}, while the description and path
    // are read from its source. When the source is not an image, as with a note embed, the click
    // falls back to the link in the text at {2, 6}.
    EXPECT_EQ(EditorContextMenu::target(text, 4, {}, EditorContextMenu::ImageSource{{4, 1}, QStringLiteral("![pic](p.png)")}),
              Target::makeImage({4, 1}, QStringLiteral("pic"), QStringLiteral("p.png")));
    EXPECT_EQ(EditorContextMenu::target(text, 4, {}, EditorContextMenu::ImageSource{{4, 1}, QStringLiteral("[[Note]]")}),
              Target::makeLink({2, 6}, QStringLiteral("a"), QStringLiteral("b")));
}

TEST(EditorContextMenu, ItemsForEachTarget)
{
    QWidget parent;
    Recorder recorder;
    EditorContextMenu::Actions actions = recorder.actions();
    // Captures the actions by reference, so callbacks and flags changed further down take effect
    // at the next call. The view is null: building the items does not need one.
    const auto itemsFor = [&](const Target &target) { return EditorContextMenu::items(target, nullptr, actions, &parent); };

    EXPECT_EQ(titles(itemsFor(Target::makeLink({0, 6}, QStringLiteral("a"), QStringLiteral("b")))),
              (QStringList{QStringLiteral("Open Link"), QStringLiteral("Edit Link") + ellipsis, QStringLiteral("Remove Link")}));

    const Target image = Target::makeImage({0, 10}, QStringLiteral("d"), QStringLiteral("p.png"));
    EXPECT_EQ(titles(itemsFor(image)), QStringList{QStringLiteral("Edit Description") + ellipsis});
    // Having the callback at all is what brings in the "Replace" item; that it would import
    // nothing makes no difference to the menu.
    actions.importFile = [](const QUrl &) { return std::optional<QString>(); };
    actions.resolveImage = [](const QString &path) { return std::optional<QUrl>(QUrl::fromLocalFile(QStringLiteral("/v/") + path)); };
    const QList<QAction *> full = itemsFor(image);
    EXPECT_EQ(titles(full), (QStringList{QStringLiteral("Edit Description") + ellipsis, QStringLiteral("Replace") + ellipsis,
                                         QStringLiteral("Show in File Manager")}));
    // The path given to reveal is the one resolveImage returned, "/v/p.png", not the bare "p.png"
    // of the Markdown.
    full[2]->trigger();
    EXPECT_EQ(recorder.calls.takeLast(), QStringLiteral("reveal /v/p.png"));

    const QList<QAction *> table = itemsFor({Target::table});
    // Fatal, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(titles(table), QStringList{QStringLiteral("Table")});
    EXPECT_EQ(titles(table[0]->menu()->actions()),
              (QStringList{"Format Table", "-", "Insert Row Above", "Insert Row Below", "Delete Row", "Move Row Up",
                           "Move Row Down", "-", "Insert Column Left", "Insert Column Right", "Delete Column",
                           "Move Column Left", "Move Column Right", "-", "Align Column Left", "Align Column Centre",
                           "Align Column Right", "Remove Column Alignment"}));

    const QList<QAction *> selection = itemsFor({Target::selection});
    ASSERT_EQ(titles(selection), QStringList{QStringLiteral("Format")});
    EXPECT_EQ(titles(selection[0]->menu()->actions()),
              (QStringList{"Bold", "Italic", "Underline", "Strikethrough", "Highlight", "Inline Code", "-",
                           QStringLiteral("Add Link") + ellipsis}));

    const QList<QAction *> plain = itemsFor({Target::plain});
    ASSERT_EQ(titles(plain), (QStringList{QStringLiteral("Insert"), QStringLiteral("Paragraph Style")}));
    EXPECT_EQ(titles(plain[1]->menu()->actions()),
              (QStringList{"Body", "Heading 1", "Heading 2", "Heading 3", "-", "Bulleted List", "Numbered List", "Task",
                           "Quote", "Code Block"}));
    // Only the top level of the Insert menu is listed; items inside its submenus do not appear
    // here.
    const QStringList insert = titles(plain[0]->menu()->actions());
    for (const QString &vaultOnly : {QStringLiteral("Link to Note") + ellipsis, QStringLiteral("Embed Note") + ellipsis,
                                     QStringLiteral("Query"), QStringLiteral("Tag")})
        EXPECT_TRUE(insert.contains(vaultOnly)) << qPrintable(vaultOnly);
    EXPECT_EQ(insert.first(), QStringLiteral("Add Link") + ellipsis);
    EXPECT_FALSE(plain[0]->menu()->actions().first()->icon().isNull());

    actions.vaultItems = false;
    const QStringList without = titles(itemsFor({Target::plain})[0]->menu()->actions());
    // Together with the loop below, the count shows that the four vault items go and nothing else
    // does.
    EXPECT_EQ(without.size(), insert.size() - 4);
    for (const QString &vaultOnly : {QStringLiteral("Link to Note") + ellipsis, QStringLiteral("Embed Note") + ellipsis,
                                     QStringLiteral("Query"), QStringLiteral("Tag")})
        EXPECT_FALSE(without.contains(vaultOnly)) << qPrintable(vaultOnly);
}

TEST(EditorContextMenu, InsertSubmenusAndWhatTheirItemsAsk)
{
    QWidget parent;
    Recorder recorder;
    EditorContextMenu::Actions actions = recorder.actions();
    // More tags than the menu shows, in order to reach its limit: of t0 to t29 only the first 25
    // appear, ending with t24.
    for (int i = 0; i < 30; ++i)
        actions.tags.append(QStringLiteral("t%1").arg(i));
    // A fixed moment handed to items. The expected date is built from the same value, so the test
    // does not depend on the clock.
    const QDateTime now(QDate(2026, 3, 4), QTime(23, 59));
    const QList<QAction *> plain = EditorContextMenu::items({Target::plain}, nullptr, actions, &parent, now);
    const QList<QAction *> insert = plain[0]->menu()->actions();

    QMenu *tags = find(insert, QStringLiteral("Tag"))->menu();
    ASSERT_EQ(tags->actions().size(), 25);
    EXPECT_EQ(tags->actions().last()->text(), QStringLiteral("#t24"));
    EXPECT_EQ(titles(find(insert, QStringLiteral("Callout"))->menu()->actions()),
              (QStringList{"Note", "Info", "Tip", "Warning", "Danger", "Quote"}));

    // Each row names the list to search, the title and the one call expected. "Warning" and "#t3"
    // sit in submenus and are reached through find. "Add Link" in the Insert menu is reported as
    // the link command, not through the addLink callback.
    const struct {
        const QList<QAction *> &menu;
        QString title;
        QString call;
    } cases[] = {
        {insert, QStringLiteral("Footnote"), QStringLiteral("command footnote")},
        {insert, QStringLiteral("Add Link") + ellipsis, QStringLiteral("command link")},
        {insert, QStringLiteral("Warning"), QStringLiteral("template ") + EditorInsertItems::calloutTemplate(QStringLiteral("warning")) + QStringLiteral(" block")},
        {insert, QStringLiteral("#t3"), QStringLiteral("template ") + EditorInsertItems::tagTemplate(QStringLiteral("t3"))},
        {insert, QStringLiteral("Today's Date"), QStringLiteral("template ") + EditorInsertItems::todayTemplate(now)},
        {insert, QStringLiteral("Divider"), QStringLiteral("template ") + *EditorInsertItems::insertionTemplate(EditorInsertItem::divider) + QStringLiteral(" block")},
        {plain, QStringLiteral("Heading 2"), QStringLiteral("block heading2")},
    };
    for (const auto &c : cases) {
        QAction *action = find(c.menu, c.title);
        ASSERT_TRUE(action) << qPrintable(c.title);
        action->trigger();
        // value(0) yields an empty string when nothing was recorded, so an item that does nothing
        // fails the comparison instead of reading past the list.
        EXPECT_EQ(recorder.calls.value(0), c.call) << qPrintable(c.title);
        // Each row looks at the first entry, so the calls of the row before have to go.
        recorder.calls.clear();
    }

    actions.tags.clear();
    const QList<QAction *> none = EditorContextMenu::items({Target::plain}, nullptr, actions, &parent)[0]->menu()->actions();
    const QList<QAction *> empty = find(none, QStringLiteral("Tag"))->menu()->actions();
    // Without tags the submenu stays in place and holds one disabled line explaining why it is
    // empty.
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0]->text(), QStringLiteral("No tags in this vault yet"));
    EXPECT_FALSE(empty[0]->isEnabled());
}

TEST(EditorContextMenu, InPlaceEditsOfLinksAndImages)
{
    Recorder recorder;
    EditorContextMenu::Actions actions = recorder.actions();
    // Captured by reference and changed between steps. No value means that the prompt was
    // cancelled; an empty string is a real answer that clears the description.
    std::optional<QString> answer;
    QList<TextPrompt::Request> asked;
    actions.askText = [&](const TextPrompt::Request &request) {
        asked.append(request);
        return answer;
    };
    std::optional<QString> chosen;
    actions.chooseFile = [&](const QString &prompt) {
        EXPECT_EQ(prompt, QStringLiteral("Replace"));
        return chosen;
    };
    std::optional<QString> imported;
    actions.importFile = [&](const QUrl &file) {
        EXPECT_EQ(file.toLocalFile(), QStringLiteral("/tmp/new.png"));
        return imported;
    };
    // Sets the text again before each step, so no step depends on what the previous one left
    // behind. The title has to be in the menu, because the result of find is used without a check.
    const auto trigger = [&](TextView &view, const QString &text, const Target &target, const QString &title) {
        view.setString(text);
        const QList<QAction *> items = EditorContextMenu::items(target, &view, actions, &view);
        find(items, title)->trigger();
    };
    const QString source = QStringLiteral("x ![old](p.png) y");
    // The range matches the source text: "![old](p.png)" starts at 2 and is 13 characters long.
    const Target image = Target::makeImage({2, 13}, QStringLiteral("old"), QStringLiteral("p.png"));

    TextView view;
    answer = QString();
    trigger(view, source, image, QStringLiteral("Edit Description") + ellipsis);
    EXPECT_EQ(view.string(), QStringLiteral("x ![](p.png) y"));
    // The shortened image is 10 characters long and starts at 2, so the caret lands right behind
    // it at 12.
    EXPECT_EQ(view.selectedRange(), (TextRange{12, 0}));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Edit Description"));
    EXPECT_EQ(asked[0].text, QStringLiteral("old"));
    EXPECT_EQ(asked[0].acceptButton, QStringLiteral("Save"));
    EXPECT_EQ(asked[0].fieldSize, QSize(300, 24));

    answer.reset();
    trigger(view, source, image, QStringLiteral("Edit Description") + ellipsis);
    EXPECT_EQ(view.string(), source) << "cancelled";

    chosen = QStringLiteral("/tmp/new.png");
    imported = QStringLiteral("![](new.png)");
    trigger(view, source, image, QStringLiteral("Replace") + ellipsis);
    // The imported Markdown replaces the whole image, including its old description.
    EXPECT_EQ(view.string(), QStringLiteral("x ![](new.png) y"));
    // The file is still chosen; only the import now returns nothing, and the text has to stay
    // untouched.
    imported.reset();
    trigger(view, source, image, QStringLiteral("Replace") + ellipsis);
    EXPECT_EQ(view.string(), source) << "the import failed";

    trigger(view, QStringLiteral("[a](b) c"), Target::makeLink({0, 6}, QStringLiteral("a"), QStringLiteral("b")),
            QStringLiteral("Remove Link"));
    EXPECT_EQ(view.string(), QStringLiteral("a c"));
    // The link shrinks to its text "a", and the caret goes to the end of that text.
    EXPECT_EQ(view.selectedRange(), (TextRange{1, 0}));

    trigger(view, QStringLiteral("see [a](b)"), Target::makeLink({4, 6}, QStringLiteral("a"), QStringLiteral("b")),
            QStringLiteral("Edit Link") + ellipsis);
    // The whole link is selected, which shows the editor which one is meant when editLink is
    // called.
    EXPECT_EQ(view.selectedRange(), (TextRange{4, 6}));
    // The first recorded call of the whole test: the callbacks used in the steps above are local
    // ones that do not write to the recorder.
    EXPECT_EQ(recorder.calls.value(0), QStringLiteral("editLink"));

    // A stale range, a read-only view and a refused change all leave the text as it is.
    answer = QStringLiteral("new");
    // The target still describes {2, 13}, but this text has only 7 characters.
    trigger(view, QStringLiteral("![a](b)"), image, QStringLiteral("Edit Description") + ellipsis);
    EXPECT_EQ(view.string(), QStringLiteral("![a](b)"));
    // The view stays read-only from here on, so the refusing case uses a view of its own.
    view.setEditable(false);
    trigger(view, source, image, QStringLiteral("Edit Description") + ellipsis);
    EXPECT_EQ(view.string(), source);
    RefusingView refusing;
    trigger(refusing, source, image, QStringLiteral("Edit Description") + ellipsis);
    EXPECT_EQ(refusing.string(), source);
}

TEST(EditorContextMenu, MergeSeparatesOnlyListsThatHoldItems)
{
    // Owns the three actions. They are used again in several rows, so they must survive the
    // deletion of each row's menu.
    QObject owner;
    QAction *a = new QAction(QStringLiteral("a"), &owner);
    QAction *b = new QAction(QStringLiteral("b"), &owner);
    QAction *c = new QAction(QStringLiteral("c"), &owner);
    const struct {
        QList<QAction *> aids, app, system;
        QStringList expected;
    } cases[] = {
        {{a}, {b}, {c}, {"a", "-", "b", "-", "c"}},
        {{}, {b}, {c}, {"b", "-", "c"}},
        {{a}, {}, {c}, {"a", "-", "c"}},
        {{}, {}, {}, {}},
    };
    // Inside this loop c is the row, hiding the action of the same name.
    for (const auto &c : cases) {
        // merge hands back a bare pointer to a menu without a parent argument, so the test takes
        // charge of deleting it.
        std::unique_ptr<QMenu> menu(EditorContextMenu::merge(c.aids, c.app, c.system));
        EXPECT_EQ(titles(menu->actions()), c.expected);
    }
}
