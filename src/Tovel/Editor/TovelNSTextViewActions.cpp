// The editor's responder actions: the commands that the menus, the formatting bar, the Insert
// button and the completion popups send to the focused editor through the command router.
#include "Tovel/CommandRouter.h"
#include "Tovel/Editor/TovelNSTextView.h"

#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "Tovel/FileOpenPanel.h"
#include "TovelCore/Editing/ClearFormatCommand.h"
#include "TovelCore/Editing/FormatItem.h"
#include "TovelCore/Editing/InlineWrapCommand.h"
#include "TovelCore/Editing/MarkdownHardWrap.h"
#include "TovelCore/Editing/MarkdownTableEditing.h"
#include "TovelEditorKit/TableSizePicker.h"
#include "TovelText/LayoutManager.h"

#include <QHash>
#include <QSet>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace {

// MarkdownHardWrap::apply gets this as its width argument; tovelHardWrapParagraph is the one place
// that uses it.
constexpr int hardWrapColumn = 80;

} // namespace

// Looks the name up in three tables and two special cases, and returns true when the name is
// known. True does not mean that text changed: a handler that returns early, for want of a pending
// value or because the view is read-only, still counts as handled.
bool TovelNSTextView::respondToCommand(const QString &command, const QVariant &payload)
{
    using Action = void (TovelNSTextView::*)();
    // These handlers take no argument. Several read one from a pending slot instead, such as
    // pendingInlineItem or pendingTableCommand, so the slot must be filled before the command is
    // sent. The table is static and holds member pointers, not objects, so one copy serves every
    // editor.
    static const QHash<QString, Action> actions{
        {QStringLiteral("tovelApplyInlineItem:"), &TovelNSTextView::tovelApplyInlineItem},
        {QStringLiteral("tovelInsertTemplate:"), &TovelNSTextView::tovelInsertTemplate},
        {QStringLiteral("tovelTableCommand:"), &TovelNSTextView::tovelTableCommand},
        {QStringLiteral("tovelFormatTable:"), &TovelNSTextView::tovelFormatTable},
        {QStringLiteral("tovelInsertTable:"), &TovelNSTextView::tovelInsertTable},
        {QStringLiteral("tovelHardWrapParagraph:"), &TovelNSTextView::tovelHardWrapParagraph},
        {QStringLiteral("tovelFootnote:"), &TovelNSTextView::tovelFootnote},
        {QStringLiteral("insertWikilink:"), &TovelNSTextView::insertWikilink},
        {QStringLiteral("insertExternalLink:"), &TovelNSTextView::insertExternalLink},
        {QStringLiteral("insertImageFile:"), &TovelNSTextView::insertImageFile},
        {QStringLiteral("insertLineBreak:"), &TovelNSTextView::insertLineBreak},
        {QStringLiteral("tovelRunSlashCommand:"), &TovelNSTextView::tovelRunSlashCommand},
        {QStringLiteral("tovelInsertSlashText:"), &TovelNSTextView::tovelInsertSlashText},
        {QStringLiteral("tovelSlashFootnote:"), &TovelNSTextView::tovelSlashFootnote},
        {QStringLiteral("tovelSlashLineBreak:"), &TovelNSTextView::tovelSlashLineBreak},
        {QStringLiteral("tovelFoldSection:"), &TovelNSTextView::tovelFoldSection},
        {QStringLiteral("tovelUnfoldSection:"), &TovelNSTextView::tovelUnfoldSection},
        {QStringLiteral("tovelUnfoldAll:"), &TovelNSTextView::tovelUnfoldAll},
        {QStringLiteral("tovelCompleteWikilink:"), &TovelNSTextView::tovelCompleteWikilink},
        {QStringLiteral("copyBlockReference:"), &TovelNSTextView::copyBlockReference},
        {QStringLiteral("formatTable:"), &TovelNSTextView::formatTable},
        {QStringLiteral("insertNewTag:"), &TovelNSTextView::insertNewTag},
        {QStringLiteral("tovelCopyAsMarkdown:"), &TovelNSTextView::tovelCopyAsMarkdown},
        {QStringLiteral("tovelCopyAsRichText:"), &TovelNSTextView::tovelCopyAsRichText},
        {QStringLiteral("tovelPasteAsMarkdown:"), &TovelNSTextView::tovelPasteAsMarkdown},
        {QStringLiteral("tovelPasteAsTable:"), &TovelNSTextView::tovelPasteAsTable},
    };
    // Menu items that carry their argument as data.
    using ItemAction = void (TovelNSTextView::*)(const QVariant &);
    // Keys must match exactly, trailing colon included: "tableCommand:" takes its argument from
    // the payload, while "tovelTableCommand:" above takes it from a slot.
    static const QHash<QString, ItemAction> itemActions{
        {QStringLiteral("applyFormat:"), &TovelNSTextView::applyFormat},
        {QStringLiteral("applyParagraph:"), &TovelNSTextView::applyParagraph},
        {QStringLiteral("insertBlock:"), &TovelNSTextView::insertBlock},
        {QStringLiteral("insertCallout:"), &TovelNSTextView::insertCallout},
        {QStringLiteral("insertTag:"), &TovelNSTextView::insertTag},
        {QStringLiteral("insertLinkToNote:"), &TovelNSTextView::insertLinkToNote},
        {QStringLiteral("tableCommand:"), &TovelNSTextView::tableCommand},
    };
    // The standard commands that menus send to whatever has the focus.
    static const QSet<QString> standard{
        QStringLiteral("cut:"),      QStringLiteral("copy:"),          QStringLiteral("paste:"),
        QStringLiteral("pasteAsPlainText:"), QStringLiteral("selectAll:"), QStringLiteral("checkSpelling:"),
        QStringLiteral("toggleContinuousSpellChecking:"), QStringLiteral("undo:"), QStringLiteral("redo:"),
    };
    if (const auto itemAction = itemActions.constFind(command); itemAction != itemActions.cend()) {
        (this->*itemAction.value())(payload);
        return true;
    }
    // The answer here is that of doCommandBySelector, so a standard command can still be reported
    // as not handled.
    if (standard.contains(command))
        return doCommandBySelector(command);
    if (command == QLatin1String("tovelApplyBlockFormat:")) {
        tovelApplyBlockFormat(payload);
        return true;
    }
    if (command == CommandRouter::textFinderCommand || command == u"performFindPanelAction:") {
        performTextFinderAction(payload);
        return true;
    }
    const auto action = actions.constFind(command);
    if (action == actions.cend())
        return false;
    (this->*action.value())();
    return true;
}

