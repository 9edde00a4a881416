/*
 * Checks the insert button's menu by reading its rows as text and triggering its entries. Each
 * test builds the button through a recorder whose callbacks append what the menu hands over, so an
 * expectation compares recorded commands and templates in trigger order. The helpers look rows up
 * by their visible title, which makes the exact wording part of what is tested. Tags and callout
 * kinds are also changed after construction, to see the submenus follow.
 */
#include "TovelEditorKit/EditorInsertMenuButton.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Separators become "--", so a comparison checks the grouping as well as the order of the rows.
QStringList texts(const QMenu *menu)
{
    QStringList rows;
    for (const QAction *action : menu->actions())
        rows.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return rows;
}

// Null both when no row has the title and when the row that has it opens no submenu.
QMenu *submenu(const QMenu *menu, const QString &title)
{
    for (const QAction *action : menu->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

QAction *entry(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Both callbacks capture this recorder's address, so it has to stay in place and outlive the
// button; the tests declare it first for that reason.
struct Recorder {
    QList<EditorInsertItem> commands;
    QList<InsertTemplate> templates;

    EditorInsertMenuButton make(bool vaultItems, const QStringList &tags,
                                const QStringList &kinds = EditorInsertMenuButton::defaultCalloutKinds())
    {
        return {vaultItems, tags, kinds, Qt::gray, [this](EditorInsertItem item) { commands.append(item); },
                [this](const QString &text, bool block) { templates.append({text, block}); }};
    }
};

} // namespace

TEST(EditorInsertMenuButtonTest, WithoutVaultItemsOffersTheRestInGroups)
{
    Recorder r;
    const EditorInsertMenuButton button = r.make(false, {QStringLiteral("idea")});
    EXPECT_EQ(texts(button.menu()),
              QStringList({QStringLiteral("Add Link\u2026"), QStringLiteral("Image or File\u2026"), QStringLiteral("Footnote"), "--",
                           QStringLiteral("Table"), QStringLiteral("Callout"), QStringLiteral("Divider"), QStringLiteral("Equation"),
                           QStringLiteral("Diagram"), "--", QStringLiteral("Today's Date"), QStringLiteral("Definition")}));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Insert"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Insert"));
    EXPECT_EQ(button.size(), QSize(26, 24));
    EXPECT_FALSE(button.icon().isNull());
}

TEST(EditorInsertMenuButtonTest, EntriesCallTheirCallback)
{
    Recorder r;
    const EditorInsertMenuButton button = r.make(true, {});
    // Separators count as rows: the 12 of the test above, plus Link to Note, Embed Note, Query and
    // Tag.
    EXPECT_EQ(texts(button.menu()).size(), 16);
    for (const char *title : {"Add Link\u2026", "Link to Note\u2026", "Image or File\u2026", "Footnote", "Table"})
        entry(button.menu(), QString::fromUtf8(title))->trigger();
    EXPECT_EQ(r.commands, (QList<EditorInsertItem>{EditorInsertItem::link, EditorInsertItem::noteLink, EditorInsertItem::imageOrFile,
                                                   EditorInsertItem::footnote, EditorInsertItem::table}));

    for (const char *title : {"Divider", "Embed Note\u2026", "Query", "Definition"})
        entry(button.menu(), QString::fromUtf8(title))->trigger();
    // Templates arrive with their | still in the text. The flag tells a block from inline text,
    // and only the embed is inline here.
    EXPECT_EQ(r.templates, (QList<InsertTemplate>{{"---\n|", true}, {"![[|]]", false}, {"```tovel\nfolder: |\n```", true}, {"Term\n: |", true}}));

    // Emptied so that the date is the sole record and index 0 refers to it.
    r.templates.clear();
    entry(button.menu(), QStringLiteral("Today's Date"))->trigger();
    ASSERT_EQ(r.templates.size(), 1);
    EXPECT_EQ(r.templates[0].text, EditorInsertItems::todayTemplate());
    EXPECT_FALSE(r.templates[0].isBlock);
}

TEST(EditorInsertMenuButtonTest, TagAndCalloutSubmenus)
{
    Recorder r;
    QStringList thirty;
    for (int i = 1; i <= 30; ++i)
        thirty.append(QStringLiteral("t%1").arg(i));
    EditorInsertMenuButton button = r.make(true, thirty, {QStringLiteral("warning"), QStringLiteral("my KIND")});

    const QStringList tags = texts(submenu(button.menu(), QStringLiteral("Tag")));
    // Thirty tags go in and the first 25 are listed, in the order given.
    ASSERT_EQ(tags.size(), 25);
    EXPECT_EQ(tags.first(), QStringLiteral("#t1"));
    EXPECT_EQ(tags.last(), QStringLiteral("#t25"));
    // Index 2 is the third row, hence "#t3 |" among the templates below.
    submenu(button.menu(), QStringLiteral("Tag"))->actions().at(2)->trigger();

    QMenu *callouts = submenu(button.menu(), QStringLiteral("Callout"));
    // Row titles capitalise each word and lower the rest, so "my KIND" is shown as "My Kind".
    EXPECT_EQ(texts(callouts), QStringList({QStringLiteral("Warning"), QStringLiteral("My Kind")}));
    callouts->actions().at(1)->trigger();
    // The heading inside the text keeps the kind as given after its first character.
    EXPECT_EQ(r.templates, (QList<InsertTemplate>{{"#t3 |", false}, {"> [!my KIND] My KIND\n> |", true}}));

    button.setTags({});
    // Looked up again after the change, so nothing depends on the earlier submenu pointer staying
    // valid.
    const QMenu *none = submenu(button.menu(), QStringLiteral("Tag"));
    ASSERT_EQ(none->actions().size(), 1);
    EXPECT_EQ(none->actions()[0]->text(), QStringLiteral("No tags in this vault yet"));
    EXPECT_FALSE(none->actions()[0]->isEnabled());

    button.setCalloutKinds({});
    // Unlike tags, an empty list of kinds gets no placeholder row: the submenu stays, with nothing
    // in it.
    EXPECT_TRUE(submenu(button.menu(), QStringLiteral("Callout"))->actions().isEmpty());
}
