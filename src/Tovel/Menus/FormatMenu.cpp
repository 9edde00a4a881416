/*
 * Builds the Format menu and keeps its rows in step with the note, the view mode and the caret. A
 * chosen row sends its command through CommandRouter, and check marks are read back from
 * EditorMenuState rather than taken from the click. refresh() sets the rows from the store and
 * that state, and runs whenever the state signals a change. An event filter on the application
 * sees keys before the shortcuts do: it settles whether Insert Row Below may take its keys and
 * remembers that a line break came from the keyboard.
 */
#include "Tovel/Menus/FormatMenu.h"

#include "Tovel/CommandRouter.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelEditorKit/EditorMenuState.h"
#include "Tovel/TovelCommands.h"
#include "Shared/Themes/SymbolIcon.h"
#include "TovelStore/VaultStore.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <utility>

namespace {

// Without a kind there is no mark to report, so the row is not checkable and refresh() leaves its
// check alone.
struct InlineInfo {
    const char *title;
    const char *symbol;
    std::optional<InlineFormattingKind> kind;
};

InlineInfo inlineInfo(FormatItem item)
{
    switch (item) {
    case FormatItem::bold: return {"Bold", "bold", InlineFormattingKind::bold};
    case FormatItem::italic: return {"Italic", "italic", InlineFormattingKind::italic};
    case FormatItem::underline: return {"Underline", "underline", InlineFormattingKind::underline};
    case FormatItem::strikethrough: return {"Strikethrough", "strikethrough", InlineFormattingKind::strikethrough};
    case FormatItem::highlight: return {"Highlight", "highlighter", InlineFormattingKind::highlight};
    case FormatItem::inlineCode: return {"Inline Code", "chevron.left.forwardslash.chevron.right", InlineFormattingKind::code};
    default: return {"Clear Formatting", "eraser", std::nullopt};
    }
}

// "Insert Row Below" names its item "insertRowBelow", as the shortcut table knows it.
QString nameOf(const QString &title)
{
    // The title must not be empty, because its first character is written in place.
    QString name = title;
    name.remove(QLatin1Char(' '));
    name[0] = name[0].toLower();
    return name;
}

} // namespace

