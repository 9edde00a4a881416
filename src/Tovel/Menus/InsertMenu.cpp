/*
 * Fills the Insert menu from the shared catalogue and turns a chosen entry into a command for the
 * editor. Most of the work is in entry(), which decides per item whether it becomes a submenu, a
 * plain selector, a block format or a text template. The constructor leaves the tag submenu empty;
 * refresh() fills it, and also enables or disables the entries by the selected note and the view
 * mode.
 */
#include "Tovel/Menus/InsertMenu.h"

#include "Shared/UIComponents/MenuTitle.h"
#include "Tovel/CommandRouter.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelCore/Editing/BlockFormat.h"
#include "Tovel/TovelCommands.h"
#include "Shared/Themes/SymbolIcon.h"
#include "TovelCore/Html/CalloutPalette.h"
#include "TovelStore/VaultStore.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

const QString insertTemplateCommand = QStringLiteral("tovelInsertTemplate:");

void sendTemplate(const QString &text, bool isBlock)
{
    const InsertTemplate insertion{text, isBlock};
    // Set before the send, so that the template is in place on delivery; the payload carries the
    // same text and block flag.
    TovelNSTextView::pendingInsertTemplate = insertion;
    CommandRouter::send(insertTemplateCommand, insertion.toPayload());
}

// "Embed Note…" is named "insertEmbedNote".
QString nameOf(EditorInsertItem item)
{
    // Indexed by the enum's value, so the order must match EditorInsertItem: todaysDate is 12,
    // counted from 0, and finds "insertTodaysDate". A new item needs its name at the same
    // position.
    static const char *const names[] = {"insertLink",    "insertNoteLink", "insertImageOrFile", "insertFootnote", "insertTable",
                                        "insertCallout", "insertDivider",  "insertEquation",    "insertDiagram",  "insertEmbedNote",
                                        "insertQuery",   "insertTag",      "insertTodaysDate",  "insertDefinition"};
    return QString::fromLatin1(names[int(item)]);
}

} // namespace

InsertMenu::InsertMenu(TovelCommands &commands, VaultStore &store, QMenu *insert)
    : QObject(&commands), m_commands(commands), m_store(store)
{
    bool first = true;
    for (const QList<EditorInsertItem> &group : EditorInsertItems::groups()) {
        // Separators stand only between groups, so the menu does not open with one.
        if (!first)
            insert->addSeparator();
        first = false;
        for (EditorInsertItem item : group)
            entry(insert, item);
    }
}

QAction *InsertMenu::entry(QMenu *menu, EditorInsertItem item)
{
    using I = EditorInsertItem;
    const QIcon icon = SymbolIcon::named(EditorInsertItems::symbol(item)).icon(QApplication::palette().color(QPalette::Text));
    const QString title = EditorInsertItems::title(item);
    if (item == I::callout || item == I::tag) {
        QMenu *submenu = menu->addMenu(icon, title);
        // A submenu is not added through the commands, so its action gets the object name here.
        submenu->menuAction()->setObjectName(nameOf(item));
        // refresh() disables the submenu through this action; its rows need no handling of their
        // own.
        m_entries.append(submenu->menuAction());
        if (item == I::tag) {
            m_tag = submenu;
            // Returned without rows, since the tags come from the store and may change;
            // rebuildTags() supplies them.
            return submenu->menuAction();
        }
        m_callout = submenu;
        for (const QString &kind : CalloutPalette::kinds()) {
            // Only the title is recased, so "abc" would show as "Abc"; the template gets the kind
            // as the palette spells it.
            QAction *row = submenu->addAction(kind.left(1).toUpper() + kind.mid(1).toLower());
            row->setObjectName(QStringLiteral("callout.") + kind);
            connect(row, &QAction::triggered, this, [kind] { sendTemplate(EditorInsertItems::calloutTemplate(kind), true); });
        }
        return submenu->menuAction();
    }

    QAction *row = m_commands.add(menu, nameOf(item), title);
    row->setIcon(icon);
    m_entries.append(row);
    switch (item) {
    case I::link:
    case I::noteLink:
    case I::imageOrFile:
    case I::footnote: {
        // Indexed by the enum's value as well. This works because these four items are the first
        // of EditorInsertItem, with values 0 to 3.
        static const char *const selectors[] = {"insertExternalLink:", "insertWikilink:", "insertImageFile:", "tovelFootnote:"};
        const QString selector = QString::fromLatin1(selectors[int(item)]);
        connect(row, &QAction::triggered, this, [selector] { CommandRouter::send(selector); });
        break;
    }
    case I::table:
        // A table goes the way of the Format menu's block rows, as a block format and not as a
        // template.
        connect(row, &QAction::triggered, this,
                [] { CommandRouter::send(QStringLiteral("tovelApplyBlockFormat:"), BlockFormat(BlockFormat::table).rawValue()); });
        break;
    case I::todaysDate:
        // Made when chosen: a menu built before midnight still inserts the day it is chosen on.
        connect(row, &QAction::triggered, this, [] { sendTemplate(EditorInsertItems::todayTemplate(), false); });
        break;
    default: {
        // Read once while the menu is built, which suits a fixed text.
        const std::optional<QString> text = EditorInsertItems::insertionTemplate(item);
        const bool block = EditorInsertItems::isBlock(item);
        connect(row, &QAction::triggered, this, [text = text.value_or(QString()), block] { sendTemplate(text, block); });
        break;
    }
    }
    return row;
}

void InsertMenu::rebuildTags(const QStringList &tags)
{
    // Deletes the old rows, which the menu owns, and their connections with them.
    m_tag->clear();
    if (tags.isEmpty()) {
        m_tag->addAction(QStringLiteral("No tags in this vault yet"))->setEnabled(false);
        return;
    }
    // With 55 tags the first 40 get a row; a shorter list is taken whole.
    for (const QString &name : tags.mid(0, maxTagRows)) {
        // The title is prepared for display only; the template is made from the bare name.
        QAction *row = m_tag->addAction(MenuTitle::literal(QLatin1Char('#') + name));
        connect(row, &QAction::triggered, this, [name] { sendTemplate(EditorInsertItems::tagTemplate(name), false); });
    }
}

void InsertMenu::refresh()
{
    const bool editable = m_store.selectedNoteID().has_value() && m_store.editorMode() != EditorViewMode::read;
    for (QAction *entry : std::as_const(m_entries))
        entry->setEnabled(editable);
    const QStringList tags = m_store.allTags();
    // An unset m_shownTags differs from any list, even an empty one, so the first refresh builds
    // the submenu and an empty vault gets its placeholder.
    if (m_shownTags != tags) {
        rebuildTags(tags);
        m_shownTags = tags;
    }
}