// Takes the format from the payload if that holds a string, otherwise from pendingBlockFormat. A
// string payload wins even when it names no known format: the method then returns without trying
// the slot, and leaves the slot filled.
void TovelNSTextView::tovelApplyBlockFormat(const QVariant &representedObject)
{
    const std::optional<QString> raw =
        representedObject.typeId() == QMetaType::QString ? std::optional<QString>(representedObject.toString()) : pendingBlockFormat;
    if (!raw)
        return;
    const std::optional<BlockFormat> format = BlockFormat::fromRawValue(*raw);
    if (!format)
        return;
    // Cleared even when the menu item named the format: a stale slot must not act later.
    pendingBlockFormat.reset();
    applyBlockFormat(*format);
}

// Shared by the menu path and tovelRunSlashCommand. A table needs a size first, so it goes through
// the picker and is inserted later; the other formats are computed from the current text and
// selection and applied at once.
void TovelNSTextView::applyBlockFormat(BlockFormat format)
{
    if (format == BlockFormat::table) {
        tovelInsertTable();
        return;
    }
    applyBlockResult(BlockFormatCommand::apply(format, string(), selectedRange(), BlockFormatCommand::Mode::set));
}

void TovelNSTextView::tovelInsertTable()
{
    if (!isEditable())
        return;
    // The picker's callback can run after the editor has been destroyed, so it holds a guarded
    // pointer, which turns null in that case, and not a bare this.
    const QPointer<TovelNSTextView> self(this);
    TableSizePicker::present(*this, TableSizePicker::Behavior::transient, [self](int columns, int rows) {
        if (!self)
            return;
        self->setFocus(Qt::OtherFocusReason);
        // Text and selection are read here, when the size is known, and not captured when the
        // picker opens, so the table lands where the selection is now.
        self->applyBlockResult(BlockFormatCommand::insertTable(columns, rows, self->string(), self->selectedRange()));
    });
}