// The commands own this object as its QObject parent. The store and the state are held by
// reference, so both must outlive it.
FormatMenu::FormatMenu(TovelCommands &commands, VaultStore &store, EditorMenuState &state, QMenu *format)
    : QObject(&commands), m_commands(commands), m_store(store), m_state(state)
{
    using B = BlockFormat;
    for (B block : {B::paragraph, B::heading1, B::heading2, B::heading3})
        blockRow(format, block);
    m_moreHeadings = format->addMenu(QStringLiteral("More Headings"));
    for (B block : {B::heading4, B::heading5, B::heading6})
        blockRow(m_moreHeadings, block);
    format->addSeparator();
    for (B block : {B::bulletList, B::numberedList, B::task, B::quote, B::codeBlock})
        blockRow(format, block);
    format->addSeparator();
    for (FormatItem item : {FormatItem::bold, FormatItem::italic, FormatItem::underline, FormatItem::strikethrough, FormatItem::highlight,
                            FormatItem::inlineCode})
        inlineRow(format, item, true);
    format->addSeparator();
    QAction *lineBreak = commands.add(format, QStringLiteral("lineBreak"), QStringLiteral("Line Break"));
    connect(lineBreak, &QAction::triggered, this, &FormatMenu::lineBreak);
    // The line break has no state to show, so it joins only the rows that follow editable().
    m_editableRows.append(lineBreak);
    inlineRow(format, FormatItem::clearFormatting, false);
    format->addSeparator();

    m_table = format->addMenu(QStringLiteral("Table"));
    // Carries no MarkdownTableCommand and so stays out of m_tableRows; refresh() finds it by its
    // name instead.
    QAction *formatTable = commands.add(m_table, QStringLiteral("formatTable"), QStringLiteral("Format Table"));
    connect(formatTable, &QAction::triggered, this, [] { CommandRouter::send(QStringLiteral("tovelFormatTable:")); });
    for (const QList<MarkdownTableCommand> &group : MarkdownTableCommands::groups()) {
        // Goes before the first group too, which sets it off from Format Table.
        m_table->addSeparator();
        for (MarkdownTableCommand command : group) {
            const QString title = MarkdownTableCommands::title(command);
            QAction *row = commands.add(m_table, nameOf(title), title);
            connect(row, &QAction::triggered, this,
                    [command] {
                        // Stored before the send, so that it is in place when the command is
                        // delivered; the raw value goes along as the payload as well.
                        TovelNSTextView::pendingTableCommand = command;
                        CommandRouter::send(QStringLiteral("tovelTableCommand:"), MarkdownTableCommands::rawValue(command));
                    });
            m_tableRows.append({command, row});
        }
    }
    // Whether a link is under the caret is the store's knowledge and no part of EditorMenuState,
    // so changed() alone would not keep this row right.
    connect(m_table, &QMenu::aboutToShow, this, &FormatMenu::refreshInsertRowBelow);

    connect(commands.add(format, QStringLiteral("hardWrap"), QStringLiteral("Hard Wrap Paragraph at 80 Columns")), &QAction::triggered, this,
            [] { CommandRouter::send(QStringLiteral("tovelHardWrapParagraph:")); });

    connect(&m_state, &EditorMenuState::changed, this, &FormatMenu::refresh);
    // The state reads typing after a pause; an opening menu shows it as it stands now.
    for (QMenu *menu : {format, m_moreHeadings, m_table})
        connect(menu, &QMenu::aboutToShow, &m_state, &EditorMenuState::catchUp);
    // A filter on the application object sees an event before its receiver does, whichever widget
    // has the focus.
    QCoreApplication::instance()->installEventFilter(this);
}

QAction *FormatMenu::blockRow(QMenu *menu, BlockFormat format)
{
    QAction *row = m_commands.add(menu, format.rawValue(), format.title());
    row->setCheckable(true);
    connect(row, &QAction::triggered, this, [this, row, format] {
        // Whatever check the click proposed, the editor decides; the mark shows what it reports.
        // The format travels as the item's data, which the editor reads before its slot.
        CommandRouter::send(QStringLiteral("tovelApplyBlockFormat:"), format.rawValue());
        row->setChecked(m_state.isOn(format));
    });
    // Two lists with two jobs: m_blockRows drives the check marks, m_editableRows the enabling.
    m_blockRows.append({format, row});
    m_editableRows.append(row);
    return row;
}

QAction *FormatMenu::inlineRow(QMenu *menu, FormatItem item, bool icon)
{
    const InlineInfo info = inlineInfo(item);
    const QString raw = FormatItems::rawValue(item);
    QAction *row = m_commands.add(menu, raw, QString::fromLatin1(info.title));
    if (icon)
        row->setIcon(SymbolIcon::named(QString::fromLatin1(info.symbol)).icon(QApplication::palette().color(QPalette::Text)));
    row->setCheckable(info.kind.has_value());
    connect(row, &QAction::triggered, this, [this, row, raw, kind = info.kind] {
        // Must be set before the send, like the pending table command.
        TovelNSTextView::pendingInlineItem = raw;
        CommandRouter::send(QStringLiteral("tovelApplyInlineItem:"), raw);
        // The click has already flipped the check, so it is set again from the state; a command
        // that changed nothing leaves the mark as it was.
        if (kind)
            row->setChecked(m_state.isOn(*kind));
    });
    m_inlineRows.append({info.kind, row});
    m_editableRows.append(row);
    return row;
}

bool FormatMenu::editable() const
{
    // Write and source mode both count as editable.
    return m_store.selectedNoteID().has_value() && m_store.editorMode() != EditorViewMode::read;
}

