/*
 * Checks the Insert menu through a fixture that holds a note store, the menu commands and an
 * editor that records what it receives. Triggering an entry sends the editor a command name and
 * sometimes a payload, which the tests compare with the expected template. The tests also cover
 * when entries are enabled and how the tag rows follow the tags in the vault. The recorded lists
 * build up, so they are cleared before a trigger whose result is read after an earlier one.
 */
#include "TovelEditorKit/EditorInsertItem.h"
#include "Tovel/Menus/InsertMenu.h"

#include "TovelCore/Index/NoteIndex.h"

#include "MenuFixture.h"

#include <QDate>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Finds a submenu by its exact title and returns null when there is none. Plain entries and
// separators have no menu, so they are passed over even if their text matches.
QMenu *submenu(MenuFixture &m, const QString &title)
{
    for (QAction *action : m.commands->menu(QStringLiteral("Insert"))->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

QStringList texts(const QMenu *menu)
{
    QStringList all;
    for (const QAction *action : menu->actions())
        all.append(action->text());
    return all;
}

} // namespace

TEST(InsertMenu, EntriesInTheirGroupsNeedAnEditableNote)
{
    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    QStringList titles;
    // Separators are written as "-", so one list comparison checks the grouping along with the
    // order and the titles.
    for (const QAction *action : m.commands->menu(QStringLiteral("Insert"))->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, QStringList({QStringLiteral("Add Link\u2026"), QStringLiteral("Link to Note\u2026"), QStringLiteral("Image or File\u2026"),
                                   QStringLiteral("Footnote"), QStringLiteral("-"), QStringLiteral("Table"), QStringLiteral("Callout"),
                                   QStringLiteral("Divider"), QStringLiteral("Equation"), QStringLiteral("Diagram"), QStringLiteral("-"),
                                   QStringLiteral("Embed Note\u2026"), QStringLiteral("Query"), QStringLiteral("Tag"), QStringLiteral("Today's Date"),
                                   QStringLiteral("Definition")}));

    // Separators are skipped because they carry neither an icon nor a meaningful enabled state.
    const auto allEnabled = [&m](bool expected) {
        for (const QAction *action : m.commands->menu(QStringLiteral("Insert"))->actions()) {
            if (!action->isSeparator())
                EXPECT_EQ(action->isEnabled(), expected) << qPrintable(action->text());
            if (!action->isSeparator())
                EXPECT_FALSE(action->icon().isNull()) << qPrintable(action->text());
        }
    };
    // An open vault is not enough: with no note selected, the entries stay disabled.
    allEnabled(false);
    m.select(QStringLiteral("Plan.md"));
    allEnabled(true);
    // Read mode disables the entries though the note is still selected, and going back to source
    // mode must enable them again.
    m.store->setEditorMode(EditorViewMode::read);
    allEnabled(false);
    m.store->setEditorMode(EditorViewMode::source);
    allEnabled(true);

    EXPECT_EQ(m.action("insertFootnote")->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_N));
    EXPECT_EQ(ShortcutTable::text(m.action("insertLink")->shortcut()), QStringLiteral("Ctrl+K"));
}