void TovelNSTextView::tovelApplyInlineItem()
{
    if (!pendingInlineItem)
        return;
    const std::optional<FormatItem> item = FormatItems::fromRawValue(*pendingInlineItem);
    if (!item)
        return;
    // Emptied before the switch, so one request acts once, including a block item that ends in the
    // default branch. A value that names no item has already returned above and stays in the slot.
    pendingInlineItem.reset();
    switch (*item) {
    case FormatItem::bold: wrapInline(InlineMark::bold); break;
    case FormatItem::italic: wrapInline(InlineMark::italic); break;
    case FormatItem::underline: wrapInline(InlineMark::underline); break;
    case FormatItem::strikethrough: wrapInline(InlineMark::strikethrough); break;
    case FormatItem::highlight: wrapInline(InlineMark::highlight); break;
    case FormatItem::inlineCode: wrapInline(InlineMark::code); break;
    case FormatItem::link: insertExternalLink(); break;
    case FormatItem::wikilink: insertWikilink(); break;
    case FormatItem::image: insertImageFile(); break;
    case FormatItem::clearFormatting: {
        // A read-only view refuses the edit; its selection must not move either.
        if (!isEditable())
            return;
        const std::optional<InlineWrapCommand::Result> result = ClearFormatCommand::apply(string(), selectedRange(), false);
        if (!result)
            return;
        // replaceSelection works on the selection, so the range to rewrite has to be selected
        // first. The second clamp calls string() again and so measures against the length after
        // the replacement, which may differ from the one used here.
        setSelectedRange(result->editedRange.clamped(string().size()));
        replaceSelection(result->replacement);
        setSelectedRange(result->selection.clamped(string().size()));
        break;
    }
    default:
        // The block items go through "tovelApplyBlockFormat:".
        break;
    }
}

// Replaces the selection with the pending template. In a read-only view it returns before the
// exchange, so the template stays pending; otherwise the slot is emptied before the edit, even if
// guardedReplace then refuses it.
void TovelNSTextView::tovelInsertTemplate()
{
    if (!isEditable() || !pendingInsertTemplate)
        return;
    const InsertTemplate insertion = *std::exchange(pendingInsertTemplate, std::nullopt);
    const TextRange selection = selectedRange().clamped(string().size());
    // The placement depends on the text around the insertion point, and its caretOffset counts
    // from the start of the placed text. With the selection at 10 and an offset of 4, the caret
    // ends at 14.
    const EditorInsertItems::Placement placement =
        EditorInsertItems::placed(insertion.text, selection.location, string(), insertion.isBlock);
    if (!guardedReplace(selection, placement.text))
        return;
    finishAtCaret(selection.location + placement.caretOffset);
}

void TovelNSTextView::tovelTableCommand()
{
    if (!pendingTableCommand)
        return;
    const MarkdownTableCommand command = *std::exchange(pendingTableCommand, std::nullopt);
    // The command is captured by value because the slot is already empty by now. An empty result
    // passes on that the command produced no edit for this text and selection.
    applyTableEdit([command](const QString &text, TextRange selection) -> std::optional<TableEditResult> {
        const std::optional<MarkdownTableEditing::Result> result = MarkdownTableCommands::apply(command, text, selection);
        if (!result)
            return std::nullopt;
        return TableEditResult{result->text, result->selection};
    });
}

void TovelNSTextView::tovelFormatTable()
{
    applyTableEdit([](const QString &text, TextRange selection) -> std::optional<TableEditResult> {
        const std::optional<MarkdownTableEditing::Result> result = MarkdownTableEditing::format(text, selection);
        if (!result)
            return std::nullopt;
        return TableEditResult{result->text, result->selection};
    });
}

// Scrolling and naming the undo step come only after a replacement that went through, so a refused
// or needless wrap does not rename an earlier undo step.
void TovelNSTextView::tovelHardWrapParagraph()
{
    const std::optional<MarkdownHardWrap::Result> result = MarkdownHardWrap::apply(string(), selectedRange(), hardWrapColumn);
    if (!result || !replaceMinimally(result->text, result->selection))
        return;
    scrollRangeToVisible(result->selection.clamped(string().size()));
    setUndoActionName(QStringLiteral("Hard Wrap Paragraph"));
}

void TovelNSTextView::insertWikilink()
{
    replaceSelection(QStringLiteral("[["));
}