void FormatMenu::refresh()
{
    // Any change of the store brings this here, a save after typing among them: the rows take the
    // state as last read rather than parse the note on the window's thread. Opening the menu and
    // a shortcut read it afresh, and a reading that changes it brings this here again.
    const EditorMenuState::AsLastRead lastRead(m_state);
    const bool canEdit = editable();
    for (QAction *row : std::as_const(m_editableRows))
        row->setEnabled(canEdit);
    // Disabling the action that stands for a submenu keeps the whole submenu from being opened.
    m_moreHeadings->menuAction()->setEnabled(canEdit);
    m_table->menuAction()->setEnabled(canEdit);
    for (const BlockRow &row : std::as_const(m_blockRows))
        row.action->setChecked(m_state.isOn(row.format));
    for (const InlineRow &row : std::as_const(m_inlineRows))
        if (row.kind)
            row.action->setChecked(m_state.isOn(*row.kind));

    // Each row also needs an editable note: its shortcut would act otherwise.
    m_commands.action(QStringLiteral("formatTable"))->setEnabled(canEdit && m_state.isInATable());
    for (const TableRow &row : std::as_const(m_tableRows))
        row.action->setEnabled(canEdit && m_state.isEnabled(row.command));
    // Has to follow the loop, which enabled Insert Row Below without asking about a link under the
    // caret.
    refreshInsertRowBelow();

    const EditorViewMode mode = m_store.editorMode();
    // An unset preference counts as hidden syntax. Hard wrap is then off in write mode but on in
    // source mode, where the preference has no say.
    const bool showSyntax = m_store.defaults().boolValue(QStringLiteral("TovelShowMarkdownSyntax")).value_or(false);
    m_commands.action(QStringLiteral("hardWrap"))
        ->setEnabled(m_store.selectedNoteID().has_value()
                     && (mode == EditorViewMode::source || (mode == EditorViewMode::write && showSyntax)));
}

void FormatMenu::refreshInsertRowBelow()
{
    // Qt fires neither of two enabled actions that share a shortcut but reports the keys as
    // ambiguous. This row is therefore off exactly when the store can open a link.
    m_commands.action(QStringLiteral("insertRowBelow"))
        ->setEnabled(editable() && m_state.isEnabled(MarkdownTableCommand::rowBelow) && !m_store.canOpenLinkUnderCaret());
}

void FormatMenu::lineBreak()
{
    // Read and cleared in one step, so that a later click on the menu row is not taken for a key
    // press.
    const bool fromKeys = std::exchange(m_lineBreakKeys, nullptr);
    // Done when the command was taken, and also when it came from the menu: only a shortcut has
    // swallowed a key that must be given back.
    if (CommandRouter::send(QStringLiteral("insertLineBreak:")) || !fromKeys)
        return;
    // The shortcut took Shift+Return from a field that is no editor: it gets its Return back.
    if (QWidget *focus = QApplication::focusWidget()) {
        // The Shift is dropped, so the field sees a plain Return. sendEvent() delivers at once and
        // takes no ownership, which lets both events live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
    }
}

bool FormatMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends this event before it matches a key against the shortcuts, so an action enabled or
    // disabled here already counts for the same key press.
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence keys(static_cast<QKeyEvent *>(event)->keyCombination());
        // A disabled action still lists its shortcuts, so the row is found here even while it is
        // off and can be turned on in time.
        if (m_commands.action(QStringLiteral("insertRowBelow"))->shortcuts().contains(keys))
            refreshInsertRowBelow();
        // The shortcut's own trigger follows at once; a key press instead means it did not fire.
        m_lineBreakKeys = m_commands.action(QStringLiteral("lineBreak"))->shortcuts().contains(keys) ? watched : nullptr;
    } else if (event->type() == QEvent::KeyPress) {
        // Reached when no shortcut took the key. Forgetting it here keeps a stale mark from
        // turning a later menu click into a Return.
        m_lineBreakKeys = nullptr;
    }
    // The base class returns false: the filter only watches, and the event goes on to its
    // receiver.
    return QObject::eventFilter(watched, event);
}