TEST(InsertMenu, EachEntrySendsItsInsertion)
{
    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    m.select(QStringLiteral("Plan.md"));
    m.activate();
    const QString insert = QStringLiteral("tovelInsertTemplate:");
    const auto templateOf = [](const QString &text, bool block) { return InsertTemplate{text, block}.toPayload(); };
    // An empty payload marks the commands that are sent without an argument. The template entries
    // share one command and differ in their text and in whether it is inserted as a block; the
    // embed is the inline one here.
    const struct {
        const char *name;
        QString command;
        QVariant payload;
    } cases[] = {
        {"insertLink", QStringLiteral("insertExternalLink:"), {}},
        {"insertNoteLink", QStringLiteral("insertWikilink:"), {}},
        {"insertImageOrFile", QStringLiteral("insertImageFile:"), {}},
        {"insertFootnote", QStringLiteral("tovelFootnote:"), {}},
        {"insertTable", QStringLiteral("tovelApplyBlockFormat:"), QStringLiteral("table")},
        {"insertDivider", insert, templateOf(QStringLiteral("---\n|"), true)},
        {"insertEquation", insert, templateOf(QStringLiteral("$$\n|\n$$"), true)},
        {"insertDiagram", insert, templateOf(QStringLiteral("```mermaid\n|\n```"), true)},
        {"insertEmbedNote", insert, templateOf(QStringLiteral("![[|]]"), false)},
        {"insertQuery", insert, templateOf(QStringLiteral("```tovel\nfolder: |\n```"), true)},
        {"insertDefinition", insert, templateOf(QStringLiteral("Term\n: |"), true)},
    };
    for (const auto &c : cases) {
        m.editor->received.clear();
        m.editor->payloads.clear();
        m.action(c.name)->trigger();
        // Comparing the whole list proves that exactly one command was sent, and as a fatal check
        // it stops the test before the payload is indexed when nothing arrived.
        ASSERT_EQ(m.editor->received, QStringList{c.command}) << c.name;
        EXPECT_EQ(m.editor->payloads[0], c.payload) << c.name;
    }

    // The date is the day the entry is chosen.
    m.editor->payloads.clear();
    // The day is read on both sides of the trigger because midnight may pass in between; either
    // date is then accepted.
    const QString before = QDate::currentDate().toString(Qt::ISODate);
    m.action("insertTodaysDate")->trigger();
    const QString after = QDate::currentDate().toString(Qt::ISODate);
    const std::optional<InsertTemplate> date = InsertTemplate::fromPayload(m.editor->payloads.value(0));
    ASSERT_TRUE(date);
    EXPECT_FALSE(date->isBlock);
    EXPECT_TRUE(date->text == before + QLatin1Char('|') || date->text == after + QLatin1Char('|')) << qPrintable(date->text);
    // A fixed time one minute before midnight must still give its own day, with month and day
    // padded to two digits.
    EXPECT_EQ(EditorInsertItems::todayTemplate(QDateTime(QDate(2031, 2, 3), QTime(23, 59))), QStringLiteral("2031-02-03|"));

    QMenu *callouts = submenu(m, QStringLiteral("Callout"));
    EXPECT_EQ(texts(callouts), QStringList({QStringLiteral("Note"), QStringLiteral("Abstract"), QStringLiteral("Info"), QStringLiteral("Todo"),
                                            QStringLiteral("Tip"), QStringLiteral("Important"), QStringLiteral("Success"),
                                            QStringLiteral("Question"), QStringLiteral("Warning"), QStringLiteral("Caution"),
                                            QStringLiteral("Failure"), QStringLiteral("Danger"), QStringLiteral("Bug"), QStringLiteral("Example"),
                                            QStringLiteral("Quote")}));
    for (QAction *row : callouts->actions()) {
        m.editor->payloads.clear();
        row->trigger();
        const std::optional<InsertTemplate> callout = InsertTemplate::fromPayload(m.editor->payloads.value(0));
        ASSERT_TRUE(callout) << qPrintable(row->text());
        EXPECT_TRUE(callout->isBlock);
        // The row's title supplies both parts: "Note" must give "> [!note] Note" and a line break.
        EXPECT_TRUE(callout->text.startsWith(QStringLiteral("> [!") + row->text().toLower() + QStringLiteral("] ") + row->text() + u'\n'));
    }
    // Here the lowercase type goes in and the capitalised title is derived from it.
    EXPECT_EQ(EditorInsertItems::calloutTemplate(QStringLiteral("note")), QStringLiteral("> [!note] Note\n> |"));
}

TEST(InsertMenu, TagRowsAreTheFirstFortySortedTags)
{
    MenuFixture m;
    QString body;
    // Tags are written from 41 down to 1, so rows in file order would fail. Padding to two digits,
    // as in "#t01", makes text order agree with number order; unpadded, "#t10" would sort before
    // "#t2".
    for (int i = 41; i >= 1; --i)
        body += QStringLiteral("#t%1 ").arg(i, 2, 10, QLatin1Char('0'));
    writeVaultFile(m.root, QStringLiteral("Tags.md"), body + u'\n');
    m.open({QStringLiteral("Plain.md")});
    m.store->setIndex(std::make_shared<NoteIndex>(m.store->notes()));
    m.select(QStringLiteral("Tags.md"));
    m.activate();
    QMenu *tags = submenu(m, QStringLiteral("Tag"));
    // Confirms that 41 tags are known, so the 40 rows below come from the menu's cap and not from
    // a missing tag. The one left out is the last in order, "#t41".
    ASSERT_EQ(m.store->allTags().size(), 41);
    const QStringList rows = texts(tags);
    ASSERT_EQ(rows.size(), 40);
    EXPECT_EQ(rows.first(), QStringLiteral("#t01"));
    EXPECT_EQ(rows.last(), QStringLiteral("#t40"));
    // Index 2 is the third row, "#t03". The row shows the bare tag, while the inserted text adds a
    // space after it and goes inline.
    tags->actions().at(2)->trigger();
    EXPECT_EQ(InsertTemplate::fromPayload(m.editor->payloads.value(0)), (InsertTemplate{QStringLiteral("#t03 |"), false}));

    // Without tags the submenu is not left empty: it holds a single disabled row that says so.
    MenuFixture empty;
    empty.open({QStringLiteral("Plain.md")});
    QMenu *none = submenu(empty, QStringLiteral("Tag"));
    ASSERT_EQ(none->actions().size(), 1);
    EXPECT_EQ(none->actions()[0]->text(), QStringLiteral("No tags in this vault yet"));
    EXPECT_FALSE(none->actions()[0]->isEnabled());
}