// A range that no longer fits is refused, not clamped, since a clamped one could replace text the
// user never chose. For example, a range at 8 of length 5 ends at 13: it is accepted in a text of
// 13 characters and refused in one of 12.
void TovelNSTextView::insertLink(TextRange range, const QString &markdown)
{
    // The note may have been shortened while the sheet was open.
    if (!isEditable() || range.location < 0 || range.length < 0 || range.end() > string().size())
        return;
    setSelectedRange(range);
    replaceSelection(markdown);
}

// Asks for files, turns each into markdown through onFileDrop and inserts the links one per line.
// Without that handler there is nothing to make a link from, so no panel opens.
void TovelNSTextView::insertImageFile()
{
    if (!onFileDrop)
        return;
    static DialogFileOpenPanel dialogPanel;
    // A panel set in filePanel takes the place of the shared dialog.
    FileOpenPanel &panel = filePanel ? *filePanel : dialogPanel;
    const QPointer<TovelNSTextView> self(this);
    const std::optional<QStringList> files =
        panel.chooseFiles({QStringLiteral("Insert"), QStringLiteral("The file is copied into your vault's attachments folder."), true});
    // The editor may be gone once the panel returns, so this test must come before any use of a
    // member.
    if (!self || !files)
        return;
    QStringList links;
    // A file for which the handler gives no markdown is skipped; if none gives any, the text is
    // left alone.
    for (const QString &file : *files)
        if (const std::optional<QString> markdown = onFileDrop(QUrl::fromLocalFile(file)))
            links.append(*markdown);
    const QString joined = links.join(QLatin1Char('\n'));
    if (joined.isEmpty())
        return;
    const QString text = string();
    // The minimum keeps the index below inside the text when the selection lies past its end. A
    // line break goes in front only in mid-line: after "abc", links A and B insert "\nA\nB\n",
    // while at the start of a line they insert "A\nB\n".
    const qsizetype start = std::min(selectedRange().location, text.size());
    QString inserted = start > 0 && text.at(start - 1) != u'\n' ? QStringLiteral("\n") : QString();
    inserted += joined + QLatin1Char('\n');
    replaceSelection(inserted);
}

void TovelNSTextView::tovelRunSlashCommand()
{
    // Nothing is consumed, not even the slash text, without a format to set.
    if (!pendingBlockFormat)
        return;
    const std::optional<BlockFormat> format = BlockFormat::fromRawValue(*pendingBlockFormat);
    if (!format)
        return;
    pendingBlockFormat.reset();
    // The slash text has to go before the format is applied, because applyBlockFormat computes its
    // edit from the text and selection as they then stand. A missing partial counts as an empty
    // one.
    eatSlashTrigger(std::exchange(pendingSlashPartial, std::nullopt).value_or(QString()));
    applyBlockFormat(*format);
}

// Removes the slash text, then does one of three things: toggles a typing mark, opens the image
// panel, or inserts the text and places the caret.
void TovelNSTextView::tovelInsertSlashText()
{
    if (!pendingInsertion)
        return;
    const Insertion insertion = *std::exchange(pendingInsertion, std::nullopt);
    eatSlashTrigger(std::exchange(pendingSlashPartial, std::nullopt).value_or(QString()));
    // Read after the slash text is removed, since that removal can move the caret.
    const TextRange selection = selectedRange().clamped(string().size());
    // When the insertion is an empty pair of marks, no characters are inserted; the mark is
    // toggled at the caret instead.
    if (const std::optional<InlineMark> mark = TypingMarks::emptyPair(insertion.text, insertion.caretOffset)) {
        typingMarks.toggle(*mark, selection.location);
        return;
    }
    if (insertion.text == QLatin1String("![]()")) {
        insertImageFile();
        return;
    }
    if (!guardedReplace(selection, insertion.text))
        return;
    // The offset is held within the inserted text: for 6 characters inserted at 20, an offset of 9
    // gives 26 and a negative one gives 20.
    finishAtCaret(selection.location + std::clamp<qsizetype>(insertion.caretOffset, 0, insertion.text.size()));
}

// Ends an edit made with guardedReplace, and is called only if that succeeded. The pending
// selection is set before didChangeText so that it is in place while the change is handled. Layout
// is brought up to date before scrolling, which needs the caret's position in the new text.
void TovelNSTextView::finishAtCaret(qsizetype caret)
{
    setPendingSelection({caret, 0});
    didChangeText();
    setSelectedRange(TextRange{caret, 0}.clamped(string().size()));
    layoutManager()->ensureLayoutForTextContainer(textContainer());
    scrollRangeToVisible(selectedRange());
}
